/*
 * Deletes trash entries for good in small transactions. The pages of an entry are removed
 * kPagesPerStep at a time, each step releasing the document references of the pages it deleted.
 * After them, the entry's folders and its row go together with one audit record. purgeExpiredTrash
 * picks the entries older than the retention read from the control table, oldest first. The
 * caller's goOn can stop the work between steps, and whatever was committed before then stays
 * done.
 */
#include "trash_purge.h"

#include "audit.h"
#include "db_engine.h"
#include "document_references.h"
#include "kill_point.h"

#include <QLoggingCategory>
#include <QSqlQuery>
#include <QVector>
#include <utility>

namespace orvo {

namespace {

// Pages per transaction: small enough that a purge never holds the database for long.
constexpr int kPagesPerStep = 50;

// Takes the lowest 50 page IDs. Purged rows are deleted, so the next call finds the next batch. A
// failed query returns empty, which the caller reads as "no pages left"; the final delete's NOT
// EXISTS guard then refuses.
QVector<std::pair<int, int>> trashedPages(DbEngine& db, int entryId) {
    QVector<std::pair<int, int>> out;
    QSqlQuery q = db.query();
    q.setForwardOnly(true);
    if (execBound(
            q,
            QStringLiteral("SELECT PAGEID, LinkPageID FROM %1 WHERE TRASHID = ? ORDER BY PAGEID LIMIT %2")
                .arg(db.table("pages"))
                .arg(kPagesPerStep),
            {entryId}))
        while (q.next())
            out.append({q.value(0).toInt(), q.value(1).toInt()});
    return out;
}

// One step: a few pages of the entry, each with its document's reference. False when it failed.
bool purgePages(DbEngine& db, int entryId, const QVector<std::pair<int, int>>& pages) {
    DbTransaction transaction(db);
    if (!transaction.isOpen())
        return false;
    QSqlQuery q = db.query();
    for (const auto& [pageId, depotId] : pages) {
        if (!execBound(
                q, QStringLiteral("DELETE FROM %1 WHERE PAGEID = ? AND TRASHID = ?").arg(db.table("pages")),
                {pageId, entryId}))
            return false;
        // Restored or purged by another workstation meanwhile: its reference is not ours to take.
        if (q.numRowsAffected() == 1 && !releaseDocumentReference(db, depotId))
            return false;
    }
    return transaction.commit();
}

QString entryName(DbEngine& db, int entryId, bool* found) {
    QSqlQuery q = db.query();
    *found = execBound(q, QStringLiteral("SELECT OrvName FROM %1 WHERE ID = ?").arg(db.table("trash")),
                       {entryId}) &&
             q.next();
    return *found ? q.value(0).toString().trimmed() : QString();
}

} // namespace

int trashRetentionDays(DbEngine& db) {
    QSqlQuery q = db.query();
    // Reads the first control row by CTRL_KEY. A missing row, a failed query or NULL gives the
    // default. A stored -5 becomes 0, and anything above the maximum becomes kMaxTrashDays.
    if (!execBound(q,
                   QStringLiteral("SELECT TRASHDAYS FROM %1 ORDER BY CTRL_KEY").arg(db.table("control"))) ||
        !q.next() || q.value(0).isNull())
        return kDefaultTrashDays;
    return std::clamp(q.value(0).toInt(), 0, kMaxTrashDays);
}

bool setTrashRetentionDays(DbEngine& db, int days) {
    if (!isTrashRetention(days))
        return false;
    QSqlQuery q = db.query();
    // Updates every control row, and fails when no row exists to take the value.
    return execBound(q, QStringLiteral("UPDATE %1 SET TRASHDAYS = ?").arg(db.table("control")), {days}) &&
           q.numRowsAffected() > 0;
}

bool purgeTrashEntry(DbEngine& db, AuditTrail& audit, int entryId, const std::function<bool()>& goOn) {
    bool found = false;
    const QString name = entryName(db, entryId, &found);
    if (!found)
        return false;
    // Each batch commits on its own. A failure or a stop leaves the earlier batches purged and the
    // entry still in the trash.
    for (;;) {
        const QVector<std::pair<int, int>> pages = trashedPages(db, entryId);
        if (pages.isEmpty())
            break;
        if (!purgePages(db, entryId, pages))
            return false;
        killPoint("trash-purge:pages");
        if (goOn && !goOn())
            return false;
    }
    // The folders and the entry go last, together, so an entry is never left without what it
    // stands for while pages of it remain.
    DbTransaction transaction(db);
    QSqlQuery q = db.query();
    // The entry row is removed only when no page still carries its ID. Any other count than 1
    // fails the whole final step.
    const bool ok =
        transaction.isOpen() &&
        execBound(q, QStringLiteral("DELETE FROM %1 WHERE TRASHID = ?").arg(db.table("folders")),
                  {entryId}) &&
        execBound(
            q,
            QStringLiteral("DELETE FROM %1 WHERE ID = ? AND NOT EXISTS (SELECT 1 FROM %2 WHERE TRASHID = ?)")
                .arg(db.table("trash"), db.table("pages")),
            {entryId, entryId}) &&
        q.numRowsAffected() == 1;
    if (!ok)
        return false;
    audit.appendWithin(db, audit::DeleteFromTrash, name, entryId);
    return transaction.commit();
}

PurgeReport purgeExpiredTrash(DbEngine& db, AuditTrail& audit, const QDateTime& now,
                              const std::function<bool()>& goOn) {
    PurgeReport report;
    // The purge proceeds anyway, and the audit records are skipped.
    if (!audit.isOpen())
        qCWarning(lcDb) << "the trash is purged without audit records: the audit trail is closed";
    const int days = trashRetentionDays(db);
    QVector<int> expired;
    {
        QSqlQuery q = db.query();
        q.setForwardOnly(true);
        // Entries with no DELETED_AT count as expired. With retention 0 the cutoff is `now`
        // itself.
        if (!execBound(q,
                       QStringLiteral("SELECT ID FROM %1 WHERE DELETED_AT IS NULL OR DELETED_AT <= ? "
                                      "ORDER BY DELETED_AT, ID")
                           .arg(db.table("trash")),
                       {now.addDays(-days)})) {
            report.completed = false;
            return report;
        }
        while (q.next())
            expired.append(q.value(0).toInt());
    }
    for (int i = 0; i < expired.size(); ++i) {
        // With 10 expired and a stop at i = 3, `left` is 7, counting the entry not yet begun.
        if (goOn && !goOn()) {
            report.left = int(expired.size()) - i;
            return report;
        }
        if (purgeTrashEntry(db, audit, expired[i], goOn)) {
            ++report.entries;
            qCInfo(lcDb) << "trash entry" << expired[i] << "deleted for good after" << days << "days";
        } else if (goOn && !goOn()) {
            report.left = int(expired.size()) - i; // stopped in the middle: the rest goes next time
            return report;
        } else {
            ++report.left;
            report.completed = false;
        }
    }
    return report;
}

} // namespace orvo
