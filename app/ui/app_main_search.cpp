// The Search command: the search dialog, whose hits the explorer brings into view.
#include "all_n_one_dlg.h"
#include "app_context.h"
#include "app_main.h"
#include "search_dlg.h"

#include <QAction>

namespace orvo {

void TAppMain::Search1Click() {
    // One search window at a time: the command brings the open one to the front, so that a window
    // hidden behind others is found again instead of a second one opening.
    for (TSearchDlg* open : findChildren<TSearchDlg*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (open->isVisible()) {
            open->raise();
            open->activateWindow();
            return;
        }
    }
    auto* dlg = new TSearchDlg(m_ctx.db, m_ctx.audit, m_explorer->rights(), this);
    // A hit is shown in the database view, whichever view the user went to meanwhile.
    const auto bringIntoView = [this](int folderId, int pageId) {
        if (m_explorer->mode() != ExplorerMode::Database)
            Database2Click();
        m_explorer->showFolderAndPage(folderId, pageId);
    };
    connect(dlg, &TSearchDlg::folderChosen, m_explorer, [bringIntoView](int id) { bringIntoView(id, 0); });
    connect(dlg, &TSearchDlg::pageChosen, m_explorer, bringIntoView);
    dlg->show();
}

} // namespace orvo
