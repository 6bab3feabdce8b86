/*
 * Reads and replaces the SECURITY group lists of folders and pages, and writes an audit record for
 * each change. Reads go to the live_ tables, so a trashed object counts as gone, while writes go
 * to the folders and pages tables themselves. grantFolderRow and grantPageRow each change one row
 * and audit it. grantFolder, grantPages and grantSubtree call these two. grantPages and
 * grantSubtree run inside one DbTransaction that is committed only after every row succeeds, and
 * grantSubtree calls grantTrashedBelow inside that same transaction.
 */
#include "access_lists.h"

#include "audit.h"
#include "db_engine.h"
#include "folder_ops.h"
#include "folder_tree.h"

#include <QSqlQuery>

namespace orvo::admin {

namespace {

// Runs a query with one bound parameter and returns the first column of its first row, trimmed. It
// returns nothing both when the query fails and when it finds no row, so callers cannot tell a
// gone object from a failed read.
std::optional<QString> readText(DbEngine& db, const QString& sql, int id) {
    QSqlQuery q = db.query();
    if (!execBound(q, sql, {id}) || !q.next())
        return std::nullopt;
    return q.value(0).toString().trimmed();
}

} // namespace

// The total is the sum of both counts: 4 folders and 8 pages give "Access granted to 12 object(s)
// (4 folder(s), 8 page(s)) for: ...". An empty name list reads "no group".
QString grantText(const GrantCount& count, const QStringList& groupNames) {
    const QString groups =
        groupNames.isEmpty() ? QObject::tr("no group") : groupNames.join(QStringLiteral(", "));
    return QObject::tr("Access granted to %1 object(s) (%2 folder(s), %3 page(s)) for: %4")
        .arg(count.folders + count.pages)
        .arg(count.folders)
        .arg(count.pages)
        .arg(groups);
}

// Reads from live_folders, so a folder in the trash yields nothing, just like one that does not
// exist.
std::optional<GroupList> AccessLists::folderSecurity(int folderId) const {
    const std::optional<QString> text =
        readText(m_db, QStringLiteral("SELECT SECURITY FROM %1 WHERE ID = ?").arg(m_db.table("live_folders")),
                 folderId);
    return text ? std::optional(GroupList::parse(*text)) : std::nullopt;
}

std::optional<GroupList> AccessLists::pageSecurity(int pageId) const {
    const std::optional<QString> text = readText(
        m_db, QStringLiteral("SELECT SECURITY FROM %1 WHERE PAGEID = ?").arg(m_db.table("live_pages")),
        pageId);
    return text ? std::optional(GroupList::parse(*text)) : std::nullopt;
}

// The name is looked up in live_folders first, both to refuse a trashed or missing folder and to
// have a name for the audit record; the update then targets folders by ID. A failed statement
// gives nothing, a statement that changed no row gives false, and only exactly one changed row is
// audited.
std::optional<bool> AccessLists::grantFolderRow(int folderId, const GroupList& groups) {
    const std::optional<QString> name =
        readText(m_db, QStringLiteral("SELECT OrvName FROM %1 WHERE ID = ?").arg(m_db.table("live_folders")),
                 folderId);
    if (!name)
        return false;
    QSqlQuery q = m_db.query();
    if (!execBound(q, QStringLiteral("UPDATE %1 SET SECURITY = ? WHERE ID = ?").arg(m_db.table("folders")),
                   {groups.toString(), folderId}))
        return std::nullopt;
    if (q.numRowsAffected() != 1)
        return false;
    m_audit.AppendAuditRecord(audit::GrantFolderPrivileges, *name, folderId);
    return true;
}

// The caller passes the name it read earlier, so no extra lookup is made here. A failed statement
// gives false; an audit record is written only when exactly one row changed.
bool AccessLists::grantPageRow(int pageId, const QString& name, const GroupList& groups) {
    QSqlQuery q = m_db.query();
    if (!execBound(q, QStringLiteral("UPDATE %1 SET SECURITY = ? WHERE PAGEID = ?").arg(m_db.table("pages")),
                   {groups.toString(), pageId}))
        return false;
    if (q.numRowsAffected() == 1)
        m_audit.AppendAuditRecord(audit::GrantDocumentPrivileges, name, pageId);
    return true;
}

bool AccessLists::grantFolder(int folderId, const GroupList& groups) {
    // Both a gone folder and a list that could not be stored come back as false.
    return grantFolderRow(folderId, groups).value_or(false);
}

std::optional<int> AccessLists::grantPages(const QVector<int>& pageIds, const GroupList& groups) {
    // Any early return below leaves the transaction uncommitted; only the commit at the end makes
    // the changes count.
    DbTransaction t(m_db);
    if (!t.isOpen())
        return std::nullopt;
    int changed = 0;
    for (int id : pageIds) {
        // A page missing from live_pages is skipped and not counted. For example, {1011, 4242},
        // where 4242 does not exist, returns 1.
        const std::optional<QString> name = readText(
            m_db, QStringLiteral("SELECT OrvName FROM %1 WHERE PAGEID = ?").arg(m_db.table("live_pages")),
            id);
        if (!name)
            continue; // gone meanwhile
        if (!grantPageRow(id, *name, groups))
            return std::nullopt;
        ++changed;
    }
    if (!t.commit())
        return std::nullopt;
    return changed;
}

std::optional<GrantCount> AccessLists::grantSubtree(const FolderTree& tree, int folderId,
                                                    const GroupList& groups) {
    const FolderRow* top = tree.folder(folderId);
    if (!top)
        return std::nullopt;
    // The folder and its descendants by their places in the tree, so that a sibling with a similar
    // or equal name is never included.
    QVector<int> rows{static_cast<int>(top - tree.rows().data())};
    // This is a breadth-first walk. rows grows while it is being read, and size() is checked on
    // each pass, so every appended child row is visited in turn and its own children are appended.
    // Starting from folder 100 in the tests, it reaches 100, 101, 102 and 103.
    for (int i = 0; i < rows.size(); ++i)
        rows += tree.children(rows[i]);

    DbTransaction t(m_db);
    if (!t.isOpen())
        return std::nullopt;
    GrantCount count;
    for (int row : rows) {
        const int id = tree.rows()[row].id;
        // Nothing ends the whole grant. False means the folder left live_folders after the tree
        // was built, so that folder and its pages are skipped.
        const std::optional<bool> granted = grantFolderRow(id, groups);
        if (!granted)
            return std::nullopt;
        if (!*granted)
            continue; // gone meanwhile
        ++count.folders;
        QSqlQuery q = m_db.query();
        q.setForwardOnly(true);
        if (!execBound(q,
                       QStringLiteral("SELECT PAGEID, OrvName FROM %1 WHERE FolderID = ?")
                           .arg(m_db.table("live_pages")),
                       {id}))
            return std::nullopt;
        // All pages are read before any is updated, so grantPageRow's statements run only after
        // this forward-only result has been consumed.
        QVector<QPair<int, QString>> pages;
        while (q.next())
            pages.append({q.value(0).toInt(), q.value(1).toString().trimmed()});
        for (const auto& [pageId, name] : pages) {
            if (!grantPageRow(pageId, name, groups))
                return std::nullopt;
            ++count.pages;
        }
    }
    // Trashed rows below the folder take the same list inside the same transaction, and they are
    // not added to count.
    if (!grantTrashedBelow(folderId, groups) || !t.commit())
        return std::nullopt;
    return count;
}

bool AccessLists::grantTrashedBelow(int folderId, const GroupList& groups) {
    // Every folder below, live or trashed, by the parents the rows keep.
    const QString below = folderSubtreeHead(m_db, "folders");
    struct Row {
        bool folder;
        int id;
        QString name;
    };
    QVector<Row> rows;
    QSqlQuery q = m_db.query();
    q.setForwardOnly(true);
    // The head is expected to define sub, the folders below folderId by parent, with folderId as
    // the only bound value. The first column marks a folder row with 1 and a page row with 0, so
    // one pass can tell them apart.
    if (!execBound(q,
                   below + QStringLiteral("SELECT 1, ID, OrvName FROM %1 WHERE TRASHID IS NOT NULL AND ID IN "
                                          "(SELECT ID FROM sub) UNION ALL SELECT 0, PAGEID, OrvName FROM %2 "
                                          "WHERE TRASHID IS NOT NULL AND FolderID IN (SELECT ID FROM sub)")
                               .arg(m_db.table("folders"), m_db.table("pages")),
                   {folderId}))
        return false;
    while (q.next())
        rows.append({q.value(0).toInt() == 1, q.value(1).toInt(), q.value(2).toString().trimmed()});
    // The rows are collected and the result released before q is reused for the updates below.
    q.finish();
    for (const Row& r : rows) {
        if (r.folder) {
            if (!execBound(
                    q, QStringLiteral("UPDATE %1 SET SECURITY = ? WHERE ID = ?").arg(m_db.table("folders")),
                    {groups.toString(), r.id}))
                return false;
            m_audit.AppendAuditRecord(audit::GrantFolderPrivileges, r.name, r.id);
        } else if (!grantPageRow(r.id, r.name, groups)) {
            return false;
        }
    }
    return true;
}

} // namespace orvo::admin
