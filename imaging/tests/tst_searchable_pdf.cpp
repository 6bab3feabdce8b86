// Documents written as searchable PDFs, read back by two PDF text tools: the PDF library the
// program uses and poppler's pdftotext, a reader of its own.
#include "pdf_text.h"
#include "searchable_pdf.h"
#include "tiff_pages.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace orvo;
using namespace orvo::imaging;

namespace {

using test::pdfLibraryText;
using test::popplerText;

// A page of a 300 dpi scan with a line of large print.
QImage textPage(const QString& words) {
    QImage page(1400, 500, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(80);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(80, 120, 1300, 300), Qt::AlignLeft | Qt::AlignTop, words);
    }
    QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    grey.setDotsPerMeterX(11811);
    grey.setDotsPerMeterY(11811);
    return grey;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A landscape page of 200 by 100 points with a line of text.
const QByteArray kTextPdf = "%PDF-1.4\n"
                            "1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n"
                            "2 0 obj <</Type/Pages/Kids[3 0 R]/Count 1>> endobj\n"
                            "3 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 200 100]/Contents 4 0 R"
                            "/Resources<</Font<</F1<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>"
                            ">>>>>> endobj\n"
                            "4 0 obj <</Length 37>> stream\n"
                            "BT /F1 24 Tf 10 40 Td (Dredger) Tj ET\n"
                            "endstream endobj\n"
                            "trailer <</Root 1 0 R>>\n%%EOF\n";

} // namespace

class TstSearchablePdf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty(),
                 "tesseract is missing: scripts/install_deps.sh installs it");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext is missing: scripts/install_deps.sh installs it");
        m_options.ocrLanguages = QStringLiteral("eng");
        m_options.workDir = m_dir.filePath(QStringLiteral("work"));
        m_options.officeProfileDir = m_dir.filePath(QStringLiteral("profile"));
        m_options.types = {QStringLiteral(" .TIF .PNG .JPG"), QStringLiteral(" .DOC .XLS"),
                           QStringLiteral(" .WAV .MP3"), QStringLiteral(" .HTM"), QStringLiteral(" .TXT")};
        QVERIFY(QDir().mkpath(m_options.workDir) && QDir().mkpath(m_dir.filePath(QStringLiteral("out"))));

        TiffPagesWriter tiff;
        QVERIFY(tiff.open(m_dir.filePath(QStringLiteral("scan.tif"))));
        for (const char* word : {"Harbour", "Lantern", "Meadow"})
            QVERIFY2(tiff.append(textPage(QString::fromLatin1(word))), qPrintable(tiff.errorString()));
        QVERIFY2(tiff.close(), qPrintable(tiff.errorString()));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("page.pdf")), kTextPdf));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("letter.txt")), "Quarry\n"));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("tune.wav")), "RIFF....WAVE"));
    }

    // Every kind of document takes its route to one PDF: pictures page by page with the words OCR
    // reads found on their pages by both readers, PDFs byte for byte, text through LibreOffice;
    // a sound is refused with the reason and leaves no file.
    void routes_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("words"); // one per page; empty: nothing is written
        QTest::newRow("three-page scan") << "scan.tif" << QStringList{"Harbour", "Lantern", "Meadow"};
        QTest::newRow("PDF as it is") << "page.pdf" << QStringList{"Dredger"};
        if (!QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            QTest::newRow("text through LibreOffice") << "letter.txt" << QStringList{"Quarry"};
        QTest::newRow("sound") << "tune.wav" << QStringList();
    }
    void routes() {
        QFETCH(QString, source);
        QFETCH(QStringList, words);
        const QString target =
            m_dir.filePath(QStringLiteral("out/") + QFileInfo(source).completeBaseName() + ".PDF");
        QString error;
        int lastDone = -1, lastTotal = 0;
        const bool ok = writeDocumentPdf(
            m_dir.filePath(source), target, m_options, nullptr,
            [&](int done, int total) {
                QVERIFY(done >= lastDone && done <= total);
                lastDone = done;
                lastTotal = total;
            },
            &error);
        if (words.isEmpty()) {
            QVERIFY(!ok);
            QCOMPARE(error, QStringLiteral("no PDF can be made of this kind of document"));
            QVERIFY(!QFile::exists(target));
            return;
        }
        QVERIFY2(ok, qPrintable(error));
        if (source.endsWith(".pdf"))
            QCOMPARE(readFile(target), kTextPdf);
        if (source.endsWith(".tif"))
            QCOMPARE(lastDone, lastTotal);
        const QStringList library = pdfLibraryText(target), poppler = popplerText(target);
        QCOMPARE(library.size(), words.size());
        QCOMPARE(poppler.size(), words.size());
        for (int i = 0; i < words.size(); ++i) {
            QVERIFY2(library.at(i).contains(words.at(i), Qt::CaseInsensitive), qPrintable(library.at(i)));
            QVERIFY2(poppler.at(i).contains(words.at(i), Qt::CaseInsensitive), qPrintable(poppler.at(i)));
        }
        QVERIFY(QDir(m_options.workDir).isEmpty());
    }

    // Stopped while its pages are prepared or while OCR reads them, a document leaves nothing: a
    // file of an earlier run under the same name stays as it was, nothing half-written lies beside
    // it, and the working files are gone.
    void cancelLeavesNoPartialFile_data() {
        QTest::addColumn<int>("stopAt"); // the progress step after which the cancel comes
        QTest::newRow("preparing the second page") << 1;
        QTest::newRow("reading the second page") << 4;
        QTest::newRow("reading the last page") << 5;
    }
    void cancelLeavesNoPartialFile() {
        QFETCH(int, stopAt);
        const QString dir = m_dir.filePath(QStringLiteral("cancelled-%1").arg(stopAt));
        QVERIFY(QDir().mkpath(dir));
        const QString target = dir + QStringLiteral("/scan.PDF");
        QVERIFY(writeFile(target, "an earlier export"));
        std::atomic<bool> cancel{false};
        QString error;
        const bool ok = writeDocumentPdf(
            m_dir.filePath(QStringLiteral("scan.tif")), target, m_options, &cancel,
            [&](int done, int) {
                if (done >= stopAt)
                    cancel = true;
            },
            &error);
        QVERIFY(!ok);
        QCOMPARE(error, QStringLiteral("cancelled"));
        QCOMPARE(readFile(target), QByteArray("an earlier export"));
        QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"scan.PDF"});
        QVERIFY(QDir(m_options.workDir).isEmpty());
    }

private:
    QTemporaryDir m_dir;
    PdfExportOptions m_options;
};

QTEST_MAIN(TstSearchablePdf)
#include "tst_searchable_pdf.moc"
