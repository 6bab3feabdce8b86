#include "content_queue.h"
#include "db_engine.h"
#include "test_env.h"

#include <QSqlQuery>
#include <QTest>

using namespace orvo;
namespace cq = orvo::content_queue;

// The queue of documents to read, worked by two workstations at once (two connections to one
// database): each document is taken once, a claim left by a program that died is taken again
// after the timeout, and the older claim can then write nothing.
class TstContentQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    void twoWorkstationsNeverTakeTheSameDocument() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine a("queue-a"), b("queue-b");
        QVERIFY(openPair(env, dialect, a, b));
        for (int doc : {10, 20, 30})
            QVERIFY(store(a, doc) && cq::enqueue(a, doc));
        QVERIFY(cq::enqueue(b, 20)); // queued twice, still one entry
        QCOMPARE(cq::pendingCount(b), 3);

        QList<int> taken;
        for (DbEngine* db : {&a, &b, &b, &a}) {
            const auto claim = cq::claimNext(*db, db == &a ? "ws-a" : "ws-b");
            if (claim)
                taken << claim->docId;
        }
        std::sort(taken.begin(), taken.end());
        QCOMPARE(taken, (QList<int>{10, 20, 30}));
        QCOMPARE(cq::pendingCount(a), 3); // taken, not yet done
    }

    // A claim older than the timeout is taken again unless its reader renews it; the reader whose
    // claim ran out can no longer renew it or mark it done, and a document whose reading never
    // finishes counts as failed after the last attempt.
    void claimLeftByADeadProgramIsTakenAgain() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine a("queue-a"), b("queue-b");
        QVERIFY(openPair(env, dialect, a, b));
        QVERIFY(store(a, 10) && cq::enqueue(a, 10));
        const QDateTime t0 = QDateTime::currentDateTimeUtc();
        const auto first = cq::claimNext(a, "ws-a", t0, 60);
        QVERIFY(first);
        QVERIFY(!cq::claimNext(b, "ws-b", t0.addSecs(59), 60)); // still a's
        QVERIFY(cq::renew(a, *first, t0.addSecs(50)));          // a long document, still being read
        QVERIFY(!cq::claimNext(b, "ws-b", t0.addSecs(109), 60));
        const auto second = cq::claimNext(b, "ws-b", t0.addSecs(111), 60);
        QVERIFY(second);
        QCOMPARE(second->docId, 10);
        QVERIFY(!cq::renew(a, *first));
        QVERIFY(!cq::markDone(a, *first));
        QVERIFY(!cq::fail(a, *first, "too late"));
        QVERIFY(cq::markDone(b, *second));
        QCOMPARE(cq::stateOf(a, 10), cq::State::Done);
        QCOMPARE(cq::pendingCount(a), 0);

        QVERIFY(store(a, 20) && cq::enqueue(a, 20));
        QDateTime t = t0;
        for (int attempt = 1; attempt <= cq::kMaxAttempts; ++attempt) {
            t = t.addSecs(61);
            QVERIFY2(cq::claimNext(attempt % 2 ? a : b, "ws", t, 60), qPrintable(QString::number(attempt)));
        }
        QVERIFY(!cq::claimNext(a, "ws-a", t.addSecs(61), 60));
        QString error;
        QCOMPARE(cq::stateOf(a, 20, &error), cq::State::Failed);
        QVERIFY2(error.contains("attempts"), qPrintable(error));
    }

    // Queued again while being read (a new version came in): the running read can no longer mark
    // it done and the document waits again; queued again once done or failed, it waits again.
    void queuedAgainReadsTheDocumentAgain() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine a("queue-a"), b("queue-b");
        QVERIFY(openPair(env, dialect, a, b));
        QVERIFY(store(a, 10) && cq::enqueue(a, 10));
        const auto running = cq::claimNext(a, "ws-a");
        QVERIFY(running);
        QVERIFY(cq::enqueue(b, 10));
        QVERIFY(!cq::markDone(a, *running));
        QCOMPARE(cq::stateOf(a, 10), cq::State::Waiting);

        const auto again = cq::claimNext(b, "ws-b");
        QVERIFY(again && cq::fail(b, *again, "unreadable"));
        QString error;
        QCOMPARE(cq::stateOf(a, 10, &error), cq::State::Failed);
        QCOMPARE(error, QString("unreadable"));
        QVERIFY(cq::enqueue(a, 10));
        QCOMPARE(cq::stateOf(a, 10, &error), cq::State::Waiting);
        QVERIFY(error.isEmpty());
    }

    // A document deleted while it waits, or while it is being read, leaves the queue.
    void deletedDocumentLeavesTheQueue() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine a("queue-a"), b("queue-b");
        QVERIFY(openPair(env, dialect, a, b));
        QVERIFY(store(a, 10) && cq::enqueue(a, 10) && store(a, 20) && cq::enqueue(a, 20));
        const auto running = cq::claimNext(a, "ws-a");
        QVERIFY(running);
        QSqlQuery q = b.query();
        QVERIFY(q.exec("DELETE FROM doc_depot"));
        QVERIFY(!cq::claimNext(b, "ws-b"));
        QVERIFY(!cq::markDone(a, *running));
        QCOMPARE(cq::stateOf(a, 10), std::nullopt);
        QCOMPARE(cq::pendingCount(a), 0);
    }

    // Queued inside the transaction that stores the document: a rolled-back store queues nothing.
    void queuedWithTheStoringTransaction() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine a("queue-a");
        QVERIFY(env.openFresh(a, dialect));
        QVERIFY(a.db().transaction());
        QVERIFY(store(a, 10) && cq::enqueue(a, 10));
        QVERIFY(a.db().rollback());
        QCOMPARE(cq::pendingCount(a), 0);
    }

private:
    static bool openPair(test::TestEnv& env, const QString& dialect, DbEngine& a, DbEngine& b) {
        QString error;
        if (!env.openFresh(a, dialect) ||
            !b.open(a.alias(), qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"), "KQZT", QString(), &error)) {
            qWarning() << "second connection:" << error;
            return false;
        }
        return true;
    }
    static bool store(DbEngine& db, int doc) {
        QSqlQuery q = db.query();
        return execBound(q, "INSERT INTO doc_depot (DD_PAGEID, REF_COUNT) VALUES (?, 1)", {doc});
    }
};

QTEST_GUILESS_MAIN(TstContentQueue)
#include "tst_content_queue.moc"
