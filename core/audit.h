#pragma once

#include <QObject>
#include <QString>

namespace orvo {

class DbEngine;

// An audited action: its code, its fixed text and the kind of object it names.
struct AuditAction {
    int code;
    const char* text;
    const char* objectType;
};

namespace audit {
inline constexpr AuditAction Logon{1, "LOGON", ""};
inline constexpr AuditAction CreateDrawer{2, "CREATE DRAWER", "FOLDER"};
inline constexpr AuditAction CreateFolder{3, "CREATE FOLDER", "FOLDER"};
inline constexpr AuditAction OpenFolder{4, "OPEN FOLDER", "FOLDER"};
inline constexpr AuditAction OpenDocument{5, "OPEN DOCUMENT", "DOCUMENT"};
inline constexpr AuditAction RenameFolder{6, "RENAME FOLDER", "FOLDER"};
inline constexpr AuditAction DeleteFolder{7, "DELETE FOLDER", "FOLDER"};
inline constexpr AuditAction DeleteDocument{8, "DELETE DOCUMENT", "DOCUMENT"};
inline constexpr AuditAction MoveFolder{9, "MOVE FOLDER", "FOLDER"};
inline constexpr AuditAction NewParent{10, "NEW PARENT", "FOLDER"};
inline constexpr AuditAction CopyDocumentSource{11, "COPY DOCUMENt [SOURCE]", "DOCUMENT"};
inline constexpr AuditAction CopyDocumentCopy{12, "COPY DOCUMENt [COPY]", "DOCUMENT"};
inline constexpr AuditAction PrintDocument{13, "PRINT DOCUMENT", "DOCUMENT"};
inline constexpr AuditAction RenameDocument{14, "RENAME_DOCUMENT", "DOCUMENT"};
inline constexpr AuditAction AddAnnotation{15, "ADD ANNOTATION", "ANNOTATION"};
inline constexpr AuditAction ViewHistory{16, "VIEW HISTORY", "DOCUMENT"};
inline constexpr AuditAction CheckoutDocument{17, "CHECKOUT DOCUMENT", "DOCUMENT"};
inline constexpr AuditAction CheckoutDocumentDetails{18, "CHECKOUT DOCUMENT DETAILS", "DOCUMENT"};
inline constexpr AuditAction CheckoutRoutedDocumentDetails{19, "CHECKOUT ROUTED DOCUMENT DETAILS",
                                                           "DOCUMENT"};
inline constexpr AuditAction ViewRoutedDocument{20, "VIEW ROUTED DOCUMENT", "ROUTED DOCUMENT"};
inline constexpr AuditAction DeleteRouted{21, "DELETE ROUTED", "ROUTED DOCUMENT"};
inline constexpr AuditAction QueueingDocument{22, "QUEUEING DOCUMENT", "DOCUMENT"};
inline constexpr AuditAction QueueingRoutedDocument{23, "QUEUEING ROUTED DOCUMENT", "DOCUMENT"};
inline constexpr AuditAction EditDocument{24, "EDIT DOCUMENT", "DOCUMENT"};
inline constexpr AuditAction ArchiveDocument{25, "ARCHIVE DOCUMENT", "DOCUMENT"};
inline constexpr AuditAction ArchiveRoutedDocument{26, "ARCHIVE ROUTED DOCUMENT", "DOCUMENT"};
inline constexpr AuditAction ExportDocument{27, "EXPORT DOCUMENT", "DOCUMENT"};
inline constexpr AuditAction SendMessage{28, "SEND MESSAGE", "MESSAGE"};
inline constexpr AuditAction ScanDocument{29, "SCAN DOCUMENT", "DOCUMENT"};
inline constexpr AuditAction SearchDocuments{30, "SEARCHDOCUMENTS", "DOCUMENT"};
inline constexpr AuditAction SearchFolders{31, "SEARCH FOLDERS", "FOLDER"};
inline constexpr AuditAction SavingBlob{32, "ARCHIVE DOCUMENT DATA (SAVING BLOB)", "DOCUMENT"};
// The trash: the object is the trash entry, named as the trash lists it.
inline constexpr AuditAction MoveToTrash{40, "MOVE TO TRASH", "TRASH"};
inline constexpr AuditAction RestoreFromTrash{41, "RESTORE FROM TRASH", "TRASH"};
inline constexpr AuditAction DeleteFromTrash{42, "DELETE FROM TRASH", "TRASH"};
inline constexpr AuditAction PublishedDocument{48, "PUBLISHED DOCUMENT", "DOCUMENT"};
inline constexpr AuditAction PluginCreateFolder{1000, "PLUGIN CREATE FOLDER", "FOLDER"};
inline constexpr AuditAction PluginAppendDocument{1001, "PLUGIN APPEND DOCUMENT", "DOCUMENT"};
inline constexpr AuditAction PluginSetDocumentInfo{1002, "PLUGIN SET DOCUMENT INFO", "DOCUMENT"};
inline constexpr AuditAction PluginScan{1003, "PLUGIN SCAN", "DOCUMENT"};
inline constexpr AuditAction PluginSearch{1004, "PLUGIN SEARCH", "DOCUMENT"};
inline constexpr AuditAction ChangePassword{2000, "CHANGE PASSWORD", "USER"};
inline constexpr AuditAction AddUser{2001, "ADD USER", "USER"};
inline constexpr AuditAction DeleteUser{2002, "DELETE USER", "USER"};
inline constexpr AuditAction DeleteGroup{2003, "DELETE GROUP", "GROUP"};
inline constexpr AuditAction AddGroup{2004, "ADD GROUP", "GROUP"};
inline constexpr AuditAction ChangeUserGroups{2005, "CHANGE USER GROUPS", "USER"};
inline constexpr AuditAction ChangeGroupRights{2006, "CHANGE GROUP RIGHTS", "GROUP"};
inline constexpr AuditAction GrantFolderPrivileges{2007, "GRANT / REVOKE FOLDER PRIVILEGES", "FOLDER"};
inline constexpr AuditAction GrantDocumentPrivileges{2008, "GRANT / REVOKE DOCUMENT PRIVILEGES", "DOCUMENT"};
// Failures worth a record of their own; the failed logon names the user name that was tried.
inline constexpr AuditAction LogonFailed{3000, "LOGON FAILED", "USER"};
inline constexpr AuditAction ChangePasswordFailed{3001, "CHANGE PASSWORD FAILED", "USER"};
inline constexpr AuditAction ArchiveDocumentFailed{3002, "ARCHIVE DOCUMENT FAILED", "DOCUMENT"};
} // namespace audit

// The audit trail of one program: appends records for its logged-on user. When the audit table
// cannot be opened the trail stays closed and no record can be written.
class AuditTrail : public QObject {
    Q_OBJECT
public:
    // Checks that the audit table can be used; false leaves the trail closed.
    bool open(DbEngine* db);
    bool isOpen() const { return m_db != nullptr; }
    void setUser(int userId, const QString& userName);

    // Appends one record; the new name, object type and source path are written only when not
    // empty. A record that cannot be written never interrupts the action: it is logged, reported
    // through recordFailed and gives false.
    bool AppendAuditRecord(int code, const QString& text, const QString& objectName, const QString& newName,
                           int objectId, const QString& objectType, const QString& sourcePath);
    bool AppendAuditRecord(const AuditAction& action, const QString& objectName = QString(), int objectId = 0,
                           const QString& sourcePath = QString(), const QString& newName = QString());
    // The same record written on `db`'s connection inside the transaction open there, so that it is
    // committed with the change it records or lost with it. A record that cannot be written is
    // reported as above and rolled back to its own savepoint, leaving the transaction usable.
    bool appendWithin(DbEngine& db, const AuditAction& action, const QString& objectName = QString(),
                      int objectId = 0, const QString& sourcePath = QString(),
                      const QString& newName = QString());

Q_SIGNALS:
    // A record was lost (the table is missing, locked or read-only); the user should be told.
    void recordFailed(int code, const QString& text);

private:
    bool insertRecord(DbEngine& db, int code, const QString& text, const QString& objectName,
                      const QString& newName, int objectId, const QString& objectType,
                      const QString& sourcePath);

    DbEngine* m_db = nullptr;
    int m_userId = 0;
    QString m_userName;
};

} // namespace orvo
