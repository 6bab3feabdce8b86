/*
 * Reads and changes the hold marks CHECK_BY and CHECK_PATH on a document's doc_depot row, on
 * behalf of the user the object was built with. Every statement binds its values and compares the
 * user as storedUser cuts it. release calls workingCopy first, both to check that the user holds
 * the document and to get the path it returns.
 */
#include "hold_marks.h"

#include "db_engine.h"

#include <QDir>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcRevisions, "orvo.revisions")

namespace orvo {

namespace {

// The width of CHECK_BY: a longer name is kept as the column keeps it, so that it still matches.
QString storedUser(const QString& user) {
    // A 70-character name is stored and compared as its first 64 characters.
    return user.left(64);
}

QString join(const QString& folder, const QString& fileName) {
    return QDir(folder).filePath(fileName);
}

} // namespace

// A missing row and a failed query both give nothing; only *ok tells them apart. The file name and
// holder are trimmed, the location is kept as read.
std::optional<DepotHold> HoldMarks::read(int depotId, bool* ok) const {
    QSqlQuery q = m_db.query();
    const bool done =
        execBound(q,
                  QStringLiteral("SELECT FILE_NAME, CHECK_BY, CHECK_PATH FROM %1 WHERE DD_PAGEID = ?")
                      .arg(m_db.table("doc_depot")),
                  {depotId});
    if (ok)
        *ok = done;
    if (!done || !q.next())
        return std::nullopt;
    return DepotHold{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString()};
}

bool HoldMarks::take(int depotId, const QString& folder) {
    // The test and the mark are one statement: of two workstations taking the same document at
    // the same moment, only one changes the row.
    if (folder.size() > kLocationWidth)
        return false;
    QSqlQuery q = m_db.query();
    // A row whose CHECK_BY holds only blanks counts as free; a held or nonexistent row changes no
    // row, so the call returns false.
    return execBound(q,
                     QStringLiteral("UPDATE %1 SET CHECK_BY = ?, CHECK_PATH = ? "
                                    "WHERE DD_PAGEID = ? AND (CHECK_BY IS NULL OR TRIM(CHECK_BY) = '')")
                         .arg(m_db.table("doc_depot")),
                     {storedUser(m_user), folder, depotId}) &&
           q.numRowsAffected() == 1;
}

QString HoldMarks::workingCopy(int depotId) const {
    QSqlQuery q = m_db.query();
    if (!execBound(q,
                   QStringLiteral("SELECT FILE_NAME, CHECK_PATH FROM %1 WHERE DD_PAGEID = ? AND CHECK_BY = ?")
                       .arg(m_db.table("doc_depot")),
                   {depotId, storedUser(m_user)}) ||
        !q.next())
        return {};
    // For example, folder "C:/work" and file name "a.doc " give "C:/work/a.doc".
    return join(q.value(1).toString(), q.value(0).toString().trimmed());
}

QString HoldMarks::release(int depotId) {
    const QString copy = workingCopy(depotId);
    if (copy.isEmpty())
        return {};
    QSqlQuery q = m_db.query();
    // The update repeats the user condition, so a hold that changed since workingCopy read it
    // changes no row and the call returns empty.
    if (!execBound(q,
                   QStringLiteral("UPDATE %1 SET CHECK_BY = NULL, CHECK_PATH = NULL "
                                  "WHERE DD_PAGEID = ? AND CHECK_BY = ?")
                       .arg(m_db.table("doc_depot")),
                   {depotId, storedUser(m_user)}) ||
        q.numRowsAffected() != 1)
        return {};
    return copy;
}

// The join keeps only documents with a linked live page and gives one row for each distinct page
// name, so a held document without one is not listed.
QVector<HeldDocument> HoldMarks::heldDocuments(bool* ok) const {
    QSqlQuery q = m_db.query();
    const bool done = execBound(
        q,
        QStringLiteral("SELECT DISTINCT d.DD_PAGEID, d.FILE_NAME, d.CHECK_PATH, p.OrvName FROM %1 d "
                       "JOIN %2 p ON p.LinkPageID = d.DD_PAGEID WHERE d.CHECK_BY = ? "
                       "ORDER BY d.FILE_NAME, d.DD_PAGEID, p.OrvName")
            .arg(m_db.table("doc_depot"), m_db.table("live_pages")),
        {storedUser(m_user)});
    if (ok)
        *ok = done;
    QVector<HeldDocument> held;
    while (done && q.next())
        held.append({q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toString(),
                     q.value(3).toString().trimmed()});
    return held;
}

} // namespace orvo
