#pragma once

#include "page_ref.h"
#include "searchable_pdf.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace orvo {

class AnnotationStore;
class AuditTrail;
class DbEngine;
class Depot;
class FolderTree;
class RightsMap;
struct FolderRow;

// The page of a page ID with its document, when the user sees it (its own view right, in a folder
// of the tree he sees); nothing when there is no such page or he may not see it, alike.
std::optional<PageRef> visiblePageById(DbEngine& db, const FolderTree& shownFolders, const RightsMap& rights,
                                       int pageId);

// The folder of the tree a path of names leads to ("Drawer/Folder/Sub", drawers first); nothing
// with *error when a name is not there or names two folders. Given the tree the user sees, a
// folder he may not see is answered as one that does not exist.
std::optional<FolderRow> folderByPath(const FolderTree& tree, const QString& path, QString* error);

// What handing documents out did: the copies written and "name: reason" for each page refused.
struct HandOutResult {
    QStringList written;
    QStringList refused;
};

// Hands pages out into `directory` as "Process Files" does: the same right (process), the same
// queue with its audit records and its copies of images with their marks burnt in, the same
// names; a name already in the directory gets a number, nothing there is replaced or deleted. An
// image whose marks cannot be burnt in is refused with the reason. With `pdf`, each document
// leaves as one searchable PDF made of that copy, audited as an export.
HandOutResult handOutPages(const QVector<PageRef>& pages, const RightsMap& rights, Depot& depot,
                           AnnotationStore& annotations, AuditTrail& audit, const QString& tempDir,
                           const QString& directory, const imaging::PdfExportOptions* pdf = nullptr);

} // namespace orvo
