#pragma once

#include "trash_bin.h"

#include <QStringList>
#include <QVector>

namespace orvo {

class AuditTrail;
class DbEngine;
struct LoggedOnUser;

// What the Trash window shows and does, apart from its widgets: the entries the user may see,
// newest first, their texts, and restoring or deleting for good several of them at once.
class TrashViewModel {
public:
    enum Column { Name, Holds, Place, When, By, ColumnCount };

    TrashViewModel(DbEngine& db, AuditTrail& audit, const LoggedOnUser& user);

    // Reads the entries again: another workstation may have changed the trash.
    void reload();
    const QVector<TrashEntry>& entries() const { return m_entries; }

    // The texts of an entry's columns.
    static QString text(const TrashEntry& entry, Column column);
    // What an entry holds: a folder with its sub-folders and pages, or pages.
    static QString holdsText(const TrashEntry& entry);
    // How the messages name an entry: the folder's name, or the first page's with the count of
    // the others.
    static QString title(const TrashEntry& entry);
    // Where an entry was, "(top level)" for a drawer.
    static QString placeText(const TrashEntry& entry);

    // What restoring or deleting for good did, one line for each entry; `folders` are the folders
    // that got pages or folders back, for the explorer to show them.
    struct Outcome {
        QStringList done;
        QStringList failed;
        QVector<int> folders;
        QString report() const { return (done + failed).join('\n'); }
    };
    Outcome restore(const QVector<int>& entryIds);
    // Adds what deleting an entry for good came to (see TrashPurgeJob).
    void addPurged(Outcome& outcome, int entryId, PurgeOutcome result) const;

private:
    QString titleOf(int entryId) const;

    TrashBin m_bin;
    QVector<TrashEntry> m_entries;
};

// The lines that say where a restored entry went, which folders were made again and which names
// were numbered; shared by the Trash window and the explorer's Ctrl+Z.
QString restoredText(const QString& name, const QString& place, const RestoreResult& result);

} // namespace orvo
