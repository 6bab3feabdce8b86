/*
 * Runs the explorer's viewer area as a stack of pages. The empty page holds a message label and an
 * optional waiting thumbnail, and each document page is a DocumentView looked up by its ViewerPage
 * in m_views. showDocument and viewFile work out the page from the file's document type, while
 * showHtml and navigate go straight to the browser. All of them end in activate, which releases
 * every page but the one brought up. m_shownFile records the path on screen, so a page's late
 * problem report is shown only while its file is still the current one.
 */
#include "viewer_pane.h"

#include "annotation_tools.h"
#include "browser_page.h"
#include "document_pages.h"
#include "form_helpers.h"
#include "image_canvas.h"
#include "image_page.h"
#include "image_status.h"
#include "media_page.h"
#include "office_page.h"
#include "schema.h"
#include "workspace.h"

#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace orvo {

ViewerPane::ViewerPane(QWidget* parent) : QStackedWidget(parent) {
    setObjectName("ViewerPages");
    // These default extension lists classify files until setTypeLists replaces them.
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
    m_waitingPicture = new QLabel(m_empty);
    m_waitingPicture->setObjectName("lblWaitingPicture");
    m_waitingPicture->setAccessibleName(tr("Stored thumbnail"));
    m_waitingPicture->setAlignment(Qt::AlignCenter);
    // The picture follows the pane's size; it never holds the window at its own.
    m_waitingPicture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_waitingPicture->hide();
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->addWidget(m_waitingPicture, 1);
    emptyLayout->addWidget(m_problem);
    m_image = new ImagePage(this);
    m_office = new OfficePage(this);
    m_media = new MediaPage(this);
    m_browser = new BrowserPage(this);
    m_text = new TextPage(this);
    m_report = new ReportPage(this);
    m_views = {{ViewerPage::Image, m_image}, {ViewerPage::Office, m_office},
               {ViewerPage::Media, m_media}, {ViewerPage::Browser, m_browser},
               {ViewerPage::Text, m_text},   {ViewerPage::Report, m_report}};
    // The empty page is added first and is not in m_views, so currentPage maps it to Empty through
    // the default argument of key().
    addWidget(m_empty);
    for (DocumentView* view : std::as_const(m_views)) {
        addWidget(view);
        connect(view, &DocumentView::panelText, this, &ViewerPane::panelText);
        connect(view, &DocumentView::statusMessage, this, &ViewerPane::statusMessage);
        // A page can report failure after loading has begun. The message replaces the pane only if
        // that path is still the one shown, so a late report about a file the user has already
        // moved past is dropped.
        connect(view, &DocumentView::problem, this, [this](const QString& path, const QString& reason) {
            if (path == m_shownFile)
                showProblem(tr("%1 cannot be shown: %2").arg(QFileInfo(path).fileName(), reason));
        });
    }
    setCurrentWidget(m_empty);

    // Until setWorkspace names the workspace's directories, both image conversions and office
    // output go into this pane's own temporary directory.
    m_image->setTempDir(m_ownTemp.path());
    m_office->setDirectories(m_ownTemp.path(), m_ownTemp.path());

    connect(m_report, &ReportPage::editFilesRequested, this, &ViewerPane::editFilesRequested);
    connect(m_browser, &BrowserPage::homeNavigated, this, &ViewerPane::homeNavigated);
    connect(m_browser, &BrowserPage::urlChanged, this, &ViewerPane::urlChanged);
}

// Members are destroyed before the QStackedWidget base deletes its children. Deleting the views
// here therefore stops them before m_ownTemp removes its directory.
ViewerPane::~ViewerPane() {
    // A conversion or a decode may still be writing into the own temporary directory: the pages
    // stop their engines before the directory is removed, so that nothing is left behind.
    qDeleteAll(std::as_const(m_views));
}

void ViewerPane::setWorkspace(const Workspace& workspace) {
    m_image->setTempDir(workspace.temp);
    m_office->setDirectories(workspace.temp, workspace.cache);
}

void ViewerPane::applySettings(const ViewerSettings& settings) {
    m_lowercaseNames = settings.lowercaseNames;
    m_image->applySettings(settings);
}

ViewerPage ViewerPane::currentPage() const {
    // Any widget that is not a DocumentView, which means the empty page, casts to null, is found
    // under no key and yields Empty.
    return m_views.key(qobject_cast<DocumentView*>(currentWidget()), ViewerPage::Empty);
}

void ViewerPane::activate(DocumentView* view) {
    // Only the page on top holds a document: sound stops, pictures and office documents go.
    for (DocumentView* other : std::as_const(m_views))
        if (other != view)
            other->release();
    // A null view brings up the empty page, and then every document page has been released.
    setCurrentWidget(view ? static_cast<QWidget*>(view) : m_empty);
}

void ViewerPane::clearEmptyPage() {
    m_problem->clear();
    m_waitingPicture->clear();
    m_waitingPicture->hide();
    m_waitingThumbnail = QImage();
}

void ViewerPane::showEmpty() {
    m_shownFile.clear();
    clearEmptyPage();
    activate(nullptr);
}

void ViewerPane::showWaiting(const QString& text, const QImage& thumbnail) {
    showEmpty();
    m_problem->setText(text);
    m_waitingThumbnail = thumbnail;
    fitWaitingPicture();
}

// The stored thumbnail scaled to the room the text leaves, as the picture will first be shown
// fitted; again whenever the pane changes its size.
void ViewerPane::fitWaitingPicture() {
    // Example: a pane of 800x600 whose label wants 60 pixels leaves room of 752x492. A 1000x500
    // thumbnail is then scaled by min(0.752, 0.984) to 752x376.
    const QSize room = size() - QSize(48, 48 + m_problem->sizeHint().height());
    // When the pane is smaller than the margins and the label, the room is empty and the picture
    // is hidden rather than scaled to nothing.
    if (m_waitingThumbnail.isNull() || room.isEmpty()) {
        m_waitingPicture->hide();
        return;
    }
    m_waitingPicture->setPixmap(
        QPixmap::fromImage(m_waitingThumbnail.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_waitingPicture->show();
}

void ViewerPane::resizeEvent(QResizeEvent* event) {
    QStackedWidget::resizeEvent(event);
    fitWaitingPicture();
}

bool ViewerPane::settleUnsavedMarks(QWidget* parent) {
    return m_image->annotations()->settleUnsavedMarks(parent);
}

void ViewerPane::showProblem(const QString& reason) {
    showEmpty();
    m_problem->setText(reason);
}

void ViewerPane::showHtml(const QString& path) {
    display(path, ViewerPage::Browser, ShowMode::Full);
}

void ViewerPane::showDocument(const QString& path, const QImage& preview) {
    const QFileInfo info(path);
    // The page is worked out before the existence check, but a missing file is reported first,
    // whatever its type.
    const std::optional<ViewerPage> page = fullDispatchPage(GetDocumentType(path, m_lists));
    if (!info.isFile()) {
        showProblem(tr("%1 was not found.").arg(info.fileName()));
        // Panels 0 to 3 are blanked so that no status text about the previous document stays
        // beside the red indicator for the missing one.
        for (int panel = 0; panel <= 3; ++panel)
            Q_EMIT panelText(panel, QString());
        Q_EMIT statusMessage(statusFileName(path, m_lowercaseNames), Indicator::Red);
        return;
    }
    if (!page) {
        // The wording depends on whether the name has a suffix at all, since a suffix-less file
        // can never match any extension list.
        showProblem(info.suffix().isEmpty()
                        ? tr("%1 cannot be shown here: a file without extension has no document type. "
                             "Edit Files opens it with the application that handles it.")
                              .arg(info.fileName())
                        : tr("%1 cannot be shown here: files ending in .%2 are not one of the repository's "
                             "document types. Edit Files opens it with the application that handles it.")
                              .arg(info.fileName(), info.suffix()));
        return;
    }
    display(path, *page, ShowMode::Full, preview);
}

void ViewerPane::viewFile(const QString& path) {
    const ViewerPage page = lightDispatchPage(GetDocumentType(path, m_lists));
    // Unlike showDocument, an unknown type or a report file in the light viewer gives a blank
    // empty page, with no message.
    if (page == ViewerPage::Empty)
        showEmpty();
    else if (!QFileInfo(path).isFile())
        showProblem(tr("%1 was not found.").arg(QFileInfo(path).fileName()));
    else
        display(path, page, ShowMode::Light);
}

void ViewerPane::display(const QString& path, ViewerPage page, ShowMode mode, const QImage& preview) {
    WaitCursor wait;
    DocumentView* view = m_views.value(page);
    clearEmptyPage();
    // The path is stored before the page starts loading, so a problem signal raised during
    // showFile already matches m_shownFile.
    m_shownFile = path;
    activate(view);
    // Only the image page takes the stored thumbnail as a preview. Every other page gets only the
    // path and the mode.
    if (page == ViewerPage::Image)
        imagePage()->showFile(path, mode, preview);
    else
        view->showFile(path, mode);
}

void ViewerPane::navigate(const QString& address) {
    // Text that is not a URL is taken as a local file path, resolved against the home directory.
    // An address that still does not form a valid URL leaves the pane unchanged.
    const QUrl url = QUrl::fromUserInput(address.trimmed(), QDir::homePath(), QUrl::AssumeLocalFile);
    if (!url.isValid())
        return;
    clearEmptyPage();
    activate(m_browser);
    // A remote address leaves shownFile empty, because no local file is on screen.
    m_shownFile = url.isLocalFile() ? url.toLocalFile() : QString();
    m_browser->navigate(url);
}

} // namespace orvo
