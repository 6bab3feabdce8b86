// The Search command: the search dialog, whose hits the explorer brings into view.
#include "all_n_one_dlg.h"
#include "app_context.h"
#include "app_main.h"
#include "search_dlg.h"

#include <QAction>

namespace orvo {

void TAppMain::Search1Click() {
    auto* dlg = new TSearchDlg(m_ctx.db, m_ctx.audit, m_explorer->rights(), this);
    // A hit is shown in the database view, whichever view the user went to meanwhile.
    const auto bringIntoView = [this](int folderId, int pageId) {
        if (m_explorer->mode() != ExplorerMode::Database)
            Database2Click();
        m_explorer->showFolderAndPage(folderId, pageId);
    };
    connect(dlg, &TSearchDlg::folderChosen, m_explorer, [bringIntoView](int id) { bringIntoView(id, 0); });
    connect(dlg, &TSearchDlg::pageChosen, m_explorer, bringIntoView);
    // The menu item waits for the dialog to close; the tool button opens another meanwhile.
    m_actions.value("Search1")->setEnabled(false);
    connect(dlg, &TSearchDlg::closed, this, &TAppMain::updateCommands);
    dlg->show();
}

} // namespace orvo
