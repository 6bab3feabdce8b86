#pragma once

#include <QByteArray>
#include <QHash>
#include <QRect>
#include <QString>
#include <QVariantList>
#include <QVector>

namespace orvo {

class DbEngine;
class RightsMap;

// One listable page of a folder: a PAGES row joined to its depot row.
struct PageRow {
    int pageId = 0;
    int depotId = 0;
    QString fileName;
    QString name;
    QString ext;
    QString security;
};

// The pages of a folder that have a depot row, in no particular order. False when the query fails.
bool listFolderPages(DbEngine& db, int folderId, QVector<PageRow>* rows);
// PAGES.SECURITY of the given pages, by page ID.
QHash<int, QString> readPageSecurity(DbEngine& db, const QVariantList& pageIds);
// The thumbnail archives (DOC_DEPOT.THUMB) of the given depot rows, by depot ID; empty ones left out.
QHash<int, QByteArray> readThumbnails(DbEngine& db, const QVector<int>& depotIds);

// The text a list entry carries: depot ID in upper-case hexadecimal of at least eight digits, ".",
// the extension, ":", the page ID the same way ("00000011.TIF:00000012").
QString pageEntryData(int depotId, const QString& ext, int pageId);
// The IDs read back from an entry's text: the depot ID before the first ".", the page ID after
// the first ":". False when the text holds no such numbers.
bool parsePageEntry(const QString& entry, int* depotId, int* pageId);

// Tile side for the thumbnail-size setting: 1 gives 96, 2 gives 64, 3 gives 32.
int thumbnailSize(int setting);
// Where an image of width w and height h is drawn on a tile of side s + 8: scaled down to fit s
// when larger, centred, at least four pixels from the edge.
QRect ScaleIcon(int w, int h, int s);

// The bitmap a page list looks for first: Temp/I + twelve-digit depot ID + "_t.BMP".
QString cachedThumbnailPath(const QString& tempDir, int depotId);

} // namespace orvo
