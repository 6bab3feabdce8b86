#pragma once

#include "page_ref.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace orvo {

class AuditTrail;
class DbEngine;
class Depot;
class RightsMap;
struct FolderRow;

// The page of a page ID with its document, or nothing when there is no such page.
std::optional<PageRef> pageById(DbEngine& db, int pageId);

// The folder a path of names leads to ("Drawer/Folder/Sub", drawers first); nothing with *error
// when a name is not there or names two folders.
std::optional<FolderRow> folderByPath(const QVector<FolderRow>& folders, const QString& path, QString* error);

// What handing documents out did: the copies written and "name: reason" for each page refused.
struct HandOutResult {
    QStringList written;
    QStringList refused;
};

// Hands pages out into `directory` as "Process Files" does: the same right (process), the same
// queue with its audit records, the same names; a name already in the directory gets a number,
// nothing there is replaced or deleted.
HandOutResult handOutPages(const QVector<PageRef>& pages, const RightsMap& rights, Depot& depot,
                           AuditTrail& audit, const QString& tempDir, const QString& directory);

} // namespace orvo
