/*
 * Shows web pages and PDF files in one stacked area. navigate sends local files ending in ".pdf"
 * to the PDF pane and everything else to a web view. That view is made on first need; where the
 * web engine cannot run as root, a rich-text browser without scripts takes its place. Back,
 * forward and home act on whichever widget is current. Address changes, load results and PDF
 * failures go out as signals, and PDF page changes go to the status line.
 */
#include "browser_page.h"

#include "form_helpers.h"

#include "help_pages.h"
#include "message_catalog.h"
#include "pdf_pane.h"
#include "viewer_dispatch.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcBrowser, "orvo.viewer.browser")

namespace orvo {

// Any user but root may run the engine. Root may run it only when the sandbox is turned off, by
// the first variable or by "--no-sandbox" among the Chromium flags.
bool webEngineCanRun() {
    if (::geteuid() != 0)
        return true;
    return qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
           qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox"));
}

BrowserPage::BrowserPage(QWidget* parent) : DocumentView(parent) {

    setObjectName("TabBrowser");
    auto* bar = new QWidget(this);
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(2, 2, 2, 2);
    QToolButton* back = iconButton(this, "btnBack", "go-previous", tr("Back"), 2420);
    QToolButton* forward = iconButton(this, "SpeedButton1", "go-next", tr("Forward"), 2421);
    QToolButton* home = iconButton(this, "SpeedButton2", "go-home", tr("Home"), 2422);
    for (QToolButton* b : {back, forward, home})
        buttons->addWidget(b);
    m_stack = new QStackedWidget(this);
    m_pdf = new PdfPane(m_stack);
    m_pdf->setObjectName("PdfBrowser");
    m_stack->addWidget(m_pdf);
    buttons->addWidget(new PdfPageButtons(m_pdf, "btnPdf", 2442, bar));
    // PDF page changes go through showPageNumber, so status panel 3 shows "Page n of m" only for
    // PDFs of several pages.
    connect(m_pdf, &PdfPane::pageChanged, this, &BrowserPage::showPageNumber);
    m_note = new QLabel(bar);
    m_note->setObjectName("lblBrowserNote");
    setTag(m_note, 2423);
    buttons->addWidget(m_note, 1);
    connect(back, &QToolButton::clicked, this, &BrowserPage::btnBackClick);
    connect(forward, &QToolButton::clicked, this, &BrowserPage::SpeedButton1Click);
    connect(home, &QToolButton::clicked, this, &BrowserPage::SpeedButton2Click);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_stack, 1);
}

void BrowserPage::ensureWebView() {
    // At most one of the two widgets is ever made. The check is done once per page, and later
    // calls keep whichever exists.
    if (m_web || m_text)
        return;
    if (webEngineCanRun()) {
        m_web = new QWebEngineView(m_stack);
        m_web->setObjectName("WebBrowser1");
        QWebEngineSettings* s = m_web->settings();
        // Local files loaded in the web view may not fetch remote addresses.
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, true); // the built-in PDF viewer for linked PDFs
        connect(m_web, &QWebEngineView::urlChanged, this,
                [this](const QUrl& url) { Q_EMIT urlChanged(url.toString()); });
        connect(m_web, &QWebEngineView::loadFinished, this, &BrowserPage::loadFinished);
        m_stack->addWidget(m_web);
    } else {
        qCWarning(lcBrowser)
            << "the web engine cannot run as root without its sandbox; pages are shown without scripts";
        m_text = new QTextBrowser(m_stack);
        m_text->setObjectName("WebBrowser1");
        m_text->setOpenExternalLinks(true);
        m_note->setText(tr("Shown without scripts: the web engine does not run for the root user."));
        // The text browser has no load signal of its own, so each change of source reports both
        // the new address and a successful load.
        connect(m_text, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
            Q_EMIT urlChanged(url.toString());
            Q_EMIT loadFinished(true);
        });
        m_stack->addWidget(m_text);
    }
}

// The show mode plays no part here; a file is simply navigated to as a local URL.
void BrowserPage::showFile(const QString& path, ShowMode) {
    navigate(fileUrl(path));
}

void BrowserPage::release() {
    // Web pages are only muted here, not unloaded; the next navigate unmutes them.
    if (m_web)
        m_web->page()->setAudioMuted(true);
    m_pdf->clear();
}

void BrowserPage::navigate(const QUrl& url) {
    // Kept before any loading starts, so requestedUrl names the address asked for even while it
    // loads or when it is a PDF.
    m_requested = url;
    if (m_web)
        m_web->page()->setAudioMuted(false);

    // The suffix is compared without case, so "Manual.PDF" also opens in the PDF pane.
    if (url.isLocalFile() &&
        QFileInfo(url.toLocalFile()).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
        QString error;
        m_stack->setCurrentWidget(m_pdf);
        // The web view never sees a PDF, so its address is reported from here.
        Q_EMIT urlChanged(url.toString());
        if (!m_pdf->load(url.toLocalFile(), &error)) {
            qCWarning(lcBrowser).noquote() << url.toString() << error;
            // The pane says why in place of a blank page.
            Q_EMIT problem(url.toLocalFile(), error);
        }
        // The web view is left untouched under the PDF, which is what the back button returns to.
        return;
    }
    // Leaving a PDF for a web page lets its document go.
    m_pdf->clear();
    ensureWebView();
    if (m_web) {
        // Documents from the repository and the disks are files: shown as documents, their scripts
        // do not run, so a stored page cannot read the user's other files. Web addresses run theirs.
        m_web->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, !url.isLocalFile());
        m_web->load(url);
        m_stack->setCurrentWidget(m_web);
    } else if (url.isLocalFile()) {
        // Relative links and images of a local page are looked up in the page's own folder.
        m_text->setSearchPaths({QFileInfo(url.toLocalFile()).absolutePath()});
        m_text->setSource(url);
        // reload reads the file again, so a file shown before is read afresh.
        m_text->reload();
        m_stack->setCurrentWidget(m_text);
    } else {
        // Qt's text browser reads local files only; say so rather than show a blank page.
        m_text->setHtml(tr("<p>%1 cannot be opened here: web addresses need the web engine, which does not "
                           "run for the root user.</p>")
                            .arg(url.toString().toHtmlEscaped()));
        m_stack->setCurrentWidget(m_text);
    }
}

QUrl BrowserPage::homeUrl() const {
    // The help contents, in the second language when that is active.
    return QUrl::fromLocalFile(helpContentsFile(secondLanguageActive()));
}

void BrowserPage::btnBackClick() {
    // Back from a PDF returns to the web page it was opened over.
    if (m_stack->currentWidget() == m_pdf) {
        m_pdf->clear();
        // When a PDF was the first thing shown, no web widget exists yet, so the stack stays on
        // the cleared pane.
        if (m_web)
            m_stack->setCurrentWidget(m_web);
        else if (m_text)
            m_stack->setCurrentWidget(m_text);
        return;
    }
    if (m_web)
        m_web->back();
    else if (m_text)
        m_text->backward();
}

void BrowserPage::SpeedButton1Click() {
    // Forward has nothing to go to while a PDF is shown.
    if (m_stack->currentWidget() == m_pdf)
        return;
    if (m_web)
        m_web->forward();
    else if (m_text)
        m_text->forward();
}

void BrowserPage::SpeedButton2Click() {
    const QUrl home = homeUrl();
    navigate(home);
    // Emitted after navigation, so the main window's URL box gets the home address.
    Q_EMIT homeNavigated(home.toString());
}

} // namespace orvo
