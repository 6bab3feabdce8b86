#include "page_move.h"

#include "depot.h"
#include "page_edits.h"

namespace orvo {

QVector<PageRef> movePages(DbEngine& db, AuditTrail& audit, Depot& depot, const QVector<PageRef>& pages,
                           int targetFolderId) {
    QVector<PageRef> moved;
    for (const PageRef& page : pages) {
        // The copy first: the source goes only once the document has its new page.
        if (copyPages(db, audit, {page}, targetFolderId).isEmpty())
            continue;
        if (depot.DeletePage(page.pageId, page.documentId, page.name))
            moved.append(page);
    }
    return moved;
}

} // namespace orvo
