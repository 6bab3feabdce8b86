// The Search command: the search dialog, whose hits the explorer brings into view.
#include "all_n_one_dlg.h"
#include "app_context.h"
#include "app_main.h"
#include "search_dlg.h"

#include <QAction>

namespace orvo {

void TAppMain::Search1Click() {
    auto* dlg = new TSearchDlg(m_ctx.db, m_ctx.audit, m_explorer->rights(), this);
    connect(dlg, &TSearchDlg::folderChosen, m_explorer,
            [this](int id) { m_explorer->showFolderAndPage(id); });
    connect(dlg, &TSearchDlg::pageChosen, m_explorer,
            [this](int folderId, int pageId) { m_explorer->showFolderAndPage(folderId, pageId); });
    // The menu item waits for the dialog to close; the tool button opens another meanwhile.
    m_actions.value("Search1")->setEnabled(false);
    connect(dlg, &TSearchDlg::closed, this, &TAppMain::updateCommands);
    dlg->show();
}

} // namespace orvo
