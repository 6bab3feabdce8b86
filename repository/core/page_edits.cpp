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

bool addDocumentPage(DbEngine& db, const PageRef& source, int folderId, int pageId,
                     const NewPageColumns& columns) {
    DbTransaction transaction(db);
    if (!transaction.isOpen())
        return false;
    // A column given is bound, one not given is read from the source row.
    QVariantList values{pageId, folderId};
    const auto column = [&values](const std::optional<QString>& value, const char* sourceColumn) {
        if (!value)
            return QString::fromLatin1(sourceColumn);
        values << *value;
        return QStringLiteral("?");
    };
    const QString name = column(columns.name, "OrvName");
    const QString description = column(columns.description, "Description");
    const QString security = column(columns.security, "SECURITY");
    const QString keywords = column(columns.keywords, "Keywords");
    values << (columns.userDate.isValid() ? QVariant(QDateTime(columns.userDate, QTime(0, 0)))
                                          : QVariant(QMetaType(QMetaType::QDateTime)))
           << source.pageId << source.documentId;
    QSqlQuery q = db.query();
    // Reading and writing in one statement means a source deleted meanwhile yields no row at all.
    // The table: a trashed page still stands for its document, as a source of its new pages.
    bool ok =
        execBound(q,
                  QStringLiteral("INSERT INTO %1 (PAGEID, FolderID, LinkPageID, OrvName, Ext, Description, "
                                 "SECURITY, Keywords, UserDate1, Locked, NLinks, Linked, Imported, "
                                 "LinkFolderID, Deleted, LinkPath, FolderName) "
                                 "SELECT ?, ?, LinkPageID, %2, Ext, %3, %4, %5, ?, 0, 0, 0, 0, 0, 0, "
                                 "'_', '_' FROM %1 WHERE PAGEID = ? AND LinkPageID = ?")
                      .arg(db.table("pages"), name, description, security, keywords),
                  values) &&
        q.numRowsAffected() == 1;
    // A document whose last page went meanwhile is gone or going: no page may point at it.
    ok = ok &&
         execBound(
             q,
             QStringLiteral("UPDATE %1 SET REF_COUNT = REF_COUNT + 1 WHERE DD_PAGEID = ? AND REF_COUNT > 0")
                 .arg(db.table("doc_depot")),
             {source.documentId}) &&
         q.numRowsAffected() == 1;
    return ok && transaction.commit();
}

QVector<int> copyPages(DbEngine& db, AuditTrail& audit, const QVector<PageRef>& pages, int targetFolderId) {
    QVector<int> copies;
    for (const PageRef& page : pages) {
        // Checked first so that a page already gone costs no ID.
        if (pageExists(db, page.pageId) == false)
            continue;
        const int newId = GetSafeID(db, "LastImage", 1);
        // The copy keeps its source's texts and group list, and is dated today.
        NewPageColumns copy;
        copy.userDate = QDate::currentDate();
        if (newId <= 0 || !addDocumentPage(db, page, targetFolderId, newId, copy))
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
