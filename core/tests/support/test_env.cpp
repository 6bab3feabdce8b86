/*
 * Builds a throwaway test world. The constructor points the configuration, ODBC list, data and
 * state locations at a temporary directory through environment variables. createAlias makes a
 * SQLite alias on a file there, or a PostgreSQL alias on a new database of the test server, and
 * the destructor drops every such database. pgAdmin opens a short-lived named connection for each
 * administrative statement. openFresh builds on createAlias, and openForTransfers on openFresh,
 * adding the initial rows and writing the alias and login into the configuration file.
 */
#include "test_env.h"

#include "orvo_config.h"
#include "schema.h"
#include "test_files.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace orvo::test {

namespace {

QString pgHost() {
    return qEnvironmentVariable("ORVO_TEST_PGHOST");
}
int pgPort() {
    return qEnvironmentVariableIntValue("ORVO_TEST_PGPORT");
}
QString pgUser() {
    return qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo");
}

// Runs one statement on the server's maintenance database.
bool pgAdmin(const QString& sql) {
    const QString name = QStringLiteral("orvo-test-admin");
    bool ok = false;
    {
        // The handle lives in an inner scope so that it is destroyed before removeDatabase, which
        // Qt requires for a connection that is no longer in use.
        QSqlDatabase d = QSqlDatabase::addDatabase("QPSQL", name);
        d.setHostName(pgHost());
        d.setPort(pgPort());
        d.setUserName(pgUser());
        // A database cannot be created or dropped while connected to it, so the statements run on
        // the postgres database.
        d.setDatabaseName("postgres");
        if (d.open()) {
            QSqlQuery q(d);
            ok = q.exec(sql);
            if (!ok)
                qWarning() << q.lastError().text();
        } else {
            qWarning() << d.lastError().text();
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

TestEnv::TestEnv() {
    // m_dir is built before the body runs, so path() already names the temporary directory; the
    // variables are not restored afterwards.
    qputenv("ORVO_CONFIG_DIR", path("config").toUtf8());
    qputenv("ODBCINI", path("odbc.ini").toUtf8());
    qputenv("XDG_DATA_HOME", path("data").toUtf8());
    qputenv("XDG_STATE_HOME", path("state").toUtf8());
}

TestEnv::~TestEnv() {
    for (const QString& db : m_pgDatabases)
        pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
}

QString TestEnv::file(const QString& name, const QByteArray& content) const {
    const QString p = path(name);
    // A failed write only warns; the path is returned anyway.
    if (!writeFile(p, content))
        qWarning() << "cannot write" << p;
    return p;
}

bool TestEnv::postgresqlAvailable() {
    return !pgHost().isEmpty() && pgPort() > 0;
}

QStringList TestEnv::dialects() {
    return {"sqlite", "postgresql"};
}

void TestEnv::addDialectRows() {
    QTest::addColumn<QString>("dialect");
    for (const QString& d : dialects())
        QTest::newRow(qPrintable(d)) << d;
}

QString dialect() {
    QFETCH_GLOBAL(QString, dialect);
    // When the case has already failed, qFail is not called again, so only the first reason is
    // reported.
    if (dialect == QLatin1String("postgresql") && !TestEnv::postgresqlAvailable() &&
        !QTest::currentTestFailed())
        QTest::qFail("no PostgreSQL test server: run the tests through ./test.sh", __FILE__, __LINE__);
    return dialect;
}

QString TestEnv::createAlias(const QString& dialect, const QString& name) {
    // unixODBC remembers a data source by name for a while, so every alias of a process is new.
    static int serial = 0;
    // Both alias and database names use the one counter, so for pid 4242 the first PostgreSQL
    // alias is ORVO_TEST_4242_1 on database orvo_t4242_2.
    const QString alias =
        name.isEmpty()
            ? QStringLiteral("ORVO_TEST_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial)
            : name;
    if (dialect == QLatin1String("sqlite")) {
        // A leftover file of the same name is removed first, so the alias starts on an empty
        // database.
        QFile::remove(path(alias + ".db"));
        odbc::createSqliteAlias(alias, path(alias + ".db"));
        return alias;
    }
    const QString db = QStringLiteral("orvo_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
    // An empty name signals failure, and openFresh checks for it.
    if (!pgAdmin("CREATE DATABASE " + db))
        return {};
    // Remembered so that the destructor drops it.
    m_pgDatabases << db;
    odbc::createPostgresqlAlias(alias, pgHost(), pgPort(), db);
    return alias;
}

bool TestEnv::openFresh(DbEngine& db, const QString& dialect, const QString& prefix) {
    const QString alias = createAlias(dialect);
    QString error;
    if (alias.isEmpty() || !db.open(alias, pgUser(), "KQZT", prefix, &error) || !db.ensureSchema(&error)) {
        qWarning() << "cannot open a fresh" << dialect << "database:" << error;
        return false;
    }
    return true;
}

bool TestEnv::openForTransfers(DbEngine& db, const QString& dialect) {
    if (!openFresh(db, dialect) || !InitDatabase(db, "qolst"))
        return false;
    IniFile ini = configIni();
    // Each write runs only if the one before succeeded, so that code reading this configuration
    // file reaches the same database with the same login.
    return ini.writeString("DBASE", "ODBC", db.alias().name) &&
           ini.writeString("DBASE", "UserID", pgUser()) && ini.writeString("DBASE", "Password", "KQZT");
}

} // namespace orvo::test
