#include "db_engine.h"

#include "schema_upgrade.h"
#include "sqlite_lock_wait.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

Q_LOGGING_CATEGORY(lcDb, "orvo.db")

namespace orvo {

namespace {

// How much of an SQLite database file a connection reads through the system's memory map.
constexpr qint64 kSqliteMapBytes = 256LL * 1024 * 1024;
// How long a statement waits for another connection's lock on the file before it fails.
constexpr int kSqliteLockWaitMs = 10000;

} // namespace

bool execBound(QSqlQuery& q, const QString& sql, const QVariantList& values) {
    if (!q.prepare(sql)) {
        qCWarning(lcDb).noquote() << "prepare failed:" << q.lastError().text() << "in" << sql;
        return false;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qCWarning(lcDb).noquote() << "statement failed:" << q.lastError().text() << "in" << sql;
        return false;
    }
    return true;
}

DbEngine::DbEngine(QString connectionName) : m_connection(std::move(connectionName)) {}

DbEngine::~DbEngine() {
    close();
}

void DbEngine::close() {
    if (QSqlDatabase::contains(m_connection)) {
        {
            QSqlDatabase d = QSqlDatabase::database(m_connection, false);
            d.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool DbEngine::isOpen() const {
    return QSqlDatabase::contains(m_connection) && db().isOpen();
}

DbTransaction::DbTransaction(const DbEngine& db)
    : m_connection(db.db()), m_depth(&db.m_openTransactions), m_level(db.m_openTransactions) {
    begin(db.dialect());
}

DbTransaction::DbTransaction(const QSqlDatabase& connection, Dialect dialect)
    : m_connection(connection), m_depth(nullptr) {
    begin(dialect);
}

DbTransaction::~DbTransaction() {
    rollback();
}

void DbTransaction::begin(Dialect dialect) {
    if (m_level > 0) {
        m_open = run(QStringLiteral("SAVEPOINT ") + savepoint(), &m_error);
    } else if (dialect == Dialect::Sqlite) {
        // A plain BEGIN is deferred: SQLite refuses the first write at once ("database is locked")
        // when another connection committed after this transaction's first read.
        m_open = run(QStringLiteral("BEGIN IMMEDIATE"), &m_error);
    } else {
        m_open = m_connection.transaction();
        if (!m_open)
            m_error = m_connection.lastError().text();
    }
    if (!m_open) {
        // Some drivers refuse without a reason (a connection that is not open).
        if (m_error.trimmed().isEmpty())
            m_error = QStringLiteral("the database refused to begin a transaction");
        qCWarning(lcDb).noquote() << "cannot begin a transaction:" << m_error;
        return;
    }
    if (m_depth)
        ++*m_depth;
}

bool DbTransaction::commit() {
    if (!m_open)
        return false;
    bool committed = false;
    if (m_level > 0) {
        committed = run(QStringLiteral("RELEASE SAVEPOINT ") + savepoint(), &m_error);
    } else {
        committed = m_connection.commit();
        if (!committed)
            m_error = m_connection.lastError().text();
    }
    if (!committed) {
        qCWarning(lcDb).noquote() << "cannot commit a transaction:" << m_error;
        rollback();
        return false;
    }
    end();
    return true;
}

void DbTransaction::rollback() {
    if (!m_open)
        return;
    if (m_level > 0) {
        // Released once undone, so that the outer transaction goes on as it was before this one.
        QString why;
        if (!run(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint(), &why) ||
            !run(QStringLiteral("RELEASE SAVEPOINT ") + savepoint(), &why))
            qCWarning(lcDb).noquote() << "cannot roll back a savepoint:" << why;
    } else {
        m_connection.rollback();
    }
    end();
}

void DbTransaction::end() {
    m_open = false;
    if (m_depth)
        --*m_depth;
}

bool DbTransaction::run(const QString& statement, QString* error) {
    QSqlQuery q(m_connection);
    if (q.exec(statement))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

QString DbTransaction::savepoint() const {
    return QStringLiteral("orvo_savepoint_%1").arg(m_level);
}

bool DbEngine::isLockContention(const QSqlError& error) const {
    const QString code = error.nativeErrorCode();
    switch (dialect()) {
    case Dialect::Sqlite: {
        bool ok = false;
        const int primary = code.toInt(&ok) & 0xFF;  // extended codes keep the primary one in their low byte
        return ok && (primary == 5 || primary == 6); // SQLITE_BUSY, SQLITE_LOCKED
    }
    case Dialect::Postgresql:
        return code == QLatin1String("55P03") || code == QLatin1String("40P01") ||
               code == QLatin1String("40001");
    case Dialect::Unknown:
        break;
    }
    return false;
}

bool DbEngine::open(const QString& aliasName, const QString& user, const QString& password,
                    const QString& prefix, QString* error) {
    const auto alias = odbc::findAlias(aliasName);
    if (!alias) {
        if (error)
            *error = QStringLiteral("the database alias \"%1\" does not exist").arg(aliasName);
        return false;
    }
    return open(*alias, user, password, prefix, error);
}

bool DbEngine::open(const OdbcAlias& alias, const QString& user, const QString& password,
                    const QString& prefix, QString* error) {
    close();
    // The transfer library reaches the same data source through ODBC, which cannot name this one:
    // refused here, at the logon, rather than by every store afterwards.
    if (!odbc::isValidDataSourceName(alias.name)) {
        if (error)
            *error = QStringLiteral("the database alias \"%1\" cannot be used: a data source name may not "
                                    "hold any of %2")
                         .arg(alias.name, QString::fromUtf16(odbc::kDataSourceSpecials));
        return false;
    }
    m_alias = alias;
    m_prefix = prefix;
    QSqlDatabase d;
    switch (alias.dialect) {
    case Dialect::Sqlite:
        if (!QFileInfo(alias.database).absoluteDir().exists()) {
            if (error)
                *error = QStringLiteral("the directory of %1 does not exist").arg(alias.database);
            return false;
        }
        d = QSqlDatabase::addDatabase("QSQLITE", m_connection);
        d.setDatabaseName(alias.database);
        d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kSqliteLockWaitMs));
        break;
    case Dialect::Postgresql:
        // The login likewise: Qt's driver takes any user name, the transfer library cannot pass these.
        if (!odbc::isPassableUserName(user)) {
            if (error)
                *error =
                    QStringLiteral("the database user name \"%1\" cannot be used: it may not hold any of %2")
                        .arg(user, QString::fromUtf16(odbc::kUserNameSpecials));
            return false;
        }
        d = QSqlDatabase::addDatabase("QPSQL", m_connection);
        d.setHostName(alias.server);
        if (alias.port > 0)
            d.setPort(alias.port);
        d.setDatabaseName(alias.database);
        d.setUserName(user);
        d.setPassword(password);
        d.setConnectOptions("connect_timeout=10");
        break;
    case Dialect::Unknown:
        if (error)
            *error = QStringLiteral("the driver \"%1\" of alias \"%2\" is not supported")
                         .arg(alias.driver, alias.name);
        return false;
    }
    if (!d.open()) {
        if (error)
            *error = d.lastError().text();
        d = QSqlDatabase(); // let go of the connection before it is removed
        close();
        return false;
    }
    d = QSqlDatabase();
    if (!prepareSession(error)) {
        close();
        return false;
    }
    return true;
}

bool DbEngine::prepareSession(QString* error) {
    QSqlQuery q(db());
    if (m_alias.dialect == Dialect::Postgresql) {
        q.exec("SET client_min_messages TO WARNING");
        return true;
    }
    // Qt's driver waits for locks as SQLite does; it hands out SQLite's own connection, which then
    // waits in shorter steps.
    const QVariant handle = db().driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        waitForLocks(*static_cast<sqlite3* const*>(handle.constData()), kSqliteLockWaitMs);
    // Several processes share the file; WAL lets readers go on while one of them writes.
    q.exec("PRAGMA journal_mode=WAL");
    // Group lists are compared with case, as on the server.
    q.exec("PRAGMA case_sensitive_like=ON");
    // Reads go straight to the file's pages as the system caches them, not through a copy per
    // page: a search through the text of a large repository reads tens of thousands of them.
    q.exec(QStringLiteral("PRAGMA mmap_size=%1").arg(kSqliteMapBytes));
    return m_prefix.isEmpty() || attachOwnerDatabase(error);
}

bool DbEngine::attachOwnerDatabase(QString* error) {
    const QString owner = m_prefix.left(m_prefix.size() - 1);
    QSqlQuery q(db());
    if (!execBound(q, QStringLiteral("ATTACH DATABASE ? AS %1").arg(owner),
                   {sqliteOwnerFile(m_alias.database, owner)})) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    QSqlQuery(db()).exec(QStringLiteral("PRAGMA %1.journal_mode=WAL").arg(owner));
    QSqlQuery(db()).exec(QStringLiteral("PRAGMA %1.mmap_size=%2").arg(owner).arg(kSqliteMapBytes));
    return true;
}

int DbEngine::schemaVersion() const {
    QSqlQuery q(db());
    if (!q.exec(QStringLiteral("SELECT MAX(VERSION) FROM %1").arg(table("orvo_schema"))) || !q.next())
        return 0;
    return q.value(0).toInt();
}

bool DbEngine::isFromNewerRelease() const {
    return schemaVersion() > kSchemaVersion;
}

bool DbEngine::ensureSchema(QString* error) {
    const int version = schemaVersion();
    if (version > kSchemaVersion) {
        // Its tables may hold what this release would misread or damage.
        if (error)
            *error =
                QStringLiteral("the database was made by a newer release (schema version %1; this release "
                               "knows up to %2)")
                    .arg(version)
                    .arg(kSchemaVersion);
        return false;
    }
    return version == kSchemaVersion || upgradeSchema(*this, schemaSteps(), error);
}

} // namespace orvo
