// The explorer's folder commands: opening, creating, renaming and deleting drawers and folders.
#include "all_n_one_dlg.h"
#include "app_context.h"
#include "folder_ops.h"
#include "folder_pane.h"
#include "folder_tree_model.h"
#include "message_box.h"
#include "message_catalog.h"
#include "page_deletion.h"
#include "page_listing.h"
#include "pages_pane.h"
#include "properties_dlg.h"
#include "schema.h"
#include "viewer_pane.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFolders, "orvo.folders")

namespace orvo {

void TAllNOneDlg::tvDatabaseClick() {
    // Unsaved marks give way only as the user answers; kept, their folder stays selected.
    if (!m_viewer->settleUnsavedMarks(this)) {
        if (m_currentFolderId >= 0)
            m_tree->selectFolder(m_currentFolderId);
        return;
    }
    m_viewer->showEmpty();
    m_shownDocumentId = -1;
    m_mode = ExplorerMode::Database;
    Q_EMIT commandsChanged();
    const int id = m_tree->selectedFolderId();
    if (id < 0 || id == m_currentFolderId)
        return;
    m_ctx.audit.AppendAuditRecord(audit::OpenFolder, m_tree->findFolder(id).data().toString(), id);
    listFolder(id);
    ShowTree();
    m_currentFolderId = id;
    m_props->FolderProp(id);
    // The plug-ins hear of the folder once its pages are listed.
    whenListed([this] {
        Q_EMIT commandsChanged();
        Q_EMIT pluginEvent(kFolderOpenedEvent);
    });
}

QString TAllNOneDlg::ShowTree() {
    const QString path = m_tree->selectedPath();
    if (path.isEmpty())
        return {};
    Q_EMIT captionChanged(path);
    return path;
}

void TAllNOneDlg::CreateNewDrawer(bool asSubFolder) {
    if (!IsBitOn(m_rights.globalRights(), right::CreateFolder))
        return;
    const int parentId = asSubFolder ? qMax(0, m_tree->selectedFolderId()) : 0;
    FolderOps ops(m_ctx.db, m_ctx.audit, m_ctx.user);
    try {
        const int id = ops.CreateNewDrawer(parentId, GetResString(19));
        if (id == 0) {
            Q_EMIT statusMessage(GetResString(57), Indicator::Red);
            return;
        }
        m_tree->addFolderNode(parentId, id, GetResString(19) + QString::number(id));
        // The new folder is shown with its name open for the user's own.
        m_tree->renameFolder(id);
    } catch (const CounterError& e) {
        qCWarning(lcFolders) << e.what();
        Q_EMIT statusMessage(GetResString(57), Indicator::Red);
    }
}

void TAllNOneDlg::CreateNewFolder() {
    if (m_tree->selectedFolderId() >= 0)
        CreateNewDrawer(true);
}

void TAllNOneDlg::RenameFolder1Click() {
    if (const int id = m_tree->selectedFolderId(); id >= 0)
        m_tree->renameFolder(id);
}

void TAllNOneDlg::tvDatabaseEdited(int id, const QString& oldName, const QString& newName) {
    FolderOps ops(m_ctx.db, m_ctx.audit, m_ctx.user);
    QString error;
    if (!ops.renameFolder(id, oldName, newName, &error)) {
        // Too long, gone or not written: the tree keeps showing what the database has.
        Q_EMIT statusMessage(error.isEmpty() ? GetResString(57) : error, Indicator::Red);
        return;
    }
    m_tree->folderModel()->setFolderName(id, newName);
    if (m_tree->selectedFolderId() == id)
        ShowTree();
}

void TAllNOneDlg::mnuDeleteClick() {
    const int id = m_tree->selectedFolderId();
    if (id < 0 || !IsBitOn(m_rights.globalRights(), right::DeleteFolder))
        return;
    FolderOps ops(m_ctx.db, m_ctx.audit, m_ctx.user);
    if (ops.folderCount() <= 1) {
        catalogMessageBox(this, 21, QMessageBox::Critical);
        return;
    }
    if (m_ctx.settings.ConfDelF == 1 &&
        catalogMessageBox(this, 22, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::No) != QMessageBox::Yes)
        return;
    if (ops.IsFolderLocked(id)) {
        Q_EMIT statusMessage(GetResString(5), Indicator::Red);
        return;
    }
    if (trashEnabled())
        return trashFolder(id);
    // Nothing is deleted unless the folder itself can go: sub-folders (shown or not) keep it,
    // and so do pages this user may not delete or not even see.
    if (m_tree->folderModel()->hasChildren(m_tree->findFolder(id)) || ops.childFolderCount(id) != 0) {
        Q_EMIT statusMessage(GetResString(56), Indicator::Red);
        return;
    }
    m_currentFolderId = -1;
    tvDatabaseClick();
    // The pages go once they are listed; Esc leaves some unlisted, and the folder then stays.
    whenListed([this, id] { deleteListedFolder(id); });
}

void TAllNOneDlg::deleteListedFolder(int id) {
    // Not opened (its viewer's marks were kept), or the user went elsewhere meanwhile.
    if (m_currentFolderId != id)
        return;
    FolderOps ops(m_ctx.db, m_ctx.audit, m_ctx.user);
    QVector<PageRef> listed = m_list->entries()->pages();
    dropGonePages(refreshSecurity(m_ctx.db, listed));
    const QSet<int> deletable = deletablePageIds(listed, m_rights);
    if (ops.pageRowCount(id) != deletable.size()) {
        Q_EMIT statusMessage(GetResString(56), Indicator::Red);
        return;
    }
    DeleteImages(deletable);
    m_list->entries()->clear();
    m_currentFolderId = -1;
    if (!ops.DeleteFolder(id)) {
        // A page or folder added meanwhile by another workstation keeps the folder.
        Q_EMIT statusMessage(GetResString(56), Indicator::Red);
        return;
    }
    m_tree->folderModel()->removeFolder(id);
    Q_EMIT captionChanged(QString()); // no folder is open any more
    Q_EMIT commandsChanged();
}

bool TAllNOneDlg::showFolderAndPage(int folderId, int pageId, bool open) {
    const QModelIndex node = m_tree->findFolder(folderId);
    if (!node.isValid())
        return false; // not in the tree: the user may not view it
    m_tree->setCurrentIndex(node);
    m_tree->scrollTo(node);
    tvDatabaseClick();
    if (pageId <= 0)
        return true;
    whenListed([this, folderId, pageId, open] {
        const int row = m_list->entries()->rowOf(pageId);
        if (m_currentFolderId != folderId || row < 0)
            return;
        const QModelIndex entry = m_list->entries()->index(row, 0);
        m_list->selectionModel()->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect);
        m_list->scrollTo(entry);
        if (open)
            lvDatabaseClick();
    });
    return true;
}

} // namespace orvo
