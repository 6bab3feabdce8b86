/*
 * Tests the barcode side of capture: reading codes from pages drawn in memory, the splitter's
 * rules page by page and for whole stacks, cutting TIFF and PDF batch files into document files,
 * how a bad page or a broken file stops a cut, reading on worker threads, and choosing an archive
 * folder from a label. Pages are drawn with Qt and zxing-cpp, and written files go into temporary
 * folders removed with each test.
 */
#include "barcode_reader.h"
#include "barcode_sheets.h"
#include "batch_split.h"
#include "imaging.h"
#include "label_folder.h"
#include "pdf_pages.h"
#include "stack_split.h"
#include "test_main.h"


#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentMap>
#include <QRandomGenerator>
#include <QTest>

using namespace orvo;

namespace {

// A page of an A4 sheet scanned at 150 dpi, with a few lines of "text".
QImage blankPage() {
    QImage page(1240, 1754, QImage::Format_RGB32);
    page.fill(Qt::white);
    return page;
}

// Text starts 700 pixels down, so a barcode drawn at the default point (150, 150), 120 pixels high
// for Code 128, sits above the text without touching it.
QImage textPage() {
    QImage page = blankPage();
    QPainter painter(&page);
    painter.setPen(Qt::black);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
    for (int line = 0; line < 12; ++line)
        painter.drawText(150, 700 + line * 60, QStringLiteral("Line %1 of a scanned letter, nothing to read here.").arg(line));
    return page;
}

enum class Symbology { Code128, QR };

// Only the QR flag is taken from the kind; module size passes through unchanged.
QImage barcode(Symbology kind, const QString& text, int module = 3) {
    return test::barcodeImage(text, kind == Symbology::QR, module);
}

// Specks over a region: about one pixel in `every` turned black.
void speckle(QImage& page, const QRect& region, int every) {
    // The fixed seed makes every run speckle the same pixels, so the outcome never varies between
    // runs; with every = 4 about a quarter of the region turns black, its edges included.
    QRandomGenerator random(7);
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (random.bounded(every) == 0)
                page.setPixel(x, y, qRgb(0, 0, 0));
}

// Only the texts, in the reader's order, so comparisons ignore format and position.
QStringList texts(const QVector<PageBarcode>& codes) {
    QStringList list;
    for (const PageBarcode& code : codes)
        list.append(code.text);
    return list;
}

// Barcodes are read with the default limits; blank is the caller's flag, not detected.
StackPage scanned(const QImage& page, bool blank = false) {
    return {readBarcodes(page), blank};
}

// The documents of a whole stack, fed to a splitter page by page.
QVector<SplitDocument> splitBatch(const QVector<StackPage>& pages, const BatchSplitOptions& options) {
    // The roles addPage returns are ignored; finish() hands back the documents.
    BatchSplitter splitter(options);
    for (const StackPage& page : pages)
        splitter.addPage(page);
    return splitter.finish();
}

QVector<int> pageCounts(const QVector<SplitDocument>& documents) {
    QVector<int> counts;
    for (const SplitDocument& document : documents)
        counts.append(document.pages.size());
    return counts;
}

// Builds a page straight from texts, each tagged Code128, so the split rules are tested without
// drawing or reading any barcode.
StackPage codes(const QStringList& list, bool blank = false) {
    StackPage page{{}, blank};
    for (const QString& text : list)
        page.barcodes.append({text, QStringLiteral("Code128")});
    return page;
}

// Fields in aggregate order: page indices, name, keywords, folder path; an absent label is an
// empty string.
SplitDocument doc(const QVector<int>& pages, const QString& name = {}, const QString& keywords = {},
                  const QString& path = {}) {
    return SplitDocument{pages, name, keywords, path};
}

// The page cleaning that only looks for blank pages.
capture::CleanOptions onlyBlankPages() {
    // Every step is off except blank detection, which stays on by the options' default.
    capture::CleanOptions options;
    options.despeckle = options.deskew = options.orient = false;
    return options;
}

} // namespace

// Registers the local enum with Qt's meta-type system.
Q_DECLARE_METATYPE(Symbology)

class TstCaptureBarcodes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Codes as a scanner delivers them: colour, grey and 1-bit pages, turned pages, two codes.
    void readsPageCodes_data() {
        QTest::addColumn<QImage>("page");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("format");
        // Code 128 is expected to read as format Code128 and QR as QRCode; the QR carries
        // non-ASCII text, written in UTF-8 by the helper.
        const QImage code128 = barcode(Symbology::Code128, QStringLiteral("PATCHT"));
        const QImage qr = barcode(Symbology::QR, QStringLiteral("NAME:Invoice 2026/118 – Ünal"));
        QTest::newRow("code 128 on a letter") << test::withBarcode(textPage(), code128) << QStringList{"PATCHT"}
                                              << "Code128";
        QTest::newRow("qr, utf-8 text") << test::withBarcode(textPage(), qr, {900, 100})
                                        << QStringList{QStringLiteral("NAME:Invoice 2026/118 – Ünal")} << "QRCode";
        QTest::newRow("1-bit page") << test::withBarcode(textPage(), code128).convertToFormat(QImage::Format_Mono)
                                    << QStringList{"PATCHT"} << "Code128";
        // Turned by 90 degrees, so the bars run across the page; the reader is still expected to
        // find the code.
        QTest::newRow("grey page turned sideways")
            << test::withBarcode(textPage(), code128).convertToFormat(QImage::Format_Grayscale8).transformed(QTransform().rotate(90))
            << QStringList{"PATCHT"} << "Code128";
        // The Code 128 at y 150 is above the QR at y 1400 and is listed first, so results are
        // expected top to bottom; format is checked only for the first result.
        QTest::newRow("two codes, top first")
            << test::withBarcode(test::withBarcode(textPage(), qr, {150, 1400}), barcode(Symbology::Code128, QStringLiteral("KW:tax")))
            << QStringList{"KW:tax", QStringLiteral("NAME:Invoice 2026/118 – Ünal")} << "Code128";
        const QImage turned = code128.transformed(QTransform().rotate(90));
        // A code appearing twice, turned, side by side or as a QR, is expected to be reported
        // once.
        QTest::newRow("the same code twice, once turned")
            << test::withBarcode(test::withBarcode(textPage(), code128), turned, {900, 700}) << QStringList{"PATCHT"} << "Code128";
        QTest::newRow("the same code twice, side by side")
            << test::withBarcode(test::withBarcode(textPage(), code128), code128, {150, 1500}) << QStringList{"PATCHT"} << "Code128";
        QTest::newRow("the same qr twice")
            << test::withBarcode(test::withBarcode(textPage(), qr, {150, 150}), qr, {700, 1200})
            << QStringList{QStringLiteral("NAME:Invoice 2026/118 – Ünal")} << "QRCode";
        // The separator covers y 150 to 269, so a label drawn at y 274 sits four pixels below it;
        // both must still read as two codes.
        QTest::newRow("label right under the separator")
            << test::withBarcode(test::withBarcode(textPage(), code128), barcode(Symbology::Code128, QStringLiteral("NAME:Tax")), {150, 274})
            << QStringList{"PATCHT", "NAME:Tax"} << "Code128";
        // The turned separator is 120 pixels wide, spanning x 150 to 269, and the turned label
        // starts at x 274.
        QTest::newRow("label beside the separator, turned")
            << test::withBarcode(test::withBarcode(blankPage(), turned, {150, 150}),
                        barcode(Symbology::Code128, QStringLiteral("NAME:Tax")).transformed(QTransform().rotate(90)),
                        {274, 150})
            << QStringList{"PATCHT", "NAME:Tax"} << "Code128";
        // Fully transparent ARGB32 with only the dark bar pixels painted opaque black; the reader
        // is expected to treat transparency as white paper.
        QImage transparent(blankPage().size(), QImage::Format_ARGB32);
        transparent.fill(Qt::transparent);
        for (int y = 0; y < code128.height(); ++y) // only the bars are painted
            for (int x = 0; x < code128.width(); ++x)
                if (qGray(code128.pixel(x, y)) < 128)
                    transparent.setPixel(150 + x, 150 + y, qRgba(0, 0, 0, 255));
        QTest::newRow("bars on transparent paper") << transparent << QStringList{"PATCHT"} << "Code128";
        QTest::newRow("text only") << textPage() << QStringList{} << "";
        QTest::newRow("blank") << blankPage() << QStringList{} << "";
        // A null image gives no codes and no failure.
        QTest::newRow("null image") << QImage() << QStringList{} << "";
        // A QR with 40-pixel modules on a blank page, scaled to 6200 by 8770, about 54 million
        // pixels.
        QTest::newRow("poster, scaled to the limit")
            << test::withBarcode(blankPage(), barcode(Symbology::QR, QStringLiteral("BIG"), 40), {0, 0}).scaled(6200, 8770)
            << QStringList{"BIG"} << "QRCode";
    }
    void readsPageCodes() {
        QFETCH(QImage, page);
        QFETCH(QStringList, expected);
        QFETCH(QString, format);
        const QVector<PageBarcode> found = readBarcodes(page);
        QCOMPARE(texts(found), expected);
        // Format is compared only when something was found, since an empty expectation carries an
        // empty format.
        if (!found.isEmpty())
            QCOMPARE(found.first().format, format);
    }

    // A code cut off or buried in specks gives no text, or its own text: never another one.
    void damagedCodeIsNotMisread_data() {
        QTest::addColumn<QImage>("page");
        QTest::addColumn<bool>("mayRead");
        for (Symbology kind : {Symbology::Code128, Symbology::QR}) {
            const char* name = kind == Symbology::QR ? "qr" : "code 128";
            const QImage code = barcode(kind, QStringLiteral("PATCHT"));
            // Keeps the left 55 percent of the code: a 300-pixel-wide image keeps 165 pixels.
            const QImage cut = code.copy(0, 0, code.width() * 55 / 100, code.height());
            QTest::addRow("%s, cut in half", name) << test::withBarcode(textPage(), cut) << false;
            QImage specked = test::withBarcode(textPage(), code);
            // One pixel in four over the whole code turns black; reading may succeed or fail, but
            // only the true text is acceptable.
            speckle(specked, QRect(QPoint(150, 150), code.size()), 4);
            QTest::addRow("%s, specked", name) << specked << true;
            QImage smeared = test::withBarcode(textPage(), code);
            // A black band a quarter of the code's width, starting a third of the way in and
            // covering its full height.
            QPainter(&smeared).fillRect(QRect(150 + code.width() / 3, 150, code.width() / 4, code.height()),
                                        Qt::black);
            QTest::addRow("%s, smeared", name) << smeared << false;
        }
    }
    void damagedCodeIsNotMisread() {
        QFETCH(QImage, page);
        QFETCH(bool, mayRead);
        const QStringList found = texts(readBarcodes(page));
        // On failure the message shows what was read, joined by bars.
        if (mayRead)
            QVERIFY2(found.isEmpty() || found == QStringList{"PATCHT"}, qPrintable(found.join('|')));
        else
            QVERIFY2(found.isEmpty(), qPrintable(found.join('|')));
    }

    // Whole stacks of scanned pages, read and split: separator sheets gone, each document labelled
    // by its own first page only, blank backs (flagged by the cleaning) left out.
    void splitsScannedStack_data() {
        QTest::addColumn<QVector<StackPage>>("stack");
        QTest::addColumn<QVector<int>>("counts");
        QTest::addColumn<QStringList>("names");
        const StackPage letter = scanned(textPage());
        // The back is flagged blank by the test, as the cleaning would flag it.
        const StackPage back = scanned(blankPage(), true);
        const StackPage separator = scanned(test::withBarcode(blankPage(), barcode(Symbology::Code128, "PATCHT")));
        const StackPage named = scanned(test::withBarcode(textPage(), barcode(Symbology::QR, "NAME:Second")));
        // Confirms the reader sees the separator and the label, so a failure further on points at
        // the splitter, not at reading.
        QCOMPARE(texts(separator.barcodes), QStringList{"PATCHT"});
        QCOMPARE(texts(named.barcodes), QStringList{"NAME:Second"});
        // Duplex: a blank back after every sheet.
        QTest::newRow("three documents, second named")
            << QVector<StackPage>{letter, back, letter, back, separator, back, named, back, letter, back,
                                  letter, back, separator, back, letter, back}
            << QVector<int>{2, 3, 1} << QStringList{"", "Second", ""};
        // With the prefix NAME:, the named page names a document only when it is that document's
        // first page; here it also ends the stack alone, giving counts 2, 2, 1.
        QTest::newRow("named first, unnamed after")
            << QVector<StackPage>{named, letter, separator, letter, letter, separator, named}
            << QVector<int>{2, 2, 1} << QStringList{"Second", "", "Second"};
        // Cropped to 350 pixels wide, which leaves only the code's first 200 pixels from x 150, so
        // the separator is unreadable and counts as an ordinary page: one document of three.
        QImage cut = test::withBarcode(blankPage(), barcode(Symbology::Code128, "PATCHT"));
        cut = cut.copy(0, 0, 150 + 200, cut.height());
        QTest::newRow("unreadable separator is kept as a page")
            << QVector<StackPage>{letter, scanned(cut), letter} << QVector<int>{3} << QStringList{""};
    }
    void splitsScannedStack() {
        QFETCH(QVector<StackPage>, stack);
        QFETCH(QVector<int>, counts);
        QFETCH(QStringList, names);
        BatchSplitOptions options;
        // Only the prefix is set; the rows expect PATCHT to separate under the default separator
        // text.
        options.labelPrefix = QStringLiteral("NAME:");
        const QVector<SplitDocument> documents = splitBatch(stack, options);
        QCOMPARE(pageCounts(documents), counts);
        QStringList got;
        for (const SplitDocument& document : documents) {
            got.append(document.name);
            // Only the name is labelled here, so keywords and folder path must stay empty.
            QVERIFY(document.keywords.isEmpty() && document.folderPath.isEmpty());
        }
        QCOMPARE(got, names);
    }

    // The rules of the split, page by page, on the texts a reader gives.
    void splitRules_data() {
        QTest::addColumn<QVector<StackPage>>("stack");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<int>("target");
        QTest::addColumn<QVector<SplitDocument>>("expected");
        const StackPage plain = codes({});
        const StackPage sep = codes({"PATCHT"});
        const int name = int(LabelTarget::Name), keywords = int(LabelTarget::Keywords),
                  path = int(LabelTarget::FolderPath);
        // Leading, doubled and trailing separators and a blank page make no empty documents;
        // indices are positions in the whole stack, so the documents hold page 1 and pages 6 and
        // 7.
        QTest::newRow("separators first, doubled and last")
            << QVector<StackPage>{sep, plain, sep, sep, codes({}, true), sep, plain, plain, sep}
            << "PATCHT" << name << QVector<SplitDocument>{doc({1}), doc({6, 7})};
        // A stack of nothing but separators and blanks gives no document at all.
        QTest::newRow("only separators and blanks")
            << QVector<StackPage>{sep, codes({}, true), sep} << "PATCHT" << name << QVector<SplitDocument>{};
        // L:late on page 1 is not on a first page, so it labels nothing; L:first follows a
        // separator and names that document.
        QTest::newRow("label on a later page is no label")
            << QVector<StackPage>{plain, codes({"L:late"}), sep, codes({"L:first"})} << "PATCHT" << name
            << QVector<SplitDocument>{doc({0, 1}), doc({3}, "first")};
        // A blank page is passed over before labelling, so its code does not count and the next
        // page becomes the first page.
        QTest::newRow("blank first page: the next page labels")
            << QVector<StackPage>{codes({"L:ghost"}, true), codes({"L:real"})} << "PATCHT" << name
            << QVector<SplitDocument>{doc({1}, "real")};
        // The separator's own label goes with it; the page after it starts an unnamed document.
        QTest::newRow("a separator's label stays with it")
            << QVector<StackPage>{plain, codes({"PATCHT", "L:x"}), plain} << "PATCHT" << name
            << QVector<SplitDocument>{doc({0}), doc({2})};
        // Unmatched text and a label that is empty after trimming are passed over; the first label
        // with text goes, trimmed, to keywords, and later labels are ignored.
        QTest::newRow("first label with text wins, trimmed")
            << QVector<StackPage>{codes({"other", "L:  ", "L: Tax 2026 ", "L:later"})} << "PATCHT" << keywords
            << QVector<SplitDocument>{doc({0}, {}, "Tax 2026")};
        QTest::newRow("folder path")
            << QVector<StackPage>{codes({"L:Archive/2026"}), sep, plain} << "PATCHT" << path
            << QVector<SplitDocument>{doc({0}, {}, {}, "Archive/2026"), doc({2})};
        // Only the exact text separates: lower-case, longer or padded variants are ordinary pages,
        // so pages 0 to 2 form one document.
        QTest::newRow("separator text matched whole, case kept")
            << QVector<StackPage>{plain, codes({"patcht"}), codes({"PATCHT2"}), codes({" PATCHT "}), plain}
            << "PATCHT" << name << QVector<SplitDocument>{doc({0, 1, 2}), doc({4})};
        // With a separator text of its own, PATCHT is an ordinary page.
        QTest::newRow("own separator text")
            << QVector<StackPage>{plain, sep, codes({"NEXT DOC"}), plain} << "NEXT DOC" << name
            << QVector<SplitDocument>{doc({0, 1}), doc({3})};
        // An empty separator text makes no page a separator.
        QTest::newRow("no separator text: one document")
            << QVector<StackPage>{plain, sep, plain} << "" << name << QVector<SplitDocument>{doc({0, 1, 2})};
        // A 300-character label is cut to kMaxLabelLength characters.
        QTest::newRow("overlong label cut")
            << QVector<StackPage>{codes({"L:" + QString(300, 'x')})} << "PATCHT" << name
            << QVector<SplitDocument>{doc({0}, QString(kMaxLabelLength, 'x'))};
    }
    void splitRules() {
        QFETCH(QVector<StackPage>, stack);
        QFETCH(QString, separator);
        QFETCH(int, target);
        QFETCH(QVector<SplitDocument>, expected);
        // Aggregate order: separator text, label prefix, target.
        BatchSplitOptions options{separator, QStringLiteral("L:"), LabelTarget(target)};
        QCOMPARE(splitBatch(stack, options), expected);
    }

    // Fed page by page, the splitter says what each page is as it comes.
    void pageRoles() {
        BatchSplitter splitter({QStringLiteral("PATCHT"), QStringLiteral("L:"), LabelTarget::Name});
        using Role = BatchSplitter::PageRole;
        QCOMPARE(splitter.addPage(codes({"L:one"})), Role::FirstPage);
        QCOMPARE(splitter.current().name, QStringLiteral("one"));
        QCOMPARE(splitter.addPage(codes({}, true)), Role::Blank);
        // A label on a later page gives NextPage and does not rename the document.
        QCOMPARE(splitter.addPage(codes({"L:not this"})), Role::NextPage);
        QCOMPARE(splitter.addPage(codes({"PATCHT"})), Role::Separator);
        QCOMPARE(splitter.addPage(codes({})), Role::FirstPage);
        QCOMPARE(splitter.current().name, QString());
        const QVector<SplitDocument> documents = splitter.finish();
        QCOMPARE(pageCounts(documents), (QVector<int>{2, 1}));
        // Indices skip the blank page 1, so the first document is pages 0 and 2.
        QCOMPARE(documents[0].pages, (QVector<int>{0, 2}));
        // The splitter starts again after finish().
        QCOMPARE(splitter.addPage(codes({})), Role::FirstPage);
        // Page numbering restarts as well: the new document's first page is index 0.
        QCOMPARE(splitter.finish().first().pages, QVector<int>{0});
    }

    // A batch file from a scanner's software, cut page by page: the duplex stack of three
    // documents with blank backs, the second one named. Each document is a TIFF of its own pages.
    void cutsMultiPageTiff() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("batch.tif"));
        const QImage letter = textPage(), back = blankPage();
        const QImage separator = test::withBarcode(blankPage(), barcode(Symbology::Code128, QStringLiteral("PATCHT")));
        const QImage named = test::withBarcode(textPage(), barcode(Symbology::QR, QStringLiteral("NAME:Second")));
        // Twelve grey pages, indices 0 to 11, with separators at 2 and 8 and a blank back after
        // every sheet.
        QVERIFY(test::writeGreyTiff(path, {letter, back, separator, back, named, back, letter, back, separator, back, letter, back}));
        StackCutOptions options;
        options.clean = true;
        // Only blank detection runs, so the kept pages come through unaltered and compare equal to
        // their sources in grey.
        options.cleaning = onlyBlankPages();
        options.split = true;
        options.batch.labelPrefix = QStringLiteral("NAME:");
        const QString out = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        const StackCut cut = cutFile(path, options, out);
        QVERIFY2(cut.ok(), qPrintable(cut.error));
        QCOMPARE(cut.pages, 12);
        QCOMPARE(cut.separators, 2);
        // 2 separators and 6 backs dropped leave 4 pages written across the three documents, 12 in
        // all.
        QCOMPARE(cut.blanks, 6);
        QVERIFY(cut.changed());
        QCOMPARE(cut.documents.size(), 3);
        const QVector<QVector<QImage>> expected{{letter}, {named, letter}, {letter}};
        for (int i = 0; i < 3; ++i) {
            const CutDocument& document = cut.documents[i];
            QCOMPARE(document.name, i == 1 ? QStringLiteral("Second") : QString());
            // First pages are stack indices: 0, 4 (the named page after the first separator) and
            // 10.
            QCOMPARE(document.firstPage, (QVector<int>{0, 4, 10})[i]);
            QCOMPARE(document.pages, expected[i].size());
            QCOMPARE(imaging::imageInfo(document.path).pages, expected[i].size());
            for (int page = 0; page < expected[i].size(); ++page)
                QCOMPARE(imaging::loadImage(document.path, page).convertToFormat(QImage::Format_Grayscale8),
                         expected[i][page].convertToFormat(QImage::Format_Grayscale8));
        }
    }

    // A scanner's PDF is cut the same way, into PDFs of the pages rendered.
    void cutsScannedPdf() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("batch.pdf"));
        const QImage separator = test::withBarcode(blankPage(), barcode(Symbology::Code128, QStringLiteral("PATCHT")));
        imaging::PdfPagesWriter writer;
        QVERIFY(writer.open(path));
        for (const QImage& page : {textPage(), textPage(), separator, textPage()}) {
            QImage scan = page;
            // 150 dpi as dots per metre, about 5906, the same resolution cutFile is asked to
            // render at.
            scan.setDotsPerMeterX(qRound(150 / 0.0254));
            scan.setDotsPerMeterY(qRound(150 / 0.0254));
            QVERIFY(writer.append(scan));
        }
        QVERIFY2(writer.close(), qPrintable(writer.errorString()));
        StackCutOptions options;
        options.split = true;
        // Cleaning is off and split on, with the default separator text.
        const StackCut cut = cutFile(path, options, dir.path(), nullptr, 150);
        QVERIFY2(cut.ok(), qPrintable(cut.error));
        QCOMPARE(cut.separators, 1);
        QCOMPARE(cut.documents.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(cut.documents[i].path.endsWith(QStringLiteral(".pdf")));
            imaging::PdfPageSource pdf;
            QVERIFY(pdf.open(cut.documents[i].path, nullptr));
            // The separator at index 2 leaves two text pages before it and one after.
            QCOMPARE(pdf.count(), i == 0 ? 2 : 1);
            // Each written PDF must open and render its first page.
            QVERIFY(!pdf.render(0, 72, nullptr).isNull());
        }
    }

    // Without splitting, the stack stays one document; unchanged when nothing was dropped.
    void keepsStackWhole() {
        QTemporaryDir dir;
        const QImage separator = test::withBarcode(blankPage(), barcode(Symbology::Code128, QStringLiteral("PATCHT")));
        const QVector<QImage> pages{textPage(), separator, textPage()};
        const PageSource source = [&pages](int index, QString*) { return pages[index]; };
        // Default options leave split off, so the separator is kept as a page: one document of
        // three pages, and changed() is false since nothing was dropped or cleaned.
        const StackCut cut = cutStack(int(pages.size()), source, {}, dir.path());
        QVERIFY2(cut.ok(), qPrintable(cut.error));
        QCOMPARE(cut.documents.size(), 1);
        QCOMPARE(cut.documents[0].pages, 3);
        QVERIFY(!cut.changed());
    }

    void pictureFileThatIsNone() {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("scan.tif")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A file named .tif whose content is no readable picture, so cutFile fails before any page
        // is cut.
        file.write("II*\0 not a picture at all");
        file.close();
        StackCutOptions options;
        options.split = true;
        const StackCut cut = cutFile(file.fileName(), options, dir.path());
        QVERIFY(!cut.ok());
        QVERIFY(cut.documents.isEmpty());
        // A file that does not exist fails the same way.
        QVERIFY(!cutFile(dir.filePath(QStringLiteral("missing.tif")), options, dir.path()).ok());
    }

    // A page the decoder refuses cannot be cut out of its file: nothing is cut, what was written
    // is gone, and the file is kept whole by the caller.
    void undecodablePageStopsTheCut() {
        QTemporaryDir dir;
        const QVector<QImage> pages{textPage(),
                                    test::withBarcode(blankPage(), barcode(Symbology::Code128, QStringLiteral("PATCHT"))),
                                    textPage(), QImage(), textPage()};
        // Index 3 is null with a reason set, as a failing decoder reports it.
        const PageSource source = [&pages](int index, QString* error) {
            if (pages[index].isNull())
                *error = QStringLiteral("damaged strip");
            return pages[index];
        };
        StackCutOptions options;
        options.split = true;
        // By the time page 3 fails, document-1 holds page 0 and document-2 holds page 2; the cut
        // must delete both, so the folder ends empty.
        const StackCut cut = cutStack(int(pages.size()), source, options, dir.path());
        // unreadable holds the zero-based index 3.
        QCOMPARE(cut.unreadable, 3);
        QVERIFY(cut.error.contains(QStringLiteral("damaged strip")));
        QVERIFY(cut.documents.isEmpty());
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // Pages read on several threads at once give what one thread gives.
    void readsOnWorkerThreads() {
        QVector<QImage> pages;
        QVector<QStringList> expected;
        for (int i = 0; i < 8; ++i) {
            const QString text = QStringLiteral("DOC-%1").arg(i);
            // Code 128 and QR alternate, each with its own text, so a result landing on the wrong
            // page would show.
            pages.append(test::withBarcode(textPage(), barcode(i % 2 ? Symbology::QR : Symbology::Code128, text)));
            expected.append({text});
        }
        const QList<QStringList> found =
            QtConcurrent::blockingMapped(pages, [](const QImage& page) { return texts(readBarcodes(page)); });
        QCOMPARE(QVector<QStringList>(found.begin(), found.end()), expected);
    }

    // A folder named by a label: only one the user sees and may archive into.
    void choosesLabelledFolder_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("folder");
        QTest::addColumn<int>("outcome");
        using O = FolderChoice::Outcome;
        QTest::newRow("allowed") << "Invoices/2026" << 12 << int(O::Labelled);
        // Spaces around parts are trimmed, backslashes read as separators and a trailing separator
        // is ignored.
        QTest::newRow("spaces and backslashes") << " Invoices \\ 2026 /" << 12 << int(O::Labelled);
        // A folder that exists but is not allowed gives the fallback 99 and NotAllowed.
        QTest::newRow("seen, not allowed") << "Invoices/2025" << 99 << int(O::NotAllowed);
        // The drawer itself is not allowed either.
        QTest::newRow("drawer") << "Invoices" << 99 << int(O::NotAllowed);
        QTest::newRow("missing") << "Invoices/2027" << 99 << int(O::NotFound);
        // A folder the user does not see reads as NotFound, just as a missing one does.
        QTest::newRow("not seen reads as missing") << "Personnel/Salaries" << 99 << int(O::NotFound);
        // Names are compared case-sensitively.
        QTest::newRow("names compare exactly") << "invoices/2026" << 99 << int(O::NotFound);
        // Two folders called Scans under the same drawer: the allowed one, 15, is chosen.
        QTest::newRow("twin names: the allowed one") << "Invoices/Scans" << 15 << int(O::Labelled);
        // A path of only separators and spaces is NoPath, again with 99.
        QTest::newRow("empty path") << " / " << 99 << int(O::NoPath);
    }
    void choosesLabelledFolder() {
        QFETCH(QString, path);
        QFETCH(int, folder);
        QFETCH(int, outcome);
        // What the user sees: a drawer with its folders; "Personnel" is not among them.
        const LabelFolders folders({{10, 0, "Invoices", false},
                                    {11, 10, "2025", false},
                                    {12, 10, "2026", true},
                                    {14, 10, "Scans", false},
                                    {15, 10, "Scans", true}});
        // 99 is the fallback folder, returned whenever the label gives no usable folder.
        const FolderChoice choice = folders.choose(path, 99);
        QCOMPARE(choice.folderId, folder);
        QCOMPARE(int(choice.outcome), outcome);
        using O = FolderChoice::Outcome;
        // fellBack() is true for NotFound and NotAllowed only, not for NoPath.
        QCOMPARE(choice.fellBack(), outcome == int(O::NotFound) || outcome == int(O::NotAllowed));
    }
};

ORVO_TEST_MAIN(TstCaptureBarcodes)
#include "tst_capture_barcodes.moc"
