#include "all_n_one_dlg.h"

#include "app_context.h"
#include "folder_ops.h"
#include "folder_pane.h"
#include "folder_tree_model.h"
#include "page_edits.h"
#include "pages_pane.h"

namespace orvo {

// Pages dragged from the list copy onto a folder (move with Shift), folders dragged in the tree
// move, captions edited in the list rename pages.
void TAllNOneDlg::connectDragAndDrop() {
    m_tree->setPageSource(m_list);
    connect(m_tree, &FolderPane::pagesDropped, this, [this](int targetId, bool move) {
        if (move)
            transferPages(m_list->selectedPages(), m_currentFolderId, targetId, true);
        else
            CopyImages(targetId);
    });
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
    return transferPages(m_list->selectedPages(), m_currentFolderId, targetId, false);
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
