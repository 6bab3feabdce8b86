#include "consistency.h"

#include "db_engine.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QSqlQuery>
#include <QSqlRecord>

Q_LOGGING_CATEGORY(lcConsistency, "orvo.consistency")

namespace orvo {

namespace {

// "column is older than the grace" in the database's own clock and dialect; NULL or an unreadable
// value is never old. The grace is bound as a number of seconds.
QString olderThanGrace(const DbEngine& db, const QString& column) {
    if (db.dialect() == Dialect::Postgresql)
        return column + " < CURRENT_TIMESTAMP - make_interval(secs => ?)";
    return "julianday(" + column + ") < julianday('now') - ? / 86400.0";
}

// The date and time a signature begins with ("yyyy-MM-dd hh:mm:ss_..."), invalid when it has none.
QDateTime signatureTime(const QString& signature) {
    return QDateTime::fromString(signature.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QList<QVariantList> rows(const DbEngine& db, const QString& sql, const QVariantList& values, bool* ok) {
    QList<QVariantList> out;
    QSqlQuery q = db.query();
    q.setForwardOnly(true);
    if (!execBound(q, sql, values)) {
        *ok = false;
        return out;
    }
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

// Runs the statements in one transaction; true when the first one changed a row and all committed.
bool removeInTransaction(const DbEngine& db, const QList<std::pair<QString, QVariantList>>& statements,
                         bool* removed) {
    DbTransaction transaction(db);
    if (!transaction.isOpen())
        return false;
    QSqlQuery q = db.query();
    *removed = false;
    bool ok = true;
    for (qsizetype i = 0; ok && i < statements.size(); ++i) {
        ok = execBound(q, statements[i].first, statements[i].second);
        if (i == 0)
            *removed = ok && q.numRowsAffected() > 0;
        if (!*removed)
            break;
    }
    if (!ok || !transaction.commit()) {
        *removed = false;
        return false;
    }
    return true;
}

void removeOrphanDepotRows(DbEngine& db, double graceSeconds, ConsistencyReport& report) {
    const QString depot = db.table("doc_depot"), pages = db.table("pages"), history = db.table("history");
    const QString unreferenced =
        QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 p WHERE p.LinkPageID = %2.DD_PAGEID)").arg(pages, depot);
    // The candidates come from the key and the page index alone; the date is read only for them.
    const auto candidates =
        rows(db, QStringLiteral("SELECT DD_PAGEID FROM %1 WHERE %2").arg(depot, unreferenced), {},
             &report.completed);
    for (const QVariantList& row : candidates) {
        const int id = row[0].toInt();
        bool removed = false;
        // A row the library wrote has its time of storing; a row without a date was made before
        // stores dated their rows and is old.
        const QString remove =
            QStringLiteral("DELETE FROM %1 WHERE DD_PAGEID = ? AND %2 AND (DATE_TIME IS NULL OR %3)")
                .arg(depot, unreferenced, olderThanGrace(db, "DATE_TIME"));
        if (!removeInTransaction(db,
                                 {{remove, {id, graceSeconds}},
                                  {QStringLiteral("DELETE FROM %1 WHERE DOCID = ?").arg(history), {id}}},
                                 &removed)) {
            report.completed = false;
            continue;
        }
        if (removed) {
            qCWarning(lcConsistency).noquote()
                << QStringLiteral("removed stored document %1 and its versions: no page refers to it")
                       .arg(id);
            report.documentsRemoved << id;
        }
    }
}

// Removes the version `signature` if `condition` (on its history row) still holds; true when it
// went. A removal that fails leaves the check incomplete.
bool removeVersionWhile(const DbEngine& db, const QString& signature, const QString& condition,
                        ConsistencyReport& report) {
    bool removed = false;
    if (!removeInTransaction(
            db,
            {{QStringLiteral("DELETE FROM %1 WHERE Signature = ? AND %2").arg(db.table("history"), condition),
              {signature}}},
            &removed)) {
        report.completed = false;
        return false;
    }
    return removed;
}

void removeOrphanVersions(DbEngine& db, double graceSeconds, ConsistencyReport& report) {
    const QString depot = db.table("doc_depot"), history = db.table("history");
    const QString documentGone =
        QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 d WHERE d.DD_PAGEID = %2.DOCID)").arg(depot, history);
    const auto candidates =
        rows(db,
             QStringLiteral("SELECT Signature, CASE WHEN %1 THEN 1 ELSE 0 END FROM %2 WHERE %3")
                 .arg(olderThanGrace(db, "OrvDate"), history, documentGone),
             {graceSeconds}, &report.completed);
    const QDateTime cutoff = QDateTime::currentDateTime().addSecs(-qint64(graceSeconds));
    for (const QVariantList& row : candidates) {
        const QString signature = row[0].toString();
        // A version being stored has no date yet, but its signature carries the moment it was made.
        const QDateTime made = signatureTime(signature);
        const bool old = made.isValid() ? made < cutoff : row[1].toInt() == 1;
        if (!old)
            continue;
        if (removeVersionWhile(db, signature, documentGone, report)) {
            qCWarning(lcConsistency).noquote()
                << QStringLiteral("removed stored version %1: its document is gone").arg(signature);
            report.versionsRemoved << signature;
        }
    }
}

// A version gets its date in the transaction that completes its store; a row still without one
// long after its signature was made belongs to a store that was killed, and holds the full content.
void removeUndatedVersions(DbEngine& db, double graceSeconds, ConsistencyReport& report) {
    const QString history = db.table("history");
    const auto candidates =
        rows(db, QStringLiteral("SELECT Signature, DOCID FROM %1 WHERE OrvDate IS NULL").arg(history), {},
             &report.completed);
    const QDateTime cutoff = QDateTime::currentDateTime().addSecs(-qint64(graceSeconds));
    for (const QVariantList& row : candidates) {
        const QString signature = row[0].toString();
        // Without a readable moment its age is unknown: it is left alone.
        const QDateTime made = signatureTime(signature);
        if (!made.isValid() || made >= cutoff)
            continue;
        if (removeVersionWhile(db, signature, QStringLiteral("OrvDate IS NULL"), report)) {
            qCWarning(lcConsistency).noquote()
                << QStringLiteral("removed version %1 of stored document %2: its store never completed")
                       .arg(signature)
                       .arg(row[1].toInt());
            report.undatedRemoved << signature;
        }
    }
}

void repairReferenceCounts(DbEngine& db, ConsistencyReport& report) {
    const QString depot = db.table("doc_depot"), pages = db.table("pages");
    const auto counts =
        rows(db,
             QStringLiteral("SELECT d.DD_PAGEID, d.REF_COUNT, COUNT(p.PAGEID) FROM %1 d JOIN %2 p "
                            "ON p.LinkPageID = d.DD_PAGEID GROUP BY d.DD_PAGEID, d.REF_COUNT "
                            "HAVING d.REF_COUNT <> COUNT(p.PAGEID)")
                 .arg(depot, pages),
             {}, &report.completed);
    for (const QVariantList& row : counts) {
        const int id = row[0].toInt(), was = row[1].toInt(), pagesNow = row[2].toInt();
        QSqlQuery q = db.query();
        // Changed only when no one changed the count meanwhile.
        if (!execBound(q,
                       QStringLiteral("UPDATE %1 SET REF_COUNT = ? WHERE DD_PAGEID = ? AND REF_COUNT = ?")
                           .arg(depot),
                       {pagesNow, id, was})) {
            report.completed = false;
            continue;
        }
        if (q.numRowsAffected() == 1) {
            qCWarning(lcConsistency).noquote()
                << QStringLiteral("stored document %1: reference count %2 set to its %3 pages")
                       .arg(id)
                       .arg(was)
                       .arg(pagesNow);
            report.countsRepaired << id;
        }
    }
}

void findPagesWithoutDocument(DbEngine& db, ConsistencyReport& report) {
    const auto found =
        rows(db,
             QStringLiteral("SELECT PAGEID FROM %1 p WHERE NOT EXISTS (SELECT 1 FROM %2 d WHERE "
                            "d.DD_PAGEID = p.LinkPageID) ORDER BY PAGEID")
                 .arg(db.table("pages"), db.table("doc_depot")),
             {}, &report.completed);
    for (const QVariantList& row : found) {
        qCWarning(lcConsistency).noquote()
            << QStringLiteral("page %1 has no stored document; it is left as it is").arg(row[0].toInt());
        report.pagesWithoutDocument << row[0].toInt();
    }
}

} // namespace

ConsistencyReport removeOrphanDocuments(DbEngine& db, std::chrono::seconds grace) {
    ConsistencyReport report;
    const double seconds = double(grace.count());
    removeOrphanDepotRows(db, seconds, report);
    removeOrphanVersions(db, seconds, report);
    return report;
}

ConsistencyReport checkConsistency(DbEngine& db, const std::function<void(int, int)>& progress,
                                   std::chrono::seconds grace) {
    constexpr int kSteps = 5;
    const auto step = [&](int done) {
        if (progress)
            progress(done, kSteps);
    };
    ConsistencyReport report;
    const double seconds = double(grace.count());
    removeOrphanDepotRows(db, seconds, report);
    step(1);
    removeOrphanVersions(db, seconds, report);
    step(2);
    removeUndatedVersions(db, seconds, report);
    step(3);
    repairReferenceCounts(db, report);
    step(4);
    findPagesWithoutDocument(db, report);
    step(5);
    return report;
}

} // namespace orvo
