/*
 * Drives OfficeConverter and OfficePage against a real LibreOffice, headless, using small RTF
 * files saved under .doc names in a temporary directory. QSignalSpy observes the converter's
 * converted(source, pdf) and failed(source, message) signals, and the page's ready and failed
 * signals, waiting up to kConversionWaitMs for each. The tests check the cached PDF and its reuse,
 * reconversion after a change, that only the newest waiting request runs, the time limit that
 * kills the processes, the case with no LibreOffice on PATH, and the page's status and PDF pane.
 * initTestCase stops the whole run if LibreOffice cannot be found.
 */
#include "fixtures.h"
#include "message_catalog.h"
#include "office_converter.h"
#include "office_page.h"
#include "pdf_pane.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orvo;
using namespace orvo::test;

namespace {

// Two minutes, for a real conversion that may include a first start in a fresh profile.
constexpr int kConversionWaitMs = 120000;

// Whether any process still runs with the given LibreOffice profile.
bool libreOfficeRunsWith(const QString& profileDir) {
    // Reads the Linux /proc tree; entries that are not processes have no readable cmdline and are
    // skipped.
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        QFile cmdline(it.next() + QStringLiteral("/cmdline"));
        // Plain substring match on the raw NUL-separated command line.
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(profileDir.toUtf8()))
            return true;
    }
    return false;
}

// Returns an empty string when the PDF cannot be loaded; page texts are joined with no separator.
QString pdfText(const QString& pdf) {
    QPdfDocument doc;
    if (doc.load(pdf) != QPdfDocument::Error::None)
        return {};
    QString text;
    for (int page = 0; page < doc.pageCount(); ++page)
        text += doc.getAllText(page).text();
    return text;
}

} // namespace

// Office documents through the real LibreOffice, headless, in the background.
class TstOfficeView : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Writes a minimal RTF body with the words in Latin-1, overwriting any earlier file of that
    // name.
    QString rtf(const QString& name, const QString& words) {
        writeBytes(path(name), "{\\rtf1\\ansi " + words.toLatin1() + "}");
        return path(name);
    }

private Q_SLOTS:
    void initTestCase() {
        qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES);
        QVERIFY2(!OfficeConverter::libreOffice().isEmpty(), "LibreOffice is installed");
    }

    void convertsInTheBackgroundAndKeepsThePdf() {
        OfficeConverter converter;
        converter.setDirectories(path("pdf"), path("profile"));
        const QString letter = rtf("letter.doc", "Orvo letter");
        QSignalSpy done(&converter, &OfficeConverter::converted);
        QSignalSpy failed(&converter, &OfficeConverter::failed);
        converter.convert(letter);
        // The call returns at once; the window goes on while LibreOffice works.
        QVERIFY(converter.busy());
        QCOMPARE(done.count(), 0);
        QVERIFY(done.wait(kConversionWaitMs));
        QCOMPARE(failed.count(), 0);
        // The first argument of converted is the source path and the second the PDF path.
        QCOMPARE(done.first().at(0).toString(), letter);
        const QString pdf = done.first().at(1).toString();
        // The PDF is named after the document's base name plus a hyphen and further characters.
        QVERIFY(pdf.startsWith(path("pdf") + "/letter-"));
        QVERIFY(pdfText(pdf).contains("Orvo letter"));
        QVERIFY(!converter.busy());
        // Shown again, the document is not converted again.
        converter.convert(letter);
        // The cached PDF is reported at once: the second signal is already counted without any
        // wait.
        QCOMPARE(done.count(), 2);
        QVERIFY(!converter.busy());
        QCOMPARE(done.last().at(1).toString(), pdf);
        // Only the PDF stays: no working directories are left behind.
        QCOMPARE(QDir(path("pdf")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QFileInfo(pdf).fileName()});
    }

    void aChangedDocumentIsConvertedAgain() {
        OfficeConverter converter;
        converter.setDirectories(path("pdf2"), path("profile"));
        const QString memo = rtf("memo.doc", "first words");
        QSignalSpy done(&converter, &OfficeConverter::converted);
        converter.convert(memo);
        QVERIFY(done.wait(kConversionWaitMs));
        const QString first = done.last().at(1).toString();
        // Without this pause, the rewritten file could keep the same modification time and still
        // match the cache.
        QTest::qWait(20); // a later modification time
        rtf("memo.doc", "second words, a little longer");
        QVERIFY(converter.cachedPdf(memo).isEmpty());
        converter.convert(memo);
        QVERIFY(done.wait(kConversionWaitMs));
        QVERIFY(done.last().at(1).toString() != first);
        QVERIFY(pdfText(done.last().at(1).toString()).contains("second words"));
    }

    void theNewestWishWaitsBehindTheRunningConversion() {
        OfficeConverter converter;
        converter.setDirectories(path("pdf3"), path("profile"));
        const QString a = rtf("a.doc", "alpha"), b = rtf("b.doc", "bravo"), c = rtf("c.doc", "charlie");
        QSignalSpy done(&converter, &OfficeConverter::converted);
        converter.convert(a);
        converter.convert(b);
        converter.convert(c);
        // While a runs, b is replaced by c, so only two conversions finish and b is never cached.
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, kConversionWaitMs);
        QCOMPARE(done.at(0).at(0).toString(), a);
        QCOMPARE(done.at(1).at(0).toString(), c);
        QVERIFY(converter.cachedPdf(b).isEmpty());
    }

    void theTimeLimitStopsLibreOfficeAndItsHelpers() {
        const QString profile = path("slow-profile");
        OfficeConverter converter;
        converter.setDirectories(path("pdf4"), profile);
        // A first run in a new profile takes far longer than this.
        converter.setTimeLimit(300);
        QSignalSpy failed(&converter, &OfficeConverter::failed);
        converter.convert(rtf("slow.doc", "slow"));
        QVERIFY(failed.wait(30000));
        QVERIFY(failed.first().at(1).toString().contains("longer than"));
        // Polls for up to five seconds until no process using that profile is left.
        QTRY_VERIFY_WITH_TIMEOUT(!libreOfficeRunsWith(profile), 5000);
        QVERIFY(converter.cachedPdf(path("slow.doc")).isEmpty());
    }

    void withoutLibreOfficeThePageSaysSo() {
        const QByteArray savedPath = qgetenv("PATH");
        // PATH points at a directory that does not exist and is restored right after showDocument,
        // so the failure must be reported within that call.
        qputenv("PATH", path("empty-bin").toUtf8());
        OfficePage page;
        page.setDirectories(path("temp"), path("cache"));
        QSignalSpy failed(&page, &OfficePage::documentFailed);
        page.showDocument(rtf("nolo.doc", "words"));
        qputenv("PATH", savedPath);
        QCOMPARE(failed.count(), 1);
        QVERIFY(page.statusText().contains("LibreOffice is not installed"));
        QVERIFY(page.findChild<PdfPane*>("Oledb")->isHidden());
    }

    void thePageShowsTheDocumentsPages() {
        OfficePage page;
        page.resize(600, 800);
        page.show();
        page.setDirectories(path("temp"), path("cache"));
        QSignalSpy ready(&page, &OfficePage::documentReady);
        const QString letter = rtf("shown.doc", "Shown in the viewer");
        page.showDocument(letter);
        // While LibreOffice works the page says that the preview is being prepared.
        QCOMPARE(page.statusText(), GetResString(221) + " shown.doc");
        QVERIFY(page.findChild<PdfPane*>("Oledb")->isHidden());
        QVERIFY(ready.wait(kConversionWaitMs));
        auto* pdf = page.findChild<PdfPane*>("Oledb");
        QVERIFY(pdf->isVisible());
        QVERIFY(pdf->pageCount() >= 1);
        QVERIFY(page.statusText().isEmpty());
        // The converted PDF is kept per document in Temp.
        QVERIFY(pdf->fileName().startsWith(path("temp") + "/OfficePdf/shown-"));
        // Letting go while another conversion runs: its result does not appear on the page.
        page.showDocument(rtf("other.doc", "other"));
        // Released while other.doc converts; after the short wait, the pane stays hidden and the
        // status stays empty.
        page.release();
        QTest::qWait(100);
        QVERIFY(pdf->isHidden());
        QVERIFY(page.statusText().isEmpty());
    }
};

QTEST_MAIN(TstOfficeView)
#include "tst_office_view.moc"
