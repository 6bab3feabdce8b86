/*
 * Runs the check program as a separate process against real databases and checks what it reports
 * and leaves behind. Each test in TstOrvoCheck builds a fresh database through TestEnv and points
 * the configuration file at it with useForTheCheck. It releases its own connection before run()
 * and then compares the exit code, standard output, standard error, the log file and the rows that
 * remain. To look at the data again, a test reopens the database by the alias read back from that
 * configuration file. TstOrvoCheckUsage checks arguments and exit codes against a database name
 * that cannot be opened.
 */
#include "db_engine.h"
#include "orvo_config.h"
#include "test_env.h"
#include "test_main.h"
#include "workspace.h"
#include "world.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

using namespace orvo;

namespace {

// An exitCode of -1 means the program did not finish in time or did not exit normally; out and err
// are decoded as UTF-8.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};
// Waits at most 120000 ms. On timeout it returns a default Run, so exitCode -1 and empty output,
// which fails any exit-code comparison. A crash also gives -1.
Run run(const QStringList& args) {
    QProcess p;
    p.start(ORVO_CHECK_PROGRAM, args);
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Points the configuration file the programs read at the database.
void useForTheCheck(const DbEngine& db) {
    // Writes the alias, the user from ORVO_TEST_PGUSER (default "orvo") and the fixed password.
    // The tests' later db.open calls repeat exactly these values.
    IniFile ini = configIni();
    ini.writeString("DBase", "ODBC", db.alias().name);
    ini.writeString("DBase", "USERID", qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"));
    ini.writeString("DBase", "PASSWORD", "KQZT");
}

} // namespace

// The administrator's check as a program: its arguments, exit codes and what it reports, run on
// real databases of both dialects through the configuration file the programs read.
class TstOrvoCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every test below runs once for each dialect row this adds.
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    // Stored document 5 is three days old and has no page, so it is removed. Document 7, dated
    // now, is too young and stays. Adding page 9 for document 8, which has no stored row, then
    // turns the exit status to 1.
    void removesOrphansAndReports() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        {
            // The enclosing block ends this connection before the program runs.
            DbEngine db("check-test");
            QVERIFY(env.openFresh(db, dialect));
            useForTheCheck(db);
            QSqlQuery q = db.query();
            // Three days back makes row 5 old enough to remove, while row 7, stamped with
            // CURRENT_TIMESTAMP, stays young.
            const QDateTime old = QDateTime::currentDateTime().addDays(-3);
            QVERIFY(execBound(q, "INSERT INTO doc_depot (DD_PAGEID, REF_COUNT, DATE_TIME) VALUES (5, 1, ?)",
                              {old}));
            QVERIFY(q.exec(
                "INSERT INTO doc_depot (DD_PAGEID, REF_COUNT, DATE_TIME) VALUES (7, 1, CURRENT_TIMESTAMP)"));
        }
        // The report line gives the count followed by the removed ids, so "1 5" means one row,
        // document 5.
        Run r = run({});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains("stored documents removed: 1 5\n"), qPrintable(r.out));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QFile log(env.path("state/orvo/orvo_check.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("removed stored document 5 "));

        // A page without its document is named and makes the exit status 1; the young row stays.
        {
            DbEngine db("check-test");
            QString error;
            // Reopens by the alias the configuration file now holds, since the first connection is
            // gone.
            QVERIFY2(db.open(configIni().readString("DBase", "ODBC", {}),
                             qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"), "KQZT", QString(), &error),
                     qPrintable(error));
            QVERIFY(test::World(db).addPage(9, 1, 8, "x"));
            QSqlQuery q = db.query();
            // Row 7 must have survived the first run.
            QVERIFY(q.exec("SELECT COUNT(*) FROM doc_depot WHERE DD_PAGEID = 7") && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
        }
        r = run({});
        // Nothing more is removed, yet the page without its document alone makes the exit status
        // 1.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains("stored documents removed: 0\n") &&
                     r.out.contains("pages without their document: 1 9\n"),
                 qPrintable(r.out));
    }

    // Trash entries older than the retention go for good, the younger stay; a document loses only
    // the references of the pages purged.
    void purgesTheTrashAfterItsRetention() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("check-test");
        QVERIFY(env.openFresh(db, dialect));
        useForTheCheck(db);
        // Document 5 has a live page in folder 1 and a page in folder 2, deleted 40 days ago;
        // folder 3 was deleted yesterday.
        test::World w(db);
        // Folder 1 stays live, folder 2 is trashed long ago and folder 3 recently.
        QVERIFY(w.addFolders({{1, 0, "Kept"}, {2, 0, "Old"}, {3, 0, "Recent"}}));
        QVERIFY(w.addPage(6, 1, 5, "a.txt") && w.addPage(7, 2, 5, "b.txt"));
        QSqlQuery q = db.query();
        const QDateTime now = QDateTime::currentDateTime();
        // REF_COUNT 2 matches the two pages 6 and 7 that both refer to document 5.
        QVERIFY(q.exec(
            "INSERT INTO doc_depot (DD_PAGEID, REF_COUNT, DATE_TIME) VALUES (5, 2, CURRENT_TIMESTAMP)"));
        QVERIFY(execBound(q,
                          "INSERT INTO trash (ID, KIND, FOLDERID, OrvName, DELETED_BY, DELETED_AT) "
                          "VALUES (1, 2, 2, 'Old', 'clerk', ?), (2, 2, 3, 'Recent', 'clerk', ?)",
                          {now.addDays(-40), now.addDays(-1)}));
        // ID - 1 ties folder 2 to trash entry 1 (40 days) and folder 3 to trash entry 2 (1 day).
        QVERIFY(q.exec("UPDATE folders SET TRASHID = ID - 1 WHERE ID IN (2, 3)"));
        QVERIFY(q.exec("UPDATE pages SET TRASHID = 1 WHERE PAGEID = 7"));
        // Closed so the program runs with no open connection from the test.
        db.close();

        const Run r = run({});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains("trash entries deleted for good: 1\n"), qPrintable(r.out));
        QString error;
        QVERIFY2(db.open(configIni().readString("DBase", "ODBC", {}),
                         qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"), "KQZT", QString(), &error),
                 qPrintable(error));
        q = db.query();
        // Only trash entry 2, deleted yesterday, may remain.
        QVERIFY(q.exec("SELECT ID FROM trash ORDER BY ID") && q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        QVERIFY(!q.next());
        // Only page 7 belonged to the purged entry, so REF_COUNT goes from 2 to 1 and document 5
        // stays.
        QVERIFY(q.exec("SELECT REF_COUNT FROM doc_depot WHERE DD_PAGEID = 5") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QVERIFY(q.exec("SELECT COUNT(*) FROM folders WHERE ID = 2") && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        // The purge must leave exactly one audit row with OpCode 42 under the user name
        // orvo_check.
        QVERIFY(q.exec("SELECT COUNT(*) FROM audit_ WHERE OpCode = 42 AND UserName = 'orvo_check'") &&
                q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    // A check-in or annotation save killed before its version got a date leaves the full content
    // in an undated row, and a killed program its working directory in Temp. The check removes
    // both once nothing can still be at work on them, says so and logs each.
    void removesUndatedVersionsAndEndedProgramsDirectories() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        // An undated version is named by a moment, the document and a sequence number. This moment
        // is far in the past, so nothing can still be at work on it.
        const QString killed = QStringLiteral("2001-02-03 04:05:06_5_1");
        // Stamped now, so the check must treat it as possibly in progress and keep it.
        const QString young = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss") + "_5_3";
        {
            DbEngine db("check-test");
            QVERIFY(env.openFresh(db, dialect));
            useForTheCheck(db);
            QSqlQuery q = db.query();
            QVERIFY(q.exec(
                "INSERT INTO doc_depot (DD_PAGEID, REF_COUNT, DATE_TIME) VALUES (5, 1, CURRENT_TIMESTAMP)"));
            QVERIFY(test::World(db).addPage(6, 1, 5, "memo.txt"));
            const QDateTime old = QDateTime::currentDateTime().addDays(-3);
            // Carries an OrvDate, so it is a finished version and stays whatever its age.
            QVERIFY(execBound(q, "INSERT INTO history (Signature, DOCID, OrvDate) VALUES (?, 5, ?)",
                              {QStringLiteral("2001-02-03 04:05:06_5_0"), old}));
            QVERIFY(execBound(q, "INSERT INTO history (Signature, DOCID) VALUES (?, 5)", {killed}));
            QVERIFY(execBound(q, "INSERT INTO history (Signature, DOCID) VALUES (?, 5)", {young}));
            // Its age cannot be told: left alone.
            QVERIFY(q.exec("INSERT INTO history (Signature, DOCID) VALUES ('no-moment', 5)"));
        }
        // Temp is found under the data root the configuration file names, the same place the
        // program looks.
        const Workspace ws = Workspace::at(dataRootOf(configIni()));
        QVERIFY(ws.ensure());
        const QString temp = ws.temp;
        QString ended;
        {
            // When the block ends, this object goes, but its directory and a 1 MiB file remain as
            // the leftover of an ended program.
            ProcessWorkDir dir(temp, "orvo_import", ProcessWorkDir::AtExit::KeepWhileOpen);
            ended = dir.path();
            QFile big(ended + "/D000000000005.ZIP");
            QVERIFY(big.open(QIODevice::WriteOnly));
            big.write(QByteArray(1 << 20, 'z'));
        }
        // Stays alive across run(), so its directory belongs to a running program and must
        // survive.
        const ProcessWorkDir running(temp, "orvo");
        // Mine is not a program's working directory and must be left alone.
        QVERIFY(QDir().mkpath(temp + "/Mine"));

        const Run r = run({});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains("undated versions removed: 1 " + killed + "\n") &&
                     r.out.contains("working directories removed: 1 " + ended + "\n"),
                 qPrintable(r.out));
        QVERIFY(!QFileInfo::exists(ended));
        QVERIFY(QFileInfo(running.path()).isDir() && QFileInfo(temp + "/Mine").isDir());
        {
            DbEngine db("check-test");
            QVERIFY(db.open(configIni().readString("DBase", "ODBC", {}),
                            qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"), "KQZT", QString(), nullptr));
            QSqlQuery q = db.query();
            QVERIFY(q.exec("SELECT Signature FROM history ORDER BY Signature"));
            QStringList left;
            while (q.next())
                left << q.value(0).toString().trimmed();
            // Ordered by Signature: the dated version, the young undated one and the one whose age
            // cannot be told.
            QCOMPARE(left, (QStringList{"2001-02-03 04:05:06_5_0", young, "no-moment"}));
        }
        QFile log(env.path("state/orvo/orvo_check.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray logged = log.readAll();
        // The log names each removal: the version with its document, and the directory by its
        // encoded path.
        QVERIFY(logged.contains("removed version " + killed.toUtf8() + " of stored document 5"));
        QVERIFY(logged.contains("removed the working directory " + QFile::encodeName(ended)));
    }
};

// Its arguments and exit codes, before any database.
class TstOrvoCheckUsage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows cover help (exit 0, usage on stdout), an unknown option (exit 2) and no arguments
    // against a missing database (exit 1).
    void usage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: orvo_check"
                              << "";
        QTest::newRow("unknown option") << QStringList{"--fix"} << 2 << ""
                                        << "orvo_check: unknown argument --fix";
        QTest::newRow("no such database") << QStringList{} << 1 << ""
                                          << "orvo_check: cannot open ORVO_NO_SUCH";
    }
    void usage() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        test::TestEnv env;
        // Every row gets a database name that cannot open, so help and bad options must be handled
        // before any connection.
        configIni().writeString("DBase", "ODBC", "ORVO_NO_SUCH");
        const Run r = run(args);
        QCOMPARE(r.exitCode, exitCode);
        // Nothing at all where nothing is expected.
        QVERIFY2(out.isEmpty() ? r.out.isEmpty() : r.out.startsWith(out), qPrintable(r.out));
        QVERIFY2(err.isEmpty() ? r.err.isEmpty() : r.err.startsWith(err), qPrintable(r.err));
        QVERIFY2(r.err.count('\n') <= 1,
                 qPrintable(r.err)); // one line at most, and no progress off a terminal
    }
};

ORVO_TEST_GUILESS_MAIN(TstOrvoCheck, TstOrvoCheckUsage)
#include "tst_orvo_check.moc"
