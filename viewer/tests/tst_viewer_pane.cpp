#include "annotation_format.h"
#include "annotation_tools.h"
#include "browser_page.h"
#include "document_pages.h"
#include "fixtures.h"
#include "image_canvas.h"
#include "image_page.h"
#include "imaging.h"
#include "magnifier_dlg.h"
#include "mark_properties_dlg.h"
#include "media_page.h"
#include "message_catalog.h"
#include "modal_driver.h"
#include "office_page.h"
#include "orvo_config.h"
#include "pdf_pane.h"
#include "test_env.h"
#include "viewer_pane.h"
#include "workspace.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMediaPlayer>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <array>
#include <unistd.h>

using namespace orvo;
using namespace orvo::test;

namespace {

// What the main window's status line would show, fed by the pane's signals.
struct StatusLineModel {
    std::array<QString, 7> panels;
    Indicator indicator = Indicator::Green;

    void attach(ViewerPane& pane) {
        QObject::connect(&pane, &ViewerPane::panelText,
                         [this](int i, const QString& t) { panels.at(i) = t; });
        QObject::connect(&pane, &ViewerPane::statusMessage, [this](const QString& t, Indicator c) {
            panels[5] = t;
            indicator = c;
        });
    }
};

ViewerSettings zoomSettings(int minZoom, int maxZoom, int defZoom) {
    ViewerSettings s;
    s.minZoom = minZoom;
    s.maxZoom = maxZoom;
    s.defZoom = defZoom;
    return s;
}

QImage colourPicture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(0, 0, w / 4, h / 4, Qt::red);
    return image;
}

} // namespace

// The viewer area: one page per document type, the picture page with its tools and status texts.
class TstViewerPane : public QObject {
    Q_OBJECT
private:
    TestEnv m_env;
    QTemporaryDir m_files;
    Workspace m_ws;
    ViewerPane* m_pane = nullptr;
    StatusLineModel m_status;

    QString file(const QString& name) const { return m_files.filePath(name); }
    template <class T> T* find(const char* name) const {
        T* w = m_pane->findChild<T*>(name);
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // Runs a script in the page and waits for its result; the callback owns what it writes to, so
    // a late answer cannot land on a finished test's stack.
    static QVariant runScript(QWebEnginePage* page, const QString& script) {
        auto result = std::make_shared<std::optional<QVariant>>();
        // The application's own world runs even where the page's scripts may not.
        page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                            [result](const QVariant& v) { *result = v; });
        if (!QTest::qWaitFor([&] { return result->has_value(); }, 10000))
            qWarning("no answer from the page");
        return result->value_or(QVariant());
    }
    QString current() const { return m_pane->currentWidget()->objectName(); }
    // Pictures are decoded on a worker: these show a file and wait until its picture is up.
    void show(const QString& path) {
        m_pane->showDocument(path);
        QVERIFY(QTest::qWaitFor([this] { return !m_pane->imagePage()->decoding(); }, 10000));
    }
    void view(const QString& path) {
        m_pane->viewFile(path);
        QVERIFY(QTest::qWaitFor([this] { return !m_pane->imagePage()->decoding(); }, 10000));
    }
    ImageCanvas* canvas() const { return find<ImageCanvas>("gcDatabase"); }

private Q_SLOTS:
    void initTestCase() {
        qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES);
        installMessageCatalog();
        m_ws = Workspace::at(m_env.path("data"));
        QVERIFY(m_ws.ensure());

        QVERIFY(colourPicture(400, 300).save(file("scan.png")));
        QImage fax(64, 32, QImage::Format_Mono);
        fax.fill(0);
        fax.setDotsPerMeterX(11811);
        fax.setDotsPerMeterY(11811);
        QVERIFY(fax.save(file("fax.tif"), "TIFF"));
        QVERIFY(colourPicture(40, 30).convertToFormat(QImage::Format_ARGB32).save(file("alpha.png")));
        writeTwoBitPng(file("grey2.png"));
        writeWithMagick(colourPicture(40, 30), file("page.gif"), "GIF");
        writeWithMagick(colourPicture(24, 12), file("second.gif"), "GIF");
        QVERIFY(colourPicture(2000, 1500).save(file("large.jpg"), "JPEG"));
        writeBytes(file("broken.png"), QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(30, 'x'));
        writeBytes(file("letter.doc"), "{\\rtf1\\ansi Orvo letter}");
        writeBytes(file("old.wri"), "{\\rtf1\\ansi Orvo write}");
        writeWav(file("clip.wav"), 1500);
        writeBytes(file("page.htm"), "<html><head><title>Hello</title></head><body>hi</body></html>");
        writeBytes(file("a b.htm"), "<html><head><title>Blank</title></head><body>a b</body></html>");
        writePdf(file("manual.pdf"), 2);
        writeBytes(file("notes.txt"), "first line\nsecond line\n");
        writeBytes(file("latin.txt"), "caf\xe9\n");
        writeBytes(file("invoice.rpt"), QByteArray(1536, 'r'));
        writeBytes(file("data.xyz"), "unknown");
        writeBytes(file("empty.pdf"), QByteArray());
        writeBytes(file("damaged.pdf"), "%PDF-1.4\n1 0 obj <<");
        writePdfWithoutPages(file("nopages.pdf"));
    }

    void init() {
        m_pane = new ViewerPane;
        m_pane->setWorkspace(m_ws);
        m_pane->resize(800, 600);
        m_pane->show();
        m_status = {};
        m_status.attach(*m_pane);
    }
    void cleanup() { delete m_pane; }

    void translatableControlsCarryTheirTags() {
        QSet<int> seen;
        for (const char* name :
             {"btnRotate", "btnZoom", "btnPanning", "btnAutoScale", "Original1", "Rotate901", "Rotate1801",
              "Rotate2701", "MagDlg", "btnPlay", "btnStop", "cbAutoPlaydb", "btnBack", "SpeedButton1",
              "SpeedButton2", "lblBrowserNote", "lblReportNote", "btnEditReport"}) {
            QObject* o = m_pane->findChild<QObject*>(name);
            QVERIFY2(o, name);
            const int tag = o->property("tag").toInt();
            QVERIFY2(tag >= 2400 && tag < 2450, name);
            QVERIFY2(!seen.contains(tag), name);
            seen.insert(tag);
        }
    }

    void startsOnTheEmptyPage() {
        QCOMPARE(current(), QString("TabUnknown"));
        QVERIFY(m_pane->shownFile().isEmpty());
    }

    void fullDispatchByType_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("page");
        QTest::newRow("picture") << "scan.png"
                                 << "TabViewer";
        QTest::newRow("word processor") << "letter.doc"
                                        << "TabOle";
        QTest::newRow("old Write file") << "old.wri"
                                        << "TabOle";
        QTest::newRow("sound") << "clip.wav"
                               << "TabMM";
        QTest::newRow("web page") << "page.htm"
                                  << "TabBrowser";
        QTest::newRow("PDF") << "manual.pdf"
                             << "TabBrowser";
        QTest::newRow("text") << "notes.txt"
                              << "TabText";
        QTest::newRow("report") << "invoice.rpt"
                                << "TabCrystal";
    }
    void fullDispatchByType() {
        QFETCH(QString, name);
        QFETCH(QString, page);
        show(file(name));
        QCOMPARE(current(), page);
        QCOMPARE(QString(pageObjectName(m_pane->currentPage())), page);
        QCOMPARE(m_pane->shownFile(), file(name));
    }

    // A document that cannot be shown never leaves the one before it on screen.
    void documentNotShownClearsThePaneAndSaysWhy_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown type")
            << "data.xyz"
            << "files ending in .xyz are not one of the repository's document types";
        QTest::newRow("no extension") << "README"
                                      << "a file without extension has no document type";
        QTest::newRow("missing office document") << "gone.doc"
                                                 << "gone.doc was not found";
        QTest::newRow("damaged picture") << "broken.png"
                                         << "broken.png cannot be shown: ";
        QTest::newRow("empty PDF") << "empty.pdf"
                                   << "empty.pdf cannot be shown: The file is not a PDF document";
        QTest::newRow("damaged PDF") << "damaged.pdf"
                                     << "damaged.pdf cannot be shown: The file is not a PDF document";
        QTest::newRow("PDF without pages") << "nopages.pdf"
                                           << "nopages.pdf cannot be shown: The PDF document has no pages.";
    }
    void documentNotShownClearsThePaneAndSaysWhy() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        if (name == "README")
            writeBytes(file(name), "plain words");
        show(file("scan.png"));
        show(file(name));
        QCOMPARE(current(), QString("TabUnknown"));
        QVERIFY(m_pane->shownFile().isEmpty());
        QVERIFY(!canvas()->hasImage());
        const QLabel* notShown = m_pane->findChild<QLabel*>("lblNotShown");
        QVERIFY2(notShown->text().contains(reason), qPrintable(notShown->text()));
        // The next document shows normally and the reason goes.
        show(file("notes.txt"));
        QCOMPARE(current(), QString("TabText"));
        QVERIFY(notShown->text().isEmpty());
    }

    void lightDispatchByType_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("page");
        QTest::newRow("picture") << "scan.png"
                                 << "TabViewer";
        QTest::newRow("word processor") << "letter.doc"
                                        << "TabOle";
        QTest::newRow("sound") << "clip.wav"
                               << "TabMM";
        QTest::newRow("web page") << "page.htm"
                                  << "TabBrowser";
        QTest::newRow("text") << "notes.txt"
                              << "TabText";
        QTest::newRow("report shows the empty page") << "invoice.rpt"
                                                     << "TabUnknown";
        QTest::newRow("unknown shows the empty page") << "data.xyz"
                                                      << "TabUnknown";
    }
    void lightDispatchByType() {
        QFETCH(QString, name);
        QFETCH(QString, page);
        show(file("notes.txt")); // something else shown first
        view(file(name));
        QCOMPARE(current(), page);
    }

    void lightDispatchMakesNoCopiesAndNoStatus() {
        view(file("page.gif"));
        QVERIFY(!QFile::exists(gifTargaPath(m_ws.temp)));
        QCOMPARE(canvas()->display().imageSize(), QSize(40, 30));
        QVERIFY(m_status.panels[5].isEmpty());
        QFile::remove(m_ws.temp + "/old.DOC");
        view(file("old.wri"));
        QVERIFY(!QFile::exists(m_ws.temp + "/old.DOC"));
        QCOMPARE(m_pane->officePage()->document(), file("old.wri"));
    }

    void typeListsComeFromTheExplorer() {
        DocumentTypeLists lists;
        lists.text = " .XYZ";
        m_pane->setTypeLists(lists);
        show(file("data.xyz"));
        QCOMPARE(current(), QString("TabText"));
        show(file("scan.png")); // no longer a picture type
        QCOMPARE(current(), QString("TabUnknown"));
    }

    void pathWithABlankGoesToItsFileUrl() {
        QSignalSpy loaded(m_pane->browserPage(), &BrowserPage::loadFinished);
        show(file("a b.htm"));
        const QString expected = "file://" + file("a b.htm");
        QCOMPARE(m_pane->browserPage()->requestedUrl().toString(), expected);
        QVERIFY(loaded.wait(60000));
        QVERIFY(loaded.first().first().toBool());
        QWebEngineView* web = m_pane->browserPage()->webView();
        QVERIFY2(web, "the web engine runs in this test");
        QCOMPARE(web->url().toString(), expected);
        QCOMPARE(web->title(), QString("Blank"));
    }

    void storedPagesRunNoScripts() {
        QVERIFY(colourPicture(8, 8).save(file("pic.png")));
        writeBytes(file("probe.htm"),
                   "<html><head><title>stored</title></head><body><img id='p' src='pic.png'>"
                   "<script>document.title = 'script ran';</script></body></html>");
        QSignalSpy loaded(m_pane->browserPage(), &BrowserPage::loadFinished);
        show(file("probe.htm"));
        QVERIFY(loaded.wait(60000));
        QWebEngineView* web = m_pane->browserPage()->webView();
        QCOMPARE(web->title(), QString("stored"));
        // Pictures beside the page still show.
        QCOMPARE(runScript(web->page(), "document.getElementById('p').naturalWidth").toInt(), 8);
    }

    // A PDF is read page by page as a picture is: page buttons, and the page in the status line.
    void pdfOnTheBrowserPage() {
        show(file("manual.pdf"));
        PdfPane* pdf = find<PdfPane>("PdfBrowser");
        QVERIFY(pdf->isVisible());
        QCOMPARE(pdf->pageCount(), 2);
        QCOMPARE(m_status.panels[3], QString("Page 1 of 2"));
        auto* next = find<QToolButton>("btnPdfNextPage");
        QVERIFY(next->isVisible() && next->isEnabled());
        QVERIFY(!find<QToolButton>("btnPdfPrevPage")->isEnabled());
        next->click();
        QTRY_COMPARE(m_status.panels[3], QString("Page 2 of 2"));
        QCOMPARE(pdf->currentPage(), 1);
        QVERIFY(!next->isEnabled());
        // The next document takes the page number away.
        show(file("notes.txt"));
        QVERIFY(m_status.panels[3].isEmpty());
        QVERIFY(!next->isVisibleTo(m_pane));
    }

    void urlBoxAndHomeButton() {
        m_pane->navigate(file("page.htm"));
        QCOMPARE(current(), QString("TabBrowser"));
        QCOMPARE(m_pane->browserPage()->requestedUrl(), QUrl::fromLocalFile(file("page.htm")));
        QSignalSpy home(m_pane, &ViewerPane::homeNavigated);
        find<QToolButton>("SpeedButton2")->click();
        QCOMPARE(home.count(), 1);
        QCOMPARE(home.first().first().toString(), m_pane->browserPage()->homeUrl().toString());
        QCOMPARE(m_pane->browserPage()->requestedUrl(), m_pane->browserPage()->homeUrl());
        // Back and forward with no history, or from a PDF, are harmless.
        find<QToolButton>("btnBack")->click();
        find<QToolButton>("SpeedButton1")->click();
        show(file("manual.pdf"));
        find<QToolButton>("btnBack")->click();
        QVERIFY(!find<PdfPane>("PdfBrowser")->isVisible());
    }

    void rootWithoutSandboxGetsTheScriptFreeBrowser() {
        if (::geteuid() != 0) {
            QVERIFY(webEngineCanRun());
            return;
        }
        const QByteArray saved = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        QVERIFY(!webEngineCanRun());
        BrowserPage page;
        page.navigate(QUrl::fromLocalFile(file("page.htm")));
        QVERIFY(!page.webView());
        QVERIFY(page.textBrowser());
        QCOMPARE(page.textBrowser()->objectName(), QString("WebBrowser1"));
        QCOMPARE(page.textBrowser()->documentTitle(), QString("Hello"));
        page.navigate(QUrl("https://www.example.org/"));
        QVERIFY(page.textBrowser()->toPlainText().contains("cannot be opened here"));
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", saved);
        QVERIFY(webEngineCanRun());
    }

    void oldWriteFileLeavesADocCopyInTemp() {
        QFile::remove(m_ws.temp + "/old.DOC");
        show(file("old.wri"));
        QVERIFY(QFile::exists(m_ws.temp + "/old.DOC"));
        QCOMPARE(m_pane->officePage()->document(), m_ws.temp + "/old.DOC");
    }

    void zoomRangeComesFromTheSettings() {
        auto* bar = find<QSlider>("tbdbZoom");
        QCOMPARE(bar->minimum(), 10);
        QCOMPARE(bar->maximum(), 500);
        QCOMPARE(bar->value(), 100);
        QCOMPARE(bar->tickInterval(), 50);
        QCOMPARE(bar->pageStep(), 1);
        ViewerSettings settings = zoomSettings(25, 400, 50);
        settings.background = Qt::darkGray;
        m_pane->applySettings(settings);
        QCOMPARE(bar->minimum(), 25);
        QCOMPARE(bar->maximum(), 400);
        QCOMPARE(bar->value(), 50);
        QCOMPARE(bar->property("selStart").toInt(), 100);
        QCOMPARE(bar->property("selEnd").toInt(), 400);
        QCOMPARE(find<QLabel>("lblZoom")->text(), QString("50%"));
        QCOMPARE(canvas()->background(), QColor(Qt::darkGray));
        // Every new picture is shown at the bar's zoom until the user moves it.
        show(file("scan.png"));
        QCOMPARE(canvas()->display().displaySize(), QSize(200, 150));
        show(file("alpha.png"));
        QCOMPARE(canvas()->display().displaySize(), QSize(20, 15));
        bar->setValue(200);
        QCOMPARE(find<QLabel>("lblZoom")->text(), QString("200%"));
        QCOMPARE(canvas()->display().displaySize(), QSize(80, 60));
        show(file("scan.png"));
        QCOMPARE(canvas()->display().displaySize(), QSize(800, 600));
    }

    void zoom100_data() {
        QTest::addColumn<int>("minZoom");
        QTest::addColumn<int>("position");
        QTest::newRow("form defaults") << 10 << 100;
        QTest::newRow("minimum above 100") << 150 << 150;
    }
    void zoom100() {
        QFETCH(int, minZoom);
        QFETCH(int, position);
        m_pane->applySettings(zoomSettings(minZoom, 500, 300));
        show(file("scan.png"));
        find<QToolButton>("btnAutoScale")->click();
        QCOMPARE(find<QSlider>("tbdbZoom")->value(), position);
        QCOMPARE(canvas()->zoom(), position);
        QCOMPARE(canvas()->display().displaySize(), QSize(400 * position / 100, 300 * position / 100));
        QCOMPARE(find<QLabel>("lblZoom")->text(), QString("100%"));
    }

    void statusLineForPictures() {
        show(file("fax.tif"));
        QCOMPARE(m_status.panels[0], "64 " + GetResString(18).trimmed() + " 32");
        QCOMPARE(m_status.panels[1], GetResString(12));
        QCOMPARE(m_status.panels[2], "300 " + GetResString(17));
        QCOMPARE(m_status.panels[5], QString("FAX.TIF"));
        QCOMPARE(m_status.indicator, Indicator::Green);
        show(file("alpha.png"));
        QCOMPARE(m_status.panels[1], GetResString(16));
        // A 2-bit picture has no depth message: the panel keeps what it showed.
        show(file("grey2.png"));
        QCOMPARE(m_status.panels[1], GetResString(16));
        QCOMPARE(m_status.panels[0], "16 " + GetResString(18).trimmed() + " 16");
    }

    void missingFileIsNamedInRed() {
        show(file("scan.png"));
        show(file("gone.png"));
        QCOMPARE(m_status.panels[5], QString("GONE.PNG"));
        QCOMPARE(m_status.indicator, Indicator::Red);
        for (int panel = 0; panel <= 3; ++panel)
            QVERIFY(m_status.panels[panel].isEmpty());
        // The picture shown before does not stand in for the missing one.
        QVERIFY(!canvas()->hasImage());
        QVERIFY(m_pane->shownFile().isEmpty());
        ViewerSettings lower;
        lower.lowercaseNames = true;
        m_pane->applySettings(lower);
        show(file("Gone.PNG"));
        QCOMPARE(m_status.panels[5], QString("gone.png"));
    }

    void damagedPictureIsNamedInRedAndNotShown() {
        show(file("scan.png"));
        show(file("broken.png"));
        QVERIFY(m_status.panels[5].startsWith("BROKEN.PNG: "));
        QCOMPARE(m_status.indicator, Indicator::Red);
        QVERIFY(!canvas()->hasImage());
        QVERIFY(m_pane->shownFile().isEmpty());
        QCOMPARE(current(), QString("TabUnknown"));
    }

    void gifIsShownThroughTheTargaCopy() {
        const QString tga = gifTargaPath(m_ws.temp);
        show(file("page.gif"));
        QVERIFY(QFile::exists(tga));
        QCOMPARE(imaging::imageInfo(tga).size, QSize(40, 30));
        QCOMPARE(canvas()->display().imageSize(), QSize(40, 30));
        QCOMPARE(m_status.panels[5], QString("PAGE.GIF"));
        QCOMPARE(m_status.panels[1], GetResString(16)); // the Targa copy is true colour
        QImage shown(canvas()->display().displaySize(), QImage::Format_RGB32);
        QPainter p(&shown);
        canvas()->display().paint(p, shown.rect());
        p.end();
        QCOMPARE(shown.pixelColor(3, 3), QColor(Qt::red));
        // Each GIF shown replaces the copy.
        show(file("second.gif"));
        QCOMPARE(imaging::imageInfo(tga).size, QSize(24, 12));
    }

    void rotationMenu_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("code");
        QTest::addColumn<QSize>("displaySize");
        QTest::newRow("Rotate 90") << "Rotate901" << 6 << QSize(300, 400);
        QTest::newRow("Rotate 180") << "Rotate1801" << 3 << QSize(400, 300);
        QTest::newRow("Rotate 270") << "Rotate2701" << 8 << QSize(300, 400);
        QTest::newRow("Original") << "Original1" << 1 << QSize(400, 300);
    }
    void rotationMenu() {
        QFETCH(QString, action);
        QFETCH(int, code);
        QFETCH(QSize, displaySize);
        show(file("scan.png"));
        find<QToolButton>("btnRotate")->click();
        auto* menu = find<QMenu>("mnuRotate");
        QVERIFY(menu->isVisible());
        menu->findChild<QAction*>(action)->trigger();
        menu->close();
        QCOMPARE(canvas()->orientation(), code);
        QCOMPARE(canvas()->display().displaySize(), displaySize);
        // The turn belongs to the display: the file is untouched.
        QCOMPARE(imaging::imageInfo(file("scan.png")).size, QSize(400, 300));
    }

    void magnifierWindowAndPanningShareAGroup() {
        IniFile ini = configIni();
        ini.writeInteger("MagDialog", "Left", 50);
        ini.writeInteger("MagDialog", "Top", 60);
        ini.writeInteger("MagDialog", "Width", 300);
        ini.writeInteger("MagDialog", "Height", 200);
        show(file("scan.png"));
        auto* zoom = find<QToolButton>("btnZoom");
        auto* panning = find<QToolButton>("btnPanning");
        auto* mag = find<QWidget>("MagDlg");
        zoom->click();
        QVERIFY(mag->isVisible());
        QCOMPARE(mag->windowTitle(), QString("Magnify"));
        QCOMPARE(mag->pos(), QPoint(50, 60));
        QCOMPARE(mag->size(), QSize(300, 200));
        mag->move(70, 80);
        zoom->click();
        QVERIFY(!mag->isVisible());
        QCOMPARE(configIni().readInteger("MagDialog", "Left", 0), 70);
        QCOMPARE(configIni().readInteger("MagDialog", "Top", 0), 80);
        // Panning while the magnifier is on releases the magnifier and closes its window.
        zoom->click();
        panning->click();
        QVERIFY(!zoom->isChecked());
        QVERIFY(panning->isChecked());
        QVERIFY(!mag->isVisible());
        QVERIFY(canvas()->handPanning());
        zoom->click();
        QVERIFY(!panning->isChecked());
        QVERIFY(!canvas()->handPanning());
        // Closing the window itself puts the button up.
        mag->close();
        QVERIFY(!zoom->isChecked());
        // Leaving the view switches the magnifier off.
        zoom->click();
        m_pane->showEmpty();
        QVERIFY(!zoom->isChecked());
        QVERIFY(!mag->isVisible());
    }

    void magnifierFollowsThePointer() {
        show(file("scan.png"));
        find<QToolButton>("btnAutoScale")->click();
        auto* mag = static_cast<TMagDlg*>(find<QWidget>("MagDlg"));
        find<QToolButton>("btnZoom")->click();
        QWidget* viewport = canvas()->viewport();
        const QPoint origin = canvas()->displayOrigin();
        QMouseEvent move(QEvent::MouseMove, QPointF(origin + QPoint(30, 40)),
                         viewport->mapToGlobal(QPointF(origin + QPoint(30, 40))), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QCOMPARE(mag->centre(), QPointF(30, 40));
    }

    void handPanningDragsThePicture() {
        show(file("large.jpg"));
        find<QToolButton>("btnAutoScale")->click();
        find<QToolButton>("btnPanning")->click();
        QWidget* viewport = canvas()->viewport();
        QScrollBar* h = canvas()->horizontalScrollBar();
        QScrollBar* v = canvas()->verticalScrollBar();
        h->setValue(500);
        v->setValue(500);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
        QTest::mouseMove(viewport, QPoint(150, 120));
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(150, 120));
        QCOMPARE(h->value(), 550);
        QCOMPARE(v->value(), 580);
    }

    // A large photo first shown small is decoded only as large as that needs, and gets its full
    // pixels once a zoom or the magnifier asks for them.
    void largePhotoIsDecodedSmallFirstAndSharpenedLater() {
        find<QSlider>("tbdbZoom")->setValue(25);
        show(file("large.jpg"));
        const ImageDisplay& display = canvas()->display();
        QCOMPARE(display.imageSize(), QSize(2000, 1500));
        QCOMPARE(display.decodedSize(), QSize(500, 375));
        QCOMPARE(m_status.panels[0], "2000 " + GetResString(18).trimmed() + " 1500");
        find<QSlider>("tbdbZoom")->setValue(20); // smaller needs no more pixels
        QVERIFY(!m_pane->imagePage()->decoding());
        find<QSlider>("tbdbZoom")->setValue(100);
        QTRY_VERIFY(display.fullResolution());
        QCOMPARE(display.imageSize(), QSize(2000, 1500));
        // The magnifier needs every pixel too.
        find<QSlider>("tbdbZoom")->setValue(25);
        show(file("large.jpg"));
        QVERIFY(!display.fullResolution());
        find<QToolButton>("btnZoom")->click();
        QTRY_VERIFY(display.fullResolution());
        find<QToolButton>("btnZoom")->click();
    }

    // A scanned batch in one TIFF is read page by page without leaving the viewer.
    void multiPagePicturesAreReadPageByPage() {
        writeMultiPageTiff(file("batch.tif"), {Qt::red, Qt::green, Qt::blue}, QSize(300, 200));
        show(file("scan.png"));
        QVERIFY(!find<QToolButton>("btnNextPage")->isVisibleTo(m_pane));
        QVERIFY(m_status.panels[3].isEmpty());
        show(file("batch.tif"));
        ImagePage* page = m_pane->imagePage();
        QCOMPARE(page->pageCount(), 3);
        QCOMPARE(m_status.panels[3], QString("Page 1 of 3"));
        auto* next = find<QToolButton>("btnNextPage");
        auto* previous = find<QToolButton>("btnPrevPage");
        QVERIFY(next->isVisibleTo(m_pane) && next->isEnabled() && !previous->isEnabled());
        const auto colourShown = [this] {
            const ImageDisplay& d = canvas()->display();
            QImage out(d.displaySize(), QImage::Format_RGB32);
            QPainter p(&out);
            d.paint(p, QRectF(QPointF(0, 0), QSizeF(out.size())));
            return out.pixelColor(out.width() / 2, out.height() / 2);
        };
        QCOMPARE(colourShown(), QColor(Qt::red));

        next->click();
        QTRY_COMPARE(m_status.panels[3], QString("Page 2 of 3"));
        QCOMPARE(colourShown(), QColor(Qt::green));
        // The picture fits the view, so Page Down is at the foot of the page at once.
        canvas()->setFocus();
        QTest::keyClick(canvas(), Qt::Key_PageDown);
        QTRY_COMPARE(m_status.panels[3], QString("Page 3 of 3"));
        QCOMPARE(colourShown(), QColor(Qt::blue));
        QVERIFY(!next->isEnabled());
        QTest::keyClick(canvas(), Qt::Key_PageDown); // no page after the last
        QCOMPARE(page->pageIndex(), 2);
        QTest::keyClick(canvas(), Qt::Key_PageUp);
        QTRY_COMPARE(m_status.panels[3], QString("Page 2 of 3"));
        // The next document starts at its first page.
        show(file("batch.tif"));
        QCOMPARE(page->pageIndex(), 0);
        show(file("scan.png"));
        QVERIFY(!next->isVisibleTo(m_pane));
    }

    // Marks are offered on single-page pictures to users with the right to change them; edit mode
    // takes the mouse to draw and switches zoom and panning off meanwhile.
    void annotationsOnASinglePagePicture() {
        show(file("scan.png"));
        ImagePage* page = m_pane->imagePage();
        AnnotationTools* tools = page->annotations();
        auto* button = find<QToolButton>("btnAnno");
        auto* viewMode = m_pane->findChild<QAction*>("ViewMode1");
        QVERIFY(!button->isVisibleTo(m_pane)); // not offered until the explorer says so
        page->setAnnotationRights(true, false, true);
        QVERIFY(!button->isVisibleTo(m_pane) && !viewMode->isEnabled()); // no right 20
        QVERIFY(m_pane->findChild<QAction*>("History2")->isEnabled());
        page->setAnnotationRights(true, true, true);
        QVERIFY(button->isVisibleTo(m_pane) && viewMode->isEnabled() && viewMode->isChecked());
        QVERIFY(!m_pane->findChild<QAction*>("Save1")->isEnabled());

        viewMode->trigger(); // to edit mode
        QVERIFY(tools->layer()->editing());
        QVERIFY(!find<QToolButton>("btnZoom")->isEnabled() && !find<QToolButton>("btnPanning")->isEnabled());
        QVERIFY(m_pane->findChild<QAction*>("Save1")->isEnabled());
        button->click(); // the toolbox
        QVERIFY(tools->toolbox()->isVisible());
        find<QToolButton>("btnMarkRectangle")->click();
        QWidget* viewport = canvas()->viewport();
        const QTransform toView = canvas()->imageToViewport();
        const QPoint from = toView.map(QPointF(100, 100)).toPoint(),
                     to = toView.map(QPointF(200, 150)).toPoint();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent drag(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &drag);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
        QCOMPARE(tools->layer()->set()->count(), 1);
        const QRectF drawn = tools->layer()->set()->marks()[0].rect;
        QVERIFY2(qAbs(drawn.left() - 100) < 2 && qAbs(drawn.bottom() - 150) < 2,
                 qPrintable(QString::number(drawn.left())));

        viewMode->trigger(); // back to view mode
        QVERIFY(!tools->layer()->editing() && !tools->toolbox()->isVisible());
        QVERIFY(find<QToolButton>("btnZoom")->isEnabled());

        // A picture of several pages takes no marks, whatever the rights.
        writeMultiPageTiff(file("two.tif"), {Qt::red, Qt::green}, QSize(30, 20));
        show(file("two.tif"));
        page->setAnnotationRights(true, true, true);
        QVERIFY(!button->isVisibleTo(m_pane) && !viewMode->isEnabled());
    }

    // In edit mode a right click on a mark opens its properties; what the user changes is one edit
    // that Undo and Redo take back and make again, Cancel changes nothing. On a picture mark it asks
    // for a new picture (one that cannot be read is refused with message 35). In view mode, and
    // beside the marks, the menu opens instead.
    void aRightClickOnAMarkOpensItsProperties() {
        show(file("scan.png"));
        ImagePage* page = m_pane->imagePage();
        AnnotationTools* tools = page->annotations();
        AnnotationLayer* layer = tools->layer();
        page->setAnnotationRights(true, true, true);
        AnnotationMark line;
        line.points = QPolygonF({{50, 50}, {150, 50}});
        AnnotationMark stamp;
        stamp.type = AnnotationMark::Type::Picture;
        stamp.rect = QRectF(200, 150, 40, 40);
        QImage square(10, 10, QImage::Format_RGB32);
        square.fill(Qt::red);
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        square.save(&png, "PNG");
        stamp.picture = png.data();
        layer->set()->load({line, stamp});
        QWidget* viewport = canvas()->viewport();
        const auto rightClick = [&](const QPointF& imagePoint) {
            QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier,
                              canvas()->imageToViewport().map(imagePoint).toPoint());
        };
        QMenu* menu = tools->menu();
        auto* properties = m_pane->findChild<QAction*>("Properties1");

        rightClick({100, 50}); // view mode: the menu
        QVERIFY(menu->isVisible());
        menu->hide();
        QVERIFY(!properties->isEnabled());
        m_pane->findChild<QAction*>("ViewMode1")->trigger();

        int dialogs = 0;
        {
            ModalDriver driver([&](QWidget* w) {
                auto* dialog = qobject_cast<TMarkPropDlg*>(w);
                if (!dialog)
                    return;
                ++dialogs;
                dialog->setPenColour(Qt::blue);
                dialog->findChild<QDoubleSpinBox*>("edtWidth")->setValue(8);
                dialog->accept();
            });
            rightClick({100, 51});
        }
        QCOMPARE(dialogs, 1);
        AnnotationMark changed = line;
        changed.pen = Qt::blue;
        changed.penWidth = 8;
        QCOMPARE(layer->set()->marks()[0], changed);
        QCOMPARE(layer->selection(), QList<int>{0});
        QVERIFY(properties->isEnabled());
        QCOMPARE(layer->set()->undoStack()->count(), 1);
        m_pane->findChild<QAction*>("Undo1")->trigger();
        QCOMPARE(layer->set()->marks()[0], line);
        m_pane->findChild<QAction*>("Redo1")->trigger();
        QCOMPARE(layer->set()->marks()[0], changed);
        {
            ModalDriver driver([&](QWidget* w) {
                if (auto* dialog = qobject_cast<TMarkPropDlg*>(w)) {
                    ++dialogs;
                    dialog->setPenColour(Qt::green);
                    dialog->reject();
                }
            });
            properties->trigger(); // the menu's way to the same dialog
        }
        QCOMPARE(dialogs, 2);
        QCOMPARE(layer->set()->marks()[0], changed);
        QCOMPARE(layer->set()->undoStack()->count(), 1);

        QImage wide(30, 10, QImage::Format_RGB32);
        wide.fill(Qt::green);
        QVERIFY(wide.save(file("wide.png")));
        QString asked = file("wide.png");
        tools->askPictureFile = [&](QWidget*) { return std::optional<QString>(asked); };
        rightClick({220, 170});
        QCOMPARE(dialogs, 2);
        const AnnotationMark replaced = layer->set()->marks()[1];
        QCOMPARE(QImage::fromData(replaced.picture).pixelColor(0, 0), QColor(Qt::green));
        QCOMPARE(replaced.rect.topLeft(), stamp.rect.topLeft());
        QVERIFY(qAbs(replaced.rect.width() / replaced.rect.height() - 3.0) < 1e-9);
        asked = file("notes.txt");
        {
            ModalDriver driver;
            rightClick({220, 170});
            QCOMPARE(driver.messages.size(), 1);
            QVERIFY2(driver.messages[0].startsWith(GetResString(35)), qPrintable(driver.messages[0]));
        }
        QCOMPARE(layer->set()->marks()[1], replaced);
        m_pane->findChild<QAction*>("Undo1")->trigger();
        QCOMPARE(layer->set()->marks()[1], stamp);

        rightClick({350, 280}); // beside the marks: the menu
        QVERIFY(menu->isVisible());
        menu->hide();
        m_pane->findChild<QAction*>("ViewMode1")->trigger();
    }

    // Edit mode and the toolbox end with the picture, whatever takes its place.
    void theToolboxHidesWithThePicture_data() {
        QTest::addColumn<QString>("next"); // empty: the empty page
        QTest::newRow("a text document") << "notes.txt";
        QTest::newRow("a PDF") << "manual.pdf";
        QTest::newRow("the empty page") << QString();
        QTest::newRow("another picture") << "page.gif";
    }
    void theToolboxHidesWithThePicture() {
        QFETCH(QString, next);
        show(file("scan.png"));
        ImagePage* page = m_pane->imagePage();
        AnnotationTools* tools = page->annotations();
        page->setAnnotationRights(true, true, true);
        tools->button()->click();
        QVERIFY(tools->layer()->editing() && tools->toolbox()->isVisible());
        if (next.isEmpty())
            m_pane->showEmpty();
        else
            show(file(next));
        QVERIFY(!tools->toolbox()->isVisible());
        QVERIFY(!tools->layer()->editing());
        QVERIFY(!tools->button()->isVisibleTo(m_pane));
        QVERIFY(find<QToolButton>("btnZoom")->isEnabled());
    }

    // A picture mark larger than an annotation set may hold is taken smaller, so the saved set
    // opens again; the picture keeps its proportions.
    void aHugePictureMarkIsTakenWithinTheBound() {
        show(file("scan.png"));
        ImagePage* page = m_pane->imagePage();
        AnnotationTools* tools = page->annotations();
        page->setAnnotationRights(true, true, true);
        m_pane->findChild<QAction*>("ViewMode1")->trigger();
        QImage huge(8000, 7000, QImage::Format_Mono); // 56 megapixels, small as a 1-bit PNG
        huge.fill(1);
        QVERIFY(huge.save(file("huge.png")));
        tools->askPictureFile = [&](QWidget*) { return std::optional<QString>(file("huge.png")); };
        AnnotationLayer* layer = tools->layer();
        layer->setTool(AnnotationLayer::Tool::Picture);
        layer->press({0, 0}, 2);
        layer->release({80, 70});
        QCOMPARE(layer->set()->count(), 1);
        const QImage taken = QImage::fromData(layer->set()->marks()[0].picture);
        QVERIFY(!taken.isNull());
        QVERIFY(qint64(taken.width()) * taken.height() <= annotations::kMaxPicturePixels);
        QVERIFY(qAbs(taken.width() * 7.0 / taken.height() - 8.0) < 0.01);
        QList<AnnotationMark> read;
        QString error;
        QVERIFY2(annotations::read(annotations::write(layer->set()->marks()), &read, &error),
                 qPrintable(error));
        m_pane->findChild<QAction*>("ViewMode1")->trigger();
    }

    // Marks show wherever they lie in view, also below 100 % and with the picture scrolled: the
    // part of the view right of and below the picture's first screenful is drawn too.
    void marksShowZoomedOutAndScrolled() {
        // Chosen by the user: a picture larger than the view would otherwise be fitted into it.
        find<QSlider>("tbdbZoom")->setValue(50);
        show(file("large.jpg"));
        ImageCanvas* c = canvas();
        QCOMPARE(c->zoom(), 50);
        AnnotationMark box;
        box.type = AnnotationMark::Type::Rectangle;
        box.rect = QRectF(1700, 1200, 200, 200);
        box.fill = Qt::blue;
        box.penWidth = 0;
        m_pane->imagePage()->annotations()->layer()->set()->add(box);
        c->horizontalScrollBar()->setValue(c->horizontalScrollBar()->maximum());
        c->verticalScrollBar()->setValue(c->verticalScrollBar()->maximum());
        QVERIFY(c->horizontalScrollBar()->value() > 0 && c->verticalScrollBar()->value() > 0);
        const QPoint middle = c->imageToViewport().map(QPointF(1800, 1300)).toPoint();
        QVERIFY(c->viewport()->rect().contains(middle));
        QCOMPARE(c->viewport()->grab().toImage().pixelColor(middle), QColor(Qt::blue));
    }

    void changeOfViewClearsThePicture() {
        show(file("scan.png"));
        m_pane->showEmpty();
        QCOMPARE(current(), QString("TabUnknown"));
        QVERIFY(!canvas()->hasImage());
        QVERIFY(m_pane->shownFile().isEmpty());
    }

    void mediaPageOpensTheFileAndShowsItsLength() {
        show(file("clip.wav"));
        MediaPage* media = m_pane->mediaPage();
        QCOMPARE(media->source(), QUrl::fromLocalFile(file("clip.wav")));
        auto* timer = m_pane->findChild<QTimer*>("mmTimer");
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        QTRY_COMPARE_WITH_TIMEOUT(find<QLabel>("lblMMLendb")->text(), QString("0:01"), 10000);
        media->mmTimerTimer();
        QCOMPARE(find<QLabel>("lblPosdb")->text(), QString("0:00"));
        // The next dispatch stops the timer.
        show(file("notes.txt"));
        QVERIFY(!timer->isActive());
        // The zip viewer only opens the file: no timer, no length.
        view(file("clip.wav"));
        QVERIFY(!timer->isActive());
        QVERIFY(find<QLabel>("lblMMLendb")->text().isEmpty());
    }

    void autoPlayStartsPlaying() {
        find<QCheckBox>("cbAutoPlaydb")->setChecked(true);
        show(file("clip.wav"));
        QCOMPARE(m_pane->mediaPage()->player()->playbackState(), QMediaPlayer::PlayingState);
        show(file("notes.txt"));
        QCOMPARE(m_pane->mediaPage()->player()->playbackState(), QMediaPlayer::StoppedState);
    }

    void textIsShownReadOnly() {
        show(file("notes.txt"));
        auto* memo = m_pane->textPage()->memo();
        QVERIFY(memo->isReadOnly());
        QCOMPARE(memo->toPlainText(), QString("first line\nsecond line\n"));
        show(file("latin.txt"));
        QCOMPARE(memo->toPlainText(), QString::fromUtf8("café\n"));
    }

    void reportFileShowsNameSizeAndEditFiles() {
        show(file("invoice.rpt"));
        QCOMPARE(find<QLabel>("lblReportName")->text(), QString("invoice.rpt"));
        QCOMPARE(find<QLabel>("lblReportSize")->text(), QLocale().formattedDataSize(1536));
        QSignalSpy edit(m_pane, &ViewerPane::editFilesRequested);
        find<QPushButton>("btnEditReport")->click();
        QCOMPARE(edit.count(), 1);
    }
};

QTEST_MAIN(TstViewerPane)
#include "tst_viewer_pane.moc"
