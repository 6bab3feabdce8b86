/*
 * Finds pages and folders as the user sees them, and hands pages out of the depot. visiblePageById
 * and folderByPath answer a missing object and a hidden one alike. handOutPages keeps the pages
 * the user may process and builds the process queue from them. It then either copies the queue's
 * files or writes one PDF each through runExport, collecting written paths and "name: reason"
 * refusals. Finally it removes those pages' working directories.
 */
#include "export_documents.h"

#include "audit.h"
#include "db_engine.h"
#include "depot.h"
#include "export_run.h"
#include "folder_tree.h"
#include "process_queue.h"
#include "rights.h"

#include <QDir>
#include <QSqlQuery>

namespace orvo {

std::optional<PageRef> visiblePageById(DbEngine& db, const FolderTree& shownFolders, const RightsMap& rights,
                                       int pageId) {
    QSqlQuery q = db.query();
    // The join drops a page whose depot row is gone, so such a page is answered as missing.
    if (!execBound(
            q,
            QStringLiteral("SELECT p.PAGEID, p.LinkPageID, p.OrvName, p.Ext, p.SECURITY, p.FolderID FROM "
                           "%1 p JOIN %2 d ON d.DD_PAGEID = p.LinkPageID WHERE p.PAGEID = ?")
                .arg(db.table("live_pages"), db.table("doc_depot")),
            {pageId}) ||
        !q.next())
        return std::nullopt;
    PageRef page;
    page.pageId = q.value(0).toInt();
    page.documentId = q.value(1).toInt();
    page.name = q.value(2).toString().trimmed();
    page.ext = q.value(3).toString().trimmed();
    page.security = q.value(4).toString().trimmed();
    // The view right is checked against the page's folder and security after the read, so a page
    // the user may not see returns the same nothing as one that does not exist.
    if (!mayViewPage(shownFolders, rights, q.value(5).toInt(), page.security))
        return std::nullopt;
    return page;
}

std::optional<FolderRow> folderByPath(const FolderTree& tree, const QString& path, QString* error) {
    // Empty parts are skipped, so "/Drawer//Folder/" walks the same as "Drawer/Folder", and a path
    // made only of slashes names no folder.
    const QStringList names = path.split('/', Qt::SkipEmptyParts);
    if (names.isEmpty()) {
        *error = QStringLiteral("no folder named");
        return std::nullopt;
    }
    const QVector<int>* level = &tree.roots();
    int at = -1;
    for (const QString& name : names) {
        int next = -1;
        // Every sibling at a level is scanned, with names trimmed on both sides, so two matches
        // fail even when the first would lead on.
        for (int i : *level) {
            if (tree.rows().at(i).name.trimmed() != name.trimmed())
                continue;
            if (next >= 0) {
                *error = QStringLiteral("two folders are named %1").arg(path);
                return std::nullopt;
            }
            next = i;
        }
        if (next < 0) {
            *error = QStringLiteral("no folder %1").arg(path);
            return std::nullopt;
        }
        at = next;
        level = &tree.children(at);
    }
    return tree.rows().at(at);
}

namespace {

// Each queued file as one PDF in the directory, beside what is there, audited as an export; the
// documents no PDF could be made of are named with the reason.
void writePdfs(const ProcessQueue& queue, const imaging::PdfExportOptions& pdf, AuditTrail& audit,
               const QString& directory, HandOutResult* result) {
    QList<ExportItem> items;
    // queue.files and queue.pages are read at the same index, pairing each file with the page it
    // came from.
    for (int i = 0; i < queue.files.size(); ++i)
        items.append({queue.files.at(i), queue.pages.at(i).pageId, queue.pages.at(i).name});
    ExportRequest request;
    request.directory = directory;
    request.caption = QString::fromLatin1(kPdfCaption);
    request.jpegQuality = pdf.jpegQuality;
    request.replaceExisting = false;
    request.pdf = pdf;
    // Nothing sets this flag, so every item is tried and the run never ends as cancelled.
    const std::atomic<bool> never{false};
    const ExportRunResult run = runExport(items, request, never, {}, [&](int item, const QString& target) {
        result->written << target;
        audit.AppendAuditRecord(audit::ExportDocument, items.at(item).name, items.at(item).pageId, target);
    });
    result->refused << run.failed;
}

} // namespace

HandOutResult handOutPages(const QVector<PageRef>& pages, const RightsMap& rights, Depot& depot,
                           AnnotationStore& annotations, AuditTrail& audit, const QString& tempDir,
                           const QString& directory, const imaging::PdfExportOptions* pdf) {
    HandOutResult result;
    QVector<PageRef> permitted;
    for (const PageRef& page : pages) {
        if (IsBitOn(rights.objectRights(page.security), right::ProcessPage))
            permitted << page;
        else
            result.refused << page.name + QStringLiteral(": no right to process this page");
    }
    const ProcessQueue queue = FillProcessFiles(ExplorerMode::Database, right::ProcessPage, permitted, {},
                                                rights, depot, audit, tempDir, &annotations);
    // The rights were checked above: what the queue refused are images whose marks could not be
    // burnt in, named with the reason.
    for (const QString& refused : queue.refused)
        result.refused << refused + QStringLiteral(": not handed out without its annotations");
    // This list stays empty on the PDF path, which records into result itself, so the loop below
    // only acts after copying.
    QStringList written;
    if (pdf)
        writePdfs(queue, *pdf, audit, directory, &result);
    else
        copyHandedOut(queue.files, directory, &written);
    // written.at(i) is paired with queue.pages.at(i); an empty entry means that page's copy
    // failed.
    for (int i = 0; i < written.size(); ++i) {
        if (written.at(i).isEmpty())
            result.refused << queue.pages.at(i).name +
                                  QStringLiteral(": the document could not be handed out");
        else
            result.written << written.at(i);
    }
    // Only this run's working copies go: the program may be showing others from the same Temp.
    for (const PageRef& page : permitted)
        QDir(Depot::workDir(tempDir, page.documentId)).removeRecursively();
    return result;
}

} // namespace orvo
