#include "content_reader.h"
#include "import_preparation.h"
#include "page_listing.h"
#include "page_tiles.h"
#include "revisions_fixture.h"
#include "store_file.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

using namespace orvo;

// The reader gives PDFs and office documents the thumbnail of their first page, stored like a
// picture's, so the page list's icon style shows the page instead of the type's icon; a document
// that has a thumbnail keeps it.
class TstContentThumbnail : public RevisionsFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }
    void initTestCase() { useShippedCatalog(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void pdfGetsItsFirstPage() {
        const QString dialect = test::dialect();
        open(dialect);
        const int id = store("report.pdf", pdfWithBlackTopHalf());
        QVERIFY(readThumbnails(*m_db, {id}).isEmpty());
        read(thumbnailBox(2));

        const QImage thumb = listedThumbnail(id, "pdf");
        // An A4 page in points, 595 by 842, in the box of 64.
        QCOMPARE(thumb.size(), importThumbnailSize(595, 842, 64));
        QCOMPARE(thumb.size(), QSize(45, 64));
        QVERIFY(qGray(thumb.pixel(22, 10)) < 64);  // the black half
        QVERIFY(qGray(thumb.pixel(22, 45)) > 192); // the white half
        QVERIFY(qGray(thumb.pixel(2, 2)) < 64);
    }

    void officeDocumentGetsItsFirstPage() {
        const QString dialect = test::dialect();
        open(dialect);
        const int id = store("letter.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs400 "
                                           "\\b MMMM MMMM MMMM MMMM\\par}");
        read(thumbnailBox(3));

        const QImage thumb = listedThumbnail(id, "rtf");
        QCOMPARE(thumb.height(), 96); // an upright page fills the box's height
        QVERIFY(thumb.width() < 96 && thumb.width() > 48);
        int dark = 0, white = 0;
        for (int y = 0; y < thumb.height(); ++y)
            for (int x = 0; x < thumb.width(); ++x)
                (qGray(thumb.pixel(x, y)) < 128 ? dark : white) += 1;
        QVERIFY2(dark > 20, qPrintable(QString::number(dark))); // the big letters
        QVERIFY(white > dark);                                  // on a white sheet
    }

    // A picture's thumbnail made at import, or any document's that has one, is never replaced.
    void aThumbnailStoredBeforeStays_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("picture") << "scan.png";
        QTest::newRow("pdf") << "report.pdf";
    }
    void aThumbnailStoredBeforeStays() {
        const QString dialect = test::dialect();
        QFETCH(QString, name);
        open(dialect);
        QImage small(8, 8, QImage::Format_RGB888);
        small.fill(Qt::red);
        const QString bitmap = m_env->path("thumb/" + QFileInfo(name).completeBaseName() + "_t.BMP");
        QDir().mkpath(QFileInfo(bitmap).absolutePath());
        QVERIFY(small.save(bitmap, "BMP"));
        QByteArray content = pdfWithBlackTopHalf();
        if (name.endsWith(".png")) {
            QBuffer buffer(&content);
            QImage picture(300, 200, QImage::Format_RGB888);
            picture.fill(Qt::black);
            QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
        }
        const int id = test::storeFile(*m_depot, *m_db, m_env->file("in/" + name, content), bitmap, 1,
                                       "Imported by:admin") -
                       1;
        const QByteArray before = readThumbnails(*m_db, {id}).value(id);
        QVERIFY(!before.isEmpty());
        read(thumbnailBox(3));
        QCOMPARE(readThumbnails(*m_db, {id}).value(id), before);
        QCOMPARE(listedThumbnail(id, QFileInfo(name).suffix()).size(), QSize(8, 8));
    }

private:
    // A page with its top half black and a line of text below.
    QByteArray pdfWithBlackTopHalf() {
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setPageMargins(QMarginsF());
            QPainter painter(&writer);
            const QRect page = painter.viewport();
            painter.fillRect(0, 0, page.width(), page.height() / 2, Qt::black);
            painter.drawText(QRect(0, page.height() * 9 / 10, page.width(), page.height() / 10),
                             Qt::AlignCenter, "Harbour crane inspection");
        }
        return pdf;
    }

    // Reads the one queued document; its outcome does not matter to the thumbnail.
    void read(int box) {
        ContentReader reader(*m_db, m_env->path("content"), "ws");
        reader.setThumbnailBox(box);
        QVERIFY(reader.readNext() != ContentReader::Outcome::Idle);
    }

    // The bitmap the icon style of the page list shows for the document's page.
    QImage listedThumbnail(int depotId, const QString& ext) {
        const QVector<PageRef> pages{{depotId + 1, depotId, "page", ext, ":0001:"}};
        ThumbnailCache cache(*m_db, m_ws.temp);
        cache.fill(pages);
        const QVector<PageListModel::Entry> tiles = cache.tiles(pages, nullptr);
        if (tiles.size() != 1 || tiles[0].thumbnail.isEmpty())
            return {};
        return QImage(tiles[0].thumbnail);
    }
};

QTEST_MAIN(TstContentThumbnail)
#include "tst_content_thumbnail.moc"
