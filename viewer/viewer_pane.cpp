#include "viewer_pane.h"

#include "browser_page.h"
#include "document_pages.h"
#include "image_canvas.h"
#include "image_page.h"
#include "media_page.h"
#include "office_page.h"
#include "schema.h"
#include "workspace.h"

#include <QApplication>
#include <QDir>

namespace orvo {

namespace {
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

ViewerPane::ViewerPane(QWidget* parent) : QStackedWidget(parent) {
    setObjectName("ViewerPages");
    m_lists = {typelists::kGraphics, typelists::kOle, typelists::kMultimedia, typelists::kInternet,
               typelists::kText};
    m_empty = new QWidget(this);
    m_empty->setObjectName(pageObjectName(ViewerPage::Empty));
    m_image = new ImagePage(this);
    m_office = new OfficePage(this);
    m_media = new MediaPage(this);
    m_browser = new BrowserPage(this);
    m_text = new TextPage(this);
    m_report = new ReportPage(this);
    for (QWidget* page :
         std::initializer_list<QWidget*>{m_empty, m_image, m_office, m_media, m_browser, m_text, m_report})
        addWidget(page);
    setCurrentWidget(m_empty);

    m_tempDir = m_ownTemp.path();
    m_image->setTempDir(m_tempDir);
    m_office->setDirectories(m_tempDir, m_tempDir);

    connect(m_image, &ImagePage::panelText, this, &ViewerPane::panelText);
    connect(m_image, &ImagePage::statusMessage, this, &ViewerPane::statusMessage);
    connect(m_report, &ReportPage::editFilesRequested, this, &ViewerPane::editFilesRequested);
    connect(m_browser, &BrowserPage::homeNavigated, this, &ViewerPane::homeNavigated);
    connect(m_browser, &BrowserPage::urlChanged, this, &ViewerPane::urlChanged);
}

void ViewerPane::setWorkspace(const Workspace& workspace) {
    m_tempDir = workspace.temp;
    m_image->setTempDir(workspace.temp);
    m_office->setDirectories(workspace.temp, workspace.cache);
}

void ViewerPane::applySettings(const ViewerSettings& settings) {
    m_image->applySettings(settings);
}

ViewerPage ViewerPane::currentPage() const {
    const QWidget* w = currentWidget();
    if (w == m_image)
        return ViewerPage::Image;
    if (w == m_office)
        return ViewerPage::Office;
    if (w == m_media)
        return ViewerPage::Media;
    if (w == m_browser)
        return ViewerPage::Browser;
    if (w == m_text)
        return ViewerPage::Text;
    if (w == m_report)
        return ViewerPage::Report;
    return ViewerPage::Empty;
}

void ViewerPane::activate(ViewerPage page) {
    // Sound goes on only while its page is up.
    if (page != ViewerPage::Media)
        m_media->stopPlayback();
    QWidget* widgets[] = {m_image, m_office, m_media, m_browser, m_text, m_report, m_empty};
    setCurrentWidget(widgets[int(page)]);
}

void ViewerPane::showEmpty() {
    m_shownFile.clear();
    m_image->stopMagnifier();
    m_image->clear();
    m_media->stopTimer();
    m_office->release();
    activate(ViewerPage::Empty);
}

void ViewerPane::showHtml(const QString& path) {
    m_shownFile = path;
    activate(ViewerPage::Browser);
    m_browser->navigate(fileUrl(path));
}

void ViewerPane::showOffice(const QString& path, bool copyWrite) {
    if (!copyWrite || !isWriteFile(path)) {
        m_office->showDocument(path);
        return;
    }
    // Old Write files are opened through a ".DOC" copy in Temp.
    QString error;
    const QString copy = copyAsDoc(path, m_tempDir, &error);
    if (copy.isEmpty())
        m_office->showProblem(tr("The copy of %1 in the Temp directory could not be made: %2")
                                  .arg(QFileInfo(path).fileName(), error));
    else
        m_office->showDocument(copy);
}

void ViewerPane::showDocument(const QString& path) {
    WaitCursor wait;
    const DocumentType type = GetDocumentType(path, m_lists);
    m_media->stopTimer();
    m_office->release();
    const std::optional<ViewerPage> page = fullDispatchPage(type);
    if (!page)
        return;
    activate(*page);
    const QString before = m_shownFile;
    m_shownFile = path;
    switch (*page) {
    case ViewerPage::Image:
        // A missing picture leaves the one before on the page; a damaged one leaves the page bare.
        if (!m_image->ShowImageRotated(path))
            m_shownFile = m_image->canvas()->hasImage() ? before : QString();
        break;
    case ViewerPage::Office:
        showOffice(path, true);
        break;
    case ViewerPage::Media:
        m_media->open(path, true);
        break;
    case ViewerPage::Browser:
        m_browser->navigate(fileUrl(path));
        break;
    case ViewerPage::Text:
        m_text->load(path);
        break;
    case ViewerPage::Report:
        m_report->showReport(path);
        break;
    case ViewerPage::Empty:
        break;
    }
}

void ViewerPane::viewFile(const QString& path) {
    const ViewerPage page = lightDispatchPage(GetDocumentType(path, m_lists));
    activate(page);
    m_shownFile = page == ViewerPage::Empty ? QString() : path;
    switch (page) {
    case ViewerPage::Image:
        if (!m_image->LoadImage(path))
            m_shownFile.clear();
        break;
    case ViewerPage::Office:
        showOffice(path, false);
        break;
    case ViewerPage::Media:
        m_media->open(path, false);
        break;
    case ViewerPage::Browser:
        m_browser->navigate(fileUrl(path));
        break;
    case ViewerPage::Text:
        m_text->load(path);
        break;
    case ViewerPage::Report:
    case ViewerPage::Empty:
        break;
    }
}

void ViewerPane::navigate(const QString& address) {
    const QUrl url = QUrl::fromUserInput(address.trimmed(), QDir::homePath(), QUrl::AssumeLocalFile);
    if (!url.isValid())
        return;
    activate(ViewerPage::Browser);
    m_shownFile = url.isLocalFile() ? url.toLocalFile() : QString();
    m_browser->navigate(url);
}

} // namespace orvo
