/*
 * Releases one page's reference on a stored document inside the caller's transaction. One
 * statement decrements the count and reads it back, and only a count at or below zero goes on to
 * delete the depot row and then its history rows.
 */
#include "document_references.h"

#include "db_engine.h"
#include "kill_point.h"

#include <QSqlQuery>

namespace orvo {

bool releaseDocumentReference(DbEngine& db, int depotId) {
    QSqlQuery q = db.query();
    if (!execBound(
            q,
            QStringLiteral("UPDATE %1 SET REF_COUNT = REF_COUNT - 1 WHERE DD_PAGEID = ? RETURNING REF_COUNT")
                .arg(db.table("doc_depot")),
            {depotId}))
        return false;
    // When no row comes back, the depot row is already gone: last stays false, and the call
    // returns true.
    const bool last = q.next() && q.value(0).toInt() <= 0;
    q.finish();
    killPoint("delete-page:reference-taken");
    if (!last)
        return true;
    if (!execBound(q,
                   QStringLiteral("DELETE FROM %1 WHERE DD_PAGEID = ? AND REF_COUNT <= 0")
                       .arg(db.table("doc_depot")),
                   {depotId}))
        return false;
    killPoint("delete-page:document-deleted");
    return execBound(q, QStringLiteral("DELETE FROM %1 WHERE DOCID = ?").arg(db.table("history")), {depotId});
}

} // namespace orvo
