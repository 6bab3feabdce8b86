#include "page_move.h"

#include "depot.h"
#include "page_edits.h"
#include "schema.h"

namespace orvo {

QVector<PageRef> movePages(DbEngine& db, AuditTrail& audit, Depot& depot, const QVector<PageRef>& pages,
                           int targetFolderId, QString* error) {
    QVector<PageRef> moved;
    try {
        for (const PageRef& page : pages) {
            // The copy first: the source goes only once the document has its new page.
            if (copyPages(db, audit, {page}, targetFolderId).isEmpty())
                continue;
            if (depot.DeletePage(page.pageId, page.documentId, page.name))
                moved.append(page);
        }
    } catch (const CounterError& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    return moved;
}

} // namespace orvo
