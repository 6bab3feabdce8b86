#include "blob_fixture.h"
#include "ini_file.h"
#include "odbc_aliases.h"
#include "orvblobs.h"
#include "orvo_config.h"
#include "test_main.h"

#include <QFileInfo>
#include <QProcess>
#include <QSemaphore>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

using namespace orvo;
using namespace orvo::test;

namespace {

constexpr int kSuccess = 0;
constexpr int kError = -1;

bool succeeded(int rc) {
    return rc == 0 || rc == 1;
}

QByteArray localPath(const QString& path) {
    return QFile::encodeName(path);
}

// Stores a small file into the depot and into the history and fetches both back.
// Returns the four return codes.
QList<int> storeAndFetchBoth(const TestEnv& env) {
    const QByteArray in = localPath(env.path("in.zip"));
    return {Orv_SendDocumentToServer(3, in), Orv_SendDocumentToServerHistory(3, "sig-3", in),
            Orv_GetFileFromServer(3, localPath(env.path("depot.out"))),
            Orv_GetFileFromServerHistory("sig-3", localPath(env.path("history.out")))};
}

// Every call through a data source that cannot be reached fails with the connect's code, and no
// file is touched.
void failsEveryCall(const TestEnv& env, const QString& alias) {
    writeBlobSettings(alias, "");
    QVERIFY(writeFile(env.path("in.zip"), "content"));
    QVERIFY(writeFile(env.path("depot.out"), "kept"));

    for (int rc : storeAndFetchBoth(env))
        QCOMPARE(rc, kError);
    QCOMPARE(readFile(env.path("depot.out")), QByteArray("kept"));
    QVERIFY(!QFileInfo::exists(env.path("history.out")));
    QVERIFY(!QFileInfo::exists(env.path("no")));
}

} // namespace

// Where the library connects to: settings, owner prefix, the driver's traps, other connections.
class TstOrvBlobsSetup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    // The owner's tables are used when OWNER is set, the bare ones when it is empty.
    void ownerPrefixNamesTheTables_data() {
        QTest::addColumn<QString>("owner");
        QTest::newRow("ADMIN") << "ADMIN";
        QTest::newRow("none") << "";
    }
    void ownerPrefixNamesTheTables() {
        const QString dialect = test::dialect();
        QFETCH(QString, owner);
        TestEnv env;
        DbEngine admin("blobs-admin");
        QVERIFY(openBlobDatabase(env, admin, dialect, "ADMIN"));
        DbEngine bare("blobs-bare");
        QString error;
        QVERIFY2(bare.open(admin.alias().name, testDbUser(), "KQZT", "", &error) && bare.ensureSchema(&error),
                 qPrintable(error));
        writeBlobSettings(admin.alias().name, owner);
        QVERIFY(writeFile(env.path("in.zip"), "owned"));

        for (int rc : storeAndFetchBoth(env))
            QVERIFY(succeeded(rc));
        QCOMPARE(readFile(env.path("depot.out")), QByteArray("owned"));
        QCOMPARE(readFile(env.path("history.out")), QByteArray("owned"));

        const DbEngine& used = owner.isEmpty() ? bare : admin;
        const DbEngine& unused = owner.isEmpty() ? admin : bare;
        QCOMPARE(rowCount(used, "doc_depot"), 1);
        QCOMPARE(rowCount(used, "history"), 1);
        QCOMPARE(rowCount(unused, "doc_depot"), 0);
        QCOMPARE(rowCount(unused, "history"), 0);
    }

    // Settings that would smuggle SQL in are refused before any connection.
    void badSettingsAreRefused_data() {
        QTest::addColumn<QString>("owner");
        QTest::newRow("owner with SQL") << "doc_depot; DROP TABLE doc_depot; --";
        QTest::newRow("owner with digit first") << "1ADMIN";
    }
    void badSettingsAreRefused() {
        const QString dialect = test::dialect();
        QFETCH(QString, owner);
        TestEnv env;
        DbEngine db("blobs-test"), other("blobs-other");
        QVERIFY(openBlobDatabase(env, other, dialect));
        QVERIFY(openBlobDatabase(env, db, dialect));
        writeBlobSettings(db.alias().name, owner);
        QVERIFY(writeFile(env.path("in.zip"), "content"));

        for (int rc : storeAndFetchBoth(env))
            QCOMPARE(rc, kError);
        QVERIFY(!QFileInfo::exists(env.path("depot.out")));
        for (const DbEngine* e : {&db, &other}) {
            QCOMPARE(rowCount(*e, "doc_depot"), 0);
            QCOMPARE(rowCount(*e, "history"), 0);
        }
    }

    // Whatever the password holds, every call reaches the configured database and no other. The
    // password names the other database in the forms a connection string could be bent with.
    void passwordsNeverRedirect_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << "KQZT";
        QTest::newRow("semicolon") << "x;Database=%1";
        QTest::newRow("closing brace") << "x};Database=%1;X={";
        QTest::newRow("braces") << "{x};Database=%1";
    }
    void passwordsNeverRedirect() {
        const QString dialect = test::dialect();
        QFETCH(QString, password);
        TestEnv env;
        DbEngine db("blobs-test"), other("blobs-other");
        QVERIFY(openBlobDatabase(env, other, dialect));
        QVERIFY(openBlobDatabase(env, db, dialect));
        configIni().writeString("DBASE", "Password", password.arg(other.alias().database));
        QVERIFY(writeFile(env.path("in.zip"), "content"));

        for (int rc : storeAndFetchBoth(env))
            QVERIFY(succeeded(rc));
        QCOMPARE(rowCount(db, "doc_depot"), 1);
        QCOMPARE(rowCount(db, "history"), 1);
        QCOMPARE(rowCount(other, "doc_depot") + rowCount(other, "history"), 0);
        QCOMPARE(readFile(env.path("depot.out")), QByteArray("content"));
    }

    // A database user name holding what a connection string uses (";", braces) never reaches
    // another database: SQLite takes no login, so the configured database is used; PostgreSQL takes
    // it as a role name and nothing else, and no such role logs on. The name names the other
    // database in the forms a connection string could be bent with.
    void userNamesNeverRedirect_data() {
        QTest::addColumn<QString>("user");
        QTest::newRow("semicolon") << "orvo;Database=%1";
        QTest::newRow("closing brace") << "orvo};Database=%1;X={";
        QTest::newRow("braces") << "{orvo};Database=%1";
    }
    void userNamesNeverRedirect() {
        const QString dialect = test::dialect();
        QFETCH(QString, user);
        TestEnv env;
        DbEngine db("blobs-test"), other("blobs-other");
        QVERIFY(openBlobDatabase(env, other, dialect));
        QVERIFY(openBlobDatabase(env, db, dialect));
        writeBlobSettings(db.alias().name, "", user.arg(other.alias().database));
        QVERIFY(writeFile(env.path("in.zip"), "content"));

        const bool stored = dialect == "sqlite";
        for (int rc : storeAndFetchBoth(env))
            QVERIFY(stored ? succeeded(rc) : rc == kError);
        QCOMPARE(rowCount(db, "doc_depot"), stored ? 1 : 0);
        QCOMPARE(rowCount(db, "history"), stored ? 1 : 0);
        QCOMPARE(rowCount(other, "doc_depot") + rowCount(other, "history"), 0);
    }

    // A data source that cannot be reached fails every call with the connect's code, touching no file.
    void unreachableDataSource() {
        const QString dialect = test::dialect();
        const QString alias = uniqueAliasName();
        TestEnv env;
        if (dialect == "sqlite")
            QVERIFY(odbc::createSqliteAlias(alias, env.path("no/such/dir/orvo.db")));
        else // nothing listens on that port
            QVERIFY(odbc::createPostgresqlAlias(alias, qEnvironmentVariable("ORVO_TEST_PGHOST"),
                                                qEnvironmentVariableIntValue("ORVO_TEST_PGPORT") + 1,
                                                "orvo"));
        failsEveryCall(env, alias);
    }

    // The main program holds its own connection in the same process: the library waits for its
    // transaction instead of failing, and goes on while it reads.
    void sharesTheDatabaseWithTheMainProgram() {
        const QString dialect = test::dialect();
        TestEnv env;
        DbEngine db("blobs-test");
        QVERIFY(openBlobDatabase(env, db, dialect));
        QSqlQuery q = db.query();
        QVERIFY(q.exec("INSERT INTO doc_depot (DD_PAGEID, REF_COUNT) VALUES (1, 1)"));
        QVERIFY(q.exec("INSERT INTO doc_depot (DD_PAGEID, REF_COUNT) VALUES (2, 1)"));
        QVERIFY(writeFile(env.path("in.zip"), patternBytes(70000, 5)));

        // A reading cursor is open.
        QSqlQuery reader = db.query();
        reader.setForwardOnly(true);
        QVERIFY(reader.exec("SELECT DD_PAGEID FROM doc_depot ORDER BY DD_PAGEID") && reader.next());
        QCOMPARE(Orv_SendDocumentToServer(2, localPath(env.path("in.zip"))), kSuccess);
        QVERIFY(reader.next());
        reader.finish();

        // A writing transaction is open on another thread, as long as the library would fail without waiting.
        QSemaphore locked, done;
        bool committed = false;
        QThread* writer = QThread::create([&] {
            DbEngine other("blobs-writer");
            QString error;
            if (!other.open(db.alias().name, testDbUser(), "KQZT", "", &error) || !other.db().transaction()) {
                locked.release();
                return;
            }
            QSqlQuery u = other.query();
            u.exec("UPDATE doc_depot SET REF_COUNT = 5 WHERE DD_PAGEID = 1");
            locked.release();
            QThread::msleep(1500);
            committed = other.db().commit();
        });
        writer->start();
        locked.acquire();
        const int rc = Orv_SendDocumentToServer(1, localPath(env.path("in.zip")));
        writer->wait();
        delete writer;
        QVERIFY(committed);
        QCOMPARE(rc, kSuccess);
        QCOMPARE(rowCount(db, "doc_depot", "DD_PAGEID = 1 AND REF_COUNT = 1"), 1);
        QVERIFY(storedDocument(db, "doc_depot", "DD_PAGEID", 1) == readFile(env.path("in.zip")));
    }

    // Calls on several threads share nothing.
    void concurrentCalls() {
        const QString dialect = test::dialect();
        TestEnv env;
        DbEngine db("blobs-test");
        QVERIFY(openBlobDatabase(env, db, dialect));
        constexpr int kThreads = 4, kRounds = 3;
        QList<QThread*> threads;
        QAtomicInt failures = 0;
        for (int t = 0; t < kThreads; ++t) {
            threads << QThread::create([&, t] {
                for (int r = 0; r < kRounds; ++r) {
                    const QString in = env.path(QString("in-%1-%2").arg(t).arg(r));
                    const QString out = env.path(QString("out-%1-%2").arg(t).arg(r));
                    const QString signature = QString("sig-%1-%2").arg(t).arg(r);
                    const QByteArray content = patternBytes(30000 + t * 1000 + r, quint32(t * 10 + r));
                    if (!writeFile(in, content) ||
                        Orv_SendDocumentToServer(100 + t, localPath(in)) != kSuccess ||
                        Orv_SendDocumentToServerHistory(100 + t, signature.toUtf8(), localPath(in)) !=
                            kSuccess ||
                        !succeeded(Orv_GetFileFromServer(100 + t, localPath(out))) ||
                        readFile(out) != content ||
                        !succeeded(Orv_GetFileFromServerHistory(signature.toUtf8(), localPath(out + "h"))) ||
                        readFile(out + "h") != content)
                        failures.fetchAndAddRelaxed(1);
                }
            });
            threads.last()->start();
        }
        for (QThread* t : threads) {
            t->wait();
            delete t;
        }
        QCOMPARE(failures.loadRelaxed(), 0);
        QCOMPARE(rowCount(db, "doc_depot"), kThreads);
        QCOMPARE(rowCount(db, "history"), kThreads * kRounds);
    }
};

// What is checked once: the library's exports and links, the default data source, and a data
// source pointed at another database between two calls, on SQLite.
class TstOrvBlobsSetupOnce : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A call leaves its connection for the next one; when the data source names another database
    // meanwhile, the next call goes to that one.
    void connectionsFollowTheDataSource() {
        TestEnv env;
        DbEngine first("blobs-first"), second("blobs-second");
        QVERIFY(openBlobDatabase(env, first, "sqlite"));
        QVERIFY(openBlobDatabase(env, second, "sqlite"));
        const QString alias = first.alias().name;
        writeBlobSettings(alias, QString());
        QVERIFY(writeFile(env.path("in.zip"), "content"));
        const QByteArray in = QFile::encodeName(env.path("in.zip"));
        QCOMPARE(Orv_SendDocumentToServer(1, in), 0);

        QVERIFY(odbc::createSqliteAlias(alias, second.alias().database));
        QCOMPARE(Orv_SendDocumentToServer(2, in), 0);
        QCOMPARE(rowCount(first, "doc_depot"), 1);
        QCOMPARE(rowCount(second, "doc_depot", "DD_PAGEID = 2"), 1);
    }

    void exportsExactlyTheFourFunctions() {
        QProcess nm;
        nm.start("nm", {"-D", "--defined-only", ORVBLOBS_LIBRARY});
        QVERIFY(nm.waitForFinished());
        QCOMPARE(nm.exitCode(), 0);
        QStringList names;
        for (const QString& line :
             QString::fromUtf8(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            names << line.section(' ', -1);
        names.sort();
        QCOMPARE(names, QStringList({"Orv_GetFileFromServer", "Orv_GetFileFromServerHistory",
                                     "Orv_SendDocumentToServer", "Orv_SendDocumentToServerHistory"}));
    }

    // The library speaks to the databases through their own client libraries: of Qt it needs only
    // the core, never the SQL module.
    void needsNoQtSql() {
        QProcess objdump;
        objdump.start("objdump", {"-p", ORVBLOBS_LIBRARY});
        QVERIFY(objdump.waitForFinished());
        QCOMPARE(objdump.exitCode(), 0);
        const QString headers = QString::fromUtf8(objdump.readAllStandardOutput());
        QVERIFY(headers.contains("libpq.so"));
        QVERIFY(headers.contains("libsqlite3.so"));
        QVERIFY(!headers.contains("libQt6Sql"));
        QVERIFY(!headers.contains("libQt6Gui"));
    }

    // Without an ODBC key the library names the data source ORVO_SQL. SQLite only: unixODBC would
    // keep the first definition of that one name for the whole process.
    void defaultDataSource() {
        TestEnv env;
        const QString alias = env.createAlias("sqlite", "ORVO_SQL");
        DbEngine db("blobs-default");
        QString error;
        QVERIFY2(db.open(alias, testDbUser(), "KQZT", "", &error) && db.ensureSchema(&error),
                 qPrintable(error));
        IniFile ini = configIni();
        QVERIFY(ini.writeString("DBASE", "UserID", testDbUser()));
        QVERIFY(!ini.hasKey("DBASE", "ODBC"));
        QVERIFY(writeFile(env.path("in.zip"), "default"));

        for (int rc : storeAndFetchBoth(env))
            QVERIFY(succeeded(rc));
        QCOMPARE(rowCount(db, "doc_depot"), 1);
        QCOMPARE(readFile(env.path("history.out")), QByteArray("default"));
    }

    // An alias that no list of data sources defines fails every call the same way, touching no file.
    void undefinedDataSource() {
        TestEnv env;
        failsEveryCall(env, "NO_SUCH_ALIAS");
    }
};

ORVO_TEST_GUILESS_MAIN(TstOrvBlobsSetup, TstOrvBlobsSetupOnce)
#include "tst_orvblobs_setup.moc"
