#include "blob_fixture.h"
#include "orvblobs.h"
#include "test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cstring>
#include <thread>

using namespace orvo;
using namespace orvo::test;

namespace {

constexpr qint64 kLargeSize = 256LL * 1024 * 1024;

// Waits until `ready` holds, for at most 20 seconds.
bool waitFor(const std::function<bool()>& ready) {
    QElapsedTimer t;
    t.start();
    while (!ready()) {
        if (t.elapsed() > 20000)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// True while a session of the library has a transaction open on the PostgreSQL server.
bool libraryInTransaction(const DbEngine& db, bool fetching = false) {
    QSqlQuery q = db.query();
    return q.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'orvblobs' "
                                 "AND xact_start IS NOT NULL%1")
                      .arg(fetching ? " AND query LIKE 'SELECT PIECE%'" : "")) &&
           q.next() && q.value(0).toInt() > 0;
}

int piecesOf(const DbEngine& db, int depotId) {
    return rowCount(db, "doc_depot_pieces", "DD_PAGEID = ?", {depotId});
}

} // namespace

// A transfer cut off midway, by a killed program or a lost connection, leaves nothing half done;
// a connection lost between calls is made again.
class TstOrvBlobsInterrupted : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    // The program storing a document is killed in the middle: the document it replaced is still
    // there whole, no piece of the new one is seen, and the next store goes through.
    void killedStoreLeavesTheOldDocument() {
        const QString dialect = test::dialect();
        TestEnv env;
        DbEngine db("blobs-killed");
        QVERIFY(openBlobDatabase(env, db, dialect));
        const QByteArray old = patternBytes(100000, 1);
        QVERIFY(writeFile(env.path("old.zip"), old));
        QCOMPARE(Orv_SendDocumentToServer(1, QFile::encodeName(env.path("old.zip"))), 0);
        QVERIFY(writePatternFile(env.path("large.zip"), kLargeSize, 2));

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--store", "1", env.path("large.zip")});
        QVERIFY(child.waitForStarted());
        // Under way: SQLite's log of the transaction grows; the server shows the transaction.
        const QString wal = db.alias().database + "-wal";
        QVERIFY(waitFor([&] {
            return child.state() != QProcess::Running ||
                   (dialect == "sqlite" ? QFileInfo(wal).size() > 16 * 1024 * 1024 : libraryInTransaction(db));
        }));
        QVERIFY2(child.state() == QProcess::Running, "the store ended before it could be cut off");
        QThread::msleep(dialect == "sqlite" ? 0 : 300);
        child.kill();
        QVERIFY(child.waitForFinished());

        QVERIFY(storedDocument(db, "doc_depot", "DD_PAGEID", 1) == old);
        QCOMPARE(piecesOf(db, 1), 1);
        QCOMPARE(Orv_GetFileFromServer(1, QFile::encodeName(env.path("out.zip"))), 0);
        QVERIFY(readFile(env.path("out.zip")) == old);

        QCOMPARE(Orv_SendDocumentToServer(1, QFile::encodeName(env.path("large.zip"))), 0);
        QCOMPARE(piecesOf(db, 1), int(kLargeSize >> 20));
        QCOMPARE(Orv_GetFileFromServer(1, QFile::encodeName(env.path("out.zip"))), 0);
        QVERIFY(sameContent(env.path("large.zip"), env.path("out.zip")));
        if (dialect == "sqlite") {
            QSqlQuery q = db.query();
            QVERIFY(q.exec("PRAGMA integrity_check") && q.next());
            QCOMPARE(q.value(0).toString(), QString("ok"));
        }
    }

};

// Cases of one database only.
class TstOrvBlobsInterruptedOnce : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The server ends the connection while a document is fetched: the call fails, and neither the
    // target nor a part of it is left in the folder.
    void lostConnectionLeavesNoFile() {
        ORVO_REQUIRE_DIALECT(QStringLiteral("postgresql"));
        TestEnv env;
        DbEngine db("blobs-lost");
        QVERIFY(openBlobDatabase(env, db, "postgresql"));
        QVERIFY(writePatternFile(env.path("large.zip"), kLargeSize, 3));
        QCOMPARE(Orv_SendDocumentToServer(1, QFile::encodeName(env.path("large.zip"))), 0);
        QVERIFY(QDir().mkpath(env.path("target")));
        const QString target = env.path("target/doc.zip");

        // A fast machine may finish the fetch before the connection is ended: a few attempts.
        int rc = 0;
        for (int attempt = 0; attempt < 5 && rc != -1; ++attempt) {
            QFile::remove(target);
            std::atomic<int> result{1000};
            std::thread fetcher([&] { result = Orv_GetFileFromServer(1, QFile::encodeName(target)); });
            waitFor([&] { return result != 1000 || libraryInTransaction(db, true); });
            QSqlQuery q = db.query();
            q.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = 'orvblobs'");
            fetcher.join();
            rc = result;
        }
        QCOMPARE(rc, -1);
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(QDir(env.path("target")).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // The connection a call left idle for the next one is closed by the server meanwhile (a
    // restart, an administrator): the next call connects again and goes through.
    void idleConnectionClosedMeanwhile() {
        ORVO_REQUIRE_DIALECT(QStringLiteral("postgresql"));
        TestEnv env;
        DbEngine db("blobs-idle");
        QVERIFY(openBlobDatabase(env, db, "postgresql"));
        QVERIFY(writeFile(env.path("in.zip"), "content"));
        QCOMPARE(Orv_SendDocumentToServer(1, QFile::encodeName(env.path("in.zip"))), 0);
        QSqlQuery q = db.query();
        QVERIFY(q.exec("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                       "WHERE application_name = 'orvblobs' AND datname = current_database()") &&
                q.next());
        QCOMPARE(q.value(0).toInt(), 1); // the idle connection kept for the next call
        QVERIFY(waitFor([&] {
            return q.exec("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'orvblobs' "
                          "AND datname = current_database()") &&
                   q.next() && q.value(0).toInt() == 0;
        }));
        QCOMPARE(Orv_GetFileFromServer(1, QFile::encodeName(env.path("out.zip"))), 0);
        QCOMPARE(readFile(env.path("out.zip")), QByteArray("content"));
    }
};

int main(int argc, char** argv) {
    // The child of killedStoreLeavesTheOldDocument: one store, to be killed.
    if (argc == 4 && std::strcmp(argv[1], "--store") == 0)
        return Orv_SendDocumentToServer(std::atoi(argv[2]), argv[3]) == 0 ? 0 : 1;
    QCoreApplication app(argc, argv);
    return test::runTestClasses<TstOrvBlobsInterrupted, TstOrvBlobsInterruptedOnce>(argc, argv);
}

#include "tst_orvblobs_interrupted.moc"
