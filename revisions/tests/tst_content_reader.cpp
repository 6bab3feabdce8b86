#include "annotation_store.h"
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
#include "world.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QSignalSpy>

using namespace orvo;
namespace cq = orvo::content_queue;

// The background reader on documents stored and checked in through the real depot and transfer
// library: a stored document is queued with its rows and found by its words once read, a new
// version replaces its text, a reader that died is followed after the claim ran out, a deleted
// document is never read, an unreadable one is marked failed with the reason, and the words under
// a picture's redactions are never read.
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

        // A page given a group its document's text is not yet indexed under puts the document on
        // the list due for new tokens, which the worker empties.
        test::World world(*m_db);
        QVERIFY(world.addGroup(9, "nine", 1 << right::ViewPage));
        QSqlQuery q = m_db->query();
        QVERIFY(execBound(q, "UPDATE pages SET SECURITY = ':0001:0009:' WHERE LinkPageID = ?", {first}));
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM content_tokens_due"), 1);
        worker.wake();
        QTRY_COMPARE_WITH_TIMEOUT(test::count(*m_db, "SELECT COUNT(*) FROM content_tokens_due"), 0, 60000);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM content_text WHERE GROUP_TOKENS LIKE '%:0009:%'"), 1);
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

    // A word under a redaction is read by nobody: from the save on no search finds it, the page's
    // stored text and every snippet lack it, the words beside it are found again once the page is
    // read anew; a set without the redaction brings the word back.
    void wordsUnderARedactionLeaveTheIndex() {
        const QString dialect = test::dialect();
        if (!ocr::installedLanguages().contains("eng"))
            QSKIP("tesseract with English is not installed (scripts/install_deps.sh installs it)");
        open(dialect);
        const QString words = "HARBOUR CRANE DREDGER";
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && test::scanPicture(words).save(&buffer, "PNG"));
        const int id = store("scan.png", png);
        ContentReader reader(*m_db, m_env->path("content"), "ws");
        QString error;
        QCOMPARE(reader.readNext(&error), ContentReader::Outcome::Read);
        QCOMPARE(found("crane"), QList<int>{id + 1});

        AnnotationStore annotations(*m_db, m_audit, m_user, m_ws);
        AnnotationMark arrow;
        arrow.type = AnnotationMark::Type::Arrow;
        arrow.points = QPolygonF({{100, 50}, {300, 80}});
        const AnnotationMark redaction = redactionOver(words, "CRANE");
        QVERIFY(annotations.save(id, {arrow, redaction}, "scan.png", true, &error));
        QCOMPARE(cq::stateOf(*m_db, id), cq::State::Waiting);
        QCOMPARE(found("crane"), QList<int>{}); // gone at once, before the page is read again
        QVERIFY(thumbnail(id).isNull());         // and so is the page list's picture of it
        reader.setThumbnailBox(96);
        QCOMPARE(reader.readNext(&error), ContentReader::Outcome::Read);
        // The picture made again shows the box: black where the word was.
        const QImage thumb = thumbnail(id);
        QVERIFY(!thumb.isNull());
        const QPointF middle = redaction.rect.center() * (thumb.width() / 2000.0);
        QVERIFY(qGray(thumb.pixel(middle.toPoint())) < 40);

        // query, whether the page is found
        const QList<std::pair<QString, bool>> queries{
            {"crane", false},  {"cran*", false},  {"\"harbour crane\"", false},
            {"harbour", true}, {"dredger", true}, {"\"harbour dredger\"", true},
        };
        for (const auto& [query, hit] : queries)
            QVERIFY2(found(query) == (hit ? QList<int>{id + 1} : QList<int>{}), qPrintable(query));
        const QString body = text(id);
        QVERIFY2(!body.contains("CRA", Qt::CaseInsensitive) && body.contains("HARBOUR"), qPrintable(body));
        for (const QString& snippet : snippets("harbour dredger", id + 1))
            QVERIFY2(!snippet.contains("cra", Qt::CaseInsensitive), qPrintable(snippet));

        QVERIFY(annotations.save(id, {arrow}, "scan.png", true, &error));
        QCOMPARE(found("harbour"), QList<int>{id + 1}); // no redaction: the text stays until read
        QCOMPARE(reader.readNext(&error), ContentReader::Outcome::Read);
        QCOMPARE(found("\"harbour crane\""), QList<int>{id + 1});
    }

    // Marks that cannot be read leave it unknown what they black out: the picture's text leaves the
    // index and the document is marked failed with the reason.
    void unreadableMarksLeaveNoText() {
        const QString dialect = test::dialect();
        if (ocr::program().isEmpty())
            QSKIP("tesseract is not installed (scripts/install_deps.sh installs it)");
        open(dialect);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && test::scanPicture("HARBOUR CRANE").save(&buffer, "PNG"));
        const int id = store("scan.png", png);
        ContentReader reader(*m_db, m_env->path("content"), "ws");
        QCOMPARE(reader.readNext(), ContentReader::Outcome::Read);
        QCOMPARE(found("harbour"), QList<int>{id + 1});

        AnnotationStore annotations(*m_db, m_audit, m_user, m_ws);
        QVERIFY(annotations.save(id, {}, "scan.png", true));
        QSqlQuery q = m_db->query();
        QVERIFY(q.prepare("UPDATE history SET Document = ?, CONTENT_SIZE = NULL WHERE DOCID = ?"));
        q.addBindValue(QByteArray("<orvo-annotations version=\"9\"/>"));
        q.addBindValue(id);
        QVERIFY(q.exec());
        QString error;
        QCOMPARE(reader.readNext(&error), ContentReader::Outcome::Failed);
        QCOMPARE(cq::stateOf(*m_db, id), cq::State::Failed);
        QVERIFY2(error.contains("annotations"), qPrintable(error));
        QCOMPARE(found("harbour"), QList<int>{});
        QCOMPARE(
            test::count(*m_db, QStringLiteral("SELECT COUNT(*) FROM content_text WHERE DOCID = %1").arg(id)),
            0);
    }

private:
    // A redaction over `word` of the words test::scanPicture() draws, from the page's top to its
    // bottom and a little wider than the word, short of the blanks' middle.
    static AnnotationMark redactionOver(const QString& words, const QString& word) {
        QFont font("DejaVu Sans");
        font.setPixelSize(100);
        const QFontMetricsF metrics(font);
        const double left = (2000 - metrics.horizontalAdvance(words)) / 2 +
                            metrics.horizontalAdvance(words.left(words.indexOf(word)));
        const double margin = metrics.horizontalAdvance(' ') / 4;
        AnnotationMark box;
        box.type = AnnotationMark::Type::Redaction;
        box.rect = QRectF(left - margin, 0, metrics.horizontalAdvance(word) + 2 * margin, 400);
        return box;
    }

    // The document's thumbnail as the page list shows it; null when it has none.
    QImage thumbnail(int docId) {
        QSqlQuery q = m_db->query();
        if (!execBound(q, "SELECT THUMB FROM doc_depot WHERE DD_PAGEID = ?", {docId}) || !q.next() ||
            q.value(0).toByteArray().isEmpty())
            return {};
        QFile archive(m_env->path("thumb.zip"));
        if (!archive.open(QIODevice::WriteOnly) || archive.write(q.value(0).toByteArray()) < 0)
            return {};
        archive.close();
        QDir().mkpath(m_env->path("thumb"));
        return QImage(Depot::UnzipThumbnail(archive.fileName(), m_env->path("thumb")));
    }

    QString text(int docId) {
        QSqlQuery q = m_db->query();
        return execBound(q, "SELECT BODY FROM content_text WHERE DOCID = ?", {docId}) && q.next()
                   ? q.value(0).toString()
                   : QString();
    }

    QStringList snippets(const QString& text, int pageId) {
        QString error;
        QStringList out;
        const auto hits =
            findContent(*m_db, RightsMap::FillUserGroupsACLMap(*m_db, ":0001:"), text, 10, &error);
        for (const ContentHit& h : hits.value_or(QList<ContentHit>{}))
            out << h.snippet;
        out << pageSnippets(*m_db, parseContentQuery(text), {pageId}).values();
        return out;
    }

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
