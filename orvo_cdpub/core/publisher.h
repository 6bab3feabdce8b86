#pragma once

#include "logon.h"
#include "publication_selection.h"
#include "workspace.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

namespace orvo {

class AuditTrail;
class DbEngine;

// Where a publication stands, for a progress display.
struct PublishProgress {
    int folder = 0, folders = 0;     // the selection entry being published (1-based) of how many
    int document = 0, documents = 0; // the page of that folder being published (1-based)
    QString label;                   // "Publishing: " and the entry's path
};

// What a publication did.
struct PublishResult {
    bool ok = false; // the tables were written; false with `error` when nothing could be
    bool cancelled = false;
    QString error;
    int folderRecords = 0, pageRecords = 0;
    QStringList written; // the files written
    QStringList failed;  // "name: reason" for each document that could not be published
};

// The one line that tells what a publication wrote into `target`: the directory and the number
// of files, and what was left out or cut short.
QString publicationSummary(const PublishResult& result, const QString& target);

// Turns a selection into a publication directory: folders.db with every chosen folder and its
// ancestors, a directory per such folder, and for the pages of each chosen folder that no
// condition leaves out a pages.db record and a file: images as JPEG files with their newest
// annotations burnt in, other documents as copies of their current version; an image whose marks
// cannot all be drawn is not published. Cancelling stops the files only; the tables are still
// completed, so a viewer shows every page. The tables a directory held before are replaced only
// when the new ones are complete: a run that fails or is killed leaves them as they were.
class Publisher {
public:
    using ProgressFn = std::function<void(const PublishProgress&)>;

    Publisher(DbEngine& db, AuditTrail& audit, const LoggedOnUser& user, Workspace workspace)
        : m_db(db), m_audit(audit), m_user(user), m_workspace(std::move(workspace)) {}

    PublishResult publish(const PublicationSelection& selection, const QString& target,
                          const std::atomic_bool& cancel, const ProgressFn& progress = {});

private:
    DbEngine& m_db;
    AuditTrail& m_audit;
    const LoggedOnUser& m_user;
    const Workspace m_workspace;
};

} // namespace orvo

Q_DECLARE_METATYPE(orvo::PublishProgress)
Q_DECLARE_METATYPE(orvo::PublishResult)
