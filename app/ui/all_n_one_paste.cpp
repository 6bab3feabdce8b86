// Copying and moving pages into another folder: by dragging them onto a folder of the tree, and by
// Copy Pages, Cut Pages and Paste Pages. Both go through transferPages.
#include "all_n_one_dlg.h"

#include "app_context.h"
#include "depot.h"
#include "folder_pane.h"
#include "message_catalog.h"
#include "page_deletion.h"
#include "page_edits.h"
#include "page_listing.h"
#include "page_move.h"
#include "pages_pane.h"
#include "schema.h"
#include "viewer_pane.h"

namespace orvo {

int TAllNOneDlg::transferPages(QVector<PageRef> pages, int sourceId, int targetId, bool move) {
    if (targetId < 0 || sourceId < 0 || !IsCopyOperationValid(targetId, sourceId))
        return 0;
    if (!IsBitOn(m_rights.globalRights(), right::CopyFiles)) {
        Q_EMIT statusMessage(GetResString(206), Indicator::Red);
        return 0;
    }
    // A move takes a page out of its folder: only where the user may delete it, as now granted.
    QStringList refused;
    if (move) {
        refreshSecurity(m_ctx.db, pages);
        const QSet<int> deletable = deletablePageIds(pages, m_rights);
        QVector<PageRef> allowed;
        for (const PageRef& page : std::as_const(pages)) {
            if (deletable.contains(page.pageId))
                allowed.append(page);
            else
                refused << page.name;
        }
        pages = allowed;
    }
    int done = 0;
    QString error;
    if (!move) {
        try {
            // The copies show when the target is opened.
            done = int(copyPages(m_ctx.db, m_ctx.audit, pages, targetId).size());
        } catch (const CounterError& e) {
            error = QString::fromUtf8(e.what());
        }
    } else {
        Depot depot(m_ctx.db, m_ctx.audit, m_ctx.user, m_ctx.workspace);
        // What moved leaves the list, also when the move stopped half-way.
        for (const PageRef& page : movePages(m_ctx.db, m_ctx.audit, depot, pages, targetId, &error)) {
            m_list->entries()->removePage(page.pageId);
            if (page.pageId == m_shownPageId) {
                m_viewer->showEmpty();
                m_shownDocumentId = -1;
                m_shownPageId = -1;
            }
            ++done;
        }
        lvDatabaseMouseUp(); // the checked count
    }
    // Pasted into the folder on screen: its list shows the new pages.
    if (done > 0 && targetId == m_currentFolderId)
        listFolder(targetId);
    QString text =
        GetResString(move ? 201 : 200).arg(done).arg(m_tree->findFolder(targetId).data().toString());
    if (!refused.isEmpty())
        text += QStringLiteral(". ") + GetResString(207) + ' ' + refused.join(QStringLiteral(", "));
    if (!error.isEmpty())
        text += QStringLiteral(". ") + error;
    Q_EMIT statusMessage(text, refused.isEmpty() && error.isEmpty() ? Indicator::Blue : Indicator::Red);
    Q_EMIT commandsChanged();
    return done;
}

void TAllNOneDlg::CopyPages1Click(bool cut) {
    if (activeTab() != QLatin1String("TabSheetDB"))
        return;
    if (!IsBitOn(m_rights.globalRights(), right::CopyFiles)) {
        Q_EMIT statusMessage(GetResString(206), Indicator::Red);
        return;
    }
    // As the page commands choose their pages: the checked ones; failing those, the highlighted.
    QVector<PageRef> pages = m_list->entries()->checkedPages();
    if (pages.isEmpty())
        pages = m_list->selectedPages();
    if (pages.isEmpty() || m_currentFolderId < 0) {
        Q_EMIT statusMessage(GetResString(208), Indicator::Red);
        return;
    }
    m_pagesToPaste = {pages, m_currentFolderId, cut};
    Q_EMIT statusMessage(GetResString(cut ? 203 : 202).arg(pages.size()), Indicator::Blue);
}

void TAllNOneDlg::PastePages1Click() {
    if (activeTab() != QLatin1String("TabSheetDB"))
        return;
    if (m_pagesToPaste.pages.isEmpty()) {
        Q_EMIT statusMessage(GetResString(204), Indicator::Red);
        return;
    }
    const int targetId = m_tree->selectedFolderId();
    if (targetId < 0) {
        Q_EMIT statusMessage(GetResString(205), Indicator::Red);
        return;
    }
    const PagesToPaste waiting = m_pagesToPaste;
    // Moved pages are gone from their folder: they cannot be pasted a second time.
    if (waiting.cut && waiting.sourceFolderId != targetId)
        m_pagesToPaste = {};
    transferPages(waiting.pages, waiting.sourceFolderId, targetId, waiting.cut);
}

} // namespace orvo
