/*
 * Looks up pages and folders and hands pages out as copies. pageById reads a page together with
 * its depot row, and folderByPath resolves a slash-separated name path against folder rows that
 * are already loaded. handOutPages sends pages through the same process queue as the interactive
 * command, copies the results into a target directory, and then clears the working copies.
 */
#include "export_documents.h"

#include "db_engine.h"
#include "depot.h"
#include "folder_tree.h"
#include "process_queue.h"
#include "rights.h"

#include <QDir>
#include <QSqlQuery>

namespace orvo {

std::optional<PageRef> pageById(DbEngine& db, int pageId) {
    QSqlQuery q = db.query();
    // The join with doc_depot makes a page whose depot row is gone count as missing.
    if (!execBound(
            q,
            QStringLiteral("SELECT p.PAGEID, p.LinkPageID, p.OrvName, p.Ext, p.SECURITY FROM %1 p JOIN %2 d "
                           "ON d.DD_PAGEID = p.LinkPageID WHERE p.PAGEID = ?")
                .arg(db.table("pages"), db.table("doc_depot")),
            {pageId}) ||
        !q.next())
        return std::nullopt;
    PageRef page;
    page.pageId = q.value(0).toInt();
    page.documentId = q.value(1).toInt();
    page.name = q.value(2).toString().trimmed();
    page.ext = q.value(3).toString().trimmed();
    page.security = q.value(4).toString().trimmed();
    return page;
}

std::optional<FolderRow> folderByPath(const QVector<FolderRow>& folders, const QString& path,
                                      QString* error) {
    const QStringList names = path.split('/', Qt::SkipEmptyParts);
    if (names.isEmpty()) {
        *error = QStringLiteral("no folder named");
        return std::nullopt;
    }
    std::optional<FolderRow> at;
    for (const QString& name : names) {
        // Each name moves one level down, starting at rows whose parent is 0. Names compare
        // trimmed, so "A/B" and " A /B" lead to the same folder, and empty parts as in "A//B" are
        // skipped.
        const int parent = at ? at->id : 0;
        std::optional<FolderRow> next;
        for (const FolderRow& f : folders) {
            if (f.parentId != parent || f.name.trimmed() != name.trimmed())
                continue;
            if (next) {
                *error = QStringLiteral("two folders are named %1").arg(path);
                return std::nullopt;
            }
            next = f;
        }
        if (!next) {
            *error = QStringLiteral("no folder %1").arg(path);
            return std::nullopt;
        }
        at = next;
    }
    return at;
}

HandOutResult handOutPages(const QVector<PageRef>& pages, const RightsMap& rights, Depot& depot,
                           AuditTrail& audit, const QString& tempDir, const QString& directory) {
    HandOutResult result;
    const ProcessQueue queue = FillProcessFiles(ExplorerMode::Database, right::ProcessPage, pages, {}, rights,
                                                depot, audit, tempDir);
    for (const QString& name : queue.refused)
        result.refused << name + QStringLiteral(": no right to process this page");
    QStringList written;
    copyHandedOut(queue.files, directory, &written);
    // written is matched to queue.pages by index; an empty entry marks a page whose copy failed.
    for (int i = 0; i < written.size(); ++i) {
        if (written.at(i).isEmpty())
            result.refused << queue.pages.at(i).name +
                                  QStringLiteral(": the document could not be handed out");
        else
            result.written << written.at(i);
    }
    // Only this run's working copies go: the program may be showing others from the same Temp.
    for (const PageRef& page : queue.pages)
        QDir(Depot::workDir(tempDir, page.documentId)).removeRecursively();
    return result;
}

} // namespace orvo
