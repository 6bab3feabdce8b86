#include "export_graphics_dlg.h"
#include "message_catalog.h"
#include "modal_driver.h"
#include "test_env.h"
#include "tiff_pages.h"

#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace orvo;

namespace {

// Presses Export and waits until the export the dialog runs on its worker has ended.
void exportAndWait(TExportDlg& dialog) {
    QEventLoop loop;
    QObject::connect(&dialog, &TExportDlg::exportFinished, &loop, &QEventLoop::quit);
    dialog.findChild<QPushButton*>("btnExport")->click();
    if (dialog.running())
        loop.exec();
}

} // namespace

// "Export Graphics": the dialog writes the collected pictures in the chosen format.
class TstExportDlg : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES);
        installMessageCatalog();
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QVERIFY(QDir().mkpath(m_env.path("in")));
        QVERIFY(picture.save(m_env.path("in/scan.tif"), "TIFF"));
        QVERIFY(picture.save(m_env.path("in/~__~photo.TIF"), "TIFF")); // a copy with marks burnt in
    }

    // Two pictures as PNG into a directory named with a final separator; JPG until another
    // format is chosen; one audit record per file written.
    void exportsTheCollectedPicturesInTheChosenFormat() {
        QList<std::pair<int, QString>> written;
        TExportDlg dialog({{HandOutFile::plain(m_env.path("in/scan.tif")), 11, "scan.tif"},
                           {{m_env.path("in/~__~photo.TIF"), "photo.TIF"}, 12, "photo.jpg"}},
                          90, [&](const ExportItem& item, const QString& target) {
                              written.append({item.pageId, target});
                          });
        QCOMPARE(dialog.caption(), QString("JPG"));
        dialog.findChild<QRadioButton*>("RadioButton1")->click(); // TIF, then
        dialog.findChild<QRadioButton*>("RadioButton7")->click(); // PNG
        QCOMPARE(dialog.caption(), QString("PNG"));
        const QString out = m_env.path("out") + "/";
        dialog.findChild<QLineEdit*>("edtExportDir")->setText(out);
        exportAndWait(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(written, (QList<std::pair<int, QString>>{{11, m_env.path("out/scan.PNG")},
                                                          {12, m_env.path("out/photo.PNG")}}));
        QCOMPARE(QImage(m_env.path("out/photo.PNG")).size(), QSize(40, 30));
    }

    // Two documents of one name in one run: the second gets a number instead of overwriting the
    // first; a file left by an earlier run is replaced.
    void oneRunNeverWritesTwoDocumentsToOneName() {
        const QString out = m_env.path("same");
        QVERIFY(QDir().mkpath(out));
        QFile earlier(out + "/scan.PNG");
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("an earlier export") > 0);
        earlier.close();
        QStringList written;
        TExportDlg dialog({{HandOutFile::plain(m_env.path("in/scan.tif")), 11, "scan.tif"},
                           {{m_env.path("in/~__~photo.TIF"), "scan.jpg"}, 12, "scan.jpg"}},
                          90, [&](const ExportItem&, const QString& target) { written << target; });
        dialog.findChild<QRadioButton*>("RadioButton7")->click(); // PNG
        dialog.findChild<QLineEdit*>("edtExportDir")->setText(out);
        exportAndWait(dialog);
        QCOMPARE(written, (QStringList{out + "/scan.PNG", out + "/scan (2).PNG"}));
        QCOMPARE(QImage(out + "/scan.PNG").size(), QSize(40, 30));
        QCOMPARE(QImage(out + "/scan (2).PNG").size(), QSize(40, 30));
    }

    // A directory that cannot be made: message 33, nothing exported, the dialog stays open.
    void anUnusableDirectoryKeepsTheDialogOpen() {
        QFile blocker(m_env.path("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        int written = 0;
        TExportDlg dialog({{HandOutFile::plain(m_env.path("in/scan.tif")), 11, "scan.tif"}}, 90,
                          [&](const ExportItem&, const QString&) { ++written; });
        dialog.findChild<QLineEdit*>("edtExportDir")->setText(m_env.path("blocker/out"));
        test::ModalDriver driver;
        dialog.findChild<QPushButton*>("btnExport")->click();
        QCOMPARE(driver.messages, QStringList{GetResString(33)});
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(written, 0);
    }

    // A document that is no picture is named afterwards; the others are exported all the same.
    void whatCannotBeExportedIsNamed() {
        QFile doc(m_env.path("in/letter.doc"));
        QVERIFY(doc.open(QIODevice::WriteOnly));
        doc.write("not a picture");
        doc.close();
        int written = 0;
        TExportDlg dialog({{HandOutFile::plain(m_env.path("in/letter.doc")), 13, "letter.doc"},
                           {HandOutFile::plain(m_env.path("in/scan.tif")), 11, "scan.tif"}},
                          90, [&](const ExportItem&, const QString&) { ++written; });
        dialog.findChild<QLineEdit*>("edtExportDir")->setText(m_env.path("out2"));
        test::ModalDriver driver;
        exportAndWait(dialog);
        QCOMPARE(written, 1);
        QCOMPARE(driver.messages.size(), 1);
        QVERIFY(driver.messages.first().contains("letter.doc: "));
        QVERIFY(QFile::exists(m_env.path("out2/scan.JPG")));
    }

    // Pages that share a name in one run are all written, the later ones numbered as Process Files
    // numbers them; a file of an earlier run is replaced, not numbered around.
    void pagesThatShareANameAreAllWritten() {
        QImage red(20, 10, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(m_env.path("in/scan.jpg"), "JPEG"));
        const QString out = m_env.path("same");
        QVERIFY(QDir().mkpath(out));
        QFile earlier(out + "/scan.PNG");
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier run");
        earlier.close();
        QStringList targets;
        TExportDlg dialog({{HandOutFile::plain(m_env.path("in/scan.tif")), 11, "scan.tif"},
                           {HandOutFile::plain(m_env.path("in/scan.jpg")), 12, "scan.jpg"},
                           {HandOutFile::plain(m_env.path("in/scan.tif")), 13, "scan.tif"}},
                          90, [&](const ExportItem&, const QString& target) { targets << target; });
        dialog.findChild<QRadioButton*>("RadioButton7")->click(); // PNG
        dialog.findChild<QLineEdit*>("edtExportDir")->setText(out);
        QEventLoop loop;
        connect(&dialog, &TExportDlg::exportFinished, &loop, &QEventLoop::quit);
        dialog.findChild<QPushButton*>("btnExport")->click();
        if (dialog.running())
            loop.exec();
        QCOMPARE(targets, (QStringList{out + "/scan.PNG", out + "/scan (2).PNG", out + "/scan (3).PNG"}));
        QCOMPARE(QDir(out).entryList(QDir::Files), (QStringList{"scan (2).PNG", "scan (3).PNG", "scan.PNG"}));
        QCOMPARE(QImage(out + "/scan.PNG").size(), QSize(40, 30));
        QCOMPARE(QImage(out + "/scan (2).PNG").size(), QSize(20, 10));
    }

    // Cancel while documents are written as PDFs: the dialog closes once the worker has stopped,
    // nothing is left in the directory, half-written or whole, and nothing is recorded as exported.
    void cancelStopsTheExport() {
        imaging::TiffPagesWriter tiff;
        QVERIFY(tiff.open(m_env.path("in/pages.tif")));
        for (const char* word : {"Harbour", "Lantern", "Meadow"})
            QVERIFY(tiff.append(textPage(QString::fromLatin1(word))));
        QVERIFY(tiff.close());
        int written = 0;
        TExportDlg dialog({{HandOutFile::plain(m_env.path("in/pages.tif")), 14, "pages.tif"},
                           {HandOutFile::plain(m_env.path("in/scan.tif")), 11, "scan.tif"}},
                          90, [&](const ExportItem&, const QString&) { ++written; });
        imaging::PdfExportOptions pdf;
        pdf.ocrLanguages = "eng";
        pdf.workDir = m_env.path("work");
        pdf.types.graphics = " .TIF";
        QVERIFY(QDir().mkpath(pdf.workDir));
        dialog.setPdfOptions(pdf);
        dialog.findChild<QRadioButton*>("RadioButton10")->click();
        QCOMPARE(dialog.caption(), QString("PDF"));
        dialog.findChild<QLineEdit*>("edtExportDir")->setText(m_env.path("pdfs"));
        QEventLoop loop;
        connect(&dialog, &TExportDlg::exportFinished, &loop, &QEventLoop::quit);
        dialog.findChild<QPushButton*>("btnExport")->click();
        QVERIFY(dialog.running());
        QVERIFY(!dialog.findChild<QPushButton*>("btnExport")->isEnabled());
        dialog.findChild<QPushButton*>("btnCancel")->click();
        if (dialog.running())
            loop.exec();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(written, 0);
        QCOMPARE(QDir(m_env.path("pdfs")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QVERIFY(QDir(pdf.workDir).isEmpty());
    }

private:
    // A page of a 300 dpi scan with a line of large print, which OCR takes a while to read.
    static QImage textPage(const QString& words) {
        QImage page(1400, 500, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        QFont font("DejaVu Sans");
        font.setPixelSize(80);
        p.setFont(font);
        p.drawText(QRect(80, 120, 1300, 300), Qt::AlignLeft | Qt::AlignTop, words);
        p.end();
        page.setDotsPerMeterX(11811);
        page.setDotsPerMeterY(11811);
        return page;
    }

    test::TestEnv m_env;
};

QTEST_MAIN(TstExportDlg)
#include "tst_export_dlg.moc"
