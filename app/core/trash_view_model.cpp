/*
 * Produces the Trash window's texts and actions over a TrashBin. reload caches the entries that
 * titleOf later searches. restore and addPurged each add one message line per entry to an Outcome,
 * as done or failed. Restored entries also add their folder.
 */
#include "trash_view_model.h"

#include "message_catalog.h"

#include <QLocale>

namespace orvo {

TrashViewModel::TrashViewModel(DbEngine& db, AuditTrail& audit, const LoggedOnUser& user)
    : m_bin(db, audit, user) {}

void TrashViewModel::reload() {
    m_entries = m_bin.entries();
}

// For example, a folder entry counting 3 folders and 5 pages fills message 418 with 2 and 5.
QString TrashViewModel::holdsText(const TrashEntry& entry) {
    // The folders counted are the folder itself and those below it.
    return entry.kind == TrashKind::Folder ? GetResString(418).arg(entry.folders - 1).arg(entry.pages)
                                           : GetResString(419).arg(entry.pages);
}

QString TrashViewModel::title(const TrashEntry& entry) {
    // For example, three pages whose first is "a.txt" give message 426 with "a.txt" and 2, while
    // one page gives just its name.
    return entry.kind == TrashKind::Pages && entry.pages > 1
               ? GetResString(426).arg(entry.name).arg(entry.pages - 1)
               : entry.name;
}

QString TrashViewModel::placeText(const TrashEntry& entry) {
    const QString place = entry.placeText();
    return place.isEmpty() ? GetResString(424) : place;
}

QString TrashViewModel::text(const TrashEntry& entry, Column column) {
    switch (column) {
    case Name:
        return entry.name;
    case Holds:
        return holdsText(entry);
    case Place:
        return placeText(entry);
    case When:
        // The stored time is converted to local time and shown in the user's locale's short
        // format.
        return QLocale().toString(entry.deletedAt.toLocalTime(), QLocale::ShortFormat);
    case By:
        return entry.deletedBy;
    // ColumnCount is only the number of columns, so it falls through to an empty text.
    case ColumnCount:
        break;
    }
    return {};
}

// Searches the entries of the last reload. An entry not among them is named by its ID number.
QString TrashViewModel::titleOf(int entryId) const {
    for (const TrashEntry& e : m_entries)
        if (e.id == entryId)
            return title(e);
    return QString::number(entryId);
}

QString restoredText(const QString& name, const QString& place, const RestoreResult& result) {
    QStringList lines{GetResString(407).arg(name, place)};
    if (!result.foldersMade.isEmpty())
        lines << GetResString(408).arg(result.foldersMade.join(GetResString(324)));
    if (!result.renamed.isEmpty())
        lines << GetResString(409).arg(result.renamed.join(GetResString(324)));
    // The lines are joined with spaces into one line of the report.
    return lines.join(' ');
}

TrashViewModel::Outcome TrashViewModel::restore(const QVector<int>& entryIds) {
    Outcome outcome;
    for (const int id : entryIds) {
        // The entry is read before restoring, while the bin still holds it, for its title and
        // place.
        const std::optional<TrashEntry> entry = m_bin.entry(id);
        const QString name = entry ? title(*entry) : titleOf(id);
        const RestoreResult result = m_bin.restore(id);
        switch (result.failure) {
        case RestoreResult::Failure::None:
            outcome.done << restoredText(name, placeText(*entry), result);
            // The folder the entry went back into, for the explorer to show.
            outcome.folders << result.folderId;
            break;
        case RestoreResult::Failure::Gone:
            outcome.failed << GetResString(410).arg(name);
            break;
        case RestoreResult::Failure::NotYours:
            outcome.failed << GetResString(411).arg(name);
            break;
        case RestoreResult::Failure::Failed:
            outcome.failed << GetResString(412).arg(name);
            break;
        }
    }
    return outcome;
}

void TrashViewModel::addPurged(Outcome& outcome, int entryId, PurgeOutcome result) const {
    // A purged entry is no longer in the bin, so its name comes from the cached entries.
    const QString name = titleOf(entryId);
    switch (result) {
    case PurgeOutcome::Done:
        outcome.done << GetResString(414).arg(name);
        break;
    case PurgeOutcome::Gone:
        outcome.failed << GetResString(410).arg(name);
        break;
    case PurgeOutcome::NotYours:
        outcome.failed << GetResString(411).arg(name);
        break;
    case PurgeOutcome::NoRight:
        outcome.failed << GetResString(415).arg(name);
        break;
    case PurgeOutcome::Failed:
        outcome.failed << GetResString(416).arg(name);
        break;
    }
}

} // namespace orvo
