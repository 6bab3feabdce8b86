// The explorer's page list: listing a folder's pages in either style and opening a page.
#include "all_n_one_dlg.h"
#include "app_context.h"
#include "depot.h"
#include "document_type.h"
#include "folder_pane.h"
#include "message_catalog.h"
#include "page_listing.h"
#include "pages_pane.h"
#include "viewer_pane.h"
#include "zip_archive.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QStandardItemModel>

namespace orvo {

namespace {

// Notices the Esc key anywhere in the program while a listing runs.
class EscapeWatcher : public QObject {
public:
    // Filters every event of the application while the watcher lives, and the destructor removes
    // the filter, so a watcher on the stack covers exactly one listing.
    EscapeWatcher() { qApp->installEventFilter(this); }
    ~EscapeWatcher() override { qApp->removeEventFilter(this); }
    bool pressed = false;

protected:
    // Only records Esc; returning false lets the key reach its normal target as well.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            pressed = true;
        return false;
    }
};

// Icon-theme names for page tiles; Unknown falls through to the generic icon.
const char* typeIconName(DocumentType type) {
    switch (type) {
    case DocumentType::Graphics:
        return ""; // an image without a thumbnail gets a bare tile
    case DocumentType::Ole:
        return "x-office-drawing";
    case DocumentType::Word:
        return "x-office-document";
    case DocumentType::Excel:
        return "x-office-spreadsheet";
    case DocumentType::Multimedia:
        return "video-x-generic";
    case DocumentType::Internet:
        return "text-html";
    case DocumentType::Text:
        return "text-x-generic";
    case DocumentType::CrystalReport:
        return "x-office-presentation";
    case DocumentType::Unknown:
        break;
    }
    return "application-x-generic";
}

} // namespace

// The stop flag is taken by reference, so an Esc seen during processEvents ends the loop part-way.
// Each missing thumbnail arrives as a zip archive. It is written into the document's work
// directory and unzipped there, and the bitmap is renamed to the cache path that listFolder
// checks. If the write fails, that document is skipped and no cached file is left, so the next
// icon listing asks for it again.
void TAllNOneDlg::cacheThumbnails(const QVector<PageRow>& rows, const bool& stop) {
    // Thumbnails already taken out by an earlier listing are reused; only the others are read.
    QVector<int> missing;
    for (const PageRow& r : rows)
        if (!QFile::exists(cachedThumbnailPath(m_ctx.workspace.temp, r.depotId)))
            missing.append(r.depotId);
    const QHash<int, QByteArray> archives = readThumbnails(m_ctx.db, missing);
    int done = 0;
    for (auto it = archives.begin(); it != archives.end() && !stop; ++it) {
        // Events are pumped on the 32nd, 64th and later archives; only there can the Esc flag
        // change.
        if (++done % 32 == 0)
            QApplication::processEvents();
        const QString dir = Depot::workDir(m_ctx.workspace.temp, it.key());
        QDir().mkpath(dir);
        QFile archive(dir + "/thumb.ZIP");
        if (!archive.open(QIODevice::WriteOnly) || archive.write(it.value()) != it.value().size())
            continue;
        archive.close();
        const QString bitmap = Depot::UnzipThumbnail(archive.fileName(), dir);
        if (!bitmap.isEmpty())
            QFile::rename(bitmap, cachedThumbnailPath(m_ctx.workspace.temp, it.key()));
    }
}

// The list is cleared first, so a failed query leaves it empty. Rows without the view right are
// skipped but still count in the total: with 100 rows and 10 hidden, panel 3 ends at 90/100. Esc
// stops adding rows, and the list shows the rows gathered so far.
void TAllNOneDlg::listFolder(int folderId) {
    const bool icons = m_list->listStyle() == PagesPane::Style::Icons;
    m_list->clearEntries();
    Q_EMIT statusMessage(QString(), Indicator::Green);
    Q_EMIT panelText(3, QString());
    QVector<PageRow> rows;
    if (!listFolderPages(m_ctx.db, folderId, &rows))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    EscapeWatcher esc;
    // Thumbnails are fetched only for the icon style; the report style never touches the cache.
    if (icons)
        cacheThumbnails(rows, esc.pressed);
    const auto lists = readDocumentTypeLists(m_ctx.db);

    QList<QStandardItem*> items;
    const QString total = '/' + QString::number(rows.size());
    for (int i = 0; i < rows.size() && !esc.pressed; ++i) {
        // Keep the window alive; every few rows is enough to see Esc and repaint.
        if (i % 32 == 0)
            QApplication::processEvents();
        const PageRow& r = rows[i];
        if (!IsBitOn(m_rights.objectRights(r.security), right::ViewPage))
            continue;
        // In icon style the caption is blank unless FShowText is 1. The name is still kept in
        // SortRole, and listedPages and DeleteImages read it back from there.
        auto* item = new QStandardItem(icons && m_ctx.settings.FShowText != 1 ? QString() : r.name);
        item->setData(pageEntryData(r.depotId, r.ext, r.pageId), PagesPane::EntryDataRole);
        item->setData(r.name, PagesPane::SortRole);
        item->setCheckable(true);
        item->setEditable(false);
        if (icons) {
            const QString thumb = cachedThumbnailPath(m_ctx.workspace.temp, r.depotId);
            item->setData(QFile::exists(thumb) ? thumb : QString(), PagesPane::ThumbnailRole);
            // When readDocumentTypeLists yields nothing, every page gets the generic icon.
            const DocumentType type = lists ? GetDocumentType("__." + r.ext, *lists) : DocumentType::Unknown;
            item->setData(QString::fromLatin1(typeIconName(type)), PagesPane::TypeIconRole);
        }
        items.append(item);
        // Progress goes to panel 3 after every 64 added items, and once more after the loop with
        // the final count.
        if (items.size() % 64 == 0)
            Q_EMIT panelText(3, QString::number(items.size()) + total);
    }
    m_list->setEntries(items);
    Q_EMIT panelText(3, QString::number(items.size()) + total);
    QApplication::restoreOverrideCursor();
}

// The remembered folder is reset before tvDatabaseClick, as forgetCurrent does, so the click loads
// the folder again in the new style.
void TAllNOneDlg::Details1Click(bool icons) {
    m_list->setListStyle(icons ? PagesPane::Style::Icons : PagesPane::Style::Report);
    m_currentFolderId = -1;
    tvDatabaseClick();
}

// The mode switches to Database and commandsChanged fires even when nothing parsable is selected.
// Clicking the page already shown clears the panels but neither fetches it again nor writes
// another audit record. The id is stored before the fetch, so a document that failed to load stays
// "shown" until forgetCurrent or a deletion clears it.
void TAllNOneDlg::lvDatabaseClick() {
    m_mode = ExplorerMode::Database;
    Q_EMIT commandsChanged();
    int depotId = 0, pageId = 0;
    if (!parsePageEntry(m_list->selectedEntryData(), &depotId, &pageId))
        return;
    for (int panel = 0; panel <= 5; ++panel)
        Q_EMIT panelText(panel, QString());
    if (depotId == m_shownDocumentId)
        return;
    m_ctx.audit.AppendAuditRecord(audit::OpenDocument, m_list->selectedCaption(), depotId);
    m_shownDocumentId = depotId;
    m_shownPageId = pageId;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Depot depot(m_ctx.db, m_ctx.audit, m_ctx.user, m_ctx.workspace);
    m_shownFile = depot.GetDocumentFromServer(depotId, m_ctx.workspace.temp);
    if (m_shownFile.isEmpty() || !QFile::exists(m_shownFile)) {
        m_viewer->showEmpty();
        Q_EMIT statusMessage(GetResString(3), Indicator::Blue);
    } else {
        if (const auto lists = readDocumentTypeLists(m_ctx.db))
            m_viewer->setTypeLists(*lists);
        m_viewer->showDocument(m_shownFile);
    }
    QApplication::restoreOverrideCursor();
    Q_EMIT commandsChanged();
}

QVector<CheckedPage> TAllNOneDlg::checkedPages() const {
    return listedPages(true);
}

QVector<CheckedPage> TAllNOneDlg::allListedPages() const {
    return listedPages(false);
}

// Works in two passes. The first collects entries and page ids; entries that do not parse are left
// out. The second fills each page's security from one batched read by id. A page with no security
// row gets an empty string from QHash::value.
QVector<CheckedPage> TAllNOneDlg::listedPages(bool checkedOnly) const {
    QVector<CheckedPage> pages;
    QVariantList ids;
    const QStandardItemModel* model = m_list->entries();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QStandardItem* item = model->item(r);
        int depotId = 0, pageId = 0;
        if ((checkedOnly && item->checkState() != Qt::Checked) ||
            !parsePageEntry(item->data(PagesPane::EntryDataRole).toString(), &depotId, &pageId))
            continue;
        pages.append({item->data(PagesPane::EntryDataRole).toString(),
                      item->data(PagesPane::SortRole).toString(),
                      {}});
        ids << pageId;
    }
    // Group lists are read afresh, so a grant made meanwhile counts at once.
    const QHash<int, QString> security = readPageSecurity(m_ctx.db, ids);
    for (CheckedPage& p : pages) {
        int depotId = 0, pageId = 0;
        parsePageEntry(p.entryData, &depotId, &pageId);
        p.security = security.value(pageId);
    }
    return pages;
}

// Does nothing unless a tree item is selected. r advances only past kept rows, because removeRow
// shifts the next row into r. Requested ids not in the list are ignored, so the "done/total" count
// can stop short of the total. Deleting the shown document empties the viewer and clears its id.
void TAllNOneDlg::DeleteImages(const QSet<int>& pageIds) {
    if (m_tree->selectedItems().isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Depot depot(m_ctx.db, m_ctx.audit, m_ctx.user, m_ctx.workspace);
    QStandardItemModel* model = m_list->entries();
    const QString total = '/' + QString::number(pageIds.size());
    int done = 0;
    for (int r = 0; r < model->rowCount();) {
        int depotId = 0, pageId = 0;
        parsePageEntry(model->item(r)->data(PagesPane::EntryDataRole).toString(), &depotId, &pageId);
        if (!pageIds.contains(pageId)) {
            ++r;
            continue;
        }
        depot.DeletePage(pageId, depotId, model->item(r)->data(PagesPane::SortRole).toString());
        if (depotId == m_shownDocumentId) {
            m_viewer->showEmpty();
            m_shownDocumentId = -1;
        }
        Q_EMIT statusMessage(GetResString(23) + ' ' + QString::number(++done) + total, Indicator::Blue);
        model->removeRow(r);
        if (done % 16 == 0)
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    QApplication::restoreOverrideCursor();
}

// Returns the local path of the selected page's document. It returns empty outside database mode,
// when nothing parsable is selected, or when the fetch fails. depotId is set to -1 before the
// checks, and name is left unchanged on the first two early returns. Unlike lvDatabaseClick, it
// fetches on every call and writes no audit record.
QString TAllNOneDlg::CurrentSelection(int* depotId, QString* name) {
    int pageId = 0;
    *depotId = -1;
    if (m_mode != ExplorerMode::Database || !parsePageEntry(m_list->selectedEntryData(), depotId, &pageId))
        return {};
    *name = m_list->selectedCaption();
    Depot depot(m_ctx.db, m_ctx.audit, m_ctx.user, m_ctx.workspace);
    const QString path = depot.GetDocumentFromServer(*depotId, m_ctx.workspace.temp);
    if (!path.isEmpty() && QFile::exists(path))
        return path;
    Q_EMIT statusMessage(GetResString(3), Indicator::Blue);
    return {};
}

void TAllNOneDlg::lvDatabaseMouseUp() {
    // Puts the number of checked entries in panel 3, followed by a message string.
    Q_EMIT panelText(3, QString::number(m_list->checkedCount()) + ' ' + GetResString(20));
}

} // namespace orvo
