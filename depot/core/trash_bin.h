#pragma once

#include "logon.h"
#include "page_ref.h"

#include <QDateTime>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

namespace orvo {

class AuditTrail;
class DbEngine;
class RightsMap;

enum class TrashKind { Pages = 1, Folder = 2 };

// A folder on the path an entry came from: its ID then, and its name.
struct TrashPlace {
    int folderId = 0;
    QString name;
    bool operator==(const TrashPlace&) const = default;
};

// One deletion in the trash: pages of one folder, or a folder with everything below it.
struct TrashEntry {
    int id = 0;
    TrashKind kind = TrashKind::Pages;
    int folderId = 0;          // the folder the pages were in, or the folder deleted
    QString name;              // the folder's name, or the first page's
    QVector<TrashPlace> place; // from the drawer down to the folder the entry was in
    int pages = 0;
    int folders = 0;
    QString deletedBy;
    QDateTime deletedAt;

    // Where it was, as the tree shows it: names joined by "/"; empty for a drawer.
    QString placeText() const;
};

// What became of a deletion. `refusal` tells why nothing went to the trash.
struct TrashResult {
    enum class Refusal { None, LastFolder, Locked, NotAllowed, Held, Changed, Failed };
    Refusal refusal = Refusal::None;
    int entryId = 0;
    int pages = 0;
    int folders = 0;
    QVector<PageRef> held; // pages left out: their document is checked out
};

// What a restore did: where it put things back, which folders it had to make again and which
// names it had to number because they were taken meanwhile.
struct RestoreResult {
    enum class Failure { None, Gone, NotYours, Failed };
    Failure failure = Failure::None;
    int folderId = 0;        // the folder the pages went back to, or the folder restored
    QStringList foldersMade; // paths of folders made again because theirs were gone
    QStringList renamed;     // "old → new" for each name numbered
};

enum class PurgeOutcome { Done, Gone, NotYours, NoRight, Failed };

// The trash of the repository. Deleting marks the rows with the deletion's entry instead of
// removing them, so what comes back has its IDs, access lists, annotations, versions, text and
// thumbnail as before. Every change is one transaction with its audit records.
class TrashBin {
public:
    TrashBin(DbEngine& db, AuditTrail& audit, const LoggedOnUser& user)
        : m_db(db), m_audit(audit), m_user(user) {}

    // Whether deletions go to the trash: its retention is not 0.
    bool enabled();

    // Moves pages of one folder to the trash as one entry. A page whose document is checked out
    // stays and is named in `held`; a page another workstation deleted meanwhile is passed over.
    TrashResult trashPages(int folderId, const QVector<PageRef>& pages);
    // Moves a folder with its sub-folders and all their pages to the trash as one entry. Refused
    // as a whole when it would leave no folder, when a folder in it is locked, when a page in it is
    // one the user may not view or delete, or when a page's document is checked out (named in
    // `held`); `Changed` when a page or folder came into it while it was being deleted.
    TrashResult trashFolder(int folderId, const RightsMap& rights);

    // The entries the user may see: his own, every one for an administrator. Newest first.
    QVector<TrashEntry> entries();
    std::optional<TrashEntry> entry(int id);

    // Puts an entry back where it was (see RestoreResult). Only its deleter or an administrator
    // may.
    RestoreResult restore(int entryId);
    // Deletes an entry for good; only its deleter or an administrator, and only with the right to
    // delete it now: for pages the delete right on each, for a folder the right to delete folders.
    // What a failed purge did stays done; the rest stays in the trash. `goOn` is asked between its
    // small steps; false stops it there (Failed).
    PurgeOutcome purge(int entryId, const RightsMap& rights, const std::function<bool()>& goOn = {});

private:
    bool mayHandle(const TrashEntry& e) const;
    std::optional<TrashEntry> readEntry(int id);
    QVector<TrashPlace> placeOf(int folderId);
    int insertEntry(TrashKind kind, int folderId, const QString& name, const QVector<TrashPlace>& place);
    // The folder the place stands for now: the same folder where it is still live, else one of
    // the same name at the same spot, else made again. 0 for a drawer's place (the top level).
    std::optional<int> resolvePlace(const QVector<TrashPlace>& place, QStringList* made);
    bool isLiveFolder(int folderId);

    DbEngine& m_db;
    AuditTrail& m_audit;
    const LoggedOnUser m_user; // a copy: a bin may outlive the logon record it was made with
};

} // namespace orvo
