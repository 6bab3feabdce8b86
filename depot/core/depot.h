#pragma once

#include "content_hash.h"
#include "workspace.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace orvo {

class AuditTrail;
class DbEngine;
class FolderTree;
class RightsMap;
class StoreMark;
struct AuditAction;
struct LoggedOnUser;

// A document's fetch as the database described it, ready to run on any thread: the transfer and
// the unpacking use no connection of the caller's.
struct DocumentFetch {
    int depotId = 0;
    QString fileName;     // as stored
    bool inDepot = false; // the depot row's own content; otherwise `version`
    QByteArray version;   // the signature of the version fetched; empty: none is stored
    qint64 size = 0;      // of the stored archive, in bytes
    QString directory;    // below which the document gets its working directory
    // Fetches the content and takes the file out of its archive; the file's path, or empty with
    // *error.
    QString run(QString* error = nullptr) const;
};

// A document made ready for storing: its archive, which the store removes, and its zipped
// thumbnail bitmap.
struct DocumentArchive {
    QString sourcePath;      // the file it was made from
    QString archive;         // the document's archive
    QByteArray thumbArchive; // empty: no thumbnail
    bool image = false;      // kept in the depot row rather than as a first version
    QString sha256;          // of the stored file's bytes (see contentSha256); empty: not known
    QString storedName;      // the name the page takes (with the extension); empty: the source file's
    QString keywords;        // the page's keywords; empty: none
    // Held from before the content is sent until the rows are complete or gone again.
    std::shared_ptr<StoreMark> mark;

    QString name() const;
};

// The document depot: stores local files as new documents with a first page, fetches their
// content back, and keeps the reference counts of the pages that share a document. The bytes
// travel as zip archives through the document transfer library.
class Depot {
public:
    Depot(DbEngine& db, AuditTrail& audit, const LoggedOnUser& user, Workspace workspace)
        : m_db(db), m_audit(audit), m_user(user), m_workspace(std::move(workspace)) {}

    // Stores a prepared archive as a new document with its first page, in one transaction after
    // the transfer, which also holds the audit records (and `importAudit` when given); the archive
    // is removed either way. Returns the new page ID, or 0 with *error.
    int storeArchive(const DocumentArchive& doc, int folderId, const QString& source,
                     QString* error = nullptr, const AuditAction* importAudit = nullptr);
    // What the depot holds of a content, as the user may know it (see findStoredContent).
    StoredContent storedContent(const RightsMap& rights, const FolderTree& shownFolders,
                                const QString& sha256);
    // Stores the file `doc` was made from as a new page in the folder on the stored document
    // `depotId`, whose content is the file's: no second copy, the page named as `doc` and with its
    // keywords, the folder's group list, and nothing of the document's other pages shown on it.
    // Audited as an import
    // (`importAudit`) in the same transaction. Returns the new page ID, or 0 with *error when the
    // folder or the document has gone meanwhile (nothing written).
    int storeAsPageOf(int depotId, const DocumentArchive& doc, int folderId, QString* error = nullptr,
                      const AuditAction* importAudit = nullptr);
    // Takes the IDs of the next `documents` new documents in one step of the counter when none are
    // left, for a batch that stores them one after the other. IDs left over are never used.
    void reserveDocumentIds(int documents);

    // A new document in two steps, for a batch that sends content on several threads: the ID
    // pair (from a reserved block when there is one; 0 with *error), the content sent under it on
    // any thread, the store marked in the data root first (the archive is removed; false with
    // *error), and the rows completed in order on the database's thread (as storeArchive; on
    // failure nothing of the document stays).
    int takeDocumentId(QString* error = nullptr);
    static bool sendContent(int n, DocumentArchive& doc, const QString& signature, const QString& dataRoot,
                            QString* error = nullptr);
    int completeDocument(int n, const DocumentArchive& doc, const QString& signature, int folderId,
                         const QString& source, QString* error = nullptr,
                         const AuditAction* importAudit = nullptr);
    // Removes what was sent of a document that will not be completed.
    void discardDocument(int depotId, const DocumentArchive& doc);
    // Whether the document's store was completed: its first page is there. Nothing when the
    // database cannot tell.
    std::optional<bool> isComplete(int depotId);
    // Removes what stores of this data root left when they were killed between sending the
    // content and completing the rows, at once: their marks tell them from stores in progress.
    // Returns the depot IDs whose rows were removed.
    static QList<int> removeInterruptedStores(DbEngine& db, const QString& dataRoot);
    // The trail the depot's records go to, for those of the work around a store.
    AuditTrail& auditTrail() const { return m_audit; }
    // Fetches the current content of a document into its own working directory below
    // `directory` and returns the file's path, which ends in the stored file name; empty when the
    // document or its content does not exist, or when the transfer failed (*error tells which).
    // With a signature, that version instead of the current one (an image has only its own file).
    QString GetDocumentFromServer(int depotId, const QString& directory, QString* error = nullptr,
                                  const QString& signature = QString());
    // The same fetch looked up, to run apart (on a worker); nothing when the document does not
    // exist or could not be looked up (*error tells).
    std::optional<DocumentFetch> prepareFetch(int depotId, const QString& directory, QString* error = nullptr,
                                              const QString& signature = QString());

    // Deletes a page and, with its last reference, its document and every version of it, in one
    // transaction. False when the page row was already gone (the counts are then left as they
    // are) or the deletion failed (nothing changed).
    bool DeletePage(int pageId, int depotId, const QString& caption);

    // The working directory of a document below `directory`: two documents that share a file
    // name never share working files.
    static QString workDir(const QString& directory, int depotId);
    // The archive a document travels in, beside its working directory.
    static QString archivePath(const QString& directory, int depotId);
    // The file name as the depot keeps it: at most kFileNameWidth characters, the extension kept
    // whole and the stem shortened.
    static QString storedFileName(const QString& fileName);
    static constexpr int kFileNameWidth = 64;
    // Takes the thumbnail out of its archive into `directory`; returns its path or empty.
    static QString UnzipThumbnail(const QString& archive, const QString& directory);
    // The key of a stored version: date and time, the depot ID and the tick count.
    static QString makeSignature(int depotId);

private:
    // The condition, on two parameters both the folder ID, that the folder exists.
    QString folderIsThere() const;
    bool folderExists(int folderId);
    // The ID pair for a new document, after checking its folder; 0 with *error.
    int newDocumentId(const QString& fileName, int folderId, QString* error);
    // Sends the archive under the depot ID and completes the rows; 0 with *error, nothing stored.
    int storeContent(int n, DocumentArchive doc, int folderId, const QString& source, QString* error,
                     const AuditAction* importAudit = nullptr);
    // An audit record inside the open transaction; one that cannot be written is given up alone,
    // the document's rows stay.
    void auditWithin(const AuditAction& action, const QString& name, int objectId, const QString& path);
    // Removes every row of a document; false when a statement failed.
    bool removeDocument(int depotId);
    // Deletes every version of the document; false when the statement failed.
    bool DeleteHistoryDcoument(int depotId);

    DbEngine& m_db;
    AuditTrail& m_audit;
    const LoggedOnUser& m_user;
    const Workspace m_workspace;
    int m_reservedNext = 0, m_reservedEnd = 0; // [next, end): IDs taken for a batch, two a document
};

} // namespace orvo
