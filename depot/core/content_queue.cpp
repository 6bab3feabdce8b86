/*
 * Keeps the text-reading queue in a table whose STATE moves from 0 (waiting) to 1 (claimed) to 2
 * (done) or 3 (failed). claimNext first fails expired claims that used every attempt. It then
 * reads a few candidates and tries a conditional update on each. renew, release, fail and markDone
 * all require STATE 1 and the claim's token, so a reader whose claim was taken over or re-queued
 * changes no row and gets false. enqueue resets any existing row to waiting.
 */
#include "content_queue.h"

#include "db_engine.h"

#include <QSqlQuery>
#include <QUuid>

namespace orvo::content_queue {

namespace {

// Tokens are at most 64 characters.
constexpr int kTokenWidth = 64;
// fail stores at most this many characters of the reason.
constexpr int kErrorWidth = 1000;
// Candidates read per claim: another workstation may take some of them meanwhile.
constexpr int kCandidates = 8;

QString newToken(const QString& worker) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // A braceless UUID is 36 characters, so at most 27 of the worker's name are kept.
    // "WS-ACCOUNTS" gives an 48-character token: 11 + 1 + 36.
    return worker.left(kTokenWidth - id.size() - 1) + '/' + id;
}

} // namespace

bool enqueue(const DbEngine& db, int docId) {
    QSqlQuery q = db.query();
    // An upsert on DOCID. A re-queued row loses its claim token, so the reader holding it can no
    // longer mark it done, and its attempt count starts again at 0.
    return execBound(q,
                     QStringLiteral("INSERT INTO %1 (DOCID, STATE, ATTEMPTS, QUEUED_AT) VALUES (?, 0, 0, ?) "
                                    "ON CONFLICT (DOCID) DO UPDATE SET STATE = 0, CLAIMED_BY = NULL, "
                                    "CLAIMED_AT = NULL, ATTEMPTS = 0, LAST_ERROR = NULL, "
                                    "QUEUED_AT = excluded.QUEUED_AT")
                         .arg(db.table("content_queue")),
                     {docId, QDateTime::currentDateTimeUtc()});
}

bool forgetText(const DbEngine& db, int docId) {
    QSqlQuery q = db.query();
    // A document with no text row still returns true: only a failed statement gives false.
    return execBound(q, QStringLiteral("DELETE FROM %1 WHERE DOCID = ?").arg(db.table("content_text")),
                     {docId});
}

std::optional<Claim> claimNext(const DbEngine& db, const QString& worker, const QDateTime& now,
                               int timeoutSeconds) {
    const QString queue = db.table("content_queue");
    // Claims older than this cutoff count as abandoned. At now 12:00 with 900 seconds, any claim
    // from before 11:45.
    const QDateTime stale = now.addSecs(-timeoutSeconds);
    QSqlQuery q = db.query();
    // Its result is ignored: claiming goes on even when this update fails.
    execBound(q,
              QStringLiteral("UPDATE %1 SET STATE = 3, LAST_ERROR = ? "
                             "WHERE STATE = 1 AND CLAIMED_AT < ? AND ATTEMPTS >= ?")
                  .arg(queue),
              {QStringLiteral("given up after %1 attempts that never finished").arg(kMaxAttempts), stale,
               kMaxAttempts});
    // The same condition is checked again in the claiming update, so a row taken by someone else
    // between the select and the update is not taken twice.
    const QString takeable = QStringLiteral("(STATE = 0 OR (STATE = 1 AND CLAIMED_AT < ? AND ATTEMPTS < ?))");
    if (!execBound(q,
                   QStringLiteral("SELECT DOCID FROM %1 WHERE %2 ORDER BY QUEUED_AT, DOCID LIMIT %3")
                       .arg(queue, takeable)
                       .arg(kCandidates),
                   {stale, kMaxAttempts}))
        return std::nullopt;
    QList<int> candidates;
    while (q.next())
        candidates << q.value(0).toInt();
    for (int docId : candidates) {
        // Each try gets a fresh token, so no two claims ever share one.
        const Claim claim{docId, newToken(worker)};
        // Only the workstation whose update finds the row still takeable gets it.
        if (execBound(q,
                      QStringLiteral("UPDATE %1 SET STATE = 1, CLAIMED_BY = ?, CLAIMED_AT = ?, "
                                     "ATTEMPTS = ATTEMPTS + 1 WHERE DOCID = ? AND %2")
                          .arg(queue, takeable),
                      {claim.token, now, docId, stale, kMaxAttempts}) &&
            q.numRowsAffected() == 1)
            return claim;
    }
    // No candidate was left, or every one was taken elsewhere first.
    return std::nullopt;
}

bool renew(const DbEngine& db, const Claim& claim, const QDateTime& now) {
    QSqlQuery q = db.query();
    return execBound(
               q,
               QStringLiteral("UPDATE %1 SET CLAIMED_AT = ? WHERE DOCID = ? AND STATE = 1 AND CLAIMED_BY = ?")
                   .arg(db.table("content_queue")),
               {now, claim.docId, claim.token}) &&
           q.numRowsAffected() == 1;
}

bool release(const DbEngine& db, const Claim& claim) {
    QSqlQuery q = db.query();
    return execBound(
               q,
               QStringLiteral("UPDATE %1 SET STATE = 0, CLAIMED_BY = NULL, CLAIMED_AT = NULL, "
                              "ATTEMPTS = ATTEMPTS - 1 WHERE DOCID = ? AND STATE = 1 AND CLAIMED_BY = ?")
                   .arg(db.table("content_queue")),
               {claim.docId, claim.token}) &&
           q.numRowsAffected() == 1;
}

bool fail(const DbEngine& db, const Claim& claim, const QString& reason) {
    QSqlQuery q = db.query();
    return execBound(q,
                     QStringLiteral("UPDATE %1 SET STATE = 3, LAST_ERROR = ? WHERE DOCID = ? AND STATE = 1 "
                                    "AND CLAIMED_BY = ?")
                         .arg(db.table("content_queue")),
                     {reason.left(kErrorWidth), claim.docId, claim.token}) &&
           q.numRowsAffected() == 1;
}

bool markDone(const DbEngine& db, const Claim& claim) {
    QSqlQuery q = db.query();
    return execBound(
               q,
               QStringLiteral("UPDATE %1 SET STATE = 2, LAST_ERROR = NULL WHERE DOCID = ? AND STATE = 1 "
                              "AND CLAIMED_BY = ?")
                   .arg(db.table("content_queue")),
               {claim.docId, claim.token}) &&
           q.numRowsAffected() == 1;
}

int pendingCount(const DbEngine& db) {
    QSqlQuery q = db.query();
    // Waiting and claimed rows both count; a failed query also gives 0.
    if (!execBound(
            q,
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE STATE IN (0, 1)").arg(db.table("content_queue"))) ||
        !q.next())
        return 0;
    return q.value(0).toInt();
}

std::optional<State> stateOf(const DbEngine& db, int docId, QString* lastError) {
    QSqlQuery q = db.query();
    if (!execBound(
            q,
            QStringLiteral("SELECT STATE, LAST_ERROR FROM %1 WHERE DOCID = ?").arg(db.table("content_queue")),
            {docId}) ||
        !q.next())
        return std::nullopt;
    if (lastError)
        *lastError = q.value(1).toString();
    return static_cast<State>(q.value(0).toInt());
}

} // namespace orvo::content_queue
