/*
 * Builds a fixture that shows the viewer pane in a window of its own and tracks what its status
 * line would say. prepareFiles writes each sample file once into a temporary directory and sets up
 * the workspace. setUp then creates a fresh pane on that workspace and wires it to a
 * StatusLineModel, and tearDown deletes the pane, so prepareFiles must run before the first setUp.
 * The helpers find named child controls, run page scripts and wait for the answer, and show files
 * while waiting until the worker finishes decoding the picture.
 */
#pragma once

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

// What the main window's status line would show, fed by the pane's signals.
struct StatusLineModel {
    // Holds one slot per panel index. An index outside 0–6 from panelText makes at() throw rather
    // than write past the array.
    std::array<QString, 7> panels;
    Indicator indicator = Indicator::Green;

    void attach(ViewerPane& pane) {
        QObject::connect(&pane, &ViewerPane::panelText,
                         [this](int i, const QString& t) { panels.at(i) = t; });
        // A status message always overwrites slot 5 and the indicator, so whichever of the two
        // signals came last decides what slot 5 holds.
        QObject::connect(&pane, &ViewerPane::statusMessage, [this](const QString& t, Indicator c) {
            panels[5] = t;
            indicator = c;
        });
    }
};

// Only the three zoom limits are set; every other setting keeps its default.
inline ViewerSettings zoomSettings(int minZoom, int maxZoom, int defZoom) {
    ViewerSettings s;
    s.minZoom = minZoom;
    s.maxZoom = maxZoom;
    s.defZoom = defZoom;
    return s;
}

// Makes a white picture whose top-left quarter is red; the quarter uses integer division, so
// 400x300 gives a red 100x75 block and 2000x1500 gives a 500x375 block.
inline QImage colourPicture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(0, 0, w / 4, h / 4, Qt::red);
    return image;
}

// The viewer area shown in a window of its own, on files of every type the tests make once, with
// what the main window's status line would show.
class ViewerPaneFixture : public QObject {
protected:
    TestEnv m_env;
    QTemporaryDir m_files;
    Workspace m_ws;
    ViewerPane* m_pane = nullptr;
    // Reset in each setUp, so the indicator starts back at Green for every test.
    StatusLineModel m_status;

    QString file(const QString& name) const { return m_files.filePath(name); }
    // A missing control aborts the whole run through qFatal instead of returning null.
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
        // On a timeout the helper only warns and returns an invalid QVariant, so the caller gets
        // an empty result rather than a failure.
        if (!QTest::qWaitFor([&] { return result->has_value(); }, 10000))
            qWarning("no answer from the page");
        return result->value_or(QVariant());
    }
    // Names the page the pane shows at present, by its object name.
    QString current() const { return m_pane->currentWidget()->objectName(); }
    // Pictures are decoded on a worker: these show a file and wait until its picture is up.
    void show(const QString& path) {
        m_pane->showDocument(path);
        // If the wait times out, QVERIFY records a failure and returns from this helper only; the
        // calling test then goes on.
        QVERIFY(QTest::qWaitFor([this] { return !m_pane->imagePage()->decoding(); }, 10000));
    }
    void view(const QString& path) {
        // Does the same as show, but goes through viewFile instead of showDocument.
        m_pane->viewFile(path);
        QVERIFY(QTest::qWaitFor([this] { return !m_pane->imagePage()->decoding(); }, 10000));
    }
    ImageCanvas* canvas() const { return find<ImageCanvas>("gcDatabase"); }

    void prepareFiles() {
        // The resource directory has to be set before the message catalog is installed.
        qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES);
        installMessageCatalog();
        m_ws = Workspace::at(m_env.path("data"));
        QVERIFY(m_ws.ensure());

        QVERIFY(colourPicture(400, 300).save(file("scan.png")));
        // Writes a one-bit picture with every pixel at index 0, stored as TIFF.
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
        // Starts with eight header bytes and then has 30 bytes of 'x', so the file looks like a
        // PNG by its start but cannot be decoded.
        writeBytes(file("broken.png"), QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(30, 'x'));
        // Both files hold RTF text even though their extensions say otherwise.
        writeBytes(file("letter.doc"), "{\\rtf1\\ansi Orvo letter}");
        writeBytes(file("old.wri"), "{\\rtf1\\ansi Orvo write}");
        writeWav(file("clip.wav"), 1500);
        writeBytes(file("page.htm"), "<html><head><title>Hello</title></head><body>hi</body></html>");
        // The space in the name is part of what the tests cover.
        writeBytes(file("a b.htm"), "<html><head><title>Blank</title></head><body>a b</body></html>");
        writePdf(file("manual.pdf"), 2);
        writeBytes(file("notes.txt"), "first line\nsecond line\n");
        writeBytes(file("latin.txt"), "caf\xe9\n");
        writeBytes(file("invoice.rpt"), QByteArray(1536, 'r'));
        writeBytes(file("data.xyz"), "unknown");
        // Three PDFs that cannot be shown normally: one of zero bytes, one cut off inside its
        // first object, and one with no pages.
        writeBytes(file("empty.pdf"), QByteArray());
        writeBytes(file("damaged.pdf"), "%PDF-1.4\n1 0 obj <<");
        writePdfWithoutPages(file("nopages.pdf"));
    }

    void setUp() {
        // The pane has no parent, so it shows as a top-level window. Its signal connections go
        // away when tearDown deletes it, so no old pane can write into the next m_status.
        m_pane = new ViewerPane;
        m_pane->setWorkspace(m_ws);
        m_pane->resize(800, 600);
        m_pane->show();
        m_status = {};
        m_status.attach(*m_pane);
    }
    void tearDown() { delete m_pane; }
};
