// The Revisions menu: check-out and get latest on the checked pages, the user's held documents
// (undo, check in, list) and the histories of the selected page's document.
#include "app_main.h"

#include "all_n_one_dlg.h"
#include "app_context.h"
#include "audit.h"
#include "check_out.h"
#include "checkout_errors_dlg.h"
#include "depot.h"
#include "doc_history_dlg.h"
#include "document_type.h"
#include "history_dlg.h"
#include "hold_marks.h"
#include "mailbox_pane.h"
#include "message_catalog.h"
#include "pages_pane.h"
#include "rights.h"
#include "status_line.h"
#include "undo_checkout_dlg.h"
#include "viewer_pane.h"

#include <QDir>
#include <QFileDialog>

namespace orvo {

void TAppMain::CheckOut2Click() {
    checkOutQueued(right::CheckoutPage, true, 49);
}

void TAppMain::GetLatestversion1Click() {
    checkOutQueued(right::GetLatestPage, false, 50);
}

void TAppMain::checkOutQueued(int rightBit, bool showReport, int alertMessage) {
    FillProcessFiles(rightBit);
    if (m_queue.isEmpty()) {
        OrvoShowHelp(3);
        return;
    }
    if (!m_queue.files.isEmpty()) {
        const QString folder = QFileDialog::getExistingDirectory(this, tr("Check Out To"), QDir::homePath());
        if (!folder.isEmpty()) {
            HoldMarks marks(m_ctx.db, m_ctx.user.name);
            const QVector<CheckoutReportRow> report =
                CheckOut(m_queue, QDir::cleanPath(folder), m_explorer->mode() == ExplorerMode::Routing,
                         m_ctx.db, marks, m_ctx.audit);
            if (showReport && !report.isEmpty()) {
                TCheckoutErrorsDlg dlg(report, this);
                dlg.exec();
            }
            // Every queued document that is not in the report was copied into the folder.
            const qsizetype copied = qMin(m_queue.files.size(), m_queue.pages.size()) - report.size();
            if (copied > 0)
                m_status->showMessage(GetResString(showReport ? 241 : 248)
                                          .arg(copied)
                                          .arg(QDir::toNativeSeparators(QDir::cleanPath(folder))),
                                      Indicator::Blue);
            else
                m_status->showMessage(GetResString(242), Indicator::Red);
        }
    }
    if (!m_queue.refused.isEmpty())
        OrvoShowACLAlert(alertMessage, 44);
}

void TAppMain::UndoCheckout1Click() {
    showHeldDocuments(int(TUndoCheckoutDlg::Mode::Undo));
}

void TAppMain::CheckIn1Click() {
    showHeldDocuments(int(TUndoCheckoutDlg::Mode::CheckIn));
}

void TAppMain::CheckedoutList1Click() {
    showHeldDocuments(int(TUndoCheckoutDlg::Mode::List));
}

void TAppMain::showHeldDocuments(int mode) {
    HoldMarks marks(m_ctx.db, m_ctx.user.name);
    TUndoCheckoutDlg dlg(TUndoCheckoutDlg::Mode(mode), m_ctx.db, marks, m_ctx.workspace.temp, this);
    connect(&dlg, &TUndoCheckoutDlg::confirmed, this,
            [this](const QString& text) { m_status->showMessage(text, Indicator::Blue); });
    dlg.exec();
}

void TAppMain::History1Click() {
    const bool routing = m_explorer->mode() == ExplorerMode::Routing;
    std::optional<PageRef> page;
    if (routing)
        page = m_mailbox->selectedDocument();
    else if (m_explorer->mode() == ExplorerMode::Database)
        page = m_explorer->pagesPane()->selectedPage();
    if (!page) {
        OrvoShowHelp(3);
        return;
    }
    // The right as it stands now, not as the page was listed. A page deleted meanwhile has left
    // the list, and the status line says so. A message's document has the rights the database
    // view gives its pages; a filed message's documents no longer open from the mailbox.
    const std::optional<int> rights =
        routing ? m_mailbox->selectedDocumentRights() : m_explorer->recheckHighlightedPage();
    if (!rights) {
        if (routing)
            OrvoShowHelp(40);
        return;
    }
    const int depotId = page->documentId;
    // An image's history is its annotation sets; the type comes from the stored file's name.
    const std::optional<DepotHold> row = HoldMarks(m_ctx.db, m_ctx.user.name).read(depotId);
    const std::optional<DocumentTypeLists> lists = readDocumentTypeLists(m_ctx.db);
    const bool image = row && lists && GetDocumentType(row->fileName, *lists) == DocumentType::Graphics;
    // Each history needs its own right, whichever menu asked for it.
    if (!IsBitOn(*rights, image ? right::AnnotationHistory : right::ViewHistory)) {
        m_status->showMessage(GetResString(44) + ' ' + page->name, Indicator::Red);
        return;
    }
    const QVector<HistoryRow> rows = documentHistory(m_ctx.db, depotId);
    if (image) {
        m_ctx.audit.AppendAuditRecord(audit::ViewHistory, page->name, depotId);
        THistoryDlg dlg(rows, this);
        connect(&dlg, &THistoryDlg::annotationSetChosen, m_explorer, &TAllNOneDlg::showAnnotationSet);
        dlg.exec();
        return;
    }
    Depot depot(m_ctx.db, m_ctx.audit, m_ctx.user, m_ctx.workspace);
    TDocHistoryDlg dlg(rows, depot, m_ctx.workspace.temp, this);
    connect(&dlg, &TDocHistoryDlg::versionFetched, m_explorer->viewer(),
            [viewer = m_explorer->viewer()](const QString& path) { viewer->showDocument(path); });
    dlg.exec();
}

} // namespace orvo
