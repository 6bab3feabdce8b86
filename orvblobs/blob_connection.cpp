#include "blob_connection.h"

#include "odbc_aliases.h"
#include "orvo_config.h"
#include "table_prefix.h"

#include <QFileInfo>
#include <algorithm>
#include <optional>
#include <string.h> // explicit_bzero, strlen

namespace orvo::blobs {

namespace {

// The data source named when the configuration file has no ODBC key.
constexpr const char* kDefaultDataSource = "ORVO_SQL";
// Characters that would end or open a value in the connection string of a driver whose quoting
// this library does not know: such a value is refused, not mangled.
constexpr QStringView kValueSpecials = u";{}";

// Login and connection time-outs, in seconds.
constexpr SQLULEN kTimeoutSeconds = 600;

bool isPlainValue(const QString& value, QStringView specials) {
    for (const QChar c : value)
        if (c.unicode() < 0x20 || specials.contains(c))
            return false;
    return true;
}

// A password may hold anything but NUL: it goes between braces, with "}" doubled.
QByteArray braced(const QString& value) {
    QByteArray out = value.toUtf8();
    out.replace("}", "}}");
    return '{' + out + '}';
}

// The login part of the connection string, or nothing when the values cannot be passed safely.
// SQLite needs no login and its driver reads braces as part of the value, so a ";" in a user name
// or password would start an attribute of its own (a different database file): it gets no login
// at all. psqlODBC honours braces with "}" doubled in a password, which quotes any password, but
// takes a user name as it stands (the main program refuses such a name at the logon). A driver
// this library does not know gets plain values only.
std::optional<QByteArray> loginAttributes(Dialect dialect, const QString& user, const QString& password) {
    switch (dialect) {
    case Dialect::Sqlite:
        return QByteArray();
    case Dialect::Postgresql:
        if (!odbc::isPassableUserName(user))
            return std::nullopt;
        return ";UID=" + user.toUtf8() + ";PWD=" + braced(password);
    case Dialect::Unknown:
        break;
    }
    if (!odbc::isPassableUserName(user) || !isPlainValue(password, kValueSpecials))
        return std::nullopt;
    return ";UID=" + user.toUtf8() + ";PWD=" + password.toUtf8();
}

// Options that no data source can switch back: psqlODBC otherwise writes a communication log with
// every statement (Debian registers the driver with CommLog=1), writes the password into its debug
// log, and with ByteaAsLongVarBinary=0 stores long binary parameters as large objects, leaving
// only their OID in the column. SQLite waits for other connections of the same process (the main
// program's) instead of failing at once, and journals in WAL mode as the main program does.
QByteArray dialectOptions(Dialect dialect) {
    switch (dialect) {
    case Dialect::Postgresql:
        return ";CommLog=0;Debug=0;ByteaAsLongVarBinary=1";
    case Dialect::Sqlite:
        return ";Timeout=10000;JournalMode=WAL";
    case Dialect::Unknown:
        break;
    }
    return {};
}

} // namespace

ConnectionSettings ConnectionSettings::read() {
    const IniFile ini = configIni();
    const DbaseSettings dbase = DbaseSettings::read(ini);
    ConnectionSettings s;
    s.dataSource = ini.hasKey("DBase", "ODBC") ? dbase.alias : QString::fromLatin1(kDefaultDataSource);
    s.user = dbase.userId;
    s.password = dbase.password;
    s.owner = dbase.owner;
    return s;
}

BlobConnection::~BlobConnection() {
    if (m_inTransaction)
        rollback();
    if (m_stmt != SQL_NULL_HSTMT) {
        resetStatement();
        SQLFreeStmt(m_stmt, SQL_UNBIND);
        SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
    }
    if (m_connected)
        SQLDisconnect(m_dbc);
    if (m_dbc != SQL_NULL_HDBC)
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    if (m_env != SQL_NULL_HENV)
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
}

SQLRETURN BlobConnection::connect(const ConnectionSettings& settings) {
    bool ownerValid = false;
    m_prefix = prefixFromOwner(settings.owner, &ownerValid);
    if (!ownerValid || !odbc::isValidDataSourceName(settings.dataSource))
        return SQL_ERROR;

    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
    if (rc != SQL_SUCCESS)
        return rc;
    rc = SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(rc))
        return rc;
    rc = SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
    if (!SQL_SUCCEEDED(rc))
        return rc;
    const struct {
        SQLINTEGER attribute;
        SQLULEN value;
    } attributes[] = {
        {SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_ON},
        {SQL_ATTR_CONNECTION_TIMEOUT, kTimeoutSeconds},
        {SQL_ATTR_LOGIN_TIMEOUT, kTimeoutSeconds},
        {SQL_ATTR_ODBC_CURSORS, SQL_CUR_USE_DRIVER},
        {SQL_ATTR_QUIET_MODE, 0}, // no window: the driver never prompts
    };
    for (const auto& a : attributes) {
        rc = SQLSetConnectAttr(m_dbc, a.attribute, reinterpret_cast<SQLPOINTER>(a.value), 0);
        if (!SQL_SUCCEEDED(rc))
            return rc;
    }

    const auto alias = odbc::findAlias(settings.dataSource);
    const Dialect dialect = alias ? alias->dialect : Dialect::Unknown;
    m_dialect = dialect;
    if (alias)
        m_databaseFile = alias->database;
    std::optional<QByteArray> login = loginAttributes(dialect, settings.user, settings.password);
    if (!login)
        return SQL_ERROR;
    QByteArray text = "DSN=" + settings.dataSource.toUtf8() + *login + dialectOptions(dialect);
    explicit_bzero(login->data(), size_t(login->size()));
    rc = SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr, 0,
                          nullptr, SQL_DRIVER_NOPROMPT);
    explicit_bzero(text.data(), size_t(text.size())); // the password goes no further than the driver
    if (!SQL_SUCCEEDED(rc))
        return rc;
    m_connected = true;

    rc = SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt);
    if (!SQL_SUCCEEDED(rc))
        return rc;
    if (dialect == Dialect::Sqlite && !m_prefix.isEmpty())
        return attachOwnerDatabase(alias->database);
    return SQL_SUCCESS;
}

// SQLite keeps an owner's tables in a database file of their own; the main program attaches it
// under the owner's name, and so must this connection for "OWNER.table" to name the same table.
SQLRETURN BlobConnection::attachOwnerDatabase(const QString& mainFile) {
    const QString owner = m_prefix.chopped(1);
    const QByteArray file = sqliteOwnerFile(mainFile, owner).toUtf8();
    // ATTACH would create a missing file; without the owner's tables the call cannot succeed anyway.
    if (!QFileInfo::exists(QString::fromUtf8(file)))
        return SQL_ERROR;
    SQLLEN length = 0;
    SQLRETURN rc = prepare(m_stmt, "ATTACH DATABASE ? AS " + owner);
    if (SQL_SUCCEEDED(rc))
        rc = bindText(m_stmt, 1, file.constData(), &length);
    if (SQL_SUCCEEDED(rc))
        rc = SQLExecute(m_stmt);
    resetStatement();
    return SQL_SUCCEEDED(rc) ? SQL_SUCCESS : rc;
}

void BlobConnection::resetStatement() {
    SQLFreeStmt(m_stmt, SQL_CLOSE);
    SQLFreeStmt(m_stmt, SQL_RESET_PARAMS);
}

SQLRETURN BlobConnection::execute(const char* sql) {
    const SQLRETURN rc = SQLExecDirect(m_stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS);
    resetStatement();
    return rc;
}

SQLRETURN BlobConnection::beginTransaction() {
    // The SQLite driver opens its transactions deferred: when another writer commits between the
    // transaction's first read and its first write, SQLite refuses the write at once ("database is
    // locked") instead of waiting. Taking the write lock at the start waits its turn instead.
    if (m_dialect == Dialect::Sqlite)
        return beginSqlite("BEGIN IMMEDIATE");
    const SQLRETURN rc =
        SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    m_inTransaction = SQL_SUCCEEDED(rc);
    return rc;
}

SQLRETURN BlobConnection::beginSnapshot() {
    // A SQLite transaction reads one snapshot from its first read to its end; it writes nothing.
    if (m_dialect == Dialect::Sqlite)
        return beginSqlite("BEGIN");
    const SQLRETURN rc = SQLSetConnectAttr(m_dbc, SQL_ATTR_TXN_ISOLATION,
                                           reinterpret_cast<SQLPOINTER>(SQL_TXN_REPEATABLE_READ), 0);
    return SQL_SUCCEEDED(rc) ? beginTransaction() : rc;
}

SQLRETURN BlobConnection::beginSqlite(const char* begin) {
    // The driver stays in autocommit mode and SQLite keeps the transaction the statement opened.
    const SQLRETURN rc = execute(begin);
    m_inTransaction = SQL_SUCCEEDED(rc);
    return rc;
}

SQLRETURN BlobConnection::commit() {
    const SQLRETURN rc =
        m_dialect == Dialect::Sqlite ? execute("COMMIT") : SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT);
    if (SQL_SUCCEEDED(rc))
        m_inTransaction = false;
    return rc;
}

void BlobConnection::rollback() {
    SQLFreeStmt(m_stmt, SQL_CLOSE);
    if (m_dialect == Dialect::Sqlite)
        execute("ROLLBACK");
    else
        SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
    m_inTransaction = false;
}

SQLRETURN bindInteger(SQLHSTMT statement, SQLUSMALLINT number, SQLINTEGER* value) {
    return SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, value, 0,
                            nullptr);
}

SQLRETURN bindText(SQLHSTMT statement, SQLUSMALLINT number, const char* text, SQLLEN* length) {
    *length = SQLLEN(strlen(text));
    return SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                            SQLULEN(std::max<SQLLEN>(*length, 1)), 0, const_cast<char*>(text), *length,
                            length);
}

SQLRETURN prepare(SQLHSTMT statement, const QString& sql) {
    QByteArray text = sql.toUtf8();
    return SQLPrepare(statement, reinterpret_cast<SQLCHAR*>(text.data()), SQLINTEGER(text.size()));
}

} // namespace orvo::blobs
