#include "fixtures.h"
#include "orvo_config.h"
#include "print_dialogs.h"
#include "print_job.h"
#include "schema.h"
#include "test_env.h"

#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

using namespace orvo;

// Printing the queued files into a PDF, read back page by page.
class TstPrintJob : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QImage a(400, 300, QImage::Format_RGB32);
        a.fill(Qt::red);
        QVERIFY(a.save(path("a.png")));
        QImage b(300, 400, QImage::Format_RGB32);
        b.fill(Qt::blue);
        QVERIFY(b.save(path("b.tif"), "TIFF"));
        test::writePdf(path("manual.pdf"), 2);
        test::writeBytes(path("notes.txt"), "first line\nsecond line\n");
    }

    void scaleGivesTheCentredArea_data() {
        QTest::addColumn<int>("scale");
        QTest::addColumn<QRectF>("area");
        QTest::newRow("100 %") << 100 << QRectF(0, 0, 1000, 800);
        QTest::newRow("50 %") << 50 << QRectF(250, 200, 500, 400);
        QTest::newRow("10 %") << 10 << QRectF(450, 360, 100, 80);
    }
    void scaleGivesTheCentredArea() {
        QFETCH(int, scale);
        QFETCH(QRectF, area);
        QCOMPARE(scaledArea(QRectF(0, 0, 1000, 800), scale), area);
    }

    // Two files in three copies: six pages A A A B B B and six printed copies for the audit.
    void copiesOfAFileStayTogether() {
        QList<int> printed, progress;
        const PrintResult r = print(
            {{path("a.png"), path("b.tif")}, 3, 100, newDatabaseTypes()},
            [&](int done, int total) {
                progress << done;
                return total == 6;
            },
            [&](int file) { printed << file; });
        QCOMPARE(r.pages, 6);
        QVERIFY(!r.aborted && r.problems.isEmpty());
        QCOMPARE(printed, (QList<int>{0, 0, 0, 1, 1, 1}));
        QCOMPARE(progress, (QList<int>{1, 2, 3, 4, 5, 6}));
        QPdfDocument pdf;
        QCOMPARE(pdf.load(path("out.pdf")), QPdfDocument::Error::None);
        QCOMPARE(pdf.pageCount(), 6);
        for (int page = 0; page < 6; ++page)
            QVERIFY(near(centre(pdf, page), page < 3 ? Qt::red : Qt::blue));
    }

    // At 50 % the picture lies in the middle half of the page; the rest of the page stays white.
    void halfScaleCentresThePicture() {
        print({{path("a.png")}, 1, 50, newDatabaseTypes()});
        QPdfDocument pdf;
        QCOMPARE(pdf.load(path("out.pdf")), QPdfDocument::Error::None);
        const QImage page = onPaper(
            pdf.render(0, QSize(400, 400 * pdf.pagePointSize(0).height() / pdf.pagePointSize(0).width())));
        const int w = page.width(), h = page.height();
        QVERIFY(near(page.pixelColor(w / 2, h / 2), Qt::red));
        QVERIFY(near(page.pixelColor(w / 2 - w / 5, h / 2), Qt::red)); // inside the middle half
        QVERIFY(near(page.pixelColor(w / 5, h / 2), Qt::white));       // left of it
        QVERIFY(near(page.pixelColor(w / 2, h / 10), Qt::white));      // above it
    }

    // Stopping after two copies ends the job with what was printed; the count still runs to the end.
    void aStopEndsTheJob() {
        int last = 0;
        const PrintResult r =
            print({{path("a.png"), path("b.tif")}, 3, 100, newDatabaseTypes()}, [&](int done, int) {
                last = done;
                return done < 2;
            });
        QVERIFY(r.aborted);
        QCOMPARE(r.pages, 2);
        QCOMPARE(last, 6);
        QPdfDocument pdf;
        QCOMPARE(pdf.load(path("out.pdf")), QPdfDocument::Error::None);
        QCOMPARE(pdf.pageCount(), 2);
    }

    // Not only pictures: every page of a PDF, a text file; a vanished file leaves an empty page.
    void documentsOfEveryKindPrint() {
        const PrintResult r =
            print({{path("manual.pdf"), path("notes.txt"), path("gone.png")}, 1, 100, newDatabaseTypes()});
        QCOMPARE(r.pages, 4);
        QCOMPARE(r.problems.size(), 1);
        QVERIFY(r.problems.first().startsWith("gone.png: "));
    }

    // What the viewer shows as text prints as text, whatever the extension, and so does a file
    // whose content is text; a web page prints its rendered text, not its markup. Anything else is
    // named as refused.
    void textDocumentsPrintTheirText_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("printed"); // a text the page shows; empty: refused
        QTest::addColumn<QString>("absent");  // a text the page must not show
        QTest::newRow("settings") << "setup.ini" << QByteArray("[Main]\nkey=value\n") << "key=value"
                                  << "";
        QTest::newRow("C source") << "main.c" << QByteArray("int main(void) { return 0; }\n")
                                  << "int main(void)"
                                  << "";
        QTest::newRow("C header") << "main.h" << QByteArray("#define LIMIT 42\n") << "LIMIT 42"
                                  << "";
        QTest::newRow("batch file") << "run.bat"
                                    << QByteArray("@echo off\r\nrem Nightly copy of the scans\r\n")
                                    << "Nightly copy"
                                    << "";
        QTest::newRow("text without extension")
            << "README" << QByteArray("Read me first.\n") << "Read me first."
            << "";
        QTest::newRow("web page") << "report.htm"
                                  << QByteArray("<html><body><h1>Quarterly report</h1>"
                                                "<p>All &amp; well</p></body></html>")
                                  << "Quarterly report"
                                  << "<h1>";
        QTest::newRow("web page in Latin-1")
            << "menu.html"
            << QByteArray(
                   "<html><head><meta charset=\"iso-8859-1\"></head><body>Caf\xe9 cr\xe8me</body></html>")
            << QString::fromUtf8("Café crème") << "charset";
        QTest::newRow("binary data") << "data.bin" << QByteArray("\x00\x01\x02\x03\xff\xfe\x00\x10", 8) << ""
                                     << "";
    }
    void textDocumentsPrintTheirText() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, printed);
        QFETCH(QString, absent);
        test::writeBytes(path(name), content);
        const PrintResult r = print({{path(name)}, 1, 100, newDatabaseTypes()});
        QCOMPARE(r.pages, 1);
        if (printed.isEmpty()) {
            QCOMPARE(r.problems, QStringList{name + ": this kind of file cannot be printed"});
            return;
        }
        QVERIFY2(r.problems.isEmpty(), qPrintable(r.problems.join("; ")));
        QPdfDocument pdf;
        QCOMPARE(pdf.load(path("out.pdf")), QPdfDocument::Error::None);
        // The PDF reader splits the lines of a fixed-width font its own way: the glyphs count, not
        // the spacing it makes up.
        const QString text = glyphs(pdf.getAllText(0).text());
        QVERIFY2(text.contains(glyphs(printed)), qPrintable(text));
        if (!absent.isEmpty())
            QVERIFY2(!text.contains(glyphs(absent)), qPrintable(text));
    }

    // A web page from the repository reads no other file of the workstation: a picture it names
    // stays off the printed page.
    void webPagesReadNoOtherFile() {
        QImage red(200, 200, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(path("private.png")));
        test::writeBytes(path("peek.htm"), "<html><body><p>x</p><img src=\"private.png\" width=\"400\" "
                                           "height=\"400\"><img src=\"" +
                                               path("private.png").toUtf8() + "\"></body></html>");
        const PrintResult r = print({{path("peek.htm")}, 1, 100, newDatabaseTypes()});
        QVERIFY(r.problems.isEmpty());
        QPdfDocument pdf;
        QCOMPARE(pdf.load(path("out.pdf")), QPdfDocument::Error::None);
        const QImage page = onPaper(pdf.render(0, QSize(300, 400)));
        for (int y = 0; y < page.height(); y += 4)
            for (int x = 0; x < page.width(); x += 4)
                QVERIFY2(!near(page.pixelColor(x, y), Qt::red), qPrintable(QString("%1,%2").arg(x).arg(y)));
    }

    // A web page crafted to nest its elements without end is refused with the reason instead of
    // holding the print job for hours; a page of ordinary depth prints.
    void deeplyNestedWebPagesAreRefused() {
        test::writeBytes(path("deep.htm"), QByteArray("<div>").repeated(100000) + "x");
        test::writeBytes(path("fair.htm"),
                         QByteArray("<div><span>").repeated(100) + "fair" +
                             QByteArray("</span></div><p>para<br>line<li>item").repeated(100));
        const PrintResult r = print({{path("deep.htm"), path("fair.htm")}, 1, 100, newDatabaseTypes()});
        QCOMPARE(r.problems,
                 QStringList{"deep.htm: the web page nests its elements too deeply to be laid out"});
        QVERIFY(r.pages > 1); // the blank page of the refused one, then the fair one's
    }

    // The dialog starts at the scale the configuration names; the job runs on a worker while the
    // progress window answers, and the window is gone afterwards.
    void printDialogAndProgressWindow() {
        configIni().writeInteger("Print", "Scale", 60);
        QPrinter printer;
        TPrinterSetupDlg dialog(&printer);
        QCOMPARE(dialog.scale(), 60);
        QCOMPARE(dialog.findChild<QLabel*>("lblScale")->text(), QString("60%"));
        dialog.findChild<QSlider*>("tbScale")->setValue(75);
        QCOMPARE(dialog.findChild<QLabel*>("lblScale")->text(), QString("75%"));
        QCOMPARE(dialog.copies(), 1);

        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path("job.pdf"));
        TAbortOp progress;
        QList<int> printed;
        const PrintResult r =
            runPrintJob(printer, {{path("a.png"), path("b.tif")}, 2, dialog.scale(), newDatabaseTypes()},
                        progress, &printed);
        QCOMPARE(printed, (QList<int>{0, 0, 1, 1}));
        QCOMPARE(r.pages, 4);
        QVERIFY(!progress.isVisible());
        QPdfDocument pdf;
        QCOMPARE(pdf.load(path("job.pdf")), QPdfDocument::Error::None);
        QCOMPARE(pdf.pageCount(), 4);
    }

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    static QString glyphs(QString text) {
        text.removeIf([](QChar c) { return c.isSpace() || !c.isPrint(); });
        return text;
    }
    static DocumentTypeLists newDatabaseTypes() {
        return {typelists::kGraphics, typelists::kOle, typelists::kMultimedia, typelists::kInternet,
                typelists::kText};
    }
    PrintResult print(const PrintRequest& request, const std::function<bool(int, int)>& progress = {},
                      const std::function<void(int)>& printed = {}) {
        QPdfWriter writer(path("out.pdf"));
        writer.setResolution(72);
        return printFiles(writer, request, progress, printed);
    }
    // Colours come back from the PDF renderer within a step or two.
    static bool near(const QColor& shown, const QColor& expected) {
        return qAbs(shown.red() - expected.red()) <= 3 && qAbs(shown.green() - expected.green()) <= 3 &&
               qAbs(shown.blue() - expected.blue()) <= 3;
    }
    // The rendered page on white paper: what the PDF leaves unpainted comes back transparent.
    static QImage onPaper(const QImage& page) {
        QImage paper(page.size(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        QPainter(&paper).drawImage(0, 0, page);
        return paper;
    }
    static QColor centre(QPdfDocument& pdf, int page) {
        const QImage image = pdf.render(page, QSize(200, 280));
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }

    test::TestEnv m_env;
    QTemporaryDir m_dir;
};

QTEST_MAIN(TstPrintJob)
#include "tst_print_job.moc"
