// The explorer's page list: listing a folder's pages in either style and opening a page.
#include "all_n_one_dlg.h"
#include "annotation_store.h"
#include "annotation_tools.h"
#include "app_context.h"
#include "depot.h"
#include "document_type.h"
#include "folder_pane.h"
#include "form_helpers.h"
#include "image_page.h"
#include "message_catalog.h"
#include "page_deletion.h"
#include "page_list_loader.h"
#include "page_list_style.h"
#include "page_listing.h"
#include "page_tiles.h"
#include "pages_pane.h"
#include "properties_dlg.h"
#include "rights.h"
#include "viewer_pane.h"

#include <QApplication>
#include <QFile>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

namespace {

// Notices the Esc key pressed in the explorer's window while a listing runs, and stops it.
class EscapeWatcher : public QObject {
public:
    // Installs the filter on the whole application, because a key press goes to whichever widget
    // has the focus rather than to the explorer; the destructor removes it, and m_escape lives
    // only from the start of a listing until listingEnded resets it, so Esc is watched only while
    // pages are being listed.
    EscapeWatcher(QWidget* window, PageListLoader* loader) : m_window(window), m_loader(loader) {
        qApp->installEventFilter(this);
    }
    ~EscapeWatcher() override { qApp->removeEventFilter(this); }

protected:
    // Always returns false, so Esc still reaches the widget it was meant for. Only a press whose
    // target widget lies in the explorer's own top-level window cancels the loader; Esc in a
    // separate window is ignored.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window() == m_window)
                m_loader->cancel();
        }
        return false;
    }

private:
    QWidget* m_window;
    PageListLoader* m_loader;
};

} // namespace

// The loader is created and connected once, at the first listing, so its signals never reach these
// slots twice; later listings reuse it, and a new list call replaces one still running.
void TAllNOneDlg::listFolder(int folderId) {
    if (!m_loader) {
        m_loader = new PageListLoader(m_ctx.dbLogin(), m_ctx.workspace.temp, this);
        connect(m_loader, &PageListLoader::progress, this, [this](int listed, int total) {
            Q_EMIT panelText(3, QString::number(listed) + '/' + QString::number(total));
        });
        connect(m_loader, &PageListLoader::pagesListed, this, &TAllNOneDlg::pagesListed);
        connect(m_loader, &PageListLoader::tilesReady, m_list->entries(), &PageListModel::setTiles);
        connect(m_loader, &PageListLoader::finished, this, &TAllNOneDlg::listingEnded);
    }
    // What waited for a listing this one replaces waits no more.
    m_whenListed.clear();
    // The style is taken when the listing starts, and pagesListed decides captions by it rather
    // than by the style in force when the pages arrive.
    m_listingIcons = m_list->listStyle() == PagesPane::Style::Icons;
    m_list->entries()->clear();
    Q_EMIT statusMessage(QString(), Indicator::Green);
    Q_EMIT panelText(3, QString());
    m_list->viewport()->setCursor(Qt::BusyCursor);
    // A listing that replaces one still under way keeps the watcher it already has.
    if (!m_escape)
        m_escape = std::make_unique<EscapeWatcher>(window(), m_loader);
    m_loader->list(folderId, m_rights, m_listingIcons, m_list->tilesInView());
}

// Captions always show in the report style, and in the icon style only when FShowText is 1. For
// example, icons with FShowText 0 give bare tiles with no names. Panel 3 then shows the rows
// listed against the loader's total, such as "40/52".
void TAllNOneDlg::pagesListed(const QVector<PageRef>& pages, int total) {
    PageListModel* model = m_list->entries();
    model->setCaptionsShown(!m_listingIcons || m_ctx.settings.FShowText == 1);
    // The icon style shows bare tiles until the tiles follow.
    QVector<PageListModel::Entry> entries;
    entries.reserve(pages.size());
    for (const PageRef& p : pages)
        entries.append({p, {}, {}});
    model->setEntries(std::move(entries));
    Q_EMIT panelText(3, QString::number(model->rowCount()) + '/' + QString::number(total));
    // The list is ready to work with; the tiles' thumbnails fill in behind.
    m_list->viewport()->unsetCursor();
}

// std::exchange empties m_whenListed before any step runs, so a step that calls whenListed or
// starts another listing works on a fresh list and is neither run twice nor lost.
void TAllNOneDlg::listingEnded() {
    m_escape.reset();
    m_list->viewport()->unsetCursor();
    const QVector<std::function<void()>> then = std::exchange(m_whenListed, {});
    for (const auto& step : then)
        step();
    Q_EMIT listingFinished();
}

// False before the first listing, because the loader does not exist yet.
bool TAllNOneDlg::isListing() const {
    return m_loader && m_loader->isListing();
}

// With no listing running, `then` runs at once. That is why tvDatabaseClick's plug-in event still
// fires when the folder clicked is already open and nothing is listed again.
void TAllNOneDlg::whenListed(std::function<void()> then) {
    if (isListing())
        m_whenListed.append(std::move(then));
    else
        then();
}

// Resetting m_currentFolderId stops tvDatabaseClick from skipping the folder that is already open,
// so it is listed again in the new style.
void TAllNOneDlg::Details1Click(bool icons) {
    m_list->setListStyle(icons ? PagesPane::Style::Icons : PagesPane::Style::Report);
    writeListStyle(m_ctx.user.name, icons);
    Q_EMIT listStyleChanged(icons);
    m_currentFolderId = -1;
    // Elsewhere the list is not on screen: what it held goes, and the next folder opened is listed
    // in this style.
    if (activeTab() != QLatin1String("TabSheetDB")) {
        m_list->entries()->clear();
        return;
    }
    tvDatabaseClick();
}

bool TAllNOneDlg::thumbnailsShown() const {
    return m_list->listStyle() == PagesPane::Style::Icons;
}

// Sets the style only; the list is not filled again here.
void TAllNOneDlg::restoreListStyle() {
    const bool icons = readListStyle(m_ctx.user.name);
    m_list->setListStyle(icons ? PagesPane::Style::Icons : PagesPane::Style::Report);
    Q_EMIT listStyleChanged(icons);
}

// The mode changes and commandsChanged fires even when no page is highlighted.
void TAllNOneDlg::lvDatabaseClick() {
    m_mode = ExplorerMode::Database;
    Q_EMIT commandsChanged();
    const std::optional<PageRef> page = m_list->selectedPage();
    if (!page)
        return;
    // Unsaved marks give way only as the user answers; kept, their page stays highlighted.
    if (page->documentId != m_shownDocumentId && !m_viewer->settleUnsavedMarks(this)) {
        // The highlight goes back to the row of the page on screen; if that page is no longer
        // listed, rowOf gives -1 and the index is invalid.
        m_list->setCurrentIndex(m_list->model()->index(m_list->entries()->rowOf(m_shownPageId), 0));
        return;
    }
    for (int panel = 0; panel <= 5; ++panel)
        Q_EMIT panelText(panel, QString());
    // The properties dialog shows the one highlighted page, or the group of them.
    // The group starts in list order; the user may drag it into another.
    const QVector<PageRef> highlighted = m_list->selectedPages();
    if (highlighted.size() > 1) {
        m_props->GroupProp(highlighted);
    } else {
        m_props->PageProp(page->pageId);
    }
    // A click on the page already shown updates the properties dialog but fetches nothing.
    if (page->documentId == m_shownDocumentId)
        return;
    m_ctx.audit.AppendAuditRecord(audit::OpenDocument, page->name, page->documentId);
    m_shownDocumentId = page->documentId;
    m_shownPageId = page->pageId;
    // An empty m_shownFile marks the document as on its way. Resetting m_awaitedDocumentId makes a
    // worker still fetching an earlier document discard its result.
    m_shownFile.clear();
    m_awaitedDocumentId = -1;
    const std::optional<DocumentTypeLists> lists = readDocumentTypeLists(m_ctx.db);
    if (lists)
        m_viewer->setTypeLists(*lists);
    const QImage thumbnail = storedThumbnail(*page, lists ? &*lists : nullptr);
    QString error;
    std::optional<DocumentFetch> fetch;
    {
        WaitCursor wait;
        Depot depot(m_ctx.db, m_ctx.audit, m_ctx.user, m_ctx.workspace);
        fetch = depot.prepareFetch(page->documentId, m_ctx.workspace.temp, &error);
        if (fetch && fetch->size <= kFetchAtOnce) {
            showFetchedDocument(*page, fetch->run(&error), error, thumbnail);
            return;
        }
    }
    // prepareFetch failed: the viewer shows the problem with prepareFetch's error.
    if (!fetch) {
        showFetchedDocument(*page, QString(), error, thumbnail);
        return;
    }
    // A large document comes on a worker, its thumbnail shown meanwhile; the user may click on.
    m_awaitedDocumentId = page->documentId;
    // The size is shown in MB with no decimals; 20971520 bytes reads "20 MB".
    m_viewer->showWaiting(
        tr("%1 (%2 MB) is on its way...").arg(page->name).arg(double(fetch->size) / (1024 * 1024), 0, 'f', 0),
        thumbnail);
    Q_EMIT statusMessage(tr("Fetching %1").arg(page->name), Indicator::Blue);
    Q_EMIT commandsChanged();
    // No second worker starts for a document already being fetched. Because m_awaitedDocumentId
    // now names it, the earlier worker's result is shown when it arrives.
    if (m_fetching.contains(page->documentId))
        return; // on its way already, after a click elsewhere meanwhile
    m_fetching.insert(page->documentId);
    // Into a directory of its own: a fetch made meanwhile on the window's thread (a print, an
    // export of the same page) never writes over the worker's files.
    fetch->directory = m_ctx.workspace.temp + QStringLiteral("/arriving");
    auto* watcher = new QFutureWatcher<std::pair<QString, QString>>(this);
    const PageRef awaited = *page;
    // Runs on the window's thread. The result is shown only if this document is still both awaited
    // and current; any other finished fetch is dropped after its m_fetching entry is cleared.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, awaited, thumbnail] {
        watcher->deleteLater();
        m_fetching.remove(awaited.documentId);
        const auto [path, error] = watcher->result();
        if (awaited.documentId != m_awaitedDocumentId || awaited.documentId != m_shownDocumentId)
            return; // the user went on to another page meanwhile
        m_awaitedDocumentId = -1;
        showFetchedDocument(awaited, path, error, thumbnail);
    });
    // The lambda copies the fetch by value, so the worker never touches the local optional, which
    // is gone by the time the worker runs.
    watcher->setFuture(QtConcurrent::run([fetch = *fetch] {
        QString error;
        QString path = fetch.run(&error);
        return std::pair(path, error);
    }));
}

// A document counts as opened only when the path is non-empty and the file exists. The plug-in
// event fires only in that case, and marks are loaded only when the viewer chose its image page.
void TAllNOneDlg::showFetchedDocument(const PageRef& page, const QString& path, const QString& error,
                                      const QImage& thumbnail) {
    m_shownFile = path;
    const bool opened = !m_shownFile.isEmpty() && QFile::exists(m_shownFile);
    if (!opened) {
        // Nothing is on screen, so the next click fetches it again.
        m_shownDocumentId = -1;
        m_viewer->showProblem(tr("%1 cannot be shown: %2").arg(page.name, error));
        Q_EMIT statusMessage(GetResString(3), Indicator::Blue);
    } else {
        m_viewer->showDocument(m_shownFile, thumbnail);
        if (m_viewer->currentPage() == ViewerPage::Image)
            showAnnotations(page);
    }
    Q_EMIT commandsChanged();
    if (opened)
        Q_EMIT pluginEvent(kDocumentOpenedEvent);
}

// The document type comes from the extension alone, checked on a dummy file name built from it.
// The cache is filled for this one page, and an empty bitmap path gives a null image.
QImage TAllNOneDlg::storedThumbnail(const PageRef& page, const DocumentTypeLists* types) {
    if (!types || GetDocumentType("__." + page.ext, *types) != DocumentType::Graphics)
        return {};
    ThumbnailCache cache(m_ctx.db, m_ctx.workspace.temp);
    cache.fill({page});
    const QString bitmap = cache.bitmapFor(page.documentId);
    return bitmap.isEmpty() ? QImage() : QImage(bitmap);
}

// The rights come from the highlighted page as it was listed, or 0 when none is highlighted, which
// turns off modifying and history. A failed load is reported, yet the marks it returned are still
// loaded into the set.
void TAllNOneDlg::showAnnotations(const PageRef& page) {
    const int rights = highlightedPageRights().value_or(0);
    m_viewer->imagePage()->setAnnotationRights(true, IsBitOn(rights, right::ModifyAnnotations),
                                               IsBitOn(rights, right::AnnotationHistory));
    AnnotationStore store(m_ctx.db, m_ctx.audit, m_ctx.user, m_ctx.workspace);
    QList<AnnotationMark> marks;
    QString error;
    if (!store.load(page.documentId, &marks, &error))
        Q_EMIT statusMessage(error, Indicator::Red);
    m_viewer->imagePage()->annotations()->layer()->set()->load(marks);
}

// If the user keeps unsaved marks, the saved set is not shown.
void TAllNOneDlg::showAnnotationSet(const QString& signature) {
    if (!m_viewer->settleUnsavedMarks(this))
        return;
    AnnotationStore store(m_ctx.db, m_ctx.audit, m_ctx.user, m_ctx.workspace);
    QList<AnnotationMark> marks;
    QString error;
    if (store.loadSet(signature, &marks, &error))
        m_viewer->imagePage()->annotations()->layer()->set()->load(marks);
    else
        Q_EMIT statusMessage(error, Indicator::Red);
}

// Saves onto the page on screen, found by m_shownPageId. Row is -1 when no document is shown or
// when that page has left the list.
void TAllNOneDlg::Save1Click() {
    if (m_mode == ExplorerMode::Routing) {
        Q_EMIT routedAnnotationsSaveRequested();
        return;
    }
    // The marks belong to the page on screen, whichever entry is highlighted now.
    const int row = m_shownDocumentId < 0 ? -1 : m_list->entries()->rowOf(m_shownPageId);
    if (row < 0) {
        Q_EMIT statusMessage(tr("The annotations cannot be saved: no page of the list is on screen."),
                             Indicator::Red);
        return;
    }
    const PageRef page = m_list->entries()->page(row);
    // The right as it stands now, not as the page was listed; a page deleted meanwhile leaves the
    // list instead.
    const std::optional<int> rights = recheckPage(page);
    if (!rights)
        return;
    if (!IsBitOn(*rights, right::ModifyAnnotations)) {
        Q_EMIT statusMessage(GetResString(44) + ' ' + page.name, Indicator::Red);
        return;
    }
    AnnotationSet* set = m_viewer->imagePage()->annotations()->layer()->set();
    AnnotationStore store(m_ctx.db, m_ctx.audit, m_ctx.user, m_ctx.workspace);
    QString error;
    WaitCursor wait;
    if (store.save(m_shownDocumentId, set->marks(), page.name, true, &error)) {
        set->markSaved();
        Q_EMIT statusMessage(tr("The annotations of %1 are saved.").arg(page.name), Indicator::Blue);
    } else {
        Q_EMIT statusMessage(tr("The annotations of %1 could not be saved: %2").arg(page.name, error),
                             Indicator::Red);
    }
}

// Checked pages that refreshSecurity reports as deleted leave the list and, if shown, the viewer
// before the vector is returned.
QVector<PageRef> TAllNOneDlg::checkedPages() {
    QVector<PageRef> pages = m_list->entries()->checkedPages();
    dropGonePages(refreshSecurity(m_ctx.db, pages));
    return pages;
}

// When the page on screen is among the gone pages, the viewer is cleared along with both shown
// IDs. lvDatabaseMouseUp then refreshes the checked count in panel 3.
void TAllNOneDlg::dropGonePages(const QVector<PageRef>& gone) {
    if (gone.isEmpty())
        return;
    QStringList names;
    for (const PageRef& page : gone) {
        m_list->entries()->removePage(page.pageId);
        if (page.pageId == m_shownPageId) {
            m_viewer->showEmpty();
            m_shownDocumentId = -1;
            m_shownPageId = -1;
        }
        names << page.name;
    }
    lvDatabaseMouseUp(); // the checked count
    Q_EMIT commandsChanged();
    Q_EMIT statusMessage(tr("No longer exists (deleted meanwhile), taken out of the list: %1")
                             .arg(names.join(QStringLiteral(", "))),
                         Indicator::Blue);
}

// Does nothing while no folder is selected in the tree. The callback runs once for each page
// deleted: it clears the viewer when that page's document is on screen and shows progress such as
// "3/10".
void TAllNOneDlg::DeleteImages(const QSet<int>& pageIds) {
    if (m_tree->selectedFolderId() < 0)
        return;
    WaitCursor wait;
    Depot depot(m_ctx.db, m_ctx.audit, m_ctx.user, m_ctx.workspace);
    deleteListedPages(*m_list->entries(), pageIds, depot, m_ctx.db,
                      [this](const PageRef& page, int done, int total) {
                          if (page.documentId == m_shownDocumentId) {
                              m_viewer->showEmpty();
                              m_shownDocumentId = -1;
                          }
                          Q_EMIT statusMessage(GetResString(23) + ' ' + QString::number(done) + '/' +
                                                   QString::number(total),
                                               Indicator::Blue);
                      });
}

// depotId is set to -1 first, so an early return leaves it at -1 and `name` unchanged. Only the
// Database mode fetches, on the window's thread whatever the document's size.
QString TAllNOneDlg::CurrentSelection(int* depotId, QString* name) {
    *depotId = -1;
    const std::optional<PageRef> page = m_list->selectedPage();
    if (m_mode != ExplorerMode::Database || !page)
        return {};
    *depotId = page->documentId;
    *name = page->name;
    Depot depot(m_ctx.db, m_ctx.audit, m_ctx.user, m_ctx.workspace);
    const QString path = depot.GetDocumentFromServer(*depotId, m_ctx.workspace.temp);
    if (!path.isEmpty() && QFile::exists(path))
        return path;
    Q_EMIT statusMessage(GetResString(3), Indicator::Blue);
    return {};
}

// Panel 3 shows the checked count with resource string 20 after it.
void TAllNOneDlg::lvDatabaseMouseUp() {
    Q_EMIT panelText(3, QString::number(m_list->entries()->checkedCount()) + ' ' + GetResString(20));
}

} // namespace orvo
