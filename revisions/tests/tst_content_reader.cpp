#include "check_in.h"
#include "check_out.h"
#include "content_index.h"
#include "content_queue.h"
#include "content_reader.h"
#include "content_worker.h"
#include "ocr_engine.h"
#include "revisions_fixture.h"
#include "rights.h"
#include "scan_picture.h"

#include <QBuffer>
#include <QSignalSpy>

using namespace orvo;
namespace cq = orvo::content_queue;

// The background reader on documents stored and checked in through the real depot and transfer
// library: a stored document is queued with its rows and found by its words once read, a new
// version replaces its text, a reader that died is followed after the claim ran out, a deleted
// document is never read, and an unreadable one is marked failed with the reason.
class TstContentReader : public RevisionsFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }
    void initTestCase() { useShippedCatalog(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void storedAndCheckedInDocumentsAreFound() {
        const QString dialect = test::dialect();
        open(dialect);
        const int id = store("memo.txt", "Minutes of the harbour crane inspection");
        QCOMPARE(cq::pendingCount(*m_db), 1);
        ContentReader reader(*m_db, m_env->path("content"), "ws");
        QString error;
        QCOMPARE(reader.readNext(&error), ContentReader::Outcome::Read);
        QCOMPARE(found("crane"), QList<int>{id + 1});
        QCOMPARE(cq::pendingCount(*m_db), 0);

        QVERIFY(CheckOut(queue({id}), m_folder, false, *m_db, *m_marks, m_audit).isEmpty());
        QVERIFY(test::writeFile(m_folder + "/memo.txt", "Invoice for the dredger"));
        QCOMPARE(UpdateDocumentRevision(*m_db, *m_marks, m_ws.temp, id, "new", &error),
                 CheckInResult::Stored);
        QCOMPARE(cq::pendingCount(*m_db), 1);
        QCOMPARE(reader.readNext(&error), ContentReader::Outcome::Read);
        QCOMPARE(found("crane"), QList<int>{});
        QCOMPARE(found("dredger"), QList<int>{id + 1});
        QCOMPARE(reader.readNext(&error), ContentReader::Outcome::Idle);
    }

    // A program killed in the middle of a document left its claim; once the claim is older than
    // the timeout the next reader takes the document and reads it.
    void documentOfAKilledReaderIsReadAfterTheTimeout() {
        const QString dialect = test::dialect();
        open(dialect);
        const int id = store("memo.txt", "harbour crane");
        QVERIFY(cq::claimNext(*m_db, "killed"));
        ContentReader reader(*m_db, m_env->path("content"), "ws");
        QCOMPARE(reader.readNext(), ContentReader::Outcome::Idle);
        QSqlQuery q = m_db->query();
        QVERIFY(execBound(q, "UPDATE content_queue SET CLAIMED_AT = ?",
                          {QDateTime::currentDateTimeUtc().addSecs(-cq::kClaimTimeoutSeconds - 1)}));
        QCOMPARE(reader.readNext(), ContentReader::Outcome::Read);
        QCOMPARE(found("crane"), QList<int>{id + 1});
    }

    void deletedOrUnreadableDocuments() {
        const QString dialect = test::dialect();
        open(dialect);
        const int gone = store("gone.txt", "harbour crane");
        QVERIFY(m_depot->DeletePage(gone + 1, gone, "gone.txt"));
        QCOMPARE(cq::pendingCount(*m_db), 0);

        const int broken = store("scan.pdf", "not a PDF at all");
        ContentReader reader(*m_db, m_env->path("content"), "ws");
        QString error;
        QCOMPARE(reader.readNext(&error), ContentReader::Outcome::Failed);
        QString recorded;
        QCOMPARE(cq::stateOf(*m_db, broken, &recorded), cq::State::Failed);
        QVERIFY2(recorded.contains("PDF") && recorded == error, qPrintable(recorded));
        QCOMPARE(reader.readNext(&error), ContentReader::Outcome::Idle);
    }

    // A program that ends while a scan is being read gives the document back between two pages:
    // it waits again, its attempt not counted, and the next reader reads it.
    void stopBetweenPagesGivesTheDocumentBack() {
        const QString dialect = test::dialect();
        if (ocr::program().isEmpty())
            QSKIP("tesseract is not installed (scripts/install_deps.sh installs it)");
        open(dialect);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && test::scanPicture("HARBOUR CRANE").save(&buffer, "PNG"));
        const int id = store("scan.png", png);
        ContentReader stopping(*m_db, m_env->path("content"), "ws");
        stopping.setStopRequest([] { return true; });
        QCOMPARE(stopping.readNext(), ContentReader::Outcome::Stopped);
        QCOMPARE(cq::stateOf(*m_db, id), cq::State::Waiting);
        QCOMPARE(test::count(*m_db, "SELECT ATTEMPTS FROM content_queue"), 0);

        ContentReader reader(*m_db, m_env->path("content"), "ws");
        QCOMPARE(reader.readNext(), ContentReader::Outcome::Read);
        QCOMPARE(found("harbour"), QList<int>{id + 1});
    }

    // The worker reads on its own thread and connection while this one goes on storing, and
    // reports the count of waiting documents as it falls.
    void workerReadsInTheBackground() {
        const QString dialect = test::dialect();
        open(dialect);
        const int first = store("first.txt", "harbour crane");
        ContentWorker worker(
            {m_db->alias(), qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"), "KQZT", QString()},
            m_env->path("worker"), "ws", "eng");
        QSignalSpy counts(&worker, &ContentWorker::pendingChanged);
        worker.start();
        const int second = store("second.txt", "dredger invoice");
        worker.wake();
        QTRY_COMPARE_WITH_TIMEOUT(found("dredger"), QList<int>{second + 1}, 60000);
        QCOMPARE(found("crane"), QList<int>{first + 1});
        QTRY_VERIFY_WITH_TIMEOUT(!counts.isEmpty() && counts.last().first().toInt() == 0, 60000);
    }

    // Languages changed while the worker runs take effect at its next document, without a restart.
    void workerTakesNewLanguages() {
        const QString dialect = test::dialect();
        if (!ocr::installedLanguages().contains("eng"))
            QSKIP("tesseract with English is not installed (scripts/install_deps.sh installs it)");
        open(dialect);
        ContentWorker worker(
            {m_db->alias(), qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"), "KQZT", QString()},
            m_env->path("worker"), "ws", "xyz");
        QSignalSpy counts(&worker, &ContentWorker::pendingChanged);
        worker.start();
        QTRY_VERIFY_WITH_TIMEOUT(!counts.isEmpty(), 60000);
        worker.setOcrLanguages("eng");
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && test::scanPicture("HARBOUR CRANE").save(&buffer, "PNG"));
        const int id = store("scan.png", png);
        worker.wake();
        QTRY_COMPARE_WITH_TIMEOUT(found("harbour"), QList<int>{id + 1}, 60000);
    }

private:
    QList<int> found(const QString& text) {
        QString error;
        const auto hits =
            findContent(*m_db, RightsMap::FillUserGroupsACLMap(*m_db, ":0001:"), text, 10, &error);
        QList<int> pages;
        for (const ContentHit& h : hits.value_or(QList<ContentHit>{}))
            pages << h.pageId;
        return pages;
    }
};

QTEST_MAIN(TstContentReader)
#include "tst_content_reader.moc"
