#pragma once

#include <QList>
#include <QStringList>
#include <chrono>
#include <functional>

namespace orvo {

class DbEngine;

// What a consistency check of the stored documents found and did.
struct ConsistencyReport {
    QList<int> documentsRemoved;     // depot rows that no page referred to
    QStringList versionsRemoved;     // signatures of HISTORY rows whose depot row was gone
    QStringList undatedRemoved;      // signatures of HISTORY rows whose store never completed
    QList<int> countsRepaired;       // depot rows whose REF_COUNT was set to their number of pages
    QList<int> pagesWithoutDocument; // pages whose depot row is missing: reported, left as they are
    bool completed = true;           // false when a statement failed; what was done stays done
};

// A store commits the content through the transfer library's own connection and completes its
// rows a moment later in the main transaction; until then the rows look orphaned. Only rows older
// than this are taken for orphans. It also covers workstations whose clocks or time zones differ,
// since a version's age is read from its signature, written with the storing workstation's clock.
inline constexpr std::chrono::seconds kOrphanGrace = std::chrono::hours(48);

// The start-up form: removes depot rows that no page refers to and HISTORY rows whose depot row is
// gone, once they are older than `grace`. Only key and index lookups, plus one read per orphan.
// Every removal is logged.
ConsistencyReport removeOrphanDocuments(DbEngine& db, std::chrono::seconds grace = kOrphanGrace);

// The full check for the administrator: the orphans as above, versions that never received their
// date (a check-in or annotation save that was killed) once their signature is older than `grace`,
// then every reference count compared with the pages that link to the row (repaired, logged) and
// pages without their document (reported). `progress` receives the number of the step done and
// the number of steps.
ConsistencyReport checkConsistency(DbEngine& db, const std::function<void(int, int)>& progress = {},
                                   std::chrono::seconds grace = kOrphanGrace);

} // namespace orvo
