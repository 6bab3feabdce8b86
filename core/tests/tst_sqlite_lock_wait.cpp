/*
 * Checks that waitForLocks makes one SQLite connection wait for another's write lock up to its
 * limit. A holder thread opens the same WAL file, takes a write lock with BEGIN IMMEDIATE, signals
 * a semaphore, sleeps, then commits. The waiting connection times its own BEGIN IMMEDIATE against
 * that hold.
 */
#include "sqlite_lock_wait.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <sqlite3.h>

using namespace orvo;

namespace {

// Returns null on failure, closing any handle sqlite3_open handed back anyway.
sqlite3* openFile(const QByteArray& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    return db;
}

} // namespace

// A connection waits for another's write lock as long as its limit allows, and no less.
class TestSqliteLockWait : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void waitsUpToItsLimit_data() {
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<int>("heldMs");
        QTest::addColumn<bool>("takesIt");
        // Row one: limit 5000, held 300, so the waiter gets the lock after about 300 ms and must
        // wait at least min(5000, 300) - 5 = 295 ms.
        QTest::newRow("the lock comes free in time") << 5000 << 300 << true;
        QTest::newRow("the lock is held past the limit") << 200 << 1500 << false;
        QTest::newRow("no waiting") << 0 << 1500 << false;
    }
    void waitsUpToItsLimit() {
        QFETCH(int, limitMs);
        QFETCH(int, heldMs);
        QFETCH(bool, takesIt);
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("locks.db")));
        sqlite3* waiter = openFile(path);
        QVERIFY(waiter);
        QCOMPARE(sqlite3_exec(waiter, "CREATE TABLE t (n INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
        QVERIFY(waitForLocks(waiter, limitMs));

        QSemaphore locked;
        QThread* holder = QThread::create([&] {
            sqlite3* db = openFile(path);
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            locked.release();
            QThread::msleep(heldMs);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        holder->start();
        // Timing starts only once the holder has the lock, so the waiter's BEGIN always meets it.
        locked.acquire();
        QElapsedTimer timer;
        timer.start();
        const int rc = sqlite3_exec(waiter, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        const qint64 waited = timer.elapsed();
        // Joined before returning, since the thread captures path, heldMs and the semaphore by
        // reference.
        holder->wait();
        delete holder;
        sqlite3_exec(waiter, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(waiter);
        QCOMPARE(rc, takesIt ? SQLITE_OK : SQLITE_BUSY);
        // Never given up before the limit, nor long after it.
        QVERIFY2(waited >= qMin(limitMs, heldMs) - 5, qPrintable(QString::number(waited)));
        // For the limit 0 row the lower bound is -5, so only this upper bound of 1000 ms is
        // checked.
        if (!takesIt)
            QVERIFY2(waited < limitMs + 1000, qPrintable(QString::number(waited)));
    }
};

QTEST_GUILESS_MAIN(TestSqliteLockWait)
#include "tst_sqlite_lock_wait.moc"
