// The main window's page commands: each first fills the processing queue from the checked pages
// (or the selected desktop files), then works on the queued files.
#include "all_n_one_dlg.h"
#include "app_context.h"
#include "app_main.h"

#include "annotation_store.h"
#include "archive_dlg.h"
#include "depot.h"
#include "desktop_open.h"
#include "desktop_pane.h"
#include "import_report.h"
#include "message_box.h"
#include "message_catalog.h"
#include "pages_pane.h"
#include "process_dlg.h"
#include "scan_dlg.h"
#include "status_line.h"

#include <QDir>

namespace orvo {

void TAppMain::FillProcessFiles(int rightBit) {
    Depot depot(m_ctx.db, m_ctx.audit, m_ctx.user, m_ctx.workspace);
    // Every command that hands documents out hands images out with their marks; deleting needs no copy.
    AnnotationStore annotations(m_ctx.db, m_ctx.audit, m_ctx.user, m_ctx.workspace);
    const ExplorerMode mode = m_explorer->mode();
    m_queue = orvo::FillProcessFiles(
        mode, rightBit, mode == ExplorerMode::Database ? m_explorer->checkedPages() : routedSelection(),
        m_explorer->desktopSelection(), m_explorer->rights(), depot, m_ctx.audit, m_ctx.workspace.temp,
        rightBit == right::DeletePage ? nullptr : &annotations);
}

void TAppMain::btnDeleteClick() {
    FillProcessFiles(right::DeletePage);
    if (m_queue.isEmpty()) {
        OrvoShowHelp(3);
        return;
    }
    if (!m_queue.files.isEmpty()) {
        const bool confirmed =
            m_ctx.settings.ConfDelF != 1 ||
            catalogMessageBox(this, 31, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) == QMessageBox::Yes;
        if (!confirmed)
            return;
        if (m_explorer->mode() == ExplorerMode::Database && m_explorer->trashEnabled()) {
            m_explorer->trashPages(m_queue.pages);
        } else if (m_explorer->mode() == ExplorerMode::Database) {
            QSet<int> pageIds;
            for (const PageRef& page : m_queue.pages)
                pageIds.insert(page.pageId);
            m_explorer->DeleteImages(pageIds);
        }
    }
    if (!m_queue.refused.isEmpty())
        OrvoShowACLAlert(46, 44);
}

void TAppMain::btnArchiveClick() {
    FillProcessFiles(-1);
    if (m_queue.files.isEmpty() || m_explorer->mode() != ExplorerMode::Desktop)
        return;
    TArchiveDlg dlg(m_ctx, m_explorer->rights(), m_queue.paths(), this);
    // Each run's result stays in the status line once the dialog is closed.
    connect(&dlg, &TArchiveDlg::archived, this, [this](const ImportSummary& summary, const QString& folder) {
        const bool whole = summary.refused.isEmpty() && !summary.cancelled;
        m_status->showMessage(importStatusText(summary, folder), whole ? Indicator::Blue : Indicator::Red);
    });
    dlg.exec();
}

void TAppMain::Copy1Click() {
    m_explorer->Copy1Click();
}

void TAppMain::btnEditClick() {
    // Menu, toolbar and the viewer's own button all arrive here, so the right is checked here.
    if (m_explorer->mode() == ExplorerMode::Database) {
        // Nothing highlighted, or the page was deleted meanwhile and has left the list.
        const std::optional<int> rights = m_explorer->recheckHighlightedPage();
        if (!rights)
            return;
        if (!IsBitOn(*rights, right::OpenPage)) {
            m_status->showMessage(GetResString(44) + ' ' + m_explorer->pagesPane()->selectedPage()->name,
                                  Indicator::Red);
            return;
        }
    }
    int depotId = -1;
    QString name;
    QString path = m_explorer->CurrentSelection(&depotId, &name);
    if (!path.isEmpty()) {
        // A picture opens as the copy that carries its marks, like every copy that leaves.
        QString error;
        const std::optional<HandOutFile> file =
            AnnotationStore(m_ctx.db, m_ctx.audit, m_ctx.user, m_ctx.workspace)
                .handOutCopy(depotId, path, &error);
        path = file ? editingCopy(*file, &error) : QString();
        if (path.isEmpty())
            m_status->showMessage(tr("%1 cannot be opened: %2").arg(name, error), Indicator::Red);
    }
    m_ctx.audit.AppendAuditRecord(audit::EditDocument, name, depotId, path);
    if (path.isEmpty())
        return;
    // The desktop answers later whether one of its applications took the file.
    const auto noApplication = [this, name] {
        m_status->showMessage(GetResString(220) + ' ' + name, Indicator::Red);
    };
    if (!openWithDesktop(path, this, [noApplication](bool opened) {
            if (!opened)
                noApplication();
        }))
        noApplication();
}

QString TAppMain::editingCopy(const HandOutFile& file, QString* error) {
    // The editor may still be open when this program ends, so the copy it gets lives apart from the
    // working files that go at exit; a copy already there is never replaced under an editor.
    if (!m_editCopies)
        m_editCopies = std::make_unique<ProcessWorkDir>(Workspace::at(m_ctx.workspace.root).temp,
                                                        QStringLiteral("orvo_edit"),
                                                        ProcessWorkDir::AtExit::KeepWhileOpen);
    if (!m_editCopies->isValid()) {
        *error = m_editCopies->errorString();
        m_editCopies.reset();
        return {};
    }
    QStringList written;
    copyHandedOut({file}, m_editCopies->path(), &written);
    if (written.value(0).isEmpty())
        *error = tr("the copy for editing could not be written in %1")
                     .arg(QDir::toNativeSeparators(m_editCopies->path()));
    return written.value(0);
}

void TAppMain::Properties1Click() {
    m_explorer->Properties1Click();
}

void TAppMain::btnUnzipClick() {
    const QStringList selected = m_explorer->desktopSelection();
    if (selected.size() == 1 && !m_explorer->desktopPane()->UnZip(selected.first()))
        m_status->showMessage(GetResString(58), Indicator::Red);
}

void TAppMain::btnScanClick() {
    TScanDlg dlg(m_ctx, this);
    dlg.exec();
}

void TAppMain::btnProcessClick() {
    // The page list's thumbnails and the document on screen keep their files.
    cleanTemp(m_ctx.workspace.temp, TempCleanUp::WorkingCopies, m_explorer->shownDocumentId());
    FillProcessFiles(right::ProcessPage);
    if (m_queue.isEmpty()) {
        OrvoShowHelp(3);
        return;
    }
    if (!m_queue.files.isEmpty()) {
        cleanTemp(m_ctx.workspace.temp, TempCleanUp::Archives);
        TProcessDlg dlg(m_queue.files, m_ctx.workspace.process, this, openFolderWithDesktop);
        dlg.exec();
        m_status->showMessage(GetResString(247)
                                  .arg(dlg.written().size())
                                  .arg(QDir::toNativeSeparators(m_ctx.workspace.process)),
                              dlg.written().isEmpty() ? Indicator::Red : Indicator::Blue);
    }
    if (!m_queue.refused.isEmpty())
        OrvoShowACLAlert(48, 44);
}

} // namespace orvo
