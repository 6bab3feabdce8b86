// The explorer and the trash: deleted pages and folders go to it while it is on, and Ctrl+Z in the
// tree or the page list brings back the last deletion of this session.
#include "all_n_one_dlg.h"
#include "app_context.h"
#include "folder_pane.h"
#include "folder_tree_model.h"
#include "form_helpers.h"
#include "message_box.h"
#include "message_catalog.h"
#include "page_list_model.h"
#include "pages_pane.h"
#include "trash_bin.h"
#include "trash_view_model.h"
#include "viewer_pane.h"

#include <QKeyEvent>

namespace orvo {

namespace {

// Ctrl+Z for the widget it watches, while that has the focus: the key is taken before any
// shortcut of the window sees it, so the viewer's Undo keeps it everywhere else.
class UndoKey : public QObject {
public:
    UndoKey(QObject* parent, std::function<void()> undo) : QObject(parent), m_undo(std::move(undo)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Undo))
            return false;
        event->accept();
        if (event->type() == QEvent::KeyPress)
            m_undo();
        return true;
    }

private:
    std::function<void()> m_undo;
};

QString pageNames(const QVector<PageRef>& pages) {
    QStringList names;
    for (const PageRef& p : pages)
        names << p.name;
    return names.join('\n');
}

// Whether `node` is `top` or lies below it.
bool isWithin(QModelIndex node, const QModelIndex& top) {
    for (; node.isValid(); node = node.parent())
        if (node == top)
            return true;
    return false;
}

} // namespace

void TAllNOneDlg::installUndoKey() {
    for (QWidget* w : {static_cast<QWidget*>(m_tree), static_cast<QWidget*>(m_list)})
        w->installEventFilter(new UndoKey(w, [this] { undoLastDeletion(); }));
}

bool TAllNOneDlg::trashEnabled() {
    return TrashBin(m_ctx.db, m_ctx.audit, m_ctx.user).enabled();
}

void TAllNOneDlg::trashPages(const QVector<PageRef>& pages) {
    const int folderId = m_currentFolderId;
    if (folderId < 0 || pages.isEmpty())
        return;
    TrashResult result;
    {
        WaitCursor wait;
        result = TrashBin(m_ctx.db, m_ctx.audit, m_ctx.user).trashPages(folderId, pages);
    }
    if (result.refusal == TrashResult::Refusal::Failed) {
        Q_EMIT statusMessage(GetResString(405), Indicator::Red);
        return;
    }
    // What did not stay is gone from the folder: trashed now, or deleted elsewhere meanwhile.
    QSet<int> held;
    for (const PageRef& p : result.held)
        held.insert(p.pageId);
    for (const PageRef& p : pages) {
        if (held.contains(p.pageId))
            continue;
        if (p.documentId == m_shownDocumentId) {
            m_viewer->showEmpty();
            m_shownDocumentId = -1;
        }
        m_list->entries()->removePage(p.pageId);
    }
    if (result.entryId > 0) {
        m_sessionTrash.append(result.entryId);
        Q_EMIT statusMessage(GetResString(400).arg(result.pages), Indicator::Blue);
    }
    if (!result.held.isEmpty())
        catalogDetailBox(this, 401, pageNames(result.held), QMessageBox::Warning);
    Q_EMIT commandsChanged();
}

void TAllNOneDlg::trashFolder(int id) {
    const QModelIndex node = m_tree->findFolder(id);
    const bool openInside = isWithin(m_tree->findFolder(m_currentFolderId), node);
    // The open folder goes with it: its unsaved marks are settled first, or nothing goes.
    if (openInside && !m_viewer->settleUnsavedMarks(this))
        return;
    TrashResult result;
    {
        WaitCursor wait;
        result = TrashBin(m_ctx.db, m_ctx.audit, m_ctx.user).trashFolder(id, m_rights);
    }
    switch (result.refusal) {
    case TrashResult::Refusal::None:
        break;
    case TrashResult::Refusal::LastFolder:
        catalogMessageBox(this, 21, QMessageBox::Critical);
        return;
    case TrashResult::Refusal::Locked:
        Q_EMIT statusMessage(GetResString(5), Indicator::Red);
        return;
    case TrashResult::Refusal::NotAllowed:
        Q_EMIT statusMessage(GetResString(402), Indicator::Red);
        return;
    case TrashResult::Refusal::Held:
        catalogDetailBox(this, 403, pageNames(result.held), QMessageBox::Warning);
        return;
    case TrashResult::Refusal::Changed:
        Q_EMIT statusMessage(GetResString(404), Indicator::Red);
        return;
    case TrashResult::Refusal::Failed:
        Q_EMIT statusMessage(GetResString(405), Indicator::Red);
        return;
    }
    const QString name = node.data().toString();
    m_sessionTrash.append(result.entryId);
    if (openInside) {
        m_list->entries()->clear();
        m_viewer->showEmpty();
        m_shownDocumentId = -1;
        m_currentFolderId = -1;
        Q_EMIT captionChanged(QString()); // no folder is open any more
    }
    m_tree->folderModel()->removeFolder(id);
    Q_EMIT statusMessage(GetResString(406).arg(name).arg(result.folders - 1).arg(result.pages),
                         Indicator::Blue);
    Q_EMIT commandsChanged();
}

void TAllNOneDlg::undoLastDeletion() {
    TrashBin bin(m_ctx.db, m_ctx.audit, m_ctx.user);
    // The newest deletion of this session still in the trash; what was restored or deleted for
    // good meanwhile is passed over.
    while (!m_sessionTrash.isEmpty()) {
        const std::optional<TrashEntry> entry = bin.entry(m_sessionTrash.last());
        if (!entry) {
            m_sessionTrash.removeLast();
            continue;
        }
        RestoreResult result;
        {
            WaitCursor wait;
            result = bin.restore(entry->id);
        }
        const QString title = TrashViewModel::title(*entry);
        if (result.failure != RestoreResult::Failure::None) {
            Q_EMIT statusMessage(GetResString(412).arg(title), Indicator::Red);
            return;
        }
        m_sessionTrash.removeLast();
        showRestored({result.folderId});
        Q_EMIT statusMessage(restoredText(title, TrashViewModel::placeText(*entry), result), Indicator::Blue);
        return;
    }
    Q_EMIT statusMessage(GetResString(420), Indicator::Red);
}

void TAllNOneDlg::showRestored(const QVector<int>& folderIds) {
    const int open = m_currentFolderId;
    const int selected = m_tree->selectedFolderId();
    RefreshFoldersTree();
    if (selected >= 0)
        m_tree->selectFolder(selected);
    if (open >= 0 && folderIds.contains(open))
        listFolder(open);
}

} // namespace orvo
