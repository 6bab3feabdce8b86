#pragma once

#include "page_ref.h"

#include <QByteArray>
#include <QHash>
#include <QRect>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <optional>

namespace orvo {

class DbEngine;
class RightsMap;

// The live pages of a folder that have a depot row, in no particular order. False when the query
// fails.
bool listFolderPages(DbEngine& db, int folderId, QVector<PageRef>* rows);

// A folder's pages the user may view, each judged by its own group list, and the number of rows
// the folder holds.
struct FolderListing {
    QVector<PageRef> pages;
    int total = 0;
};
// Called every few rows with the pages listed so far and the rows in all; false stops the listing,
// which keeps what it has.
using ListingProgress = std::function<bool(int listed, int total)>;
// Nothing when the query fails.
std::optional<FolderListing> listViewablePages(DbEngine& db, const RightsMap& rights, int folderId,
                                               const ListingProgress& progress = {});

// PAGES.SECURITY of the given pages, by page ID; a page without a live row is left out. *ok is false
// when a query failed, so that a page left out may still exist.
QHash<int, QString> readPageSecurity(DbEngine& db, const QVariantList& pageIds, bool* ok = nullptr);
// Whether the page row exists and is not in the trash; nothing when the query fails.
std::optional<bool> pageExists(DbEngine& db, int pageId);
// Reads the pages' group lists afresh, so that a grant or a withdrawal made meanwhile counts at
// once. A page whose row is gone (deleted or trashed meanwhile, on another workstation) is taken
// out of `pages` and returned; when the lists cannot be read, the pages stay with an empty list and
// so no rights.
QVector<PageRef> refreshSecurity(DbEngine& db, QVector<PageRef>& pages);
// The thumbnail archives (DOC_DEPOT.THUMB) of the given depot rows, by depot ID; empty ones left out.
QHash<int, QByteArray> readThumbnails(DbEngine& db, const QVector<int>& depotIds);

// Tile side for the thumbnail-size setting: 1 gives 96, 2 gives 64, 3 gives 32.
int thumbnailSize(int setting);
// Where an image of width w and height h is drawn on a tile of side s + 8: scaled down to fit s
// when larger, centred, at least four pixels from the edge.
QRect ScaleIcon(int w, int h, int s);

} // namespace orvo
