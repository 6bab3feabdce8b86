#include "ocr_engine.h"
#include "scan_picture.h"
#include "text_extractor.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

using namespace orvo;

// Reading documents' text from real files made here: text layers are read as they are, pages
// without one go through the real tesseract program, office documents through LibreOffice.
class TstTextExtraction : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        if (ocr::program().isEmpty())
            QSKIP("tesseract is not installed (scripts/install_deps.sh installs it)");
    }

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
        QVERIFY(make(kind, file));
        TextExtractor extractor(dir.filePath("work"));
        QVERIFY2(extractor.ocrLanguages().contains("eng"), qPrintable(extractor.ocrLanguages()));
        const ExtractedText text = extractor.extract(file, DocumentType(type));
        QVERIFY2(text.ok(), qPrintable(text.error));
        QCOMPARE(text.pages.size(), 1);
        QCOMPARE(text.ocrPages, ocrPages);
        const QString read = text.pages.first().simplified();
        for (const QString& w : words)
            QVERIFY2(read.contains(w, Qt::CaseInsensitive), qPrintable(read));
    }

    void arabicScanGivesItsWords() {
        if (!ocr::installedLanguages().contains("ara"))
            QSKIP("the Arabic OCR language (tesseract-ocr-ara) is not installed");
        const QString font = arabicFont();
        if (font.isEmpty())
            QSKIP("no font with Arabic letters is installed");
        QTemporaryDir dir;
        const QString word = QString::fromUtf8("المدينة");
        QVERIFY(test::scanPicture(word, font).save(dir.filePath("ar.png")));
        TextExtractor extractor(dir.filePath("work"));
        extractor.setOcrLanguages("ara");
        const ExtractedText text = extractor.extract(dir.filePath("ar.png"), DocumentType::Graphics);
        QVERIFY2(text.ok(), qPrintable(text.error));
        QVERIFY2(text.pages.value(0).contains(word), qPrintable(text.pages.value(0)));
    }

    // Only installed languages reach the program, in the order the settings give them.
    void onlyInstalledLanguagesAreUsed_data() {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("usable");
        QTest::newRow("both") << "eng+ara"
                              << "eng+ara";
        QTest::newRow("order kept") << "ara+eng"
                                    << "ara+eng";
        QTest::newRow("missing dropped") << "deu+eng+eng"
                                         << "eng";
        QTest::newRow("none") << "deu"
                              << "";
    }
    void onlyInstalledLanguagesAreUsed() {
        QFETCH(QString, wanted);
        QFETCH(QString, usable);
        QCOMPARE(ocr::usableLanguages(wanted, {"eng", "ara", "fra"}), usable);
    }

private:
    static QString arabicFont() {
        const QStringList families = QFontDatabase::families(QFontDatabase::Arabic);
        return families.isEmpty() ? QString() : families.first();
    }

    static bool make(const QString& kind, const QString& file) {
        const QString words = "HARBOUR CRANE INVOICE";
        if (kind == "picture")
            return test::scanPicture(words).save(file);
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
            return p.end();
        }
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return false;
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
