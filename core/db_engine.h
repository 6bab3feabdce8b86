#pragma once

#include "odbc_aliases.h"

#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

// Database work logs under this category, wherever it happens.
Q_DECLARE_LOGGING_CATEGORY(lcDb)

namespace orvo {

// What a worker needs to open a connection of its own to the program's database.
struct DbLogin {
    OdbcAlias alias;
    QString user, password, prefix;
};

// The one database connection of a program: opens an alias with the native Qt driver of its
// dialect, knows the table-name prefix and creates the schema on an empty database.
class DbEngine {
public:
    explicit DbEngine(QString connectionName = QStringLiteral("orvo"));
    ~DbEngine();
    DbEngine(const DbEngine&) = delete;
    DbEngine& operator=(const DbEngine&) = delete;

    // Opens the named alias with the database login; the prefix must already be validated.
    // On failure *error gets a text fit for the log (never the password).
    bool open(const QString& aliasName, const QString& user, const QString& password, const QString& prefix,
              QString* error);
    bool open(const OdbcAlias& alias, const QString& user, const QString& password, const QString& prefix,
              QString* error);
    bool open(const DbLogin& login, QString* error) {
        return open(login.alias, login.user, login.password, login.prefix, error);
    }
    void close();
    bool isOpen() const;

    QSqlDatabase db() const { return QSqlDatabase::database(m_connection, false); }
    QSqlQuery query() const { return QSqlQuery(db()); }
    Dialect dialect() const { return m_alias.dialect; }
    const OdbcAlias& alias() const { return m_alias; }
    const QString& prefix() const { return m_prefix; }
    // True when a statement failed only because another connection holds a lock it needs (SQLite
    // busy or locked; PostgreSQL lock time-out, deadlock or serialization failure): worth trying
    // again, unlike a lost connection or a missing table.
    bool isLockContention(const QSqlError& error) const;
    // The prefixed name of a server table, as every SQL text names it.
    QString table(const QString& name) const { return m_prefix + name.toLower(); }

    // Creates every table, key and index on an empty database and brings an older one up to this
    // release's version, step by step. A database of a newer release is refused. Returns false
    // with *error on failure.
    bool ensureSchema(QString* error);
    int schemaVersion() const;
    bool isFromNewerRelease() const;

    // The schema version of this release. The version-1 scripts (sql/schema_<dialect>.sql) never
    // change: a later change raises this number by one and adds sql/upgrade_<number>_sqlite.sql and
    // sql/upgrade_<number>_postgresql.sql to the resources (core/CMakeLists.txt).
    static constexpr int kSchemaVersion = 9;

private:
    friend class DbTransaction;
    bool prepareSession(QString* error);
    bool attachOwnerDatabase(QString* error);

    QString m_connection;
    OdbcAlias m_alias;
    QString m_prefix;
    mutable int m_openTransactions = 0; // DbTransaction guards open on the connection, nested ones too
};

// Runs a prepared statement with the values bound in order; logs and returns false on failure.
bool execBound(QSqlQuery& q, const QString& sql, const QVariantList& values = {});

// A writing transaction, rolled back unless committed, also when an exception leaves the scope:
// every write that must happen whole or not at all goes through one. On SQLite it holds the write
// lock from its start (waiting for it up to the busy timeout), so that a transaction that reads
// before it writes is never refused because another connection wrote meanwhile.
//
// One opened while another is open on the same engine is a savepoint inside it: its commit leaves
// its work to the outer transaction, its rollback undoes its own work only and the outer one goes
// on. So a writer opens its own transaction whether or not its caller has one.
class DbTransaction {
public:
    explicit DbTransaction(const DbEngine& db);
    // On a connection that no engine holds (a file of its own); never nested.
    DbTransaction(const QSqlDatabase& connection, Dialect dialect);
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    bool isOpen() const { return m_open; }
    // The database's reason when the transaction could not begin or commit; empty otherwise.
    const QString& error() const { return m_error; }
    // False when the commit failed; the transaction is then rolled back.
    bool commit();
    // Undoes the work at once, for what has to happen outside the transaction before the scope
    // ends; nothing when it is not open.
    void rollback();

private:
    void begin(Dialect dialect);
    void end();
    // Runs one statement of the transaction's own; on failure *error gets the reason when given.
    bool run(const QString& statement, QString* error);
    QString savepoint() const;

    QSqlDatabase m_connection;
    int* m_depth;    // the engine's count of open guards; null on a connection of its own
    int m_level = 0; // 0: the outermost transaction, else the savepoint's number
    bool m_open = false;
    QString m_error;
};

} // namespace orvo
