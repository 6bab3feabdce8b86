#pragma once

#include "group_list.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace orvo {

class AuditTrail;
class DbEngine;
class FolderTree;

namespace admin {

// What a grant changed.
struct GrantCount {
    int folders = 0;
    int pages = 0;
};

// What the status line says after a grant: how many objects now carry the list, and for which
// groups (the names of the checked groups, none for a list that no group may pass).
QString grantText(const GrantCount& count, const QStringList& groupNames);

// The group lists of folders and pages as the administrator grants and revokes them. A grant
// replaces the object's list; the main program reads lists afresh at every check, so a grant
// counts there at once. Every object changed is audited.
class AccessLists {
public:
    AccessLists(DbEngine& db, AuditTrail& audit) : m_db(db), m_audit(audit) {}

    // Nothing when the folder or page is gone (or cannot be read).
    std::optional<GroupList> folderSecurity(int folderId) const;
    std::optional<GroupList> pageSecurity(int pageId) const;

    // False when the folder is gone or the list cannot be stored.
    bool grantFolder(int folderId, const GroupList& groups);
    // Pages that are gone are skipped; the number of pages changed, nothing on a failure.
    std::optional<int> grantPages(const QVector<int>& pageIds, const GroupList& groups);
    // The folder, every folder below it in the tree and all their pages, in one transaction: on a
    // failure nothing is changed. Only this folder's own subtree, whatever its siblings are named.
    // What of the subtree lies in the trash takes the list too (uncounted), so that a restore never
    // brings back access taken away meanwhile.
    std::optional<GrantCount> grantSubtree(const FolderTree& tree, int folderId, const GroupList& groups);

private:
    // False when the folder is gone, nothing when the list could not be stored.
    std::optional<bool> grantFolderRow(int folderId, const GroupList& groups);
    bool grantPageRow(int pageId, const QString& name, const GroupList& groups);
    bool grantTrashedBelow(int folderId, const GroupList& groups);

    DbEngine& m_db;
    AuditTrail& m_audit;
};

} // namespace admin
} // namespace orvo
