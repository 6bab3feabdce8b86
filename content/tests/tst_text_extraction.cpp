/*
 * Checks text extraction end to end on files each test builds in a temporary directory. Pictures
 * and scanned PDF pages go through the installed tesseract, text layers, plain text and HTML are
 * read directly, and office files go through LibreOffice. Further tests cover page order under
 * parallel OCR and stopping it, redactions over documents that are not pictures, rendering an
 * oversized page under a lowered address-space limit, choosing languages by script, TSV parsing
 * and language filtering. The whole class is skipped when tesseract is absent.
 */
#include "ocr_engine.h"
#include "page_render.h"
#include "scan_picture.h"
#include "schema.h"
#include "text_extractor.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <sys/resource.h>

namespace {

// Lowers this process's address space to what it uses now and `extra` more, for one scope: a read
// that tried to hold a page of gigabytes fails under it instead of taking the machine's memory.
class AddressSpaceBound {
public:
    // Build it just before the memory-hungry work, because it measures VmSize at that moment. The
    // limit applies to the whole process, its other threads included, until destruction.
    explicit AddressSpaceBound(qint64 extra) {
        // The old limit is saved first, so the destructor can put it back whatever happens next.
        getrlimit(RLIMIT_AS, &m_saved);
        QFile status("/proc/self/status");
        qint64 used = 0;
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmSize:"))
                    used = line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
        rlimit bound = m_saved;
        bound.rlim_cur = rlim_t(used + extra);
        // If no VmSize was found, used stays 0 and setrlimit is never called, so the old limit
        // stays and ok() reports false.
        m_ok = used > 0 && setrlimit(RLIMIT_AS, &bound) == 0;
    }
    // Restores the saved limit even when setting the bound failed, which then only reapplies the
    // old values.
    ~AddressSpaceBound() { setrlimit(RLIMIT_AS, &m_saved); }
    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    bool m_ok = false;
};

// A PDF of a few hundred bytes whose one page is 200 inches square, its left half black.
QByteArray hugePagePdf() {
    // Fills a rectangle 7200 points wide and 14400 high from the origin, which is the left half of
    // a 14400-point page (200 inches at 72 points per inch).
    const QByteArray content = "0 0 7200 14400 re f";
    const QList<QByteArray> objects{"<</Type/Catalog/Pages 2 0 R>>", "<</Type/Pages/Kids[3 0 R]/Count 1>>",
                                    "<</Type/Page/Parent 2 0 R/MediaBox[0 0 14400 14400]/Contents 4 0 R>>",
                                    "<</Length " + QByteArray::number(content.size()) + ">>stream\n" +
                                        content + "\nendstream"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    // Each object's byte offset is recorded before the object is appended, because the
    // cross-reference table must point where "N 0 obj" starts; the object numbers i + 1 match the
    // references "1 0 R" to "4 0 R".
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj" + objects[i] + "endobj\n";
    }
    const qsizetype xref = pdf.size();
    // The entry count includes the free object 0, so four objects give "xref 0 5"; each entry is a
    // 20-byte line with a 10-digit offset.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // startxref holds the offset of the "xref" keyword, measured before the table was appended.
    pdf += "trailer<</Size " + QByteArray::number(objects.size() + 1) + "/Root 1 0 R>>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

using namespace orvo;

// Reading documents' text from real files made here: text layers are read as they are, pages
// without one go through the real tesseract program, office documents through LibreOffice.
class TstTextExtraction : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A QSKIP in initTestCase skips every test of the class.
    void initTestCase() {
        if (ocr::program().isEmpty())
            QSKIP("tesseract is not installed (scripts/install_deps.sh installs it)");
    }

    // The type column holds the DocumentType as an int. ocrPages is 1 only where the words exist
    // solely as pixels, which is the PNG and the image-only PDF.
    void documentsGiveTheirWords_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<int>("ocrPages");
        const int graphics = int(DocumentType::Graphics), internet = int(DocumentType::Internet);
        const QStringList words{"HARBOUR", "CRANE", "INVOICE"};
        QTest::newRow("picture") << "picture"
                                 << "scan.png" << graphics << words << 1;
        QTest::newRow("pdf with a text layer") << "pdf-text"
                                               << "report.pdf" << internet << words << 0;
        QTest::newRow("image-only pdf") << "pdf-image"
                                        << "scan.pdf" << internet << words << 1;
        QTest::newRow("plain text") << "text"
                                    << "notes.txt" << int(DocumentType::Text)
                                    << QStringList{"harbour", QString::fromUtf8("مرحبا")} << 0;
        // The expected "harbour & crane" matches only once the tags are stripped and "&amp;" is
        // decoded.
        QTest::newRow("web page") << "html"
                                  << "page.html" << internet << QStringList{"harbour & crane"} << 0;
        QTest::newRow("office document") << "rtf"
                                         << "letter.rtf" << int(DocumentType::Ole) << words << 0;
    }
    void documentsGiveTheirWords() {
        QFETCH(QString, kind);
        QFETCH(QString, fileName);
        QFETCH(int, type);
        QFETCH(QStringList, words);
        QFETCH(int, ocrPages);
        QTemporaryDir dir;
        const QString file = dir.filePath(fileName);
        // make() writes the file whose kind the row names. Each word is then looked up, ignoring
        // case, in the first page with its whitespace simplified.
        QVERIFY(make(kind, file));
        TextExtractor extractor(dir.filePath("work"));
        // Without setOcrLanguages the extractor must already offer English, which the OCR rows
        // rely on.
        QVERIFY2(extractor.ocrLanguages().contains("eng"), qPrintable(extractor.ocrLanguages()));
        const ExtractedText text = extractor.extract(file, DocumentType(type));
        QVERIFY2(text.ok(), qPrintable(text.error));
        // Every kind here, PDFs and office documents included, yields a single page.
        QCOMPARE(text.pages.size(), 1);
        QCOMPARE(text.ocrPages, ocrPages);
        const QString read = text.pages.first().simplified();
        for (const QString& w : words)
            QVERIFY2(read.contains(w, Qt::CaseInsensitive), qPrintable(read));
    }

    // The pages of a document are read several at a time: their texts still come back in page
    // order, scanned pages between pages with a text layer; a stop after the first page read ends
    // the reading with an error and no more than the pages begun.
    void pagesComeBackInOrder() {
        QTemporaryDir dir;
        const QString file = dir.filePath("mixed.pdf");
        const QStringList words{"ALPHA HARBOUR", "BRAVO CRANE", "CHARLIE INVOICE", "DELTA ANCHOR",
                                "ECHO CARGO"};
        {
            // Only page 2 (index 1) gets a real text layer and the other four are scans, so four
            // OCR pages are expected and page 2 must stay between pages 1 and 3.
            QPdfWriter pdf(file);
            pdf.setResolution(300);
            QPainter p(&pdf);
            for (int i = 0; i < words.size(); ++i) {
                if (i > 0)
                    pdf.newPage();
                if (i == 1) {
                    p.setFont(QFont("DejaVu Sans", 24));
                    p.drawText(QPoint(200, 400), words[i]);
                } else {
                    p.drawImage(QPoint(0, 0), test::scanPicture(words[i]));
                }
            }
            QVERIFY(p.end());
        }
        TextExtractor extractor(dir.filePath("work"));
        const ExtractedText text = extractor.extract(file, DocumentType::Internet);
        QVERIFY2(text.ok(), qPrintable(text.error));
        QCOMPARE(text.ocrPages, 4);
        QCOMPARE(text.pages.size(), words.size());
        for (int i = 0; i < words.size(); ++i)
            QVERIFY2(text.pages[i].simplified().contains(words[i], Qt::CaseInsensitive),
                     qPrintable(QString("page %1: %2").arg(i + 1).arg(text.pages[i])));

        int asked = 0;
        // The callback returns false on its first call (++asked makes 1, and 1 < 1 is false), so
        // reading must stop after the first OCR page finishes.
        extractor.setOcrProgress([&asked] { return ++asked < 1; });
        const ExtractedText stopped = extractor.extract(file, DocumentType::Internet);
        QVERIFY(!stopped.ok());
        QCOMPARE(asked, 1);
        // The stopped result may still hold the pages already begun, but fewer than all five.
        QVERIFY(stopped.pages.size() < words.size());
    }

    // Words are told apart by where they lie only on pictures read by OCR: any other document
    // with a redaction keeps no text at all, while other marks leave its text as it is.
    void redactionsOverDocumentsNotReadAsPictures_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("markType");
        QTest::addColumn<bool>("read");
        const int redaction = int(AnnotationMark::Type::Redaction),
                  rectangle = int(AnnotationMark::Type::Rectangle), graphics = int(DocumentType::Graphics);
        // A PDF typed as Graphics with a redaction must come back with an error and no pages, and
        // so must plain text; a rectangle mark leaves the text layer readable.
        QTest::newRow("pdf listed among the pictures") << "pdf-text"
                                                       << "report.pdf" << graphics << redaction << false;
        QTest::newRow("plain text") << "text"
                                    << "notes.txt" << int(DocumentType::Text) << redaction << false;
        QTest::newRow("a rectangle only") << "pdf-text"
                                          << "report.pdf" << graphics << rectangle << true;
    }
    void redactionsOverDocumentsNotReadAsPictures() {
        QFETCH(QString, kind);
        QFETCH(QString, fileName);
        QFETCH(int, type);
        QFETCH(int, markType);
        QFETCH(bool, read);
        QTemporaryDir dir;
        const QString file = dir.filePath(fileName);
        QVERIFY(make(kind, file));
        AnnotationMark mark;
        mark.type = AnnotationMark::Type(markType);
        // The mark's position does not matter for these rows, because any redaction empties a
        // document that is not read as a picture.
        mark.rect = QRectF(0, 0, 100, 50);
        TextExtractor extractor(dir.filePath("work"));
        const ExtractedText text = extractor.extract(file, DocumentType(type), {mark});
        // ok() and empty pages go together here: rows marked read must succeed with text, and the
        // others must fail with none.
        QCOMPARE(text.ok(), read);
        QCOMPARE(text.pages.isEmpty(), !read);
    }

    // A page that claims 200 inches square is rendered for OCR and its thumbnail within the pixel
    // bound, at a lower resolution, and read under an address space a full-size page would burst.
    void hugePageIsReadWithinBounds() {
        QTemporaryDir dir;
        const QString file = dir.filePath("poster.pdf");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(hugePagePdf()) > 0);
        out.close();
        QVERIFY(QFileInfo(file).size() < 1024);

        // 1536 << 20 bytes is 1.5 GiB above current use. A 300 dpi render of a 200-inch page would
        // be 60000 x 60000 pixels, over 14 GB at four bytes each.
        AddressSpaceBound bound(qint64(1536) << 20);
        QVERIFY(bound.ok());
        QPdfDocument doc;
        QCOMPARE(doc.load(file), QPdfDocument::Error::None);
        double dpi = 0;
        // sizeFor lowers the resolution until the page fits kMaxPixels and reports the dpi it
        // used; 31 to 32 dpi over 200 inches gives a side of 6200 to 6400 pixels.
        const QSize size = page_render::sizeFor(doc.pagePointSize(0), 300, &dpi);
        QVERIFY(qint64(size.width()) * size.height() <= page_render::kMaxPixels);
        QVERIFY(size.width() > 6000 && size.width() == size.height());
        QVERIFY2(dpi > 31 && dpi < 32, qPrintable(QString::number(dpi)));
        const QImage page = page_render::render(doc, 0, size);
        QCOMPARE(page.size(), size);
        // At most four bytes per pixel within the pixel bound.
        QVERIFY(page.sizeInBytes() <= 4 * page_render::kMaxPixels);
        // Sampling a quarter and three quarters of the way across checks that the black left half
        // lands on the correct side after scaling.
        QCOMPARE(page.pixel(size.width() / 4, size.height() / 2), qRgb(0, 0, 0));
        QCOMPARE(page.pixel(size.width() * 3 / 4, size.height() / 2), qRgb(255, 255, 255));

        TextExtractor extractor(dir.filePath("work"));
        extractor.setThumbnailBox(64);
        const ExtractedText text = extractor.extract(file, DocumentType::Internet);
        QVERIFY2(text.ok(), qPrintable(text.error));
        QCOMPARE(text.ocrPages, 1);
        // A square page fills the 64-pixel box on both sides.
        QCOMPARE(text.firstPage.size(), QSize(64, 64));
    }

    // Presentations go to LibreOffice's converter like the other office documents; the test makes
    // them with LibreOffice from a flat presentation file.
    void presentationsGiveTheirWords_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("PowerPoint") << "pptx";
        QTest::newRow("OpenDocument") << "odp";
    }
    void presentationsGiveTheirWords() {
        QFETCH(QString, format);
        const QString office = QStandardPaths::findExecutable("soffice");
        if (office.isEmpty())
            QSKIP("LibreOffice is not installed (scripts/install_deps.sh installs it)");
        QTemporaryDir dir;
        const QString flat = dir.filePath("slides.fodp");
        QFile f(flat);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A flat XML presentation with one slide and one text frame, which soffice converts into
        // the format under test.
        f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
  xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
  office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:body><office:presentation><draw:page draw:name="one">
  <draw:frame svg:x="2cm" svg:y="2cm" svg:width="24cm" svg:height="4cm"><draw:text-box>
   <text:p>HARBOUR CRANE INVOICE</text:p></draw:text-box></draw:frame>
 </draw:page></office:presentation></office:body>
</office:document>
)");
        f.close();
        QProcess convert;
        convert.start(office,
                      {"--headless", "--norestore",
                       "-env:UserInstallation=" + QUrl::fromLocalFile(dir.filePath("profile")).toString(),
                       "--convert-to", format, "--outdir", dir.filePath("made"), flat});
        // Allows two minutes for the headless conversion; if no file came out, its stderr is
        // shown.
        QVERIFY(convert.waitForFinished(120000));
        const QString file = dir.filePath("made/slides." + format);
        QVERIFY2(QFileInfo(file).size() > 0, convert.readAllStandardError().constData());

        const DocumentTypeLists defaults{typelists::kGraphics, typelists::kOle, typelists::kMultimedia,
                                         typelists::kInternet, typelists::kText};
        // The type comes from the file through the default type lists, so the test also checks
        // that pptx and odp count as office documents.
        const DocumentType type = GetDocumentType(file, defaults);
        QCOMPARE(type, DocumentType::Ole);
        TextExtractor extractor(dir.filePath("work"));
        extractor.setThumbnailBox(64);
        const ExtractedText text = extractor.extract(file, type);
        QVERIFY2(text.ok(), qPrintable(text.error));
        QCOMPARE(text.pages.size(), 1);
        const QString read = text.pages.first().simplified();
        for (const char* w : {"HARBOUR", "CRANE", "INVOICE"})
            QVERIFY2(read.contains(w), qPrintable(read));
        // The slide is landscape, so its width reaches 64 and its height stays smaller.
        QCOMPARE(text.firstPage.width(), 64); // a landscape slide fills the box's width
    }

    void arabicScanGivesItsWords() {
        // Needs both the Arabic language data for OCR and a font able to draw the Arabic word.
        if (!ocr::installedLanguages().contains("ara"))
            QSKIP("the Arabic OCR language (tesseract-ocr-ara) is not installed");
        const QString font = arabicFont();
        if (font.isEmpty())
            QSKIP("no font with Arabic letters is installed");
        QTemporaryDir dir;
        const QString word = QString::fromUtf8("المدينة");
        QVERIFY(test::scanPicture(word, font).save(dir.filePath("ar.png")));
        TextExtractor extractor(dir.filePath("work"));
        // Only Arabic is asked for, so the result shows that Arabic-only OCR finds the word.
        extractor.setOcrLanguages("ara");
        const ExtractedText text = extractor.extract(dir.filePath("ar.png"), DocumentType::Graphics);
        QVERIFY2(text.ok(), qPrintable(text.error));
        QVERIFY2(text.pages.value(0).contains(word), qPrintable(text.pages.value(0)));
    }

    // With Latin and other scripts among the languages, a page of Latin letters is read in the
    // Latin languages alone; a page of another script is read in all of them and tells the rest of
    // its document so, after which every page is read in all of them at once.
    void languagesFollowTheScript_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("seenBefore");
        QTest::addColumn<QString>("used");
        QTest::newRow("latin page") << "latin" << false << "eng";
        QTest::newRow("arabic page") << "arabic" << false << "eng+ara";
        QTest::newRow("a line of arabic under latin ones") << "mixed" << false << "eng+ara";
        QTest::newRow("latin page after an arabic one") << "latin" << true << "eng+ara";
    }
    void languagesFollowTheScript() {
        QFETCH(QString, script);
        QFETCH(bool, seenBefore);
        QFETCH(QString, used);
        if (!ocr::installedLanguages().contains("ara"))
            QSKIP("the Arabic OCR language (tesseract-ocr-ara) is not installed");
        const QString font = arabicFont();
        const bool arabic = script != "latin";
        if (arabic && font.isEmpty())
            QSKIP("no font with Arabic letters is installed");
        const QString word = arabic ? QString::fromUtf8("المدينة") : QString("HARBOUR");
        // The Latin and mixed cases start from a Latin line. The mixed case stacks three lines
        // with the Arabic word last, to check that a single line of another script still switches
        // the languages.
        QImage page = script == "arabic" ? test::scanPicture(word, font) : test::scanPicture("HARBOUR CRANE INVOICE");
        if (script == "mixed") {
            QImage both(page.width(), page.height() * 3, page.format());
            both.setDotsPerMeterX(page.dotsPerMeterX());
            both.setDotsPerMeterY(page.dotsPerMeterY());
            both.fill(Qt::white);
            QPainter p(&both);
            p.drawImage(0, 0, page);
            p.drawImage(0, page.height(), test::scanPicture("DELIVERY TOTAL BALANCE"));
            p.drawImage(0, page.height() * 2, test::scanPicture(word, font));
            p.end();
            page = both;
        }
        QTemporaryDir dir;
        // otherScript is the flag the pages of a document share. Seeded true, it makes even a
        // Latin page use all the languages; readImage sets it when a page turns out to be in the
        // other script.
        std::atomic<bool> otherScript{seenBefore};
        QString error, languages;
        const std::optional<QString> text =
            ocr::readImage(page, "eng+ara", dir.path(), 0, &error, &otherScript, &languages);
        QVERIFY2(text, qPrintable(error));
        QVERIFY2(text->contains(word), qPrintable(*text));
        // languages receives the set readImage actually applied, which is not always the "eng+ara"
        // asked for.
        QCOMPARE(languages, used);
        QCOMPARE(otherScript.load(), arabic || seenBefore);
    }

    void scriptGroupsAndTsv() {
        // scriptGroups splits the languages into the Latin ones and the rest, keeping their order;
        // here only "ara" falls in the other group.
        QCOMPARE(ocr::scriptGroups("eng+ara+fra").latin, QString("eng+fra"));
        QCOMPARE(ocr::scriptGroups("eng+ara+fra").other, QString("ara"));
        QCOMPARE(ocr::scriptGroups("ara").latin, QString());
        // Words by line and paragraph; rows that are no words (level 1-4, confidence -1) left out.
        const QByteArray tsv = "level\tpage_num\tblock_num\tpar_num\tline_num\tword_num\tleft\ttop\twidth\theight"
                               "\tconf\ttext\n"
                               "4\t1\t1\t1\t1\t0\t0\t0\t9\t9\t-1\t\n"
                               "5\t1\t1\t1\t1\t1\t0\t0\t9\t9\t90\tHarbour\n"
                               "5\t1\t1\t1\t1\t2\t0\t0\t9\t9\t80\tcrane\n"
                               "5\t1\t1\t1\t2\t1\t0\t0\t9\t9\t70\tinvoice\n"
                               "5\t1\t2\t1\t1\t1\t0\t0\t9\t9\t60\ttotal\n";
        const ocr::TsvText read = ocr::parseTsv(tsv);
        // Words of one line are joined by spaces, each line ends with a newline, and a new block
        // adds an empty line. The confidence is the mean over the word rows: (90 + 80 + 70 + 60) /
        // 4 = 75.
        QCOMPARE(read.text, QString("Harbour crane\ninvoice\n\ntotal\n"));
        QCOMPARE(read.words, 4);
        QCOMPARE(read.confidence, 75.0);
        QVERIFY(read.readsAsLatin());
        // A line of another script among Latin ones: the mean stays high, the doubtful words do not.
        ocr::TsvText mixed{QString(), 40, 3, 85.0};
        QVERIFY(!mixed.readsAsLatin());
        // An empty result, with no words, never reads as Latin.
        QVERIFY(!ocr::TsvText{}.readsAsLatin());
    }

    // Only installed languages reach the program, in the order the settings give them.
    void onlyInstalledLanguagesAreUsed_data() {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("usable");
        QTest::newRow("both") << "eng+ara"
                              << "eng+ara";
        QTest::newRow("order kept") << "ara+eng"
                                    << "ara+eng";
        // "deu" is dropped because it is not installed, and the second "eng" because it repeats
        // the first.
        QTest::newRow("missing dropped") << "deu+eng+eng"
                                         << "eng";
        QTest::newRow("none") << "deu"
                              << "";
    }
    void onlyInstalledLanguagesAreUsed() {
        QFETCH(QString, wanted);
        QFETCH(QString, usable);
        // The installed list is passed in, so this test needs no installed language data.
        QCOMPARE(ocr::usableLanguages(wanted, {"eng", "ara", "fra"}), usable);
    }

private:
    static QString arabicFont() {
        // Takes the first family that claims Arabic writing; an empty result makes the Arabic
        // tests skip.
        const QStringList families = QFontDatabase::families(QFontDatabase::Arabic);
        return families.isEmpty() ? QString() : families.first();
    }

    static bool make(const QString& kind, const QString& file) {
        const QString words = "HARBOUR CRANE INVOICE";
        if (kind == "picture")
            return test::scanPicture(words).save(file);
        // Both PDFs use 300 dpi, so the 2000 x 400 scan spans about 6.7 by 1.3 inches of the page;
        // the text variant writes a real text layer at 24 points.
        if (kind == "pdf-text" || kind == "pdf-image") {
            QPdfWriter pdf(file);
            pdf.setResolution(300);
            QPainter p(&pdf);
            if (kind == "pdf-image") {
                p.drawImage(QPoint(0, 0), test::scanPicture(words));
            } else {
                p.setFont(QFont("DejaVu Sans", 24));
                p.drawText(QPoint(200, 400), words);
            }
            // p.end() reports whether the PDF was written.
            return p.end();
        }
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        // Any kind other than text and html falls through to the RTF body used by the office row.
        if (kind == "text")
            f.write(QString::fromUtf8("Notes of the harbour\nمرحبا بالعالم\n").toUtf8());
        else if (kind == "html")
            f.write("<html><head><meta charset=\"utf-8\"><title>t</title></head><body><p>The <b>harbour</b> "
                    "&amp; crane</p></body></html>");
        else
            f.write("{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs24 " + words.toLatin1() + "\\par}");
        return true;
    }
};

QTEST_MAIN(TstTextExtraction)
#include "tst_text_extraction.moc"
