#pragma once

#include "document_view.h"

#include <QUrl>

class QLabel;
class QStackedWidget;
class QTextBrowser;
class QToolButton;
class QWebEngineView;

namespace orvo {

class PdfPane;

// Whether Chromium, under the web engine, can run in this process: it refuses to start as the root
// user without its sandbox and then ends the whole program.
bool webEngineCanRun();

// The viewer page for web pages and PDF documents: back, forward and home, then the web engine
// ("WebBrowser1") or, for PDF files, a PDF view. The engine is started with the first web page shown.
// Where the web engine cannot run, pages are shown without scripts by Qt's own rich-text browser.
class BrowserPage : public DocumentView {

    Q_OBJECT
public:
    explicit BrowserPage(QWidget* parent = nullptr);

    void showFile(const QString& path, ShowMode) override;
    // A page left in the background makes no sound, and its PDF is let go.
    void release() override;

    void navigate(const QUrl& url);

    // The address last asked for (the engine loads it in the background).
    QUrl requestedUrl() const { return m_requested; }
    QUrl homeUrl() const;

    void btnBackClick();
    void SpeedButton1Click(); // forward
    void SpeedButton2Click(); // home

    QWebEngineView* webView() const { return m_web; }
    QTextBrowser* textBrowser() const { return m_text; }

Q_SIGNALS:
    // The home button went to this address; the main window puts it into its URL box.
    void homeNavigated(const QString& url);
    // The page shown now has this address.
    void urlChanged(const QString& url);
    void loadFinished(bool ok);

private:
    void ensureWebView();

    QStackedWidget* m_stack;
    QWebEngineView* m_web = nullptr;
    QTextBrowser* m_text = nullptr;
    PdfPane* m_pdf;
    QLabel* m_note;
    QUrl m_requested;
};

} // namespace orvo
