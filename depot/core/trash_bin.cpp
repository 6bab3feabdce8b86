/*
 * Moves pages, or a folder with everything below it, into the trash by stamping their rows with
 * the ID of a new trash entry, and lists, reads and purges those entries for the logged-on user.
 * Each deletion first reads what it will touch outside any transaction: the checked-out documents,
 * and for a folder its subtree and page rights. It then opens one transaction, inserts the entry
 * with the path from placeOf, marks the rows and adds the audit records. The number of rows marked
 * is compared with what was read, so a concurrent change leaves nothing committed rather than half
 * a deletion. Entries are seen and handled only by their deleter, matched case-insensitively, or
 * by an administrator.
 */
#include "trash_bin.h"

#include "audit.h"
#include "db_engine.h"
#include "folder_ops.h"
#include "kill_point.h"
#include "logon.h"
#include "rights.h"
#include "trash_purge.h"

#include <QSet>
#include <QSqlQuery>

namespace orvo {

namespace {

// A place is kept one folder per line, its ID and its name apart by a tab.
QString encodePlace(const QVector<TrashPlace>& place) {
    // Tabs and line breaks in a name become spaces so that they cannot split the format: folder 12
    // named "A<tab>B" under drawer 3 "Top" gives "3<tab>Top", a newline, then "12<tab>A B".
    QStringList lines;
    for (const TrashPlace& p : place) {
        QString name = p.name;
        name.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
        lines << QString::number(p.folderId) + u'\t' + name;
    }
    return lines.join(u'\n');
}

QVector<TrashPlace> decodePlace(const QString& text) {
    QVector<TrashPlace> out;
    // Empty lines are skipped, and a line with no tab, or a tab in first place (no ID), is
    // dropped. The name is everything after the first tab.
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab > 0)
            out.append({line.left(tab).toInt(), line.mid(tab + 1)});
    }
    return out;
}

// The documents checked out now: few, so they are read whole.
QSet<int> heldDocuments(DbEngine& db, bool* ok) {
    QSet<int> out;
    QSqlQuery q = db.query();
    q.setForwardOnly(true);
    *ok = execBound(q, QStringLiteral("SELECT DD_PAGEID FROM %1 WHERE COALESCE(TRIM(CHECK_BY), '') <> ''")
                           .arg(db.table("doc_depot")));
    while (*ok && q.next())
        out.insert(q.value(0).toInt());
    return out;
}

TrashEntry entryFrom(const QSqlQuery& q) {
    TrashEntry e;
    e.id = q.value(0).toInt();
    // Any stored kind other than Folder's is read as Pages.
    e.kind = q.value(1).toInt() == int(TrashKind::Folder) ? TrashKind::Folder : TrashKind::Pages;
    e.folderId = q.value(2).toInt();
    e.name = q.value(3).toString().trimmed();
    e.place = decodePlace(q.value(4).toString());
    e.pages = q.value(5).toInt();
    e.folders = q.value(6).toInt();
    e.deletedBy = q.value(7).toString().trimmed();
    e.deletedAt = q.value(8).toDateTime();
    return e;
}

QString entryColumns() {
    return QStringLiteral("ID, KIND, FOLDERID, OrvName, PLACE, NPAGES, NFOLDERS, DELETED_BY, DELETED_AT");
}

} // namespace

// A place of {3, "Top"} and {12, "Reports"} gives "Top/Reports".
QString TrashEntry::placeText() const {
    QStringList names;
    for (const TrashPlace& p : place)
        names << p.name;
    return names.join(u'/');
}

bool TrashBin::enabled() {
    // trashRetentionDays clamps to 0 at least, so 0 is the only value that turns the trash off.
    return trashRetentionDays(m_db) > 0;
}

bool TrashBin::mayHandle(const TrashEntry& e) const {
    return m_user.admin || e.deletedBy.compare(m_user.name, Qt::CaseInsensitive) == 0;
}

bool TrashBin::isLiveFolder(int folderId) {
    QSqlQuery q = m_db.query();
    // False both when the row is absent and when the query fails.
    return execBound(q, QStringLiteral("SELECT 1 FROM %1 WHERE ID = ?").arg(m_db.table("live_folders")),
                     {folderId}) &&
           q.next();
}

QVector<TrashPlace> TrashBin::placeOf(int folderId) {
    QVector<TrashPlace> place;
    QSqlQuery q = m_db.query();
    const QString sql =
        QStringLiteral("SELECT ParentID, OrvName FROM %1 WHERE ID = ?").arg(m_db.table("folders"));
    // The depth bound only guards against a damaged tree that loops.
    for (int id = folderId, depth = 0; id != 0 && depth < 1000; ++depth) {
        if (!execBound(q, sql, {id}) || !q.next())
            break;
        place.prepend({id, q.value(1).toString().trimmed()});
        id = q.value(0).toInt();
    }
    return place;
}

int TrashBin::insertEntry(TrashKind kind, int folderId, const QString& name,
                          const QVector<TrashPlace>& place) {
    QSqlQuery q = m_db.query();
    // The name is cut to 255 characters, and RETURNING yields the new ID. The counts are set
    // later, once they are known. 0 means failure to every caller.
    if (!execBound(q,
                   QStringLiteral("INSERT INTO %1 (KIND, FOLDERID, OrvName, PLACE, DELETED_BY, DELETED_AT) "
                                  "VALUES (?, ?, ?, ?, ?, ?) RETURNING ID")
                       .arg(m_db.table("trash")),
                   {int(kind), folderId, name.left(255), encodePlace(place), m_user.name,
                    QDateTime::currentDateTime()}) ||
        !q.next())
        return 0;
    return q.value(0).toInt();
}

TrashResult TrashBin::trashPages(int folderId, const QVector<PageRef>& pages) {
    TrashResult result;
    bool ok = false;
    // Read before the transaction opens, so a checkout made after this read is not seen.
    const QSet<int> held = heldDocuments(m_db, &ok);
    if (!ok) {
        result.refusal = TrashResult::Refusal::Failed;
        return result;
    }
    QVector<PageRef> todo;
    for (const PageRef& p : pages)
        (held.contains(p.documentId) ? result.held : todo).append(p);
    // Every page was held: no entry is made, refusal stays None, and the pages are listed in
    // `held`.
    if (todo.isEmpty())
        return result;
    const QVector<TrashPlace> place = placeOf(folderId);
    DbTransaction transaction(m_db);
    const int entryId =
        transaction.isOpen() ? insertEntry(TrashKind::Pages, folderId, todo.first().name, place) : 0;
    if (entryId == 0) {
        result.refusal = TrashResult::Refusal::Failed;
        return result;
    }
    QSqlQuery q = m_db.query();
    // "TRASHID IS NULL" keeps a page already in another entry from being moved into this one.
    const QString mark = QStringLiteral("UPDATE %1 SET TRASHID = ? WHERE PAGEID = ? AND TRASHID IS NULL")
                             .arg(m_db.table("pages"));
    for (const PageRef& p : todo) {
        if (!execBound(q, mark, {entryId, p.pageId})) {
            result.refusal = TrashResult::Refusal::Failed;
            return result;
        }
        // Deleted by another workstation meanwhile: nothing of it to keep.
        if (q.numRowsAffected() != 1)
            continue;
        ++result.pages;
        m_audit.appendWithin(m_db, audit::DeleteDocument, p.name, p.pageId);
    }
    // Returning without commit, so the inserted entry is not kept either.
    if (result.pages == 0) {
        result.refusal = TrashResult::Refusal::Changed;
        return result;
    }
    // NPAGES counts only the pages actually marked: 5 asked for, 1 held and 1 gone meanwhile give
    // 3.
    const bool counted =
        execBound(q, QStringLiteral("UPDATE %1 SET NPAGES = ? WHERE ID = ?").arg(m_db.table("trash")),
                  {result.pages, entryId});
    m_audit.appendWithin(m_db, audit::MoveToTrash, todo.first().name, entryId);
    if (!counted || !transaction.commit()) {
        // Cleared so that the result reports no pages for a deletion that was not committed.
        result = {};
        result.refusal = TrashResult::Refusal::Failed;
        return result;
    }
    killPoint("trash:pages-committed");
    result.entryId = entryId;
    return result;
}

TrashResult TrashBin::trashFolder(int folderId, const RightsMap& rights) {
    TrashResult result;
    // Zeroes the counts but keeps `held`, so a Held refusal still names the pages.
    auto refuse = [&result](TrashResult::Refusal why) {
        result.refusal = why;
        result.pages = result.folders = 0;
        return result;
    };
    QSqlQuery q = m_db.query();
    q.setForwardOnly(true);
    // The folders: every one must be unlocked, and one must stay outside.
    if (!execBound(
            q,
            folderSubtreeHead(m_db, "live_folders") +
                QStringLiteral("SELECT f.ID, f.OrvName, COALESCE(f.Locked, 0), "
                               "(SELECT COUNT(*) FROM %1) FROM %1 f WHERE f.ID IN (SELECT ID FROM sub)")
                    .arg(m_db.table("live_folders")),
            {folderId}))
        return refuse(TrashResult::Refusal::Failed);
    QVector<std::pair<int, QString>> folders;
    int liveFolders = 0;
    bool locked = false;
    while (q.next()) {
        folders.append({q.value(0).toInt(), q.value(1).toString().trimmed()});
        locked = locked || q.value(2).toInt() == 1;
        liveFolders = q.value(3).toInt();
    }
    if (folders.isEmpty())
        return refuse(TrashResult::Refusal::Changed);
    // With 4 live folders in all and 4 in the subtree, none would remain, so the deletion is
    // refused. This check comes before the lock check.
    if (liveFolders - folders.size() < 1)
        return refuse(TrashResult::Refusal::LastFolder);
    if (locked)
        return refuse(TrashResult::Refusal::Locked);
    // The pages: all of them must be the user's to see and delete, none checked out.
    if (!execBound(q,
                   folderSubtreeHead(m_db, "live_folders") +
                       QStringLiteral("SELECT PAGEID, LinkPageID, OrvName, Ext, SECURITY FROM %1 "
                                      "WHERE FolderID IN (SELECT ID FROM sub)")
                           .arg(m_db.table("live_pages")),
                   {folderId}))
        return refuse(TrashResult::Refusal::Failed);
    QVector<PageRef> pages;
    while (q.next())
        pages.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString().trimmed(),
                      q.value(3).toString().trimmed(), q.value(4).toString().trimmed()});
    // Frees the read result before the rights checks and the later queries.
    q.finish();
    for (const PageRef& p : pages) {
        const int mask = rights.objectRights(p.security);
        // A single page lacking either right refuses the whole folder.
        if (!IsBitOn(mask, right::ViewPage) || !IsBitOn(mask, right::DeletePage))
            return refuse(TrashResult::Refusal::NotAllowed);
    }
    bool ok = false;
    const QSet<int> held = heldDocuments(m_db, &ok);
    if (!ok)
        return refuse(TrashResult::Refusal::Failed);
    for (const PageRef& p : pages)
        if (held.contains(p.documentId))
            result.held.append(p);
    if (!result.held.isEmpty())
        return refuse(TrashResult::Refusal::Held);

    QString name;
    for (const auto& [id, folderName] : folders)
        if (id == folderId)
            name = folderName;
    // A folder's place is its parent's.
    QVector<TrashPlace> place = placeOf(folderId);
    if (!place.isEmpty())
        place.removeLast();
    DbTransaction transaction(m_db);
    const int entryId = transaction.isOpen() ? insertEntry(TrashKind::Folder, folderId, name, place) : 0;
    if (entryId == 0)
        return refuse(TrashResult::Refusal::Failed);
    // The marks go on what is there now; a folder or page that came in since it was read makes
    // the counts differ, and then nothing is deleted.
    if (!execBound(q,
                   folderSubtreeHead(m_db, "live_folders") +
                       QStringLiteral("UPDATE %1 SET TRASHID = ? WHERE ID IN (SELECT ID FROM sub)")
                           .arg(m_db.table("folders")),
                   {folderId, entryId}))
        return refuse(TrashResult::Refusal::Failed);
    // A sub-folder made since the read gives 5 against 4, and the transaction is left uncommitted.
    if (q.numRowsAffected() != folders.size())
        return refuse(TrashResult::Refusal::Changed);
    // Takes the pages of every folder now marked with this entry. Pages already in another entry
    // keep it. The count must match the pages read and rights-checked earlier.
    if (!execBound(q,
                   QStringLiteral("UPDATE %1 SET TRASHID = ? WHERE TRASHID IS NULL AND FolderID IN "
                                  "(SELECT ID FROM %2 WHERE TRASHID = ?)")
                       .arg(m_db.table("pages"), m_db.table("folders")),
                   {entryId, entryId}))
        return refuse(TrashResult::Refusal::Failed);
    if (q.numRowsAffected() != pages.size())
        return refuse(TrashResult::Refusal::Changed);
    // Audit records go into the same transaction: one per page, one per folder, then one for the
    // entry.
    for (const PageRef& p : pages)
        m_audit.appendWithin(m_db, audit::DeleteDocument, p.name, p.pageId);
    for (const auto& [id, folderName] : folders)
        m_audit.appendWithin(m_db, audit::DeleteFolder, folderName, id);
    m_audit.appendWithin(m_db, audit::MoveToTrash, name, entryId);
    if (!execBound(
            q, QStringLiteral("UPDATE %1 SET NPAGES = ?, NFOLDERS = ? WHERE ID = ?").arg(m_db.table("trash")),
            {int(pages.size()), int(folders.size()), entryId}) ||
        !transaction.commit())
        return refuse(TrashResult::Refusal::Failed);
    killPoint("trash:folder-committed");
    result.entryId = entryId;
    result.pages = int(pages.size());
    result.folders = int(folders.size());
    return result;
}

QVector<TrashEntry> TrashBin::entries() {
    QVector<TrashEntry> out;
    QSqlQuery q = m_db.query();
    q.setForwardOnly(true);
    // Non-administrators are filtered in SQL by the same case-insensitive name match as mayHandle.
    // A failed query returns an empty list, like an empty trash.
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 %3 ORDER BY DELETED_AT DESC, ID DESC")
            .arg(entryColumns(), m_db.table("trash"),
                 m_user.admin ? QString() : QStringLiteral("WHERE LOWER(DELETED_BY) = LOWER(?)"));
    if (!execBound(q, sql, m_user.admin ? QVariantList{} : QVariantList{m_user.name}))
        return out;
    while (q.next())
        out.append(entryFrom(q));
    return out;
}

// No permission check here. entry() adds it, and answers nullopt alike for a missing entry and for
// one the user may not handle.
std::optional<TrashEntry> TrashBin::readEntry(int id) {
    QSqlQuery q = m_db.query();
    if (!execBound(q,
                   QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(entryColumns(), m_db.table("trash")),
                   {id}) ||
        !q.next())
        return std::nullopt;
    return entryFrom(q);
}

std::optional<TrashEntry> TrashBin::entry(int id) {
    const std::optional<TrashEntry> e = readEntry(id);
    return e && mayHandle(*e) ? e : std::nullopt;
}

PurgeOutcome TrashBin::purge(int entryId, const RightsMap& rights, const std::function<bool()>& goOn) {
    const std::optional<TrashEntry> e = readEntry(entryId);
    if (!e)
        return PurgeOutcome::Gone;
    if (!mayHandle(*e))
        return PurgeOutcome::NotYours;
    // Folder entries need the global right here and, through the loop below, the delete right on
    // each page as well.
    if (e->kind == TrashKind::Folder && !IsBitOn(rights.globalRights(), right::DeleteFolder))
        return PurgeOutcome::NoRight;
    QSqlQuery q = m_db.query();
    q.setForwardOnly(true);
    if (!execBound(q, QStringLiteral("SELECT SECURITY FROM %1 WHERE TRASHID = ?").arg(m_db.table("pages")),
                   {entryId}))
        return PurgeOutcome::Failed;
    // Rights are checked as they are now, on the SECURITY of every page the entry still holds.
    while (q.next())
        if (!IsBitOn(rights.objectRights(q.value(0).toString().trimmed()), right::DeletePage))
            return PurgeOutcome::NoRight;
    q.finish();
    return purgeTrashEntry(m_db, m_audit, entryId, goOn) ? PurgeOutcome::Done : PurgeOutcome::Failed;
}

} // namespace orvo
