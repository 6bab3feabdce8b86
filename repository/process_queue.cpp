/*
 * Builds the list of files an outside process is to work on, then hands them over in a directory
 * of their own. FillProcessFiles fills a ProcessQueue in one of two ways: desktop files are queued
 * as they are, while checked database pages are checked against the given right, fetched from the
 * depot into tempDir and audited one by one. handOutFiles then empties the process directory and
 * copies the queued files into it. CleanDir is the emptying step both rely on.
 */
#include "process_queue.h"

#include "audit.h"
#include "depot.h"
#include "page_listing.h"
#include "rights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvo {

ProcessQueue FillProcessFiles(ExplorerMode mode, int rightBit, const QVector<CheckedPage>& pages,
                              const QStringList& desktopFiles, const RightsMap& rights, Depot& depot,
                              AuditTrail& audit, const QString& tempDir) {
    ProcessQueue q;
    // Desktop entries carry page ID 0, since a loose file has no page; anything that is not a
    // regular file is skipped without a trace.
    if (mode == ExplorerMode::Desktop) {
        for (const QString& f : desktopFiles) {
            if (!QFileInfo(f).isFile())
                continue;
            q.files << f;
            q.entries << "0:" + QFileInfo(f).fileName();
        }
        return q;
    }
    if (mode != ExplorerMode::Database)
        return q;
    for (const CheckedPage& p : pages) {
        int depotId = 0, pageId = 0;
        // An entry whose text holds no IDs is dropped: it appears neither among the files nor
        // among the refused captions.
        if (!parsePageEntry(p.entryData, &depotId, &pageId))
            continue;
        // The right -1 is held by nobody, so the import never takes pages from the repository.
        if (rightBit < 0 || !IsBitOn(rights.objectRights(p.security), rightBit)) {
            q.refused << p.caption;
            continue;
        }
        const QString path = depot.GetDocumentFromServer(depotId, tempDir);
        q.files << path;
        q.entries << QString::number(pageId) + ':' + p.caption;
        audit.AppendAuditRecord(audit::QueueingDocument, p.caption, pageId, path);
    }
    return q;
}

QStringList handOutFiles(const QStringList& files, const QString& processDir) {
    // Emptied first, with CleanDir's default mask, so that files from an earlier hand-out never
    // mix with this one.
    CleanDir(processDir);
    QStringList written;
    for (const QString& f : files) {
        QString name = QFileInfo(f).fileName();
        // A "~__~" prefix is stripped, so "~__~scan.tif" arrives as "scan.tif".
        if (name.startsWith(QLatin1String("~__~")))
            name = name.mid(4);
        const QString target = QDir(processDir).filePath(name);
        // QFile::copy does not overwrite an existing file, so any file of the same name is removed
        // first.
        QFile::remove(target);
        if (QFile::copy(f, target))
            written << target;
    }
    return written;
}

void CleanDir(const QString& directory, const QString& mask) {
    QDir dir(directory);
    // Hidden and System are listed so that such files are removed as well.
    for (const QString& name : dir.entryList({mask}, QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
}

} // namespace orvo
