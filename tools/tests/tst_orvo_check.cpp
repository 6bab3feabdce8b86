#include "db_engine.h"
#include "orvo_config.h"
#include "test_env.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

using namespace orvo;

// The administrator's check as a program: its arguments, exit codes and what it reports, run on
// real databases of both dialects through the configuration file the programs read.
class TstOrvoCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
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
        configIni().writeString("DBase", "ODBC", "ORVO_NO_SUCH");
        const Run r = run(args);
        QCOMPARE(r.exitCode, exitCode);
        // Nothing at all where nothing is expected.
        QVERIFY2(out.isEmpty() ? r.out.isEmpty() : r.out.startsWith(out), qPrintable(r.out));
        QVERIFY2(err.isEmpty() ? r.err.isEmpty() : r.err.startsWith(err), qPrintable(r.err));
        QVERIFY2(r.err.count('\n') <= 1,
                 qPrintable(r.err)); // one line at most, and no progress off a terminal
    }

    void removesOrphansAndReports_data() { test::TestEnv::addDialectRows(); }
    void removesOrphansAndReports() {
        QFETCH(QString, dialect);
        ORVO_REQUIRE_DIALECT(dialect);
        test::TestEnv env;
        {
            DbEngine db("check-test");
            QVERIFY(env.openFresh(db, dialect));
            IniFile ini = configIni();
            ini.writeString("DBase", "ODBC", db.alias().name);
            ini.writeString("DBase", "USERID", qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"));
            ini.writeString("DBase", "PASSWORD", "KQZT");
            QSqlQuery q = db.query();
            const QDateTime old = QDateTime::currentDateTime().addDays(-3);
            QVERIFY(execBound(q, "INSERT INTO doc_depot (DD_PAGEID, REF_COUNT, DATE_TIME) VALUES (5, 1, ?)",
                              {old}));
            QVERIFY(q.exec(
                "INSERT INTO doc_depot (DD_PAGEID, REF_COUNT, DATE_TIME) VALUES (7, 1, CURRENT_TIMESTAMP)"));
        }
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
            QVERIFY2(db.open(configIni().readString("DBase", "ODBC", {}),
                             qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"), "KQZT", QString(), &error),
                     qPrintable(error));
            QSqlQuery q = db.query();
            QVERIFY(
                q.exec("INSERT INTO pages (PAGEID, FolderID, LinkPageID, OrvName) VALUES (9, 1, 8, 'x')"));
            QVERIFY(q.exec("SELECT COUNT(*) FROM doc_depot WHERE DD_PAGEID = 7") && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
        }
        r = run({});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains("stored documents removed: 0\n") &&
                     r.out.contains("pages without their document: 1 9\n"),
                 qPrintable(r.out));
    }

private:
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    static Run run(const QStringList& args) {
        QProcess p;
        p.start(ORVO_CHECK_PROGRAM, args);
        if (!p.waitForFinished(120000))
            return {};
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
};

QTEST_GUILESS_MAIN(TstOrvoCheck)
#include "tst_orvo_check.moc"
