#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace orvo {

class DbEngine;

// The documents whose text is still to be read, kept in the database so that the queue outlasts a
// restart and every workstation works from the same one. A workstation claims one document at a
// time; a claim is a conditional update, so two workstations never take the same document, and a
// claim left by a program that died is taken again once it is older than the claim timeout.
namespace content_queue {

enum class State { Waiting = 0, Claimed = 1, Done = 2, Failed = 3 };

// How long a claim may last before the document is taken again, and how often a document is
// taken before it counts as failed (a document that kills the reader every time).
constexpr int kClaimTimeoutSeconds = 15 * 60;
constexpr int kMaxAttempts = 3;

// A document taken by this workstation; `token` names the claim, so that a reader whose claim ran
// out and was taken over cannot write over the newer reader's text.
struct Claim {
    int docId = 0;
    QString token;
};

// Queues the document's text to be read, again from the start when it was read before (a new
// version) or is being read now. Runs inside the caller's transaction; false when it failed.
bool enqueue(const DbEngine& db, int docId);

// Takes the document's text out of the index until it is read again, inside the caller's
// transaction: words a redaction now covers are found by no search from the moment it is saved.
bool forgetText(const DbEngine& db, int docId);

// Claims the next waiting document, or one whose claim is older than `timeoutSeconds` at `now`,
// for `worker` (the workstation's name). Claims that ran out `kMaxAttempts` times are marked
// failed first. Nothing when no document waits or the database failed.
std::optional<Claim> claimNext(const DbEngine& db, const QString& worker,
                               const QDateTime& now = QDateTime::currentDateTimeUtc(),
                               int timeoutSeconds = kClaimTimeoutSeconds);

// Renews the claim at `now`, so that a long document is not taken again while it is still being
// read; false when the claim is no longer ours.
bool renew(const DbEngine& db, const Claim& claim, const QDateTime& now = QDateTime::currentDateTimeUtc());

// Gives the claimed document back, waiting again and without the attempt counted: a reader that
// stops (the program ends) leaves it to the next one at once. False when the claim is not ours.
bool release(const DbEngine& db, const Claim& claim);

// Marks the claimed document failed with the reason; false when the claim is no longer ours.
bool fail(const DbEngine& db, const Claim& claim, const QString& reason);

// Marks the claimed document done inside the caller's transaction; false when the claim is no
// longer ours (taken over, queued again, or the document was deleted).
bool markDone(const DbEngine& db, const Claim& claim);

// The documents waiting or being read, on any workstation.
int pendingCount(const DbEngine& db);

// The state of one document's entry; nothing when it is not queued.
std::optional<State> stateOf(const DbEngine& db, int docId, QString* lastError = nullptr);

} // namespace content_queue

} // namespace orvo
