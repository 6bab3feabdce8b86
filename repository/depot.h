#pragma once

#include <QString>

namespace orvo {

class AuditTrail;
class DbEngine;
struct LoggedOnUser;
struct Workspace;

// The document depot: stores local files as new documents with a first page, fetches their
// content back, and keeps the reference counts of the pages that share a document. The bytes
// travel as zip archives through the document transfer library.
class Depot {
public:
    Depot(DbEngine& db, AuditTrail& audit, const LoggedOnUser& user, const Workspace& workspace)
        : m_db(db), m_audit(audit), m_user(user), m_workspace(workspace) {}

    // Stores `file` as a new document whose first page goes into `folderId`, with the thumbnail
    // bitmap when one is given. Returns the new page ID, or 0 with *error when nothing was stored.
    int SendDocumentToServer(const QString& file, const QString& thumbnail, int folderId,
                             const QString& source, QString* error = nullptr);
    // Fetches the current content of a document into its own working directory below
    // `directory` and returns the file's path, which ends in the stored file name; empty when the
    // document or its content does not exist.
    QString GetDocumentFromServer(int depotId, const QString& directory, QString* error = nullptr);

    // Deletes a page and, with its last reference, its document and every version of it.
    // False when the page row was already gone; the counts are then left as they are.
    bool DeletePage(int pageId, int depotId, const QString& caption);

    // Adds `delta` to the reference count in one statement and returns the new count; 1 when the
    // row does not exist.
    int AdjustRefCount(int depotId, int delta);
    // Deletes the depot row when no page refers to it any more; true when it was deleted.
    bool DeleteDocDepotDcoument(int depotId);
    void DeleteHistoryDcoument(int depotId);

    // The working directory of a document below `directory`: two documents that share a file
    // name never share working files.
    static QString workDir(const QString& directory, int depotId);
    // Takes the thumbnail out of its archive into `directory`; returns its path or empty.
    static QString UnzipThumbnail(const QString& archive, const QString& directory);
    // The key of a stored version: date and time, the depot ID and the tick count.
    static QString makeSignature(int depotId);

private:
    bool isImage(const QString& fileName);
    void removeDocument(int depotId);

    DbEngine& m_db;
    AuditTrail& m_audit;
    const LoggedOnUser& m_user;
    const Workspace& m_workspace;
};

} // namespace orvo
