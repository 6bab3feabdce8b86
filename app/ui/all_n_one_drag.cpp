#include "all_n_one_dlg.h"

#include "app_context.h"
#include "folder_ops.h"
#include "folder_pane.h"
#include "folder_tree_model.h"
#include "page_edits.h"
#include "pages_pane.h"
#include "schema.h"

namespace orvo {

// Pages dragged from the list copy onto a folder, folders dragged in the tree move, captions
// edited in the list rename pages.
void TAllNOneDlg::connectDragAndDrop() {
    m_tree->setPageSource(m_list);
    connect(m_tree, &FolderPane::pagesDropped, this, &TAllNOneDlg::CopyImages);
    connect(m_tree, &FolderPane::folderDropped, this, &TAllNOneDlg::SetNewParent);
    connect(m_list->entries(), &PageListModel::renameRequested, this, &TAllNOneDlg::lvDatabaseEdited);
}

void TAllNOneDlg::enableDrags() {
    m_list->setPagesDraggable(IsBitOn(m_rights.globalRights(), right::CopyFiles));
    m_tree->setFoldersDraggable(IsBitOn(m_rights.globalRights(), right::MoveFolders));
}

bool TAllNOneDlg::IsCopyOperationValid(int targetId, int sourceId) {
    if (targetId != sourceId)
        return true;
    Q_EMIT helpRequested(24);
    return false;
}

int TAllNOneDlg::CopyImages(int targetId) {
    const int sourceId = m_currentFolderId;
    if (targetId < 0 || sourceId < 0 || !IsCopyOperationValid(targetId, sourceId))
        return 0;
    // The copies show when the target is opened; the list and the tree stay as they are.
    try {
        return int(copyPages(m_ctx.db, m_ctx.audit, m_list->selectedPages(), targetId).size());
    } catch (const CounterError& e) {
        Q_EMIT statusMessage(QString::fromUtf8(e.what()), Indicator::Red);
        return 0;
    }
}

bool TAllNOneDlg::SetNewParent(int id, int newParentId) {
    FolderOps ops(m_ctx.db, m_ctx.audit, m_ctx.user);
    if (!ops.moveFolder(id, newParentId))
        return false;
    // The tree shows at once what FOLDERS now holds.
    if (!m_tree->folderModel()->moveFolder(id, newParentId))
        RefreshFoldersTree();
    m_tree->selectFolder(id);
    if (id == m_currentFolderId)
        ShowTree();
    return true;
}

void TAllNOneDlg::lvDatabaseEdited(int pageId, const QString& oldName, const QString& newName) {
    // The list shows only what was written: a refused name keeps the old caption and says why.
    QString error;
    if (renamePage(m_ctx.db, m_ctx.audit, pageId, oldName, newName, &error)) {
        m_list->entries()->setPageName(pageId, newName);
    } else if (!error.isEmpty()) {
        Q_EMIT statusMessage(tr("%1 was not renamed: %2").arg(oldName, error), Indicator::Red);
    } else if (const int row = m_list->entries()->rowOf(pageId); row >= 0) {
        // Taken out once the edit is done with its row.
        QMetaObject::invokeMethod(
            this, [this, page = m_list->entries()->page(row)] { dropGonePages({page}); },
            Qt::QueuedConnection);
    }
}

} // namespace orvo
