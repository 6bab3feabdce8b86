#include "page_edits.h"

#include "audit.h"
#include "db_engine.h"
#include "page_listing.h"
#include "properties.h"
#include "schema.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace orvo {

namespace {

// Writes one copy and its reference; false, with nothing written, when the page or its document
// has gone.
bool writeCopy(DbEngine& db, const PageRef& page, int newId, int targetFolderId) {
    DbTransaction transaction(db);
    if (!transaction.isOpen())
        return false;
    QSqlQuery q = db.query();
    const QString pages = db.table("pages");
    // The copy keeps its source's group list; reading and writing in one statement means a source
    // deleted meanwhile yields no row at all.
    bool ok =
        execBound(q,
                  QStringLiteral("INSERT INTO %1 (PAGEID, FolderID, LinkPageID, OrvName, Ext, Description, "
                                 "SECURITY, Keywords, UserDate1, Locked, NLinks, Linked, Imported, "
                                 "LinkFolderID, Deleted, LinkPath, FolderName) "
                                 "SELECT ?, ?, LinkPageID, OrvName, Ext, Description, SECURITY, Keywords, "
                                 "?, 0, 0, 0, 0, 0, 0, '_', '_' FROM %1 WHERE PAGEID = ? AND LinkPageID = ?")
                      .arg(pages),
                  {newId, targetFolderId, QDateTime(QDate::currentDate(), QTime(0, 0)), page.pageId,
                   page.documentId}) &&
        q.numRowsAffected() == 1;
    // A document whose last page went meanwhile is gone or going: no copy may point at it.
    ok = ok &&
         execBound(
             q,
             QStringLiteral("UPDATE %1 SET REF_COUNT = REF_COUNT + 1 WHERE DD_PAGEID = ? AND REF_COUNT > 0")
                 .arg(db.table("doc_depot")),
             {page.documentId}) &&
         q.numRowsAffected() == 1;
    return ok && transaction.commit();
}

} // namespace

QVector<int> copyPages(DbEngine& db, AuditTrail& audit, const QVector<PageRef>& pages, int targetFolderId) {
    QVector<int> copies;
    for (const PageRef& page : pages) {
        // Checked first so that a page already gone costs no ID.
        if (pageExists(db, page.pageId) == false)
            continue;
        const int newId = GetSafeID(db, "LastImage", 1);
        if (newId <= 0 || !writeCopy(db, page, newId, targetFolderId))
            continue;
        // Audited once written: a copy that failed did not happen.
        audit.AppendAuditRecord(audit::CopyDocumentSource, page.name, page.documentId);
        audit.AppendAuditRecord(audit::CopyDocumentCopy, page.name, newId);
        copies.append(newId);
    }
    return copies;
}

bool renamePage(DbEngine& db, AuditTrail& audit, int pageId, const QString& oldCaption,
                const QString& newName, QString* error) {
    const QString overflow = columnOverflow(QObject::tr("name"), newName, kPropsNameWidth);
    if (error)
        *error = overflow;
    if (!overflow.isEmpty())
        return false;
    QSqlQuery q = db.query();
    if (!execBound(q, QStringLiteral("UPDATE %1 SET OrvName = ? WHERE PAGEID = ?").arg(db.table("pages")),
                   {newName, pageId})) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    if (q.numRowsAffected() != 1)
        return false;
    audit.AppendAuditRecord(audit::RenameDocument, oldCaption, pageId, QString(), newName);
    return true;
}

} // namespace orvo
