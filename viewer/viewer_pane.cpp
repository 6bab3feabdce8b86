/*
 * Runs the explorer's viewer area as a stack of pages that are held in separate members. The array
 * in activate selects the widget for a ViewerPage, and activate stops sound on every page but the
 * media one. showDocument and viewFile dispatch on the file's document type to each page's own
 * load call. Write files reach the office page through a ".DOC" copy in the temp directory that
 * setWorkspace names. m_shownFile tracks the path on screen and is cleared when a picture fails to
 * load.
 */
#include "viewer_pane.h"

#include "browser_page.h"
#include "document_pages.h"
#include "image_canvas.h"
#include "image_page.h"
#include "image_status.h"
#include "media_page.h"
#include "office_page.h"
#include "schema.h"
#include "workspace.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

namespace orvo {

namespace {
// Sets the busy cursor for the lifetime of a scope and restores it on every return path, including
// the early ones in showDocument.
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
    m_problem = new QLabel(m_empty);
    m_problem->setObjectName("lblNotShown");
    m_problem->setAlignment(Qt::AlignCenter);
    m_problem->setWordWrap(true);
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setMargin(24);
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->addWidget(m_problem);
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

    // m_tempDir starts as the pane's own temporary directory, and setWorkspace replaces it later.
    // showOffice reads it when copying Write files.
    m_tempDir = m_ownTemp.path();
    m_image->setTempDir(m_tempDir);
    m_office->setDirectories(m_tempDir, m_tempDir);

    // Only the image page's status signals are forwarded, so only pictures drive the status line.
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
    m_lowercaseNames = settings.lowercaseNames;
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
    // The array is indexed by the enum value, so its order has to match the order in which
    // ViewerPage declares its values.
    QWidget* widgets[] = {m_image, m_office, m_media, m_browser, m_text, m_report, m_empty};
    setCurrentWidget(widgets[int(page)]);
}

void ViewerPane::showEmpty() {
    m_shownFile.clear();
    m_problem->clear();
    // The image, the magnifier, the media timer and the office document are all let go, so nothing
    // keeps working behind the empty page.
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
    // Write files are converted only on the full path. viewFile passes false, so the light viewer
    // opens them as they are.
    if (!copyWrite || !isWriteFile(path)) {
        m_office->showDocument(path);
        return;
    }
    // Old Write files are opened through a ".DOC" copy in Temp.
    QString error;
    const QString copy = copyAsDoc(path, m_tempDir, &error);
    // A failed copy is reported on the office page itself, with the file system's reason, rather
    // than on the empty page.
    if (copy.isEmpty())
        m_office->showProblem(tr("The copy of %1 in the Temp directory could not be made: %2")
                                  .arg(QFileInfo(path).fileName(), error));
    else
        m_office->showDocument(copy);
}

void ViewerPane::showProblem(const QString& reason) {
    showEmpty();
    m_problem->setText(reason);
}

QString ViewerPane::problemText() const {
    return m_problem->text();
}

void ViewerPane::showDocument(const QString& path) {
    WaitCursor wait;
    const QFileInfo info(path);
    const DocumentType type = GetDocumentType(path, m_lists);
    const std::optional<ViewerPage> page = fullDispatchPage(type);
    if (!info.isFile()) {
        showProblem(tr("%1 was not found.").arg(info.fileName()));
        for (int panel = 0; panel <= 3; ++panel)
            Q_EMIT panelText(panel, QString());
        Q_EMIT statusMessage(statusFileName(path, m_lowercaseNames), Indicator::Red);
        return;
    }
    if (!page) {
        showProblem(info.suffix().isEmpty()
                        ? tr("%1 cannot be shown here: a file without extension has no document type. "
                             "Edit Files opens it with the application that handles it.")
                              .arg(info.fileName())
                        : tr("%1 cannot be shown here: files ending in .%2 are not one of the repository's "
                             "document types. Edit Files opens it with the application that handles it.")
                              .arg(info.fileName(), info.suffix()));
        return;
    }
    // The previous document's timer and office document are dropped, and an earlier problem text
    // is cleared, before the new page comes up.
    m_media->stopTimer();
    m_office->release();
    m_problem->clear();
    activate(*page);
    m_shownFile = path;
    switch (*page) {
    case ViewerPage::Image:
        // On failure, showProblem goes through showEmpty, which clears m_shownFile and switches
        // back to the empty page.
        if (!m_image->ShowImageRotated(path))
            showProblem(tr("%1 cannot be shown: %2").arg(info.fileName(), m_image->lastProblem()));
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
    // The pane is switched before loading, so a failing picture leaves the image page up but with
    // no shown file recorded.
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
    // Reports and unknown types stay on the empty page that activate has already brought up.
    case ViewerPage::Report:
    case ViewerPage::Empty:
        break;
    }
}

void ViewerPane::navigate(const QString& address) {
    // Text that is not a URL is taken as a local file path, resolved against the home directory.
    // An invalid result changes nothing.
    const QUrl url = QUrl::fromUserInput(address.trimmed(), QDir::homePath(), QUrl::AssumeLocalFile);
    if (!url.isValid())
        return;
    activate(ViewerPage::Browser);
    m_shownFile = url.isLocalFile() ? url.toLocalFile() : QString();
    m_browser->navigate(url);
}

} // namespace orvo
