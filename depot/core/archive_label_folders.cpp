/*
 * Builds the label folder list from two rights queries: the folders the user may view and those he
 * may archive into.
 */
#include "archive_label_folders.h"

#include "rights.h"

namespace orvo {

LabelFolders archiveLabelFolders(DbEngine& db, const RightsMap& rights) {
    bool seenOk = false, archiveOk = false;
    const FolderTree seen = foldersWithRight(db, rights, right::ViewFolder, &seenOk);
    const FolderTree archive = foldersWithRight(db, rights, right::ArchiveIntoFolder, &archiveOk);
    QVector<SeenFolder> folders;
    // If either query fails, the list is empty, so no label matches any folder.
    if (!seenOk || !archiveOk)
        return LabelFolders(folders);
    for (const FolderRow& row : seen.rows())
        if (seen.contains(row.id))
            folders.append({row.id, row.parentId, row.name.trimmed(), archive.contains(row.id)});
    return LabelFolders(folders);
}

} // namespace orvo
