/*
 * Checks the schema setup and identifier counters on each database kind. InitDatabase fills an
 * empty database with one control row, the Admins group and the admin user. It leaves a database
 * alone once LASTIMAGE is set. GetSafeID reserves a block of ids from a named control counter and
 * returns the first one. It retries when another writer moves the counter between its read and its
 * write, and throws CounterError for an unknown counter or a missing control row. The last test
 * runs two separate processes against one database to show that their reserved ranges never
 * overlap.
 */
#include "db_engine.h"
#include "password_coder.h"
#include "schema.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTest>

using namespace orvo;

// Schema, initial rows and the identifier counters, on SQLite and PostgreSQL alike.
class TstSchema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initialRowsOfAnEmptyDatabase_data() { test::TestEnv::addDialectRows(); }
    void initialRowsOfAnEmptyDatabase() {
        QFETCH(QString, dialect);
        ORVO_REQUIRE_DIALECT(dialect);
        test::TestEnv env;
        DbEngine db("schema-test");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(InitDatabase(db, "qolst"));

        QSqlQuery q = db.query();
        QVERIFY(q.exec(
            "SELECT LASTFOLDER, LASTIMAGE, LASTMSG, LASTUSER, LASTGROUP, NFOLDERS, NIMAGES, LASTMSGFOLDER, "
            "TYPE_GRAPHICS, TYPE_OLE, TYPE_MM, TYPE_INTERNET, TYPE_TEXT FROM control"));
        QVERIFY(q.next());
        // LastGroup and LastUser have each given out 1.
        const QList<int> counters{1, 1, 1, 2, 2, 1, 1, 1};
        for (int i = 0; i < counters.size(); ++i)
            QCOMPARE(q.value(i).toInt(), counters[i]);
        // Columns 8 and 12 are TYPE_GRAPHICS and TYPE_TEXT. The columns between them are not
        // checked.
        QCOMPARE(q.value(8).toString(),
                 QString(" .BMP .TIF .JPG .GIF .PCX .PNG .PSD .TGA .EPS .WPG .WMF .ICO .PCD"));
        QCOMPARE(q.value(12).toString(), QString(" .TXT .C .CPP .PAS .H .INI .BAT"));
        QVERIFY(!q.next());

        QVERIFY(q.exec("SELECT ID, ACL FROM groups WHERE OrvName = 'Admins'") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toInt(), 0xFFFFFF);
        QVERIFY(q.exec("SELECT ID, Password, Groups, Admin FROM users WHERE OrvName = 'admin'") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        // The password is stored encoded, so it is compared through checkPassword, not as text.
        QCOMPARE(checkPassword(q.value(1).toString(), "qolst"), PasswordCheck::Match);
        QCOMPARE(q.value(2).toString(), QString(":0001:"));
        QCOMPARE(q.value(3).toString(), QString("Y"));
    }

    void initialisedDatabaseIsLeftAlone_data() { test::TestEnv::addDialectRows(); }
    void initialisedDatabaseIsLeftAlone() {
        QFETCH(QString, dialect);
        ORVO_REQUIRE_DIALECT(dialect);
        test::TestEnv env;
        DbEngine db("schema-test");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(InitDatabase(db, "qolst"));
        QSqlQuery q = db.query();
        QVERIFY(q.exec("DELETE FROM users"));
        QVERIFY(InitDatabase(db, "qolst"));
        QVERIFY(q.exec("SELECT COUNT(*) FROM users") && q.next());
        QCOMPARE(q.value(0).toInt(), 0); // a removed admin is not recreated once LASTIMAGE is set
        QVERIFY(q.exec("SELECT COUNT(*) FROM control") && q.next());
        // The second InitDatabase did not add another control row.
        QCOMPARE(q.value(0).toInt(), 1);
    }

    // A control row with LASTIMAGE 0 counts as not yet set up. InitDatabase adds a second row and
    // creates the admin group, which takes id 5 from the first row's LASTGROUP.
    void controlRowWithZeroLastImageGetsASecondRow() {
        test::TestEnv env;
        DbEngine db("schema-test");
        QVERIFY(env.openFresh(db, "sqlite"));
        QSqlQuery q = db.query();
        QVERIFY(q.exec("INSERT INTO control (LASTIMAGE, LASTGROUP, LASTUSER) VALUES (0, 5, 7)"));
        QVERIFY(InitDatabase(db, "qolst"));
        QVERIFY(q.exec("SELECT COUNT(*) FROM control") && q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        // The first row keeps serving the counters.
        QVERIFY(q.exec("SELECT ID FROM groups") && q.next());
        QCOMPARE(q.value(0).toInt(), 5);
    }

    void firstIdentifiersOfAnEmptyDatabase_data() { test::TestEnv::addDialectRows(); }
    void firstIdentifiersOfAnEmptyDatabase() {
        QFETCH(QString, dialect);
        ORVO_REQUIRE_DIALECT(dialect);
        test::TestEnv env;
        DbEngine db("schema-test");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(InitDatabase(db, "qolst"));
        // Counter names match in any case. Trace: LASTIMAGE is 1, so taking 2 returns 1 and leaves
        // 3; taking 2 again returns 3 and leaves 5; taking 1 returns 5.
        QCOMPARE(GetSafeID(db, "LastFolder", 1), 1); // the first drawer
        QCOMPARE(GetSafeID(db, "lastimage", 2), 1);  // depot 1, page 2
        QCOMPARE(GetSafeID(db, "LASTIMAGE", 2), 3);  // depot 3, page 4
        QCOMPARE(GetSafeID(db, "LastImage", 1), 5);
        QCOMPARE(GetSafeID(db, "LastMsg", 1), 1);
    }

    void unknownCounterAndMissingRowFail() {
        test::TestEnv env;
        DbEngine db("schema-test");
        QVERIFY(env.openFresh(db, "sqlite"));
        // A name that is not a known counter is rejected with CounterError.
        QVERIFY_THROWS_EXCEPTION(CounterError, GetSafeID(db, "LastImage; DROP TABLE pages", 1));
        SafeIdOptions quick;
        quick.retryDelayMs = 5;
        // Short delays let the missing-row case give up within about 50 ms; retries counts how
        // many rounds were tried.
        quick.maxWaitMs = 50;
        int retries = 0;
        quick.retries = &retries;
        QVERIFY_THROWS_EXCEPTION(CounterError, GetSafeID(db, "LastImage", 1, quick)); // no CONTROL row
        QVERIFY(retries >= 2);
    }

    // A second workstation advancing the counter between our read and our write makes our write
    // fail; the next round gets a range after the other one.
    void concurrentWriterForcesARetry_data() { test::TestEnv::addDialectRows(); }
    void concurrentWriterForcesARetry() {
        QFETCH(QString, dialect);
        ORVO_REQUIRE_DIALECT(dialect);
        test::TestEnv env;
        DbEngine first("schema-a");
        QVERIFY(env.openFresh(first, dialect));
        QVERIFY(InitDatabase(first, "qolst"));
        DbEngine second("schema-b");
        QString error;
        QVERIFY2(second.open(first.alias(), "orvo", "KQZT", QString(), &error), qPrintable(error));

        int interloper = 0;
        int retries = 0;
        SafeIdOptions options;
        options.retries = &retries;
        // The hook runs after the first connection reads the counter. Only on the first round does
        // the second connection take ids 1 and 2, which makes the first connection's write fail.
        options.afterRead = [&] {
            if (interloper == 0)
                interloper = GetSafeID(second, "LastImage", 2);
        };
        QElapsedTimer clock;
        clock.start();
        const int mine = GetSafeID(first, "LastImage", 2, options);
        QCOMPARE(interloper, 1);
        QCOMPARE(mine, 3);
        QCOMPARE(retries, 1);
        // The default retry delay makes the retried call take at least 100 ms.
        QVERIFY(clock.elapsed() >= 100); // the retry waited
    }

    void twoProcessesGetDisjointRanges_data() { test::TestEnv::addDialectRows(); }
    // Starts two ORVO_ID_TAKER processes at once, each taking 150 blocks of two ids. Each line of
    // their output is the start of a block, or "retries N". 2 × 150 × 2 gives 600 distinct ids,
    // and the counter, which started at 1, ends at 601.
    void twoProcessesGetDisjointRanges() {
        QFETCH(QString, dialect);
        ORVO_REQUIRE_DIALECT(dialect);
        test::TestEnv env;
        DbEngine db("schema-test");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(InitDatabase(db, "qolst"));
        const QString alias = db.alias().name;

        QProcess a, b;
        for (QProcess* p : {&a, &b})
            p->start(ORVO_ID_TAKER, {alias, "150"});
        QSet<int> taken;
        int retries = 0;
        for (QProcess* p : {&a, &b}) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
            for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
                if (line.startsWith("retries"))
                    retries += line.mid(8).toInt();
                else if (!line.isEmpty()) {
                    const int v = line.toInt();
                    QVERIFY2(!taken.contains(v) && !taken.contains(v + 1), "ranges overlap");
                    taken << v << v + 1;
                }
            }
        }
        QCOMPARE(taken.size(), 600);
        QSqlQuery q = db.query();
        QVERIFY(q.exec("SELECT LASTIMAGE FROM control") && q.next());
        QCOMPARE(q.value(0).toInt(), 601);
        qInfo() << dialect << "rounds retried by the two processes:" << retries;
    }
};

QTEST_GUILESS_MAIN(TstSchema)
#include "tst_schema.moc"
