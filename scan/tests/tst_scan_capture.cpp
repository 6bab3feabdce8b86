#include "barcode_sheets.h"
#include "imaging.h"
#include "scan_capture.h"
#include "scan_list.h"
#include "scan_naming.h"
#include "scan_test_device.h"
#include "test_files.h"
#include "text_page.h"
#include "tiff_pages.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace orvo;
using test::barcodeImage;
using test::withBarcode;

namespace {

constexpr double kMetresPerInch = 0.0254;

QImage withDpi(QImage page, int dpi) {
    page.setDotsPerMeterX(qRound(dpi / kMetresPerInch));
    page.setDotsPerMeterY(qRound(dpi / kMetresPerInch));
    return page;
}

// Pages of an A4 sheet scanned in grey at 150 dpi, as a feeder gives them.
QImage letter() {
    return withDpi(test::textPage()
                       .scaled(1240, 1754, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_Grayscale8),
                   150);
}

QImage blankBack() {
    QImage page(1240, 1754, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    return withDpi(page, 150);
}

QImage separator() {
    return withBarcode(blankBack(), barcodeImage(QStringLiteral("PATCHT")))
        .convertToFormat(QImage::Format_Grayscale8);
}

QImage labelled(const QString& label) {
    return withBarcode(letter(), barcodeImage(QStringLiteral("NAME:") + label, true), {1000, 20})
        .convertToFormat(QImage::Format_Grayscale8);
}

// One TIFF file per page, as the scan dialog writes them: 1-bit pages with Group 4, the rest LZW.
bool writePage(const QString& path, const QImage& page) {
    imaging::TiffPagesWriter writer;
    return writer.open(path) && writer.append(page) && writer.close();
}

// The batch's page files, named Batch01.TIF, Batch02.TIF, ... in `dir`.
QStringList writeBatch(const QString& dir, const QVector<QImage>& pages) {
    QStringList files;
    for (const QImage& page : pages) {
        const QString path =
            scanFilePath(dir, QStringLiteral("Batch%1").arg(files.size() + 1, 2, 10, QLatin1Char('0')));
        if (!writePage(path, page))
            return {};
        files << path;
    }
    return files;
}

QMap<QString, QByteArray> contents(const QStringList& files) {
    QMap<QString, QByteArray> map;
    for (const QString& file : files)
        map.insert(file, test::readFile(file));
    return map;
}

capture::CleanOptions cleaning() {
    capture::CleanOptions options;
    options.orient = false; // the orientation detector has tests of its own, and takes its time
    return options;
}

} // namespace

// Scanned page files cleaned in place and a batch of them cut into documents named as the scan
// dialog names its files.
class TestScanCapture : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleansPageFileInPlace_data() {
        QTest::addColumn<QImage>("page");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<bool>("rewritten");
        QTest::addColumn<int>("depth");
        const QImage skewed = withDpi(test::textPage(3.0), 300);
        QTest::newRow("1-bit skewed page")
            << skewed.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither) << false << true << 1;
        QTest::newRow("grey skewed page")
            << skewed.convertToFormat(QImage::Format_Grayscale8) << false << true << 8;
        QTest::newRow("straight page") << letter() << false << false << 8;
        QTest::newRow("blank page") << blankBack() << true << false << 0;
    }
    void cleansPageFileInPlace() {
        QFETCH(QImage, page);
        QFETCH(bool, rewritten);
        QFETCH(int, depth);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Page01.TIF"));
        QVERIFY(writePage(path, page));
        const QByteArray scanned = test::readFile(path);
        const ScannedPageCleaning result = cleanScannedPage(path, cleaning());
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QTEST(result.dropped, "dropped");
        QCOMPARE(result.rewritten, rewritten);
        QCOMPARE(result.deskewed, rewritten);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 result.dropped ? QStringList() : QStringList{"Page01.TIF"});
        if (result.dropped)
            return;
        QCOMPARE(test::readFile(path) == scanned, !rewritten);
        const imaging::ImageInfo info = imaging::imageInfo(path);
        QVERIFY2(info.ok, qPrintable(info.error));
        QCOMPARE(info.depth, depth);
        QCOMPARE(info.pages, 1);
        QCOMPARE(qRound(info.dpiX), qRound(page.dotsPerMeterX() * kMetresPerInch));
    }

    // A file that is no picture stays as it came, with the reason.
    void damagedPageFileStays() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Page01.TIF"));
        QVERIFY(test::writeFile(path, "II*\0 cut off by the scanner"));
        const ScannedPageCleaning result = cleanScannedPage(path, cleaning());
        QVERIFY(result.error.contains("Page01.TIF"));
        QVERIFY(!result.dropped && !result.rewritten);
        QCOMPARE(test::readFile(path), QByteArray("II*\0 cut off by the scanner"));
        ScanCleaningTally tally;
        tally.add(result);
        QCOMPARE(tally.failed, 1);
    }

    // A duplex batch of three documents parted by two separator sheets, a blank back after every
    // sheet, the second document labelled: the blank backs go as the pages are cleaned, then the
    // batch becomes three documents named after their first pages or their label, and the scan
    // list names them in place of the pages.
    void duplexBatchBecomesDocuments() {
        QTemporaryDir dir;
        const QImage back = blankBack();
        const QStringList pages =
            writeBatch(dir.path(), {letter(), back, letter(), back, separator(), back, labelled("Second"),
                                    back, separator(), back, letter(), back});
        QCOMPARE(pages.size(), 12);
        ScanList list(dir.filePath(QStringLiteral("list.txt")));
        list.append(QStringLiteral("/elsewhere/Earlier.TIF"));
        QStringList kept;
        ScanCleaningTally tally;
        for (const QString& page : pages) {
            list.append(page);
            const ScannedPageCleaning result = cleanScannedPage(page, cleaning());
            tally.add(result);
            if (!result.dropped)
                kept << page;
        }
        QCOMPARE(tally.dropped, 6);
        QCOMPARE(tally.failed, 0);
        QCOMPARE(kept.size(), 6);

        QTemporaryDir work(dir.filePath(QStringLiteral(".documents-XXXXXX")));
        BatchSplitOptions options;
        options.labelPrefix = QStringLiteral("NAME:");
        int reported = 0;
        const StackCut cut = cutScannedPages(kept, options, work.path(), nullptr, [&](int done, int total) {
            QCOMPARE(total, 6);
            reported = done;
        });
        QVERIFY2(cut.ok(), qPrintable(cut.error));
        QCOMPARE(reported, 6);
        QCOMPARE(cut.separators, 2);
        const PlacedDocuments placed = placeScannedDocuments(cut, kept, true, {});
        QVERIFY2(placed.ok(), qPrintable(placed.error));
        const QStringList documents{pages[0], dir.filePath(QStringLiteral("Second.TIF")), pages[10]};
        QCOMPARE(placed.files, documents);
        const QVector<int> pageCounts{2, 1, 1};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(imaging::imageInfo(documents[i]).pages, pageCounts[i]);
        QCOMPARE(test::strayFiles(dir.path(), {"Batch01.TIF", "Second.TIF", "Batch11.TIF", "list.txt"}),
                 QStringList());

        list.replace(pages, placed.files);
        QVERIFY(list.save());
        const QStringList expected = QStringList{"/elsewhere/Earlier.TIF"} + documents;
        QCOMPARE(list.files(), expected);
        QCOMPARE(QString::fromUtf8(test::readFile(list.path())), expected.join('\n') + '\n');
    }

    // Where a document labelled by its first page goes: never outside the destination, never over
    // a file the user keeps, never onto another document's name.
    void documentNames_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("labelNames");
        QTest::addColumn<QString>("existing"); // a file already in the destination
        QTest::addColumn<bool>("replace");     // the user's answer when it would be replaced
        QTest::addColumn<QString>("name");     // the labelled document's file
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("label names it")
            << "Invoice 118" << true << "" << false << "Invoice 118.TIF" << QStringList();
        QTest::newRow("labels set no names")
            << "Invoice 118" << false << "" << false << "Batch03.TIF" << QStringList();
        QTest::newRow("kept file keeps it")
            << "Invoice" << true << "Invoice.TIF" << false << "Batch03.TIF" << QStringList{"Invoice.TIF"};
        QTest::newRow("file replaced when allowed")
            << "Invoice" << true << "Invoice.TIF" << true << "Invoice.TIF" << QStringList{"Invoice.TIF"};
        QTest::newRow("path stays inside")
            << "../../etc/passwd" << true << "" << false << "_.._etc_passwd.TIF" << QStringList();
        QTest::newRow("hidden name not made")
            << ".." << true << "" << false << "Batch03.TIF" << QStringList();
        // Batch01.TIF is the first document's own name: taking it would lose that document.
        QTest::newRow("another document's name")
            << "Batch01" << true << "" << true << "Batch03.TIF" << QStringList();
        // A page file of the batch that is no document's name is free to take, without asking.
        QTest::newRow("a separator's page file")
            << "Batch02" << true << "" << false << "Batch02.TIF" << QStringList();
    }
    void documentNames() {
        QFETCH(QString, label);
        QFETCH(bool, labelNames);
        QFETCH(QString, existing);
        QFETCH(bool, replace);
        QTemporaryDir dir;
        if (!existing.isEmpty())
            QVERIFY(test::writeFile(dir.filePath(existing), "kept"));
        const QStringList pages = writeBatch(dir.path(), {letter(), separator(), labelled(label), letter()});
        QTemporaryDir work(dir.filePath(QStringLiteral(".documents-XXXXXX")));
        BatchSplitOptions options;
        options.labelPrefix = QStringLiteral("NAME:");
        const StackCut cut = cutScannedPages(pages, options, work.path());
        QVERIFY2(cut.ok(), qPrintable(cut.error));
        QCOMPARE(cut.documents.size(), 2);
        QStringList asked;
        const PlacedDocuments placed =
            placeScannedDocuments(cut, pages, labelNames, [&](const QString& path) {
                asked << QFileInfo(path).fileName();
                return replace;
            });
        QVERIFY2(placed.ok(), qPrintable(placed.error));
        QTEST(asked, "asked");
        QFETCH(QString, name);
        QCOMPARE(placed.files, (QStringList{pages[0], dir.filePath(name)}));
        QCOMPARE(imaging::imageInfo(placed.files[0]).pages, 1);
        QCOMPARE(imaging::imageInfo(placed.files[1]).pages, 2);
        QStringList left{"Batch01.TIF", name};
        if (!existing.isEmpty() && existing != name) {
            left << existing;
            QCOMPARE(test::readFile(dir.filePath(existing)), QByteArray("kept"));
        }
        QCOMPARE(test::strayFiles(dir.path(), left), QStringList());
        QVERIFY(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).size() == 1);
    }

    // A page that cannot be read, or a cancel, cuts nothing: the page files stay as they are and
    // nothing is left beside them.
    void batchStaysWhenNotCut_data() {
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("damaged page") << true << false;
        QTest::newRow("cancelled") << false << true;
    }
    void batchStaysWhenNotCut() {
        QFETCH(bool, damaged);
        QFETCH(bool, cancelled);
        QTemporaryDir dir;
        QStringList pages = writeBatch(dir.path(), {letter(), separator(), letter(), letter()});
        if (damaged)
            QVERIFY(test::writeFile(pages[2], "II*\0 the rest of the page never came"));
        const QMap<QString, QByteArray> before = contents(pages);
        QTemporaryDir work(dir.filePath(QStringLiteral(".documents-XXXXXX")));
        const std::atomic_bool stop{cancelled};
        const StackCut cut = cutScannedPages(pages, {}, work.path(), &stop);
        QVERIFY(!cut.ok());
        QVERIFY(cut.documents.isEmpty());
        if (damaged) {
            QCOMPARE(cut.unreadable, 2);
            QVERIFY2(cut.error.contains("Batch03.TIF"), qPrintable(cut.error));
        }
        QCOMPARE(QDir(work.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(contents(pages), before);
        const PlacedDocuments placed = placeScannedDocuments(cut, pages, true, {});
        QVERIFY(!placed.ok());
        QCOMPARE(placed.files, pages);
        QCOMPARE(contents(pages), before);
    }

    void listTakesDocumentsInPlaceOfPages() {
        ScanList list(QString{});
        for (const char* file : {"a", "p1", "b", "p2", "p3"})
            list.append(QString::fromLatin1(file));
        list.replace({"p1", "p2", "p3"}, {"p1", "d2"});
        QCOMPARE(list.files(), (QStringList{"a", "p1", "d2", "b"}));
        list.replace({"gone"}, {"new"});
        QCOMPARE(list.files(), (QStringList{"a", "p1", "d2", "b", "new"}));
    }
};

QTEST_MAIN(TestScanCapture)
#include "tst_scan_capture.moc"
