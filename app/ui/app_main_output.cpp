// The commands that take documents out on paper, as pictures or as PDFs: "Print Files" and "Export
// Graphics".
#include "app_main.h"

#include "all_n_one_dlg.h"
#include "app_context.h"
#include "audit.h"
#include "document_type.h"
#include "export_graphics_dlg.h"
#include "message_catalog.h"
#include "ocr_engine.h"
#include "office_converter.h"
#include "print_dialogs.h"
#include "rights.h"
#include "status_line.h"

#include <QDir>
#include <QPrinter>

namespace orvo {

void TAppMain::btnPrintClick() {
    FillProcessFiles(right::PrintPage);
    if (m_queue.isEmpty()) {
        OrvoShowHelp(3);
        return;
    }
    // From the routing view the message's document is queued but not printed.
    if (!m_queue.files.isEmpty() && m_explorer->activeTab() != QLatin1String("TabSheetWorkflow"))
        doFolderPrint();
    if (!m_queue.refused.isEmpty())
        OrvoShowACLAlert(45, 44);
}

void TAppMain::doFolderPrint() {
    // The printer the user chose, with its options, serves every print of the session.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrinter& printer = *m_printer;
    printer.setDocName(GetResString(29));
    TPrinterSetupDlg dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    TAbortOp progress(this);
    OfficeConverter converter;
    converter.setDirectories(QDir(m_ctx.workspace.temp).filePath(QStringLiteral("OfficePdf")),
                             QDir(m_ctx.workspace.cache).filePath(QStringLiteral("LibreOffice")));
    const DocumentTypeLists types = readDocumentTypeLists(m_ctx.db).value_or(DocumentTypeLists{});
    const QStringList files = printableFiles(m_queue.paths(), types, converter, progress);
    if (progress.aborted())
        return;
    QList<int> printed;
    const PrintResult result =
        runPrintJob(printer, {files, dialog.copies(), dialog.scale(), types}, progress, &printed);
    // One record per printed copy, naming the file the user chose, not the preview made for it.
    for (int file : std::as_const(printed))
        m_ctx.audit.AppendAuditRecord(audit::PrintDocument, m_queue.pages[file].name,
                                      m_queue.pages[file].pageId, m_queue.files[file].path);
    if (!result.problems.isEmpty())
        m_status->showMessage(tr("Not printed: %1").arg(result.problems.join(QStringLiteral("; "))),
                              Indicator::Red);
    else
        m_status->clearMessage();
}

void TAppMain::btnExportClick() {
    FillProcessFiles(right::ExportPage);
    if (m_queue.isEmpty()) {
        OrvoShowHelp(3);
        return;
    }
    if (!m_queue.files.isEmpty()) {
        QList<ExportItem> items;
        for (int i = 0; i < m_queue.files.size(); ++i)
            items.append({m_queue.files[i], m_queue.pages[i].pageId, m_queue.pages[i].name});
        TExportDlg dialog(
            items, m_ctx.settings.JQuality,
            [this](const ExportItem& item, const QString& target) {
                m_ctx.audit.AppendAuditRecord(audit::ExportDocument, item.name, item.pageId, target);
            },
            this);
        imaging::PdfExportOptions pdf;
        pdf.ocrLanguages = ocr::usableLanguages(ocr::configuredLanguages(), ocr::installedLanguages());
        pdf.workDir = m_ctx.workspace.temp;
        // A profile of its own: LibreOffice hands a conversion in a busy profile to the process
        // that holds it, which may be the viewer's.
        pdf.officeProfileDir = QDir(m_ctx.workspace.cache).filePath(QStringLiteral("LibreOfficeExport"));
        pdf.types = readDocumentTypeLists(m_ctx.db).value_or(DocumentTypeLists{});
        dialog.setPdfOptions(pdf);
        dialog.exec();
    }
    if (!m_queue.refused.isEmpty())
        OrvoShowACLAlert(47, 44);
}

} // namespace orvo
