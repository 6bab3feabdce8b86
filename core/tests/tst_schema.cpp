/*
 * Tests of InitDatabase and GetSafeID. InitDatabase fills an empty database with its initial
 * control, groups and users rows. GetSafeID hands out identifier ranges from the counters in the
 * control row. TstSchema runs once per dialect row. It checks the initial rows and their
 * all-or-nothing creation, including when a helper process crashes mid-way. It also checks the
 * counter under a lost connection, a held row lock, a concurrent writer and two processes at once.
 * TstSchemaOnSqlite adds SQLite-only cases. SafeIdOptions let a test count retries, shorten delays
 * and run code between a round's read of the counter and its write through afterRead.
 */
#include "db_engine.h"
#include "logon.h"
#include "password_coder.h"
#include "schema.h"
#include "test_env.h"
#include "test_main.h"
#include "world.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <optional>

using namespace orvo;

// Schema, initial rows and the identifier counters, on SQLite and PostgreSQL alike.
class TstSchema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every test of this class runs once per dialect row added here.
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    void initialRowsOfAnEmptyDatabase() {
        const QString dialect = test::dialect();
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
        // Each type list begins with a space, and spaces separate its extensions.
        QCOMPARE(
            q.value(8).toString(),
            QString(" .BMP .TIF .JPG .GIF .PCX .PNG .PSD .TGA .EPS .WPG .WMF .ICO .PCD .TIFF .JPEG .WEBP"));
        QCOMPARE(q.value(9).toString(),
                 QString(" .DOCX.XLSX .VSD .WRI .PPTX .ODT .ODS .ODP .ODG .RTF .VSDX"));
        QCOMPARE(q.value(10).toString(),
                 QString(" .AVI .WAV .MID .MIDI .MP3 .MP4 .MPG .MPEG .MOV .MKV .WEBM .OGG .FLAC .M4A"));
        QCOMPARE(q.value(11).toString(), QString(" .HTM .HTML .XML .ASP .PDF .XHTML .SVG"));
        QCOMPARE(q.value(12).toString(), QString(" .TXT .C .CPP .PAS .H .INI .BAT .CSV .LOG .JSON .HPP"));
        QVERIFY(!q.next());

        QVERIFY(q.exec("SELECT ID, ACL FROM groups WHERE OrvName = 'Admins'") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toInt(), 0xFFFFFF);
        QVERIFY(q.exec("SELECT ID, Password, Groups, Admin FROM users WHERE OrvName = 'admin'") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        // The stored password is a hash that checkPassword matches, not the legacy coding.
        QCOMPARE(checkPassword(q.value(1).toString(), "qolst"), PasswordCheck::Match);
        QCOMPARE(q.value(2).toString(), QString(":0001:"));
        QCOMPARE(q.value(3).toString(), QString("Y"));
    }

    void initialisedDatabaseIsLeftAlone() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("schema-test");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(InitDatabase(db, "qolst"));
        QSqlQuery q = db.query();
        // boss is added and admin and every group are removed, to see whether a second
        // InitDatabase brings them back.
        QVERIFY(test::World(db).addUser(7, "boss", QString(), ":0001:", true));
        QVERIFY(q.exec("DELETE FROM users WHERE OrvName = 'admin'"));
        QVERIFY(q.exec("DELETE FROM groups"));
        // The lists an administrator edited stay as they are.
        QVERIFY(q.exec("UPDATE control SET TYPE_GRAPHICS = ' .BMP', TYPE_OLE = ' .DOC .XLS'"));
        // With a control row and a user present, the second run leaves users, groups and the
        // edited lists as it found them.
        QVERIFY(InitDatabase(db, "qolst"));
        QVERIFY(q.exec("SELECT OrvName FROM users") && q.next());
        QCOMPARE(q.value(0).toString(), QString("boss")); // a removed admin is not recreated
        QVERIFY(!q.next());
        QVERIFY(q.exec("SELECT COUNT(*) FROM groups") && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QVERIFY(q.exec("SELECT COUNT(*), MIN(TYPE_GRAPHICS), MIN(TYPE_OLE) FROM control") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QString(" .BMP"));
        QCOMPARE(q.value(2).toString(), QString(" .DOC .XLS"));
    }

    // A first logon that broke off after the CONTROL row (as an earlier release could) left a
    // database nobody can log on to; the next logon completes it.
    void brokenOffFirstLogonIsCompleted() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("schema-test");
        QVERIFY(env.openFresh(db, dialect));
        QSqlQuery q = db.query();
        // A control row whose LASTGROUP is 11 and an Admins group with id 10 but no user: the
        // state a broken-off first logon left.
        QVERIFY(q.exec("INSERT INTO control (NFOLDERS, LASTFOLDER, NIMAGES, LASTIMAGE, LASTUSER, LASTGROUP, "
                       "LASTMSG, LASTMSGFOLDER) VALUES (1, 1, 1, 1, 1, 11, 1, 1)"));
        QVERIFY(test::World(db).addGroup(10, "Admins", 16777215));
        QVERIFY(InitDatabase(db, "qolst"));
        const LogonResult r = checkLogon(db, "admin", "qolst");
        QCOMPARE(r.status, LogonStatus::Ok);
        QCOMPARE(r.user.groups, QString(":000A:")); // the Admins group that exists, as a hex token
        // No group or control row is added; the existing ones are reused.
        QVERIFY(q.exec("SELECT COUNT(*) FROM groups") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QVERIFY(q.exec("SELECT COUNT(*) FROM control") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    // The initial rows appear all together or not at all.
    void initialRowsAreOneTransaction() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("schema-test");
        QVERIFY(env.openFresh(db, dialect));
        QSqlQuery q = db.query();
        // With users renamed, the step that adds the administrator fails and InitDatabase returns
        // false.
        QVERIFY(q.exec("ALTER TABLE users RENAME TO users_away"));
        QVERIFY(!InitDatabase(db, "qolst")); // broken off where the administrator is made
        // The rows made before that step must be gone as well.
        for (const char* table : {"control", "groups"}) {
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) && q.next());
            QCOMPARE(q.value(0).toInt(), 0);
        }
        // With the table restored, a new run succeeds.
        QVERIFY(q.exec("ALTER TABLE users_away RENAME TO users"));
        QVERIFY(InitDatabase(db, "qolst"));
        QCOMPARE(checkLogon(db, "admin", "qolst").status, LogonStatus::Ok);
    }

    // A first logon killed at any point leaves nothing half-made, and the next one succeeds.
    void firstLogonKilledAnywhereLeavesNothing_data() {
        QTest::addColumn<QString>("step");
        // Each row names the step passed to the helper program ORVO_INIT_BREAKER.
        for (const char* step : {"control", "group", "user", "commit"})
            QTest::addRow("at %s", step) << step;
    }
    void firstLogonKilledAnywhereLeavesNothing() {
        const QString dialect = test::dialect();
        QFETCH(QString, step);
        test::TestEnv env;
        DbEngine db("schema-test");
        QVERIFY(env.openFresh(db, dialect));
        QProcess breaker;
        // The helper gets the alias and the step and must end in a crash, not a normal exit, so
        // the database sees a connection dropped mid-way.
        breaker.start(ORVO_INIT_BREAKER, {db.alias().name, step});
        QVERIFY(breaker.waitForFinished(60000));
        QCOMPARE(breaker.exitStatus(), QProcess::CrashExit);
        QSqlQuery q = db.query();
        for (const char* table : {"control", "groups", "users"}) {
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) && q.next());
            // The message names the table that kept rows.
            QVERIFY2(q.value(0).toInt() == 0, table);
        }
        QVERIFY(InitDatabase(db, "qolst"));
        QCOMPARE(checkLogon(db, "admin", "qolst").status, LogonStatus::Ok);
    }

    void firstIdentifiersOfAnEmptyDatabase() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("schema-test");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(InitDatabase(db, "qolst"));
        // The second argument is the size of the range: the call returns its first identifier and
        // moves the counter on by that size. LastImage thus gives 1 to 2, then 3 to 4, then 5,
        // whatever the case of the name.
        QCOMPARE(GetSafeID(db, "LastFolder", 1), 1); // the first drawer
        QCOMPARE(GetSafeID(db, "lastimage", 2), 1);  // depot 1, page 2
        QCOMPARE(GetSafeID(db, "LASTIMAGE", 2), 3);  // depot 3, page 4
        QCOMPARE(GetSafeID(db, "LastImage", 1), 5);
        QCOMPARE(GetSafeID(db, "LastMsg", 1), 1);
    }

    // A connection that is gone fails the first round with the reason: retrying cannot mend it,
    // and the window would wait for nothing.
    void lostConnectionFailsAtOnce() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("schema-test");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(InitDatabase(db, "qolst"));
        // On PostgreSQL a second connection ends this session's backend; on SQLite the connection
        // is simply closed.
        if (dialect == "postgresql") { // the server ends the session, as when it stops
            QSqlQuery q = db.query();
            QVERIFY(q.exec("SELECT pg_backend_pid()") && q.next());
            const int backend = q.value(0).toInt();
            DbEngine admin("schema-admin");
            QString error;
            QVERIFY2(admin.open(db.alias(), "orvo", "KQZT", QString(), &error), qPrintable(error));
            QSqlQuery kill = admin.query();
            QVERIFY(execBound(kill, "SELECT pg_terminate_backend(?)", {backend}));
        } else {
            db.db().close();
        }
        // The -1 tells an untouched count apart from one set to 0, which is what must come back.
        int retries = -1;
        SafeIdOptions options;
        options.retries = &retries;
        try {
            GetSafeID(db, "LastImage", 2, options);
            QFAIL("an identifier from a lost connection");
        } catch (const CounterError& e) {
            // The message names the counter in upper case, followed by the reason.
            QVERIFY2(QString::fromUtf8(e.what()).startsWith("The counter LASTIMAGE could not be advanced: "),
                     e.what());
        }
        QCOMPARE(retries, 0);
    }

    // Another connection's lock is contention: the round is retried and takes its range once the
    // lock is gone.
    void lockedCounterIsRetried() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine first("schema-a");
        QVERIFY(env.openFresh(first, dialect));
        QVERIFY(InitDatabase(first, "qolst"));
        DbEngine second("schema-b");
        QString error;
        QVERIFY2(second.open(first.alias(), "orvo", "KQZT", QString(), &error), qPrintable(error));
        // The lock is refused at once instead of waited for inside the statement.
        QVERIFY(
            first.query().exec(dialect == "sqlite" ? "PRAGMA busy_timeout = 0" : "SET lock_timeout = 50"));

        // rounds counts calls of afterRead, one per round of GetSafeID.
        int rounds = 0, retries = -1;
        std::optional<DbTransaction> held;
        SafeIdOptions options;
        options.retries = &retries;
        options.retryDelayMs = 5;
        // afterRead runs between a round's read and its write. In round one the second connection
        // opens a transaction and updates the control row, taking its lock. In round two that
        // transaction commits, so the retry can write.
        options.afterRead = [&] {
            if (++rounds == 1) { // the other connection holds the CONTROL row's lock
                held.emplace(second);
                QVERIFY(held->isOpen());
                QVERIFY(second.query().exec("UPDATE control SET LASTMSG = LASTMSG"));
            } else if (rounds == 2) {
                QVERIFY(held->commit());
            }
        };
        // One retry, and the range is still 1 to 2, since the other update left LASTIMAGE alone;
        // the next call then gets 3.
        QCOMPARE(GetSafeID(first, "LastImage", 2, options), 1);
        QCOMPARE(retries, 1);
        QCOMPARE(GetSafeID(first, "LastImage", 2), 3);
    }

    // A second workstation advancing the counter between our read and our write makes our write
    // fail; the next round gets a range after the other one.
    void concurrentWriterForcesARetry() {
        const QString dialect = test::dialect();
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
        // Runs only once: the second connection takes 1 to 2 between our read and our write.
        options.afterRead = [&] {
            if (interloper == 0)
                interloper = GetSafeID(second, "LastImage", 2);
        };
        QElapsedTimer clock;
        clock.start();
        const int mine = GetSafeID(first, "LastImage", 2, options);
        QCOMPARE(interloper, 1);
        // Our first round fails and the retry gets 3 to 4.
        QCOMPARE(mine, 3);
        QCOMPARE(retries, 1);
        // No retryDelayMs is set here, and the retry still waits at least 100 ms.
        QVERIFY(clock.elapsed() >= 100); // the retry waited
    }

    // A transaction that reads, then meets another connection's write, still writes and commits:
    // on SQLite the other connection waits for the lock instead.
    void aTransactionThatReadsFirstStillWrites() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine first("schema-a");
        QVERIFY(env.openFresh(first, dialect));
        QVERIFY(InitDatabase(first, "qolst"));
        DbEngine second("schema-b");
        QString error;
        QVERIFY2(second.open(first.alias(), "orvo", "KQZT", QString(), &error), qPrintable(error));
        QSqlQuery other = second.query();
        if (dialect == "sqlite")
            QVERIFY(other.exec("PRAGMA busy_timeout = 100"));

        DbTransaction transaction(first);
        QVERIFY(transaction.isOpen());
        QSqlQuery q = first.query();
        QVERIFY(q.exec("SELECT NFOLDERS FROM control") && q.next());
        q.finish();
        // first holds a transaction that has read the control row; the second connection now
        // writes that row.
        const bool otherWrote = other.exec("UPDATE control SET LASTMSG = LASTMSG + 1");
        QCOMPARE(otherWrote, dialect != "sqlite"); // SQLite: it waits for the lock this one holds
        // The update after the other connection's attempt must still succeed, with the database's
        // error text shown if it does not.
        QVERIFY2(q.exec("UPDATE control SET NFOLDERS = NFOLDERS + 1"), qPrintable(q.lastError().text()));
        QVERIFY(transaction.commit());
    }

    void twoProcessesGetDisjointRanges() {
        const QString dialect = test::dialect();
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
                // A line starting with "retries" carries the count after its first eight
                // characters; any other line that is not empty is the start of a range.
                if (line.startsWith("retries"))
                    retries += line.mid(8).toInt();
                else if (!line.isEmpty()) {
                    const int v = line.toInt();
                    // Each range covers v and v+1, and no identifier may be seen twice.
                    QVERIFY2(!taken.contains(v) && !taken.contains(v + 1), "ranges overlap");
                    taken << v << v + 1;
                }
            }
        }
        // 2 processes × 150 ranges × 2 identifiers give 600, and a counter that began at 1 then
        // stands at 601.
        QCOMPARE(taken.size(), 600);
        QSqlQuery q = db.query();
        QVERIFY(q.exec("SELECT LASTIMAGE FROM control") && q.next());
        QCOMPARE(q.value(0).toInt(), 601);
        // The retry total varies with timing, so it is only reported.
        qInfo() << dialect << "rounds retried by the two processes:" << retries;
    }
};

// What is tried on SQLite only: the counters' rows and names.
class TstSchemaOnSqlite : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controlRowWithZeroLastImageGetsASecondRow() {
        test::TestEnv env;
        DbEngine db("schema-test");
        QVERIFY(env.openFresh(db, "sqlite"));
        QSqlQuery q = db.query();
        // The row is placed before InitDatabase, with LASTIMAGE 0, LASTGROUP 5 and LASTUSER 7.
        QVERIFY(q.exec("INSERT INTO control (LASTIMAGE, LASTGROUP, LASTUSER) VALUES (0, 5, 7)"));
        QVERIFY(InitDatabase(db, "qolst"));
        QVERIFY(q.exec("SELECT COUNT(*) FROM control") && q.next());
        // InitDatabase adds a second control row.
        QCOMPARE(q.value(0).toInt(), 2);
        // The first row keeps serving the counters.
        QVERIFY(q.exec("SELECT ID FROM groups") && q.next());
        QCOMPARE(q.value(0).toInt(), 5);
    }

    void unknownCounterAndMissingRowFail() {
        test::TestEnv env;
        DbEngine db("schema-test");
        QVERIFY(env.openFresh(db, "sqlite"));
        // A name that is not a known counter is refused with CounterError.
        QVERIFY_THROWS_EXCEPTION(CounterError, GetSafeID(db, "LastImage; DROP TABLE pages", 1));
        SafeIdOptions quick;
        quick.retryDelayMs = 5;
        quick.maxWaitMs = 50;
        int retries = 0;
        quick.retries = &retries;
        // Without InitDatabase there is no control row to advance.
        QVERIFY_THROWS_EXCEPTION(CounterError, GetSafeID(db, "LastImage", 1, quick)); // no CONTROL row
        QCOMPARE(retries, 0); // a missing row is no contention: no retry
    }
};

ORVO_TEST_GUILESS_MAIN(TstSchema, TstSchemaOnSqlite)
#include "tst_schema.moc"
