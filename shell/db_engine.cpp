/*
 * Owns one named Qt SQL connection to a SQLite or PostgreSQL alias and prepares it for use. open()
 * first closes any earlier connection, then sets up the driver from the alias, opens it and tunes
 * the session; for SQLite a non-empty prefix also attaches an owner file. ensureSchema() runs the
 * dialect's bundled script only when the version table is behind. execBound() is the shared helper
 * for prepared statements with positional values.
 */
#include "db_engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlRecord>

Q_LOGGING_CATEGORY(lcDb, "orvo.db")

namespace orvo {

// Puts the owner's file beside the main one: "/data/orvo.db" with owner "ACME" gives
// "/data/orvo.acme.db".
QString sqliteOwnerFile(const QString& mainFile, const QString& owner) {
    const QFileInfo fi(mainFile);
    return fi.absolutePath() + '/' + fi.completeBaseName() + '.' + owner.toLower() + ".db";
}

// Values bind to the ? placeholders in list order, and a failure is logged with the SQL text but
// not with the bound values.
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

// The QSqlDatabase handle lives in its own block so that it is destroyed before removeDatabase; Qt
// expects every handle to a connection to be gone before the connection is removed.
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

// The earlier connection is closed first so that the connection name can be added again. The alias
// and prefix are stored even when opening then fails.
bool DbEngine::open(const OdbcAlias& alias, const QString& user, const QString& password,
                    const QString& prefix, QString* error) {
    close();
    m_alias = alias;
    m_prefix = prefix;
    QSqlDatabase d;
    switch (alias.dialect) {
    case Dialect::Sqlite:
        // A missing directory is reported here, before the driver is added.
        if (!QFileInfo(alias.database).absoluteDir().exists()) {
            if (error)
                *error = QStringLiteral("the directory of %1 does not exist").arg(alias.database);
            return false;
        }
        d = QSqlDatabase::addDatabase("QSQLITE", m_connection);
        d.setDatabaseName(alias.database);
        // Waits up to 10 seconds for a lock held by another process before a statement fails.
        d.setConnectOptions("QSQLITE_BUSY_TIMEOUT=10000");
        break;
    case Dialect::Postgresql:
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
    // Several processes share the file; WAL lets readers go on while one of them writes.
    q.exec("PRAGMA journal_mode=WAL");
    // Group lists are compared with case, as on the server.
    q.exec("PRAGMA case_sensitive_like=ON");
    return m_prefix.isEmpty() || attachOwnerDatabase(error);
}

bool DbEngine::attachOwnerDatabase(QString* error) {
    // The prefix loses its last character, so a prefix such as "ACME." gives ACME. The file path
    // is bound as a value, while the schema name is an identifier and goes into the text.
    const QString owner = m_prefix.left(m_prefix.size() - 1);
    QSqlQuery q(db());
    if (!execBound(q, QStringLiteral("ATTACH DATABASE ? AS %1").arg(owner),
                   {sqliteOwnerFile(m_alias.database, owner)})) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    // journal_mode is set for each database separately, so the attached one is switched to WAL as
    // well.
    QSqlQuery(db()).exec(QStringLiteral("PRAGMA %1.journal_mode=WAL").arg(owner));
    return true;
}

// Gives 0 when the version table is missing, as in an empty database, or has no rows, because MAX
// over no rows is NULL and NULL converts to 0.
int DbEngine::schemaVersion() const {
    QSqlQuery q(db());
    if (!q.exec(QStringLiteral("SELECT MAX(VERSION) FROM %1").arg(table("orvo_schema"))) || !q.next())
        return 0;
    return q.value(0).toInt();
}

bool DbEngine::ensureSchema(QString* error) {
    if (schemaVersion() >= kSchemaVersion)
        return true;
    if (createSchema(error))
        return true;
    // Another workstation may have created the schema at the same moment.
    return schemaVersion() >= kSchemaVersion;
}

bool DbEngine::createSchema(QString* error) {
    const QString file = dialect() == Dialect::Sqlite ? QStringLiteral(":/sql/schema_sqlite.sql")
                                                      : QStringLiteral(":/sql/schema_postgresql.sql");
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = "missing schema resource " + file;
        return false;
    }
    QString script = QString::fromUtf8(f.readAll());
    // ${P} in the script stands for the table prefix. For PostgreSQL, the prefix without its last
    // character also names a schema that is created first.
    script.replace("${P}", m_prefix);
    if (!m_prefix.isEmpty() && dialect() == Dialect::Postgresql)
        script.prepend(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1;\n").arg(m_prefix.chopped(1)));
    // Comment lines go first; the statements are then separated by semicolons.
    QStringList lines = script.split('\n');
    // Only whole lines whose trimmed text starts with -- are dropped; a -- after code on the same
    // line stays in the statement.
    lines.removeIf([](const QString& l) { return l.trimmed().startsWith("--"); });
    QSqlDatabase d = db();
    d.transaction();
    QSqlQuery q(d);
    // Splitting on every ; means no statement in the scripts may contain a semicolon of its own.
    for (QString stmt : lines.join('\n').split(';')) {
        stmt = stmt.trimmed();
        if (stmt.isEmpty())
            continue;
        if (!q.exec(stmt)) {
            if (error)
                *error = q.lastError().text();
            qCWarning(lcDb).noquote() << "schema creation failed:" << q.lastError().text() << "in" << stmt;
            d.rollback();
            return false;
        }
    }
    // The version row is written in the same transaction as the tables, so a failed run leaves no
    // version behind and the next ensureSchema tries again.
    if (!execBound(q, QStringLiteral("INSERT INTO %1 (VERSION) VALUES (?)").arg(table("orvo_schema")),
                   {kSchemaVersion})) {
        d.rollback();
        return false;
    }
    return d.commit();
}

} // namespace orvo
