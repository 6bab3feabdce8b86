/*
 * Writes and queries drawer and folder rows through the DbEngine: creating, renaming, moving and
 * deleting folders, and counting and lock checks. Reads go against the live_folders table and
 * writes against folders, with both names resolved by m_db.table and every value bound through
 * execBound. One QSqlQuery is reused across the steps of a method, with finish() between
 * statements. Each change writes its audit records only after its statement succeeded.
 * DeleteFolder alone runs its statement and its audit record inside one DbTransaction and passes a
 * kill point after the commit.
 */
#include "folder_ops.h"

#include "audit.h"
#include "db_engine.h"
#include "kill_point.h"
#include "logon.h"
#include "properties.h"
#include "schema.h"

#include <QDateTime>
#include <QSqlQuery>

namespace orvo {

int FolderOps::GetLastFolderID() {
    return GetSafeID(m_db, "LastFolder", 1);
}

// UNION, unlike UNION ALL, drops rows already produced, so a parent cycle stored in the rows ends
// the recursion instead of repeating it.
QString folderSubtreeHead(const DbEngine& db, const char* table) {
    return QStringLiteral("WITH RECURSIVE sub(ID) AS (SELECT ID FROM %1 WHERE ID = ? "
                          "UNION SELECT f.ID FROM %1 f JOIN sub ON f.ParentID = sub.ID) ")
        .arg(db.table(table));
}

// An empty string both when the statement fails and when the folder is not live (missing or
// trashed).
QString FolderOps::folderSecurity(int id) {
    QSqlQuery q = m_db.query();
    if (execBound(q, QStringLiteral("SELECT SECURITY FROM %1 WHERE ID = ?").arg(m_db.table("live_folders")),
                  {id}) &&
        q.next())
        return q.value(0).toString().trimmed();
    return {};
}

bool FolderOps::CreateFolder(int parentId, int newId, const QString& name) {
    // A drawer has no parent to inherit from, so it takes the user's groups; a folder whose parent
    // has gone meanwhile gets an empty list.
    const QString security = parentId != 0 ? folderSecurity(parentId) : m_user.groups;
    const QDateTime now = QDateTime::currentDateTime();
    QSqlQuery q = m_db.query();
    // The name is cut to 64 characters; the three date-time columns get now, UserDate1 gets
    // midnight of today, Source the user's name, and Locked and NPages start at 0.
    if (!execBound(
            q,
            QStringLiteral("INSERT INTO %1 (ID, ParentID, OrvName, Description, Remarks, Keywords, Date1, "
                           "DateCreated, DateLastAc, UserDate1, SECURITY, Source, Locked, NPages) "
                           "VALUES (?, ?, ?, 'Description', 'Remarks', 'Keywords', ?, ?, ?, ?, ?, ?, 0, 0)")
                .arg(m_db.table("folders")),
            {newId, parentId, name.left(64), now, now, now, QDateTime(now.date(), QTime(0, 0)), security,
             m_user.name}))
        return false;
    m_audit.AppendAuditRecord(audit::CreateFolder, name, newId);
    return true;
}

int FolderOps::CreateNewDrawer(int parentId, const QString& namePrefix) {
    // The ID is taken before the row is written, so a failed CreateFolder leaves the counter
    // advanced and that ID unused. With prefix "Drawer" and ID 17 the name is "Drawer17".
    const int id = GetLastFolderID();
    const QString name = namePrefix + QString::number(id);
    if (!CreateFolder(parentId, id, name))
        return 0;
    // CreateFolder has already written its own CreateFolder record, so a new drawer leaves two
    // audit records under the same ID.
    m_audit.AppendAuditRecord(audit::CreateDrawer, name, id);
    return id;
}

bool FolderOps::renameFolder(int id, const QString& oldName, const QString& newName, QString* error) {
    const QString overflow = columnOverflow(QObject::tr("name"), newName, kPropsNameWidth);
    // Written even when empty, so a message left over from an earlier call is cleared.
    if (error)
        *error = overflow;
    if (!overflow.isEmpty())
        return false;
    QSqlQuery q = m_db.query();
    // Existence is checked in live_folders, so a trashed folder cannot be renamed, although the
    // UPDATE itself goes to folders.
    if (!execBound(q, QStringLiteral("SELECT ID FROM %1 WHERE ID = ?").arg(m_db.table("live_folders")),
                   {id}) ||
        !q.next())
        return false;
    // Releases the SELECT's result before the same query object runs the UPDATE.
    q.finish();
    if (!execBound(q, QStringLiteral("UPDATE %1 SET OrvName = ? WHERE ID = ?").arg(m_db.table("folders")),
                   {newName, id}) ||
        q.numRowsAffected() != 1)
        return false;
    // Audited once the new name is written: a rename that failed did not happen.
    m_audit.AppendAuditRecord(audit::RenameFolder, oldName, id, QString(), newName);
    return true;
}

bool FolderOps::isWithin(int id, int ancestorId) {
    QSqlQuery q = m_db.query();
    // The table: a live folder's parents are live, and moving below a trashed one is refused anyway.
    const QString sql = QStringLiteral("SELECT ParentID FROM %1 WHERE ID = ?").arg(m_db.table("folders"));
    // The walk is bounded so that a loop already in the rows cannot hang it.
    for (int steps = 0; id != 0 && steps <= 4096; ++steps) {
        // Checked before reading the parent, so a folder counts as within itself. For example,
        // folder 9 with parent 5 and ancestorId 5: 9 is not 5, the parent 5 is read, and the next
        // pass returns true.
        if (id == ancestorId)
            return true;
        // A parent row that cannot be read ends the walk with false.
        if (!execBound(q, sql, {id}) || !q.next())
            return false;
        id = q.value(0).toInt();
        q.finish();
    }
    // Zero means a drawer's level was reached without meeting the ancestor. A nonzero ID means all
    // 4097 steps were used, and the answer is then true, so a move is refused.
    return id != 0;
}

bool FolderOps::moveFolder(int id, int newParentId) {
    // isWithin(newParentId, id) is true when the new parent lies in the folder's own subtree,
    // which would create a cycle.
    if (id == newParentId || isWithin(newParentId, id))
        return false;
    QSqlQuery q = m_db.query();
    // The name is read first because both audit records need it.
    if (!execBound(q, QStringLiteral("SELECT OrvName FROM %1 WHERE ID = ?").arg(m_db.table("live_folders")),
                   {id}) ||
        !q.next())
        return false;
    const QString name = q.value(0).toString();
    q.finish();
    // One statement checks the new parent is still there, so no folder is left below a deleted or
    // trashed one.
    if (!execBound(q,
                   QStringLiteral("UPDATE %1 SET ParentID = ? WHERE ID = ? "
                                  "AND EXISTS (SELECT 1 FROM %2 p WHERE p.ID = ?)")
                       .arg(m_db.table("folders"), m_db.table("live_folders")),
                   {newParentId, id, newParentId}) ||
        q.numRowsAffected() != 1)
        return false;
    // The first record names the moved folder by its ID, the second names the new parent by its
    // ID.
    m_audit.AppendAuditRecord(audit::MoveFolder, name, id);
    m_audit.AppendAuditRecord(audit::NewParent, name, newParentId);
    return true;
}

// A negative id means the statement has no placeholder. A failed statement gives -1, so it is not
// mistaken for a count of 0.
int FolderOps::countOf(const QString& sql, int id) {
    QSqlQuery q = m_db.query();
    if (!execBound(q, sql, id < 0 ? QVariantList{} : QVariantList{id}) || !q.next())
        return -1;
    return q.value(0).toInt();
}

int FolderOps::folderCount() {
    return countOf(QStringLiteral("SELECT COUNT(*) FROM %1").arg(m_db.table("live_folders")), -1);
}

// Failure and a missing or trashed row both give true, so callers treat a folder they cannot read
// as one not to change.
bool FolderOps::IsFolderLocked(int id) {
    QSqlQuery q = m_db.query();
    if (!execBound(q, QStringLiteral("SELECT Locked FROM %1 WHERE ID = ?").arg(m_db.table("live_folders")),
                   {id}) ||
        !q.next())
        return true;
    // Only the value 1 counts as locked; NULL reads as 0, which matches the COALESCE in
    // DeleteFolder.
    return q.value(0).toInt() == 1;
}

int FolderOps::pageRowCount(int id) {
    return countOf(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FolderID = ?").arg(m_db.table("live_pages")),
                   id);
}

int FolderOps::childFolderCount(int id) {
    return countOf(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ParentID = ?").arg(m_db.table("live_folders")), id);
}

bool FolderOps::DeleteFolder(int id) {
    QSqlQuery q = m_db.query();
    if (!execBound(q, QStringLiteral("SELECT OrvName FROM %1 WHERE ID = ?").arg(m_db.table("live_folders")),
                   {id}) ||
        !q.next())
        return false;
    const QString name = q.value(0).toString();
    q.finish();
    // One statement checks and deletes, so a page or folder added meanwhile by another
    // workstation is never left without its folder. Its audit record goes in the same commit.
    // Trashed pages and folders do not keep it, as the counts above do not: their entries
    // remember the folder's path.
    DbTransaction transaction(m_db);
    const bool ok =
        transaction.isOpen() &&
        execBound(q,
                  QStringLiteral("DELETE FROM %1 WHERE ID = ? AND COALESCE(Locked, 0) <> 1 "
                                 "AND NOT EXISTS (SELECT 1 FROM %2 WHERE FolderID = ?) "
                                 "AND NOT EXISTS (SELECT 1 FROM %3 c WHERE c.ParentID = ?)")
                      .arg(m_db.table("folders"), m_db.table("live_pages"), m_db.table("live_folders")),
                  {id, id, id}) &&
        q.numRowsAffected() == 1;
    // On failure the method returns before commit, so neither the delete nor an audit record is
    // committed.
    if (!ok)
        return false;
    // Unlike the other methods, the record is written through m_db and so falls inside the open
    // transaction.
    m_audit.appendWithin(m_db, audit::DeleteFolder, name, id);
    if (!transaction.commit())
        return false;
    // Reached only after the commit, so a test ending the work here finds both the delete and its
    // record stored.
    killPoint("delete-folder:committed");
    return true;
}

} // namespace orvo
