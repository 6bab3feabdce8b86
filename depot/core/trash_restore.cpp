// Putting a trash entry back where it was.
#include "trash_bin.h"

#include "audit.h"
#include "db_engine.h"
#include "folder_ops.h"
#include "kill_point.h"
#include "logon.h"
#include "properties.h"
#include "schema.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

namespace orvo {

namespace {

// `name`, or the first of "name (2)", "name (3)", … that is not taken, within the column's width;
// a page's number goes before its extension.
QString freeName(const QString& name, const QSet<QString>& taken, bool beforeExtension) {
    // A name that is not taken comes back unchanged. Otherwise numbers are tried from 2 upward
    // until one is free, which always happens because the taken set is finite and each number
    // gives a different candidate.
    if (!taken.contains(name))
        return name;
    const QFileInfo parts(name);
    // Only pages keep their suffix at the end: page "report.pdf" becomes "report (2).pdf", while
    // folder "v1.old" becomes "v1.old (2)".
    const QString suffix = beforeExtension && !parts.suffix().isEmpty() ? u'.' + parts.suffix() : QString();
    const QString stem = name.left(name.size() - suffix.size());
    for (int n = 2;; ++n) {
        const QString number = QStringLiteral(" (%1)").arg(n);
        // Only the stem is shortened, never the number or the suffix, so the candidate stays
        // within kPropsNameWidth and still ends in its number and extension.
        const QString candidate =
            stem.left(kPropsNameWidth - number.size() - suffix.size()) + number + suffix;
        if (!taken.contains(candidate))
            return candidate;
    }
}

// Every first-column value for the bound id, trimmed the same way the restored names are trimmed,
// so the two sides compare alike. A failed query gives an empty set.
QSet<QString> namesIn(DbEngine& db, const QString& sql, int id) {
    QSet<QString> out;
    QSqlQuery q = db.query();
    q.setForwardOnly(true);
    if (execBound(q, sql, {id}))
        while (q.next())
            out.insert(q.value(0).toString().trimmed());
    return out;
}

} // namespace

// Walks the kept path from the top (anchor 0) one level at a time, and returns the last anchor, or
// 0 for an empty path. For each folder that is made, `made` gets its slash-joined path: with A
// live and B gone, "A/B" is added. `made` is only written when a folder has to be made.
std::optional<int> TrashBin::resolvePlace(const QVector<TrashPlace>& place, QStringList* made) {
    int anchor = 0;
    QStringList path;
    FolderOps ops(m_db, m_audit, m_user);
    for (const TrashPlace& p : place) {
        path << p.name;
        // The folder itself where it still lives, wherever it was moved to.
        if (isLiveFolder(p.folderId)) {
            anchor = p.folderId;
            continue;
        }
        // Else one of that name at that spot, as the tree would lead the user there.
        QSqlQuery q = m_db.query();
        // A failure returns at once. Folders made at earlier levels stay, because none of this
        // runs in a transaction.
        if (!execBound(q,
                       QStringLiteral("SELECT MIN(ID) FROM %1 WHERE ParentID = ? AND OrvName = ?")
                           .arg(m_db.table("live_folders")),
                       {anchor, p.name}))
            return std::nullopt;
        if (q.next() && !q.value(0).isNull()) {
            anchor = q.value(0).toInt();
            continue;
        }
        // Frees the SELECT before `q` is reused for the UPDATE.
        q.finish();
        // Else made again, with the access list it had when its row is still there.
        int id = 0;
        try {
            id = ops.GetLastFolderID();
        } catch (const CounterError&) {
            return std::nullopt;
        }
        if (!ops.CreateFolder(anchor, id, p.name))
            return std::nullopt;
        // The EXISTS guard leaves the new folder's security as CreateFolder set it when the old
        // row is gone. Without the guard, the subquery alone would write NULL.
        if (!execBound(q,
                       QStringLiteral("UPDATE %1 SET SECURITY = (SELECT o.SECURITY FROM %1 o WHERE o.ID = ?) "
                                      "WHERE ID = ? AND EXISTS (SELECT 1 FROM %1 o WHERE o.ID = ?)")
                           .arg(m_db.table("folders")),
                       {p.folderId, id, p.folderId}))
            return std::nullopt;
        made->append(path.join(u'/'));
        anchor = id;
    }
    return anchor;
}

// Reads and checks the entry, settles where it goes, then makes the row changes, the trash row's
// removal and the audit record in one transaction that commits them together.
RestoreResult TrashBin::restore(int entryId) {
    RestoreResult result;
    const auto fail = [&result](RestoreResult::Failure why) {
        result.failure = why;
        return result;
    };
    const std::optional<TrashEntry> e = readEntry(entryId);
    if (!e)
        return fail(RestoreResult::Failure::Gone);
    if (!mayHandle(*e))
        return fail(RestoreResult::Failure::NotYours);
    const QString folders = m_db.table("folders"), pages = m_db.table("pages");
    QSqlQuery q = m_db.query();

    // Where it goes back to: made again first, outside the transaction, when it is gone.
    int parentId = 0;
    // The folder's old parent is read from its own row, which must still carry this entry's
    // TRASHID.
    if (e->kind == TrashKind::Folder) {
        if (!execBound(q, QStringLiteral("SELECT ParentID FROM %1 WHERE ID = ? AND TRASHID = ?").arg(folders),
                       {e->folderId, entryId}) ||
            !q.next())
            return fail(RestoreResult::Failure::Failed);
        parentId = q.value(0).toInt();
        q.finish();
    }
    const int wanted = e->kind == TrashKind::Folder ? parentId : e->folderId;
    int target = wanted;
    // A folder whose parent was 0 goes back to the top level as it is. Any other target that is no
    // longer live is rebuilt from the kept names.
    if (!(e->kind == TrashKind::Folder && wanted == 0) && !isLiveFolder(wanted)) {
        const std::optional<int> resolved = resolvePlace(e->place, &result.foldersMade);
        if (!resolved)
            return fail(RestoreResult::Failure::Failed);
        target = *resolved;
        // A pages' entry whose place was lost entirely (no names kept) has nowhere to go.
        if (e->kind == TrashKind::Pages && target == 0)
            return fail(RestoreResult::Failure::Failed);
    }

    DbTransaction transaction(m_db);
    if (!transaction.isOpen())
        return fail(RestoreResult::Failure::Failed);
    bool ok = true;
    if (e->kind == TrashKind::Pages) {
        const QSet<QString> taken = namesIn(
            m_db, QStringLiteral("SELECT OrvName FROM %1 WHERE FolderID = ?").arg(m_db.table("live_pages")),
            target);
        // The pages are collected first, because `q` is reused for the updates.
        QVector<std::pair<int, QString>> back;
        q.setForwardOnly(true);
        ok = execBound(
            q, QStringLiteral("SELECT PAGEID, OrvName FROM %1 WHERE TRASHID = ? ORDER BY PAGEID").arg(pages),
            {entryId});
        while (ok && q.next())
            back.append({q.value(0).toInt(), q.value(1).toString().trimmed()});
        q.finish();
        for (const auto& [pageId, name] : back) {
            const QString newName = freeName(name, taken, true);
            if (newName != name)
                result.renamed << name + QStringLiteral(" → ") + newName;
            // Once a step fails, `ok && …` skips the remaining updates. TRASHID = ? limits each
            // update to rows still in this entry.
            ok = ok && execBound(q,
                                 QStringLiteral("UPDATE %1 SET TRASHID = NULL, FolderID = ?, OrvName = ? "
                                                "WHERE PAGEID = ? AND TRASHID = ?")
                                     .arg(pages),
                                 {target, newName, pageId, entryId});
        }
    } else {
        const QSet<QString> taken = namesIn(
            m_db, QStringLiteral("SELECT OrvName FROM %1 WHERE ParentID = ?").arg(m_db.table("live_folders")),
            target);
        const QString newName = freeName(e->name, taken, false);
        if (newName != e->name)
            result.renamed << e->name + QStringLiteral(" → ") + newName;
        // The folder itself is moved and renamed. Then every folder and page marked with the
        // entry, its contents included, leaves the trash.
        ok = execBound(q, QStringLiteral("UPDATE %1 SET ParentID = ?, OrvName = ? WHERE ID = ?").arg(folders),
                       {target, newName, e->folderId}) &&
             execBound(q, QStringLiteral("UPDATE %1 SET TRASHID = NULL WHERE TRASHID = ?").arg(folders),
                       {entryId}) &&
             execBound(q, QStringLiteral("UPDATE %1 SET TRASHID = NULL WHERE TRASHID = ?").arg(pages),
                       {entryId});
    }
    killPoint("trash-restore:rows");
    // Exactly one trash row must go. If the entry was already removed, the restore fails and the
    // row changes are not committed.
    ok = ok &&
         execBound(q, QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(m_db.table("trash")), {entryId}) &&
         q.numRowsAffected() == 1;
    if (!ok)
        return fail(RestoreResult::Failure::Failed);
    // Written through the open transaction, so the audit record commits only with the restore.
    m_audit.appendWithin(m_db, audit::RestoreFromTrash, e->name, entryId);
    if (!transaction.commit())
        return fail(RestoreResult::Failure::Failed);
    // For a folder entry this is the restored folder; for pages it is the folder they went into.
    result.folderId = e->kind == TrashKind::Folder ? e->folderId : target;
    return result;
}

} // namespace orvo
