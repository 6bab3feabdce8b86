#pragma once

#include "document_type.h"
#include "page_list_model.h"

#include <QString>
#include <QVector>
#include <functional>

namespace orvo {

class DbEngine;

// The freedesktop icon name of a page's tile when its document has no thumbnail.
const char* typeIconName(DocumentType type);

// The bitmap a page list looks for first: Temp/I + twelve-digit depot ID + "_t.BMP".
QString cachedThumbnailPath(const QString& tempDir, int depotId);

// The thumbnails of the icon style, kept as bitmaps in Temp: a later listing of the same
// documents reuses them and reads no thumbnail from the database again.
class ThumbnailCache {
public:
    ThumbnailCache(DbEngine& db, const QString& tempDir) : m_db(db), m_temp(tempDir) {}

    // Takes the thumbnails that Temp lacks out of the database; `keepGoing` is asked every few
    // documents and stops the work by returning false. Returns how many bitmaps were taken out.
    int fill(const QVector<PageRef>& pages, const std::function<bool()>& keepGoing = {});
    // The cached bitmap of the document, or empty when it has none.
    QString bitmapFor(int documentId) const;

    // The icon-style entries of the pages: the cached bitmap, else the icon of the page's
    // document type.
    QVector<PageListModel::Entry> tiles(const QVector<PageRef>& pages, const DocumentTypeLists* types) const;

private:
    DbEngine& m_db;
    QString m_temp;
};

} // namespace orvo
