#pragma once

#include "db_engine.h"
#include "odbc_aliases.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace orvo::test {

// A private world for one test: configuration directory, ODBC user list, data and state
// directories all in a temporary directory, so tests never touch the user's real files.
// PostgreSQL databases come from the throwaway server that test.sh starts.
class TestEnv {
public:
    TestEnv();
    ~TestEnv();

    QString dir() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Writes a file of this world (its name relative to dir()) with the content; returns its path.
    QString file(const QString& name, const QByteArray& content) const;

    // The dialects to run database tests on: "sqlite" and "postgresql".
    static QStringList dialects();
    // Adds a "dialect" column with one row per dialect to the current _data() table: a class whose
    // cases all run on every dialect gives them once, in initTestCase_data(), and reads the row's
    // dialect with test::dialect().
    static void addDialectRows();
    static bool postgresqlAvailable();

    // Creates an alias of the dialect on a new, empty database and returns its name.
    QString createAlias(const QString& dialect, const QString& name = QString());
    // Opens a new empty database of the dialect with the given prefix and creates the schema.
    bool openFresh(DbEngine& db, const QString& dialect, const QString& prefix = QString());
    // A fresh database with its initial rows, named in the configuration file with its login so
    // that the document transfer library reaches the same database.
    bool openForTransfers(DbEngine& db, const QString& dialect);

private:
    QTemporaryDir m_dir;
    QStringList m_pgDatabases;
};

// The dialect of the running case, from the class's global data (initTestCase_data() with
// TestEnv::addDialectRows()). When that dialect cannot be used here the case is failed with the
// reason, and whatever it tries next fails too.
QString dialect();

// Fails the current test when the dialect cannot be used here; for a class that gives the dialect
// in the data of each test function instead.
#define ORVO_REQUIRE_DIALECT(dialect)                                                                        \
    do {                                                                                                     \
        if ((dialect) == QLatin1String("postgresql") && !orvo::test::TestEnv::postgresqlAvailable())         \
            QFAIL("no PostgreSQL test server: run the tests through ./test.sh");                             \
    } while (0)

} // namespace orvo::test
