// The Routing menu: the mailbox on the explorer's Workflow page and its commands.
#include "app_main.h"

#include "all_n_one_dlg.h"
#include "app_context.h"
#include "mailbox_pane.h"
#include "status_line.h"

namespace orvo {

// The mailbox shares the explorer's rights and viewer. The two callbacks let each side ask the
// other when it needs to: the mailbox for the explorer's checked pages, the explorer for the
// routed document on screen.
void TAppMain::createMailbox() {
    m_mailbox = new TMailboxPane(m_ctx, m_explorer->rights(), m_explorer->viewer());
    m_explorer->setWorkflowPane(m_mailbox);
    m_mailbox->readLayout();
    m_mailbox->setCheckedPagesSource([this] { return m_explorer->checkedPages(); });
    m_explorer->setRoutedDocumentOnScreen([this] { return m_mailbox->documentOnScreen(); });
    // The mailbox is read afresh whenever its page is shown.
    connect(m_explorer, &TAllNOneDlg::tabShown, m_mailbox, [this](const QString& tab) {
        if (tab == QLatin1String("TabSheetWorkflow"))
            m_mailbox->Refresh();
    });
    // Forward and Archive are enabled only while the mailbox reports that the user holds the
    // selected message.
    connect(m_mailbox, &TMailboxPane::holderChanged, this, [this](bool holds) {
        applyCommandStates({{QStringLiteral("Forward1"), holds}, {QStringLiteral("Archive2"), holds}});
    });
    connect(m_mailbox, &TMailboxPane::helpRequested, this, &TAppMain::OrvoShowHelp);
    connect(m_mailbox, &TMailboxPane::statusMessage, m_status, &StatusLine::showMessage);
    // The folder filed into lists its new pages at the next click.
    connect(m_mailbox, &TMailboxPane::messageFiled, m_explorer, &TAllNOneDlg::forgetCurrent);
    // A new selection in the mailbox changes what the page commands may act on, so their states
    // are worked out again.
    connect(m_mailbox, &TMailboxPane::documentSelected, this, &TAppMain::updateCommands);
    connect(m_explorer, &TAllNOneDlg::routedAnnotationsSaveRequested, m_mailbox,
            &TMailboxPane::saveAnnotations);
}

// In Routing mode the processing queue gets at most one page, the mailbox's selected document. It
// gets none when there is no mailbox or nothing is selected.
QVector<PageRef> TAppMain::routedSelection() const {
    if (const std::optional<PageRef> doc = m_mailbox ? m_mailbox->selectedDocument() : std::nullopt)
        return {*doc};
    return {};
}

// The Routing menu commands need createMailbox to have run, because they call the mailbox
// directly.
void TAppMain::New1Click() {
    m_mailbox->btnNewMsgClick();
}

void TAppMain::Forward1Click() {
    m_mailbox->btnForwardClick();
}

void TAppMain::Archive2Click() {
    m_mailbox->btnArchiveMessageClick();
}

void TAppMain::Refresh1Click() {
    m_mailbox->Refresh();
}

void TAppMain::Delete2Click() {
    m_mailbox->btnDeleteMsgClick();
}

} // namespace orvo
