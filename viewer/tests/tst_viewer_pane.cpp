/*
 * Drives a whole ViewerPane through its fixture: each test shows a document with show() for full
 * dispatch or view() for light dispatch, then checks the page current() names, the status panels
 * in m_status and the picture canvas. Sample files are prepared once in initTestCase, while init
 * and cleanup build and tear down the pane around every test, so pane state is fresh each time but
 * files in the working directories persist, which is why some tests remove an earlier copy first.
 * Browser, PDF, media and decoding checks are asynchronous and wait with QTRY macros or signal
 * spies.
 */
#include "viewer_pane_fixture.h"

// The viewer area: one page per document type, the picture page with its tools and status texts.
class TstViewerPane : public ViewerPaneFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { prepareFiles(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void translatableControlsCarryTheirTags() {
        QSet<int> seen;
        for (const char* name :
             {"btnRotate", "btnZoom", "btnPanning", "btnAutoScale", "Original1", "Rotate901", "Rotate1801",
              "Rotate2701", "MagDlg", "btnPlay", "btnStop", "cbAutoPlaydb", "btnBack", "SpeedButton1",
              "SpeedButton2", "lblBrowserNote", "lblReportNote", "btnEditReport"}) {
            // Each listed control must exist under that object name and carry a "tag" property
            // from 2400 to 2449, no two alike; a missing property reads as 0 and fails the range.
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

    // While a document is on its way its stored thumbnail fills the room the line leaves, at any
    // size of the pane, and never holds the window at its own size.
    void waitingThumbnailFollowsThePanesSize() {
        // The pane is shown so label visibility and pixmap sizes are real; at 400 wide the
        // thumbnail is expected 48 pixels narrower than the pane.
        m_pane->resize(400, 600);
        m_pane->show();
        QImage thumbnail(96, 64, QImage::Format_RGB32);
        thumbnail.fill(Qt::darkCyan);
        m_pane->showWaiting("report.tif (512 MB) is on its way...", thumbnail);
        auto* picture = find<QLabel>("lblWaitingPicture");
        QVERIFY(picture->isVisible());
        QCOMPARE(picture->pixmap().width(), 400 - 48); // as wide as the room
        m_pane->resize(800, 600);
        // At 800 x 600 height is the limit: a width above 600 at the 96 : 64 ratio means a height
        // above 400. The resize takes effect through events, hence QTRY.
        QTRY_VERIFY(picture->pixmap().width() > 600); // as high as the room the line leaves
        // Height times 96 and width times 64 differ by less than 96 only when the height is within
        // one pixel of two thirds of the width, the thumbnail's ratio.
        QVERIFY(qAbs(picture->pixmap().height() * 96 - picture->pixmap().width() * 64) < 96);
        // The pixmap must not raise the pane's minimum width to its own size.
        QVERIFY(m_pane->minimumSizeHint().width() < 600);
        m_pane->showEmpty();
        QVERIFY(!picture->isVisible());
        m_pane->resize(400, 600);
        // Resizing after showEmpty must not bring the hidden picture back; the wait lets any
        // deferred resize handling run first.
        QTest::qWait(20);
        QVERIFY(!picture->isVisible());
    }

    // Each sample name maps to the page object name full dispatch must select: a .wri goes to the
    // office page and a PDF to the browser page.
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
        // pageObjectName of currentPage must agree with current(), so both report the same page.
        QCOMPARE(QString(pageObjectName(m_pane->currentPage())), page);
        QCOMPARE(m_pane->shownFile(), file(name));
    }

    // A document that cannot be shown never leaves the one before it on screen.
    void documentNotShownClearsThePaneAndSaysWhy_data() {
        // Rows give a file and the text lblNotShown must contain; for the damaged picture only the
        // prefix up to the colon is fixed here.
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
        // README is written only for its row, with some text, so it exists and fails for lacking
        // an extension rather than for being missing.
        if (name == "README")
            writeBytes(file(name), "plain words");
        // A picture is shown first so the test proves the failed document removes it from the
        // canvas.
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

    // Light dispatch sends reports and unknown types to the empty page instead of a report page.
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
        // page.gif is decoded directly: no Targa copy in temp, the picture at its own 40 x 30, and
        // no status file name.
        view(file("page.gif"));
        QVERIFY(!QFile::exists(gifTargaPath(m_ws.temp)));
        QCOMPARE(canvas()->display().imageSize(), QSize(40, 30));
        QVERIFY(m_status.panels[5].isEmpty());
        // Any old.DOC left from an earlier test is removed first, so its absence afterwards proves
        // light dispatch made none; the office page opens the .wri itself.
        QFile::remove(m_ws.temp + "/old.DOC");
        view(file("old.wri"));
        QVERIFY(!QFile::exists(m_ws.temp + "/old.DOC"));
        QCOMPARE(m_pane->officePage()->document(), file("old.wri"));
    }

    void typeListsComeFromTheExplorer() {
        DocumentTypeLists lists;
        // The lists replace the built-in ones: an extension given in upper case with a leading
        // blank still matches data.xyz, and .png, absent from the new lists, now falls to the
        // empty page.
        lists.text = " .XYZ";
        m_pane->setTypeLists(lists);
        show(file("data.xyz"));
        QCOMPARE(current(), QString("TabText"));
        show(file("scan.png")); // no longer a picture type
        QCOMPARE(current(), QString("TabUnknown"));
    }

    void pathWithABlankGoesToItsFileUrl() {
        // The spy is made before show() so a fast load is not missed.
        QSignalSpy loaded(m_pane->browserPage(), &BrowserPage::loadFinished);
        show(file("a b.htm"));
        const QString expected = "file://" + file("a b.htm");
        QCOMPARE(m_pane->browserPage()->requestedUrl().toString(), expected);
        // The web engine may take long to start, hence up to 60 s; the signal's argument says
        // whether the load succeeded.
        QVERIFY(loaded.wait(60000));
        QVERIFY(loaded.first().first().toBool());
        QWebEngineView* web = m_pane->browserPage()->webView();
        QVERIFY2(web, "the web engine runs in this test");
        QCOMPARE(web->url().toString(), expected);
        QCOMPARE(web->title(), QString("Blank"));
    }

    void storedPagesRunNoScripts() {
        // An 8 x 8 picture beside the page separates the two checks: scripts must not run, yet
        // images must load.
        QVERIFY(colourPicture(8, 8).save(file("pic.png")));
        writeBytes(file("probe.htm"),
                   "<html><head><title>stored</title></head><body><img id='p' src='pic.png'>"
                   "<script>document.title = 'script ran';</script></body></html>");
        QSignalSpy loaded(m_pane->browserPage(), &BrowserPage::loadFinished);
        show(file("probe.htm"));
        QVERIFY(loaded.wait(60000));
        QWebEngineView* web = m_pane->browserPage()->webView();
        // The title from the page's head survives, so the inline script that would rename it never
        // ran.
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
        // Panel 3 holds the page text; currentPage() counts from 0 while the screen counts from 1.
        QCOMPARE(m_status.panels[3], QString("Page 1 of 2"));
        auto* next = find<QToolButton>("btnPdfNextPage");
        QVERIFY(next->isVisible() && next->isEnabled());
        QVERIFY(!find<QToolButton>("btnPdfPrevPage")->isEnabled());
        next->click();
        // Turning the page takes effect asynchronously, hence QTRY.
        QTRY_COMPARE(m_status.panels[3], QString("Page 2 of 2"));
        QCOMPARE(pdf->currentPage(), 1);
        QVERIFY(!next->isEnabled());
        // The next document takes the page number away.
        show(file("notes.txt"));
        QVERIFY(m_status.panels[3].isEmpty());
        // isVisibleTo(m_pane) checks the button's own visibility inside the pane, whether or not
        // the pane is on screen.
        QVERIFY(!next->isVisibleTo(m_pane));
    }

    void urlBoxAndHomeButton() {
        // navigate() with a local path switches to the browser page and requests that file's URL.
        m_pane->navigate(file("page.htm"));
        QCOMPARE(current(), QString("TabBrowser"));
        QCOMPARE(m_pane->browserPage()->requestedUrl(), QUrl::fromLocalFile(file("page.htm")));
        QSignalSpy home(m_pane, &ViewerPane::homeNavigated);
        // SpeedButton2 must emit homeNavigated once with the browser page's home URL and also
        // request that URL.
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
        // Only a root user without the sandbox override reaches the fallback; anyone else just
        // confirms the web engine can run.
        if (::geteuid() != 0) {
            QVERIFY(webEngineCanRun());
            return;
        }
        // The variable is saved and unset so webEngineCanRun sees root without the override, then
        // restored at the end so later tests get the web engine again.
        const QByteArray saved = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        QVERIFY(!webEngineCanRun());
        BrowserPage page;
        page.navigate(QUrl::fromLocalFile(file("page.htm")));
        // Without the engine the page has no web view and falls back to a text browser named
        // WebBrowser1 that still renders the local page's title.
        QVERIFY(!page.webView());
        QVERIFY(page.textBrowser());
        QCOMPARE(page.textBrowser()->objectName(), QString("WebBrowser1"));
        QCOMPARE(page.textBrowser()->documentTitle(), QString("Hello"));
        page.navigate(QUrl("https://www.example.org/"));
        // A remote URL is not loaded by the text browser; it shows a notice instead.
        QVERIFY(page.textBrowser()->toPlainText().contains("cannot be opened here"));
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", saved);
        QVERIFY(webEngineCanRun());
    }

    void oldWriteFileLeavesADocCopyInTemp() {
        // The stale copy is removed first so the existence of old.DOC proves full dispatch wrote a
        // new one, which the office page then opens in place of the .wri.
        QFile::remove(m_ws.temp + "/old.DOC");
        show(file("old.wri"));
        QVERIFY(QFile::exists(m_ws.temp + "/old.DOC"));
        QCOMPARE(m_pane->officePage()->document(), m_ws.temp + "/old.DOC");
    }

    void zoomRangeComesFromTheSettings() {
        auto* bar = find<QSlider>("tbdbZoom");
        // By default the bar runs from 10 to 500 % at 100, with ticks every 50 and a page step of
        // 1.
        QCOMPARE(bar->minimum(), 10);
        QCOMPARE(bar->maximum(), 500);
        QCOMPARE(bar->value(), 100);
        QCOMPARE(bar->tickInterval(), 50);
        QCOMPARE(bar->pageStep(), 1);
        // Settings with minimum 25, maximum 400 and default 50 move the bar's range and value at
        // once, and the label follows.
        ViewerSettings settings = zoomSettings(25, 400, 50);
        settings.background = Qt::darkGray;
        m_pane->applySettings(settings);
        QCOMPARE(bar->minimum(), 25);
        QCOMPARE(bar->maximum(), 400);
        QCOMPARE(bar->value(), 50);
        // The bar's selection spans from 100 to the maximum, 400 here.
        QCOMPARE(bar->property("selStart").toInt(), 100);
        QCOMPARE(bar->property("selEnd").toInt(), 400);
        QCOMPARE(find<QLabel>("lblZoom")->text(), QString("50%"));
        QCOMPARE(canvas()->background(), QColor(Qt::darkGray));
        // Every new picture is shown at the bar's zoom until the user moves it.
        show(file("scan.png"));
        // scan.png is 400 x 300, so at 50 % it shows 200 x 150; alpha.png, 40 x 30, shows 20 x 15.
        QCOMPARE(canvas()->display().displaySize(), QSize(200, 150));
        show(file("alpha.png"));
        QCOMPARE(canvas()->display().displaySize(), QSize(20, 15));
        // Moving the bar rescales the current picture to 80 x 60 and becomes the zoom for the
        // next, so scan.png comes back at 800 x 600.
        bar->setValue(200);
        QCOMPARE(find<QLabel>("lblZoom")->text(), QString("200%"));
        QCOMPARE(canvas()->display().displaySize(), QSize(80, 60));
        show(file("scan.png"));
        QCOMPARE(canvas()->display().displaySize(), QSize(800, 600));
    }

    void zoom100_data() {
        // Rows give the minimum zoom and where btnAutoScale must leave the bar: at 100 normally,
        // at the minimum when that is above 100.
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
        // With a minimum of 150 the 400 x 300 picture shows at 600 x 450, yet the label still
        // reads "100%".
        QCOMPARE(canvas()->display().displaySize(), QSize(400 * position / 100, 300 * position / 100));
        QCOMPARE(find<QLabel>("lblZoom")->text(), QString("100%"));
    }

    void statusLineForPictures() {
        show(file("fax.tif"));
        // fax.tif is 64 x 32; the panels hold size, depth message, resolution and upper-case name,
        // and the expected texts come from the catalogue so they hold whatever its wording.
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
        // Panel 0 still follows the new picture, 16 x 16.
        QCOMPARE(m_status.panels[0], "16 " + GetResString(18).trimmed() + " 16");
    }

    void missingFileIsNamedInRed() {
        show(file("scan.png"));
        show(file("gone.png"));
        // A missing file fills only the name panel and turns the indicator red; panels 0 to 3 are
        // emptied.
        QCOMPARE(m_status.panels[5], QString("GONE.PNG"));
        QCOMPARE(m_status.indicator, Indicator::Red);
        for (int panel = 0; panel <= 3; ++panel)
            QVERIFY(m_status.panels[panel].isEmpty());
        // The picture shown before does not stand in for the missing one.
        QVERIFY(!canvas()->hasImage());
        QVERIFY(m_pane->shownFile().isEmpty());
        // Default settings with lowercaseNames set switch the name panel to lower case, as
        // Gone.PNG shows.
        ViewerSettings lower;
        lower.lowercaseNames = true;
        m_pane->applySettings(lower);
        show(file("Gone.PNG"));
        QCOMPARE(m_status.panels[5], QString("gone.png"));
    }

    void damagedPictureIsNamedInRedAndNotShown() {
        show(file("scan.png"));
        show(file("broken.png"));
        // The name panel holds the upper-case name, a colon and the reason, and the pane falls
        // back to the empty page.
        QVERIFY(m_status.panels[5].startsWith("BROKEN.PNG: "));
        QCOMPARE(m_status.indicator, Indicator::Red);
        QVERIFY(!canvas()->hasImage());
        QVERIFY(m_pane->shownFile().isEmpty());
        QCOMPARE(current(), QString("TabUnknown"));
    }

    void gifIsShownThroughTheTargaCopy() {
        // The Targa copy has one fixed path per temp directory; showing a GIF writes it there and
        // the canvas decodes from it.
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
        // The painted display must be red at (3, 3), so the colours came through the copy.
        QCOMPARE(shown.pixelColor(3, 3), QColor(Qt::red));
        // Each GIF shown replaces the copy.
        show(file("second.gif"));
        // The second GIF's 24 x 12 size in the copy proves it was overwritten.
        QCOMPARE(imaging::imageInfo(tga).size, QSize(24, 12));
    }

    void rotationMenu_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("code");
        QTest::addColumn<QSize>("displaySize");
        // Quarter turns swap the 400 x 300 display to 300 x 400, with the same codes as the
        // display logic tests.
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
        // The action is found by object name under the menu and triggered directly; the menu is
        // then closed by hand.
        menu->findChild<QAction*>(action)->trigger();
        menu->close();
        QCOMPARE(canvas()->orientation(), code);
        QCOMPARE(canvas()->display().displaySize(), displaySize);
        // The turn belongs to the display: the file is untouched.
        QCOMPARE(imaging::imageInfo(file("scan.png")).size, QSize(400, 300));
    }

    void magnifierWindowAndPanningShareAGroup() {
        IniFile ini = configIni();
        // The magnifier's saved geometry is written first so opening it can be checked against 50,
        // 60 and 300 x 200.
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
        // Closing through the button writes the moved position back to the same section.
        QCOMPARE(configIni().readInteger("MagDialog", "Left", 0), 70);
        QCOMPARE(configIni().readInteger("MagDialog", "Top", 0), 80);
        // Panning while the magnifier is on releases the magnifier and closes its window.
        zoom->click();
        panning->click();
        // The zoom and panning buttons exclude each other, and handPanning follows the panning
        // button.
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
        // btnAutoScale sets 100 %, so one display pixel is one picture pixel.
        find<QToolButton>("btnAutoScale")->click();
        auto* mag = static_cast<TMagDlg*>(find<QWidget>("MagDlg"));
        find<QToolButton>("btnZoom")->click();
        QWidget* viewport = canvas()->viewport();
        // displayOrigin is where the display starts in the viewport, so offset (30, 40) from it is
        // picture point (30, 40).
        const QPoint origin = canvas()->displayOrigin();
        QMouseEvent move(QEvent::MouseMove, QPointF(origin + QPoint(30, 40)),
                         viewport->mapToGlobal(QPointF(origin + QPoint(30, 40))), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // The move is sent with no button held, as plain hovering.
        QApplication::sendEvent(viewport, &move);
        QCOMPARE(mag->centre(), QPointF(30, 40));
    }

    void handPanningDragsThePicture() {
        show(file("large.jpg"));
        // At 100 % large.jpg exceeds the viewport, so both scroll bars have room to start at 500.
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
        // Dragging from (200, 200) to (150, 120) moves the pointer by (-50, -80); the view moves
        // the other way, so the bars rise by 50 and 80 to 550 and 580.
        QCOMPARE(h->value(), 550);
        QCOMPARE(v->value(), 580);
    }

    // A large photo first shown small is decoded only as large as that needs, and gets its full
    // pixels once a zoom or the magnifier asks for them.
    void largePhotoIsDecodedSmallFirstAndSharpenedLater() {
        // The bar is set before the show so the first decode targets 25 %: 2000 x 1500 is decoded
        // as 500 x 375, while imageSize and the status size still report the full picture.
        find<QSlider>("tbdbZoom")->setValue(25);
        show(file("large.jpg"));
        const ImageDisplay& display = canvas()->display();
        QCOMPARE(display.imageSize(), QSize(2000, 1500));
        QCOMPARE(display.decodedSize(), QSize(500, 375));
        QCOMPARE(m_status.panels[0], "2000 " + GetResString(18).trimmed() + " 1500");
        find<QSlider>("tbdbZoom")->setValue(20); // smaller needs no more pixels
        QVERIFY(!m_pane->imagePage()->decoding());
        // Raising to 100 % starts a full decode that arrives asynchronously, hence QTRY.
        find<QSlider>("tbdbZoom")->setValue(100);
        QTRY_VERIFY(display.fullResolution());
        QCOMPARE(display.imageSize(), QSize(2000, 1500));
        // The magnifier needs every pixel too.
        find<QSlider>("tbdbZoom")->setValue(25);
        // Showing the file again at 25 % returns to a reduced decode before the magnifier is
        // tried; the last click turns the magnifier off.
        show(file("large.jpg"));
        QVERIFY(!display.fullResolution());
        find<QToolButton>("btnZoom")->click();
        QTRY_VERIFY(display.fullResolution());
        find<QToolButton>("btnZoom")->click();
    }

    // A scanned batch in one TIFF is read page by page without leaving the viewer.
    void multiPagePicturesAreReadPageByPage() {
        // Three solid pages of 300 x 200 in red, green and blue, so the centre pixel tells which
        // page is on screen.
        writeMultiPageTiff(file("batch.tif"), {Qt::red, Qt::green, Qt::blue}, QSize(300, 200));
        show(file("scan.png"));
        // A single-page picture hides the page buttons and leaves panel 3 empty.
        QVERIFY(!find<QToolButton>("btnNextPage")->isVisibleTo(m_pane));
        QVERIFY(m_status.panels[3].isEmpty());
        show(file("batch.tif"));
        ImagePage* page = m_pane->imagePage();
        QCOMPARE(page->pageCount(), 3);
        QCOMPARE(m_status.panels[3], QString("Page 1 of 3"));
        auto* next = find<QToolButton>("btnNextPage");
        auto* previous = find<QToolButton>("btnPrevPage");
        QVERIFY(next->isVisibleTo(m_pane) && next->isEnabled() && !previous->isEnabled());
        // Paints the current display and samples its centre; the canvas is read on each call, so
        // it reflects the page shown at that moment.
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
        // Page Down on the last page stays at index 2; indices count from 0.
        QCOMPARE(page->pageIndex(), 2);
        QTest::keyClick(canvas(), Qt::Key_PageUp);
        QTRY_COMPARE(m_status.panels[3], QString("Page 2 of 3"));
        // The next document starts at its first page.
        show(file("batch.tif"));
        // Showing the same file again starts at index 0.
        QCOMPARE(page->pageIndex(), 0);
        show(file("scan.png"));
        QVERIFY(!next->isVisibleTo(m_pane));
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
        // The position timer ticks once a second while a clip is open.
        QCOMPARE(timer->interval(), 1000);
        // The length label is filled only once the player knows the duration, hence the wait of up
        // to 10 s.
        QTRY_COMPARE_WITH_TIMEOUT(find<QLabel>("lblMMLendb")->text(), QString("0:01"), 10000);
        // Calling the tick handler directly updates the position label without waiting a second.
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
        // With auto play checked, a shown clip starts at once and the next document stops it.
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
        // The accented character must come through intact, not as raw bytes.
        QCOMPARE(memo->toPlainText(), QString::fromUtf8("café\n"));
    }

    void reportFileShowsNameSizeAndEditFiles() {
        show(file("invoice.rpt"));
        QCOMPARE(find<QLabel>("lblReportName")->text(), QString("invoice.rpt"));
        // The size uses the current locale's data-size format, here for 1536 bytes.
        QCOMPARE(find<QLabel>("lblReportSize")->text(), QLocale().formattedDataSize(1536));
        QSignalSpy edit(m_pane, &ViewerPane::editFilesRequested);
        // Each click emits editFilesRequested exactly once.
        find<QPushButton>("btnEditReport")->click();
        QCOMPARE(edit.count(), 1);
    }
};

// QTEST_MAIN creates the application and runs the slots, with init and cleanup around each.
QTEST_MAIN(TstViewerPane)
#include "tst_viewer_pane.moc"
