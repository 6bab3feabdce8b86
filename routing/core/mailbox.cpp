/*
 * Reads and writes one user's ROUTING rows: his boxes, a thread's flow and documents, sending or
 * forwarding, hiding, and filing a thread into a folder. Readers of rows go through rows(), which
 * maps the fixed column list kRowColumns to RoutingRow by position. send and file first reserve
 * IDs through GetSafeID, then write inside one DbTransaction, and write audit records only after
 * the commit. The holder check comes from holderIs(), appended to the very statement that writes,
 * so it is judged on the rows as they are then. All methods share the engine, the audit trail and
 * the user name given at construction.
 */
#include "mailbox.h"

#include "audit.h"
#include "db_engine.h"
#include "page_edits.h"
#include "rights.h"
#include "schema.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace orvo {

namespace {

// rows() reads these by index 0 to 9, so reordering or adding a column here means changing rows()
// as well.
const QString kRowColumns =
    QStringLiteral("ID, FOLDERID, Subject, Message, OrvFrom, OrvTo, OrvCC, OrvDate, CC, Archived");

// The newest first within equal values; rows sent within one clock tick keep their order by ID.
const char* const kInboxOrder[] = {" ORDER BY OrvFrom ASC, OrvDate DESC, ID DESC",
                                   " ORDER BY OrvDate DESC, ID DESC",
                                   " ORDER BY Subject ASC, OrvDate DESC, ID DESC"};
// Both arrays are indexed by the clamped sort column; at index 0 the outbox sorts by receiver
// where the inbox sorts by sender, at 1 by date, at 2 by subject.
const char* const kOutboxOrder[] = {" ORDER BY OrvTo ASC, OrvDate DESC, ID DESC",
                                    " ORDER BY OrvDate DESC, ID DESC",
                                    " ORDER BY Subject ASC, OrvDate DESC, ID DESC"};

} // namespace

Mailbox::Mailbox(DbEngine& db, AuditTrail& audit, QString userName)
    : m_db(db), m_audit(audit), m_user(std::move(userName)) {}

// Runs the bound statement forward-only and maps each record by position. A failed statement gives
// an empty vector, the same as an empty box. CC and Archived are stored as text and only the
// string "1" reads as true, so NULL or any other value reads as false.
QVector<RoutingRow> Mailbox::rows(const QString& sql, const QVariantList& values) const {
    QVector<RoutingRow> result;
    QSqlQuery q = m_db.query();
    q.setForwardOnly(true);
    if (!execBound(q, sql, values))
        return result;
    while (q.next()) {
        RoutingRow r;
        r.id = q.value(0).toInt();
        r.folderId = q.value(1).toInt();
        r.subject = q.value(2).toString();
        r.message = q.value(3).toString();
        r.from = q.value(4).toString();
        r.to = q.value(5).toString();
        r.ccText = q.value(6).toString();
        r.date = q.value(7).toDateTime();
        r.copy = q.value(8).toString() == QLatin1String("1");
        r.archived = q.value(9).toString() == QLatin1String("1");
        result.append(r);
    }
    return result;
}

QVector<RoutingRow> Mailbox::box(MailBox which, int sortColumn) const {
    // Out-of-range columns are clamped rather than refused: -1 becomes 0 (the other party), 5
    // becomes 2 (the subject), which keeps the array index in 0..2.
    const int sort = std::clamp(sortColumn, 0, 2);
    const QString table = m_db.table("routing");
    // Inbox: every row addressed to the user, copies included, unless he hid it through D1.
    if (which == MailBox::Inbox)
        return rows(QStringLiteral("SELECT %1 FROM %2 WHERE OrvTo = ? AND D1 = '0'").arg(kRowColumns, table) +
                        QLatin1String(kInboxOrder[sort]),
                    {m_user});
    // Copies are written with the user as OrvFrom too, so without CC = '0' each CC user would show
    // as one more outbox row; D2 is the sender's own hide flag.
    return rows(QStringLiteral("SELECT %1 FROM %2 WHERE OrvFrom = ? AND CC = '0' AND D2 = '0'")
                        .arg(kRowColumns, table) +
                    QLatin1String(kOutboxOrder[sort]),
                {m_user});
}

// Main deliveries only; ID breaks ties between equal dates so the order is stable.
QVector<RoutingRow> Mailbox::flow(int folderId) const {
    return rows(QStringLiteral("SELECT %1 FROM %2 WHERE FOLDERID = ? AND CC = '0' ORDER BY OrvDate, ID")
                    .arg(kRowColumns, m_db.table("routing")),
                {folderId});
}

// The fifth PageRef field is left empty. A failed query gives no documents.
QVector<PageRef> Mailbox::documents(int folderId) const {
    QVector<PageRef> docs;
    QSqlQuery q = m_db.query();
    q.setForwardOnly(true);
    if (!execBound(q,
                   QStringLiteral("SELECT PAGEID, LinkPageID, OrvName, Ext FROM %1 WHERE FolderID = ?")
                       .arg(m_db.table("live_pages")),
                   {folderId}))
        return docs;
    while (q.next())
        docs.append(PageRef{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(),
                            q.value(3).toString(), QString()});
    return docs;
}

// A scalar subquery takes the receiver of the newest unfiled main delivery and compares it with
// the second parameter; the parameters must be bound as folder ID, then user name. Once every row
// is archived the subquery yields NULL and the comparison is never true, so nobody holds a filed
// thread.
QString Mailbox::holderIs() const {
    return QStringLiteral(
               "(SELECT h.OrvTo FROM %1 h WHERE h.FOLDERID = ? AND h.CC = '0' AND h.Archived = '0' "
               "ORDER BY h.OrvDate DESC, h.ID DESC LIMIT 1) = ?")
        .arg(m_db.table("routing"));
}

// Uses the same filter and order as holderIs(), so both agree on who holds the thread. Empty when
// the query fails or no unfiled main delivery exists.
QString Mailbox::holder(int folderId) const {
    QSqlQuery q = m_db.query();
    if (execBound(q,
                  QStringLiteral("SELECT OrvTo FROM %1 WHERE FOLDERID = ? AND CC = '0' AND Archived = '0' "
                                 "ORDER BY OrvDate DESC, ID DESC LIMIT 1")
                      .arg(m_db.table("routing")),
                  {folderId}) &&
        q.next())
        return q.value(0).toString();
    return QString();
}

// Any unfiled row with a receiver counts, copies included. A failed query reads as not viewable.
bool Mailbox::isViewable(int folderId) const {
    QSqlQuery q = m_db.query();
    return execBound(q,
                     QStringLiteral(
                         "SELECT 1 FROM %1 WHERE FOLDERID = ? AND Archived = '0' AND OrvTo <> '' LIMIT 1")
                         .arg(m_db.table("routing")),
                     {folderId}) &&
           q.next();
}

QStringList Mailbox::otherUsers() const {
    QStringList names;
    QSqlQuery q = m_db.query();
    q.setForwardOnly(true);
    if (execBound(
            q,
            QStringLiteral("SELECT OrvName FROM %1 WHERE OrvName <> ? ORDER BY ID").arg(m_db.table("users")),
            {m_user}))
        while (q.next())
            names << q.value(0).toString();
    return names;
}

// For example {"ann", "bob"} gives "ann;bob", and an empty list gives an empty string.
QString Mailbox::ccText(const QStringList& cc) {
    return cc.join(u';');
}

// Subject, names and CC text are cut to their column widths. The copy flag goes into both R and
// CC, while D1, D2 and Archived start at '0'. INSERT ... SELECT without FROM yields one row; with
// the holder condition appended it yields none when the user does not hold the thread.
Mailbox::RowWrite Mailbox::insertRow(int id, int folderId, const OutgoingMessage& m, const QString& to,
                                     bool copy, const QDateTime& now, bool checkHolder) {
    const QString flag = copy ? QStringLiteral("1") : QStringLiteral("0");
    QVariantList values{id,
                        folderId,
                        m.subject.left(kSubjectWidth),
                        m.text,
                        m_user.left(kNameWidth),
                        to.left(kNameWidth),
                        ccText(m.cc).left(kCcWidth),
                        now,
                        flag,
                        flag};
    QString sql =
        QStringLiteral("INSERT INTO %1 (ID, FOLDERID, Subject, Message, OrvFrom, OrvTo, OrvCC, OrvDate, R, "
                       "D1, D2, CC, Archived) SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, '0', '0', ?, '0'")
            .arg(m_db.table("routing"));
    if (checkHolder) {
        // A forward is written only while the sender still holds the thread.
        sql += QStringLiteral(" WHERE ") + holderIs();
        // These fill the two placeholders of holderIs(), in its order.
        values << folderId << m_user;
    }
    QSqlQuery q = m_db.query();
    if (!execBound(q, sql, values))
        return RowWrite::Failed;
    // Any count other than 1 is read as NotHolder.
    return q.numRowsAffected() == 1 ? RowWrite::Written : RowWrite::NotHolder;
}

// IDs are reserved before the transaction opens: one folder ID for a new thread, and a block of 1
// + CC count message IDs. The main delivery takes the first ID and copy i takes firstId + 1 + i;
// with two CC users and firstId 40, that is 40, then 41 and 42.
RoutingResult Mailbox::send(const OutgoingMessage& message, int threadFolderId, int* folderId) {
    if (message.to.trimmed().isEmpty())
        return RoutingResult::NoReceiver;
    int folder = threadFolderId;
    int firstId = 0;
    try {
        if (folder < 0)
            folder = GetSafeID(m_db, QStringLiteral("LastFolder"), 1);
        firstId = GetSafeID(m_db, QStringLiteral("LastMsg"), 1 + int(message.cc.size()));
    } catch (const CounterError&) {
        return RoutingResult::Failed;
    }
    // A counter that yields zero or less is treated as a failure.
    if (folder <= 0 || firstId <= 0)
        return RoutingResult::Failed;
    const QDateTime now = QDateTime::currentDateTime();
    DbTransaction t(m_db);
    if (!t.isOpen())
        return RoutingResult::Failed;
    // Judged on threadFolderId and not on folder: a new thread has no holder yet, so its first row
    // skips the check.
    const bool forward = threadFolderId >= 0;
    switch (insertRow(firstId, folder, message, message.to, false, now, forward)) {
    case RowWrite::Written:
        break;
    case RowWrite::NotHolder:
        return RoutingResult::NotHolder;
    case RowWrite::Failed:
        return RoutingResult::Failed;
    }
    // The copies need no holder check of their own, because the main row passed it in this same
    // transaction. Any failing copy returns before commit, so nothing is kept.
    for (int i = 0; i < message.cc.size(); ++i)
        if (insertRow(firstId + 1 + i, folder, message, message.cc[i], true, now, false) != RowWrite::Written)
            return RoutingResult::Failed;
    // Auditing after the commit keeps records from pointing at rows that were rolled back.
    if (!t.commit())
        return RoutingResult::Failed;
    // The copies are audited, the main delivery is not.
    for (int i = 0; i < message.cc.size(); ++i)
        m_audit.AppendAuditRecord(audit::SendMessage, message.subject.left(kSubjectWidth), firstId + 1 + i);
    // Set only on Done; for a forward it is the thread's existing folder.
    if (folderId)
        *folderId = folder;
    return RoutingResult::Done;
}

// The inbox sets D1 on a row the user received, the outbox sets D2 on a row he sent. A row of
// another user matches nothing, so the count is not 1 and the result is false. There is no
// transaction: one UPDATE, then one audit record.
bool Mailbox::hide(int rowId, MailBox from) {
    const bool inbox = from == MailBox::Inbox;
    QSqlQuery q = m_db.query();
    if (!execBound(q,
                   QStringLiteral("UPDATE %1 SET %2 = '1' WHERE ID = ? AND %3 = ?")
                       .arg(m_db.table("routing"), inbox ? "D1" : "D2", inbox ? "OrvTo" : "OrvFrom"),
                   {rowId, m_user}) ||
        q.numRowsAffected() != 1)
        return false;
    m_audit.AppendAuditRecord(audit::DeleteRouted, QString::number(rowId), rowId);
    return true;
}

RoutingResult Mailbox::file(int folderId, int targetFolderId, const RightsMap& rights,
                            QVector<int>* newPages) {
    if (targetFolderId <= 0)
        return RoutingResult::NoFolder;
    QSqlQuery q = m_db.query();
    // A failed query and a folder that does not exist are both reported as NotAllowed.
    if (!execBound(q, QStringLiteral("SELECT SECURITY FROM %1 WHERE ID = ?").arg(m_db.table("live_folders")),
                   {targetFolderId}) ||
        !q.next())
        return RoutingResult::NotAllowed;
    // Read once and used twice: for the rights check and as the group list of the new pages.
    const QString security = q.value(0).toString();
    if (!IsBitOn(rights.objectRights(security), right::ArchiveIntoFolder))
        return RoutingResult::NotAllowed;
    // The documents are read before the transaction, and one block of page IDs is reserved for all
    // of them; with three documents and firstId 100 the pages are 100, 101 and 102.
    const QVector<PageRef> docs = documents(folderId);
    int firstId = 0;
    // With no documents the counter is never called, firstId stays 0 and the loop below does not
    // run.
    if (!docs.isEmpty()) {
        try {
            firstId = GetSafeID(m_db, QStringLiteral("LastImage"), int(docs.size()));
        } catch (const CounterError&) {
            return RoutingResult::Failed;
        }
        if (firstId <= 0)
            return RoutingResult::Failed;
    }
    DbTransaction t(m_db);
    if (!t.isOpen())
        return RoutingResult::Failed;
    // Marked first, and only while the user holds the thread: a stale window files nothing.
    if (!execBound(q,
                   QStringLiteral("UPDATE %1 SET Archived = '1' WHERE FOLDERID = ? AND ")
                           .arg(m_db.table("routing")) +
                       holderIs(),
                   {folderId, folderId, m_user}))
        return RoutingResult::Failed;
    // Bound as folder for the UPDATE, then folder and user for holderIs(). No row changed means
    // the user no longer holds the thread or it is already filed.
    if (q.numRowsAffected() < 1)
        return RoutingResult::NotHolder;
    // A filed document takes the folder's group list and starts without texts or date.
    NewPageColumns filed;
    filed.description = QStringLiteral("_");
    filed.keywords = QStringLiteral("_");
    // The same SECURITY value that passed the ArchiveIntoFolder check above.
    filed.security = security;
    QVector<int> made;
    // Any page that fails returns before commit, so the archive marks are dropped along with the
    // pages.
    for (int i = 0; i < docs.size(); ++i) {
        const int pageId = firstId + i;
        if (!addDocumentPage(m_db, docs[i], targetFolderId, pageId, filed))
            return RoutingResult::Failed;
        made.append(pageId);
    }
    if (!t.commit())
        return RoutingResult::Failed;
    // made[i] belongs to docs[i], since the loop appends in order and never skips.
    for (int i = 0; i < made.size(); ++i)
        m_audit.AppendAuditRecord(audit::ArchiveRoutedDocument, docs[i].name, made[i]);
    // Filled only on Done.
    if (newPages)
        *newPages = made;
    return RoutingResult::Done;
}

} // namespace orvo
