/*
 * Turns a PDF's first page into a thumbnail sized like a picture's, and stores a zipped thumbnail
 * in the document depot only where none is stored yet.
 */
#include "thumbnail.h"

#include "db_engine.h"
#include "import_preparation.h"
#include "page_render.h"

#include <QPdfDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace orvo {

QImage firstPageThumbnail(QPdfDocument& doc, int box) {
    if (doc.pageCount() < 1 || box < 1)
        return {};
    // A page of any claimed size comes out no larger than the box.
    auto side = [](double points) {
        // Non-finite sizes become 0 and other sizes are clamped to [0, kMaxSide] before rounding,
        // so even a page that claims 14400 points reaches importThumbnailSize no larger than
        // kMaxSide.
        return std::isfinite(points) ? qRound(std::clamp(points, 0.0, double(page_render::kMaxSide))) : 0;
    };
    const QSizeF page = doc.pagePointSize(0);
    const QSize size = importThumbnailSize(side(page.width()), side(page.height()), box);
    return page_render::render(doc, 0, size).convertToFormat(QImage::Format_RGB888);
}

bool storeMissingThumbnail(DbEngine& db, int depotId, const QImage& thumbnail, const QString& baseName,
                           QString* error) {
    QString zipError;
    const QByteArray archive = thumbnailArchive(thumbnail, baseName, &zipError);
    // An empty archive means zipping failed, and zipError then holds the reason.
    if (archive.isEmpty()) {
        if (error)
            *error = zipError;
        return false;
    }
    // One statement, so a thumbnail stored meanwhile by anyone else is never replaced.
    QSqlQuery q = db.query();
    // A row whose THUMB is already filled matches nothing, yet the update still succeeds, so the
    // function returns true.
    if (!execBound(q,
                   QStringLiteral("UPDATE %1 SET THUMB = ? WHERE DD_PAGEID = ? AND (THUMB IS NULL OR "
                                  "LENGTH(THUMB) = 0)")
                       .arg(db.table("doc_depot")),
                   {archive, depotId})) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

} // namespace orvo
