#pragma once

#include <QDateTime>
#include <functional>

namespace orvo {

class AuditTrail;
class DbEngine;

// How many days deleted pages and folders stay in the trash; 0 makes deletions final. One value
// for the whole database. 30 when it cannot be read.
int trashRetentionDays(DbEngine& db);
bool setTrashRetentionDays(DbEngine& db, int days);
inline constexpr int kDefaultTrashDays = 30;
inline constexpr int kMaxTrashDays = 3650;
// Whether `days` is a retention the trash can keep: 0 to kMaxTrashDays.
inline bool isTrashRetention(int days) {
    return days >= 0 && days <= kMaxTrashDays;
}

// Deletes a trash entry for good in small transactions: a few pages at a time, each with its
// document's reference (and the document with its last one, live or trashed), then the folders
// and the entry with its audit record. A kill leaves the rest in the trash for the next purge;
// `goOn` is asked between transactions. True when the entry is gone.
bool purgeTrashEntry(DbEngine& db, AuditTrail& audit, int entryId, const std::function<bool()>& goOn = {});

struct PurgeReport {
    int entries = 0;       // entries deleted for good
    int left = 0;          // expired entries still there (stopped, or failed)
    bool completed = true; // false when an entry could not be deleted
};

// Deletes for good the entries older than the retention at `now` (every entry when the trash is
// off), oldest first, while `goOn` answers true.
PurgeReport purgeExpiredTrash(DbEngine& db, AuditTrail& audit, const QDateTime& now,
                              const std::function<bool()>& goOn = {});

} // namespace orvo
