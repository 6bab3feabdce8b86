#pragma once

#include <QString>

namespace orvo {

class AuditTrail;
class DbEngine;
struct LoggedOnUser;

// Writing drawers and folders: each operation writes its audit records.
class FolderOps {
public:
    FolderOps(DbEngine& db, AuditTrail& audit, const LoggedOnUser& user)
        : m_db(db), m_audit(audit), m_user(user) {}

    // Advances the LastFolder counter and returns the ID it held.
    int GetLastFolderID();
    // Writes a new FOLDERS row below `parentId` (0 for a drawer): the parent's group list, or the
    // user's own for a drawer. Returns false when the row could not be written.
    bool CreateFolder(int parentId, int newId, const QString& name);
    // A new drawer (parentId 0) or folder with the default name; returns its ID, or 0 on failure.
    int CreateNewDrawer(int parentId, const QString& namePrefix);
    // Renames a folder; false when its row no longer exists or the name does not fit its column
    // (the reason in *error, never cut without a word).
    bool renameFolder(int id, const QString& oldName, const QString& newName, QString* error = nullptr);

    // Makes `newParentId` the folder's parent. Refused (false, nothing written) when the two are the
    // same, when the new parent lies below the folder, or when either row no longer exists.
    bool moveFolder(int id, int newParentId);
    // True when `id` is `ancestorId` or lies below it.
    bool isWithin(int id, int ancestorId);

    // The counts and the lock leave trashed folders and pages out, as if they were gone.
    int folderCount();
    // True when the folder is locked, and also when its row does not exist or is in the trash.
    bool IsFolderLocked(int id);
    // Live rows of PAGES that name the folder, whatever their rights or depot rows.
    int pageRowCount(int id);
    // Live folders whose parent is this one, shown or not.
    int childFolderCount(int id);
    // Deletes an unlocked folder that holds no live pages and no live folders; false otherwise.
    bool DeleteFolder(int id);

    QString folderSecurity(int id);

private:
    int countOf(const QString& sql, int id);

    DbEngine& m_db;
    AuditTrail& m_audit;
    const LoggedOnUser& m_user;
};

// The head of a statement ("WITH RECURSIVE sub(ID) AS (...) ") that names `sub` the folder given as
// its first parameter and every folder below it: in `table`, "folders" for every row (trashed ones
// too, by the parents they keep) or "live_folders" for the live ones.
QString folderSubtreeHead(const DbEngine& db, const char* table);

} // namespace orvo
