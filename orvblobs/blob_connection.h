#pragma once

#include "odbc_aliases.h"

#include <sql.h>
#include <sqlext.h>

#include <QString>

namespace orvo::blobs {

// The [DBASE] settings that every call reads afresh.
struct ConnectionSettings {
    QString dataSource;
    QString user;
    QString password;
    QString owner;

    static ConnectionSettings read();
};

// One ODBC connection and the one statement handle that all statements of a call use. The
// destructor rolls back an unfinished transaction and releases every handle it allocated.
class BlobConnection {
public:
    BlobConnection() = default;
    ~BlobConnection();
    BlobConnection(const BlobConnection&) = delete;
    BlobConnection& operator=(const BlobConnection&) = delete;

    // Returns the code of the step that failed, or success. Nothing runs after a failure.
    SQLRETURN connect(const ConnectionSettings& settings);

    SQLHSTMT statement() const { return m_stmt; }
    Dialect dialect() const { return m_dialect; }
    // SQLite: the database file of the data source.
    const QString& databaseFile() const { return m_databaseFile; }
    // The owner and a dot, or nothing, to put before every table name.
    const QString& prefix() const { return m_prefix; }

    // Closes the statement's cursor and forgets its parameters, ready for the next statement.
    void resetStatement();

    SQLRETURN beginTransaction();
    // A transaction whose statements all see the database as it was at its first statement.
    SQLRETURN beginSnapshot();
    SQLRETURN commit();

private:
    SQLRETURN attachOwnerDatabase(const QString& mainFile);
    SQLRETURN beginSqlite(const char* begin);
    // Runs one statement without parameters on the statement handle.
    SQLRETURN execute(const char* sql);
    void rollback();

    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    bool m_connected = false;
    bool m_inTransaction = false;
    QString m_prefix;
    Dialect m_dialect = Dialect::Unknown;
    QString m_databaseFile;
};

// Input parameters of a statement. The value and its length must live until the statement ran.
SQLRETURN bindInteger(SQLHSTMT statement, SQLUSMALLINT number, SQLINTEGER* value);
SQLRETURN bindText(SQLHSTMT statement, SQLUSMALLINT number, const char* text, SQLLEN* length);
// Prepares a statement text.
SQLRETURN prepare(SQLHSTMT statement, const QString& sql);

} // namespace orvo::blobs
