#pragma once

#include "page_ref.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace orvo {

class AuditTrail;
class DbEngine;
class RightsMap;

// One delivery of a message: a ROUTING row.
struct RoutingRow {
    int id = 0;
    int folderId = 0; // the thread's message folder
    QString subject, message, from, to, ccText;
    QDateTime date;
    bool copy = false; // sent to a CC user
    bool archived = false;
};

// A message to send: one receiver, the CC users in the order chosen.
struct OutgoingMessage {
    QString to;
    QStringList cc;
    QString subject;
    QString text;
};

enum class MailBox { Inbox, Outbox };

enum class RoutingResult {
    Done,
    NoReceiver, // nothing written
    NotHolder,  // the thread is filed or someone else holds it now
    NoFolder,   // filing without a target folder
    NotAllowed, // the user may not archive into the folder, or it is gone
    Failed,     // a statement failed; nothing of the act stays
};

// The mailbox of one user without widgets: the boxes, the thread's flow and documents, sending,
// forwarding, hiding a row and filing a thread into a folder. Every act that only the holder of
// a thread (the receiver of its newest main delivery) may do checks that in the statement that
// acts, so a window that shows an old state cannot act on a thread someone else holds now.
class Mailbox {
public:
    static constexpr int kSubjectWidth = 64;
    static constexpr int kCcWidth = 255;
    static constexpr int kNameWidth = 64;

    Mailbox(DbEngine& db, AuditTrail& audit, QString userName);

    const QString& userName() const { return m_user; }

    // The rows of a box sorted by the grid's column 0, 1 or 2 (the other party, the date, the
    // subject), the newest first within equal values. The inbox holds the deliveries and copies
    // addressed to the user, the outbox his main deliveries; rows he hid there are left out.
    QVector<RoutingRow> box(MailBox which, int sortColumn) const;
    // The thread's main deliveries, oldest first.
    QVector<RoutingRow> flow(int folderId) const;
    // The pages of the thread's message folder, in the database's order.
    QVector<PageRef> documents(int folderId) const;
    // The receiver of the newest main delivery of the unfiled thread; empty when it is filed.
    QString holder(int folderId) const;
    // Forward and file: only the holder.
    bool mayForward(int folderId) const { return holder(folderId) == m_user; }
    // The thread's documents open from the mailbox until it is filed.
    bool isViewable(int folderId) const;
    // What the user may do with a document of a thread he takes part in, as the database view
    // grants it: the rights of the repository pages on the same stored document that he sees (none
    // when he sees none of them); a document kept in no folder of the repository, only in messages,
    // has no list of its own and takes the rights of his groups. Nothing once the thread is filed,
    // or when the document is not one of the thread's or the user has no part in it.
    std::optional<int> documentRights(int folderId, int depotId, const RightsMap& rights) const;

    // The names of the users the user may send to, in the table's order, himself left out.
    QStringList otherUsers() const;
    // The CC text as stored: the names joined by ";".
    static QString ccText(const QStringList& cc);

    // Sends a new message (threadFolderId -1: a new thread, whose folder ID *folderId receives) or
    // forwards the thread, which only its holder may. The main delivery and one copy per CC user
    // go in one transaction; each copy is audited.
    RoutingResult send(const OutgoingMessage& message, int threadFolderId, int* folderId = nullptr);
    // Hides a row from the user's inbox or outbox only; false when it is not his row there.
    bool hide(int rowId, MailBox from);
    // Files the thread into the folder: a new page on each document of the thread, and every row
    // of the thread marked filed, in one transaction; only the holder may, only into a folder he
    // may archive into. *newPages receives the pages made.
    RoutingResult file(int folderId, int targetFolderId, const RightsMap& rights,
                       QVector<int>* newPages = nullptr);

    // The pages, read afresh, that the user may not view (or that are gone): none of them may
    // travel with a message.
    QVector<PageRef> unviewablePages(const QVector<PageRef>& pages, const RightsMap& rights) const;
    // The pages' names, for a message that lists them.
    static QString pageNames(const QVector<PageRef>& pages);
    // Makes each repository page the user may view a document of the thread's message folder: a
    // page on the same stored document, kept as the message's attached files are (no group list,
    // so that it shows in no folder listing and only the mailbox opens it). The others are left
    // out, in *refused. Returns the pages made.
    QVector<int> attachPages(int folderId, const QVector<PageRef>& pages, const RightsMap& rights,
                             QVector<PageRef>* refused = nullptr);

private:
    // The condition, on the parameters (folder ID, user name), that the user holds the thread.
    QString holderIs() const;
    enum class RowWrite { Written, NotHolder, Failed };
    // A delivery row; with checkHolder, written only while the user holds the thread.
    RowWrite insertRow(int id, int folderId, const OutgoingMessage& m, const QString& to, bool copy,
                       const QDateTime& now, bool checkHolder);
    QVector<RoutingRow> rows(const QString& sql, const QVariantList& values) const;

    DbEngine& m_db;
    AuditTrail& m_audit;
    QString m_user;
};

} // namespace orvo
