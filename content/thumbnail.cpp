/*
 * Renders the first page of a PDF document into an image that fits a square box, and writes a
 * thumbnail archive into a document depot row only when that row has none yet.
 */
#include "thumbnail.h"

#include "db_engine.h"
#include "import_preparation.h"

#include <QPainter>
#include <QPdfDocument>
#include <QSqlError>
#include <QSqlQuery>

namespace orvo {

QImage firstPageThumbnail(QPdfDocument& doc, int box) {
    // An empty QImage means no thumbnail.
    if (doc.pageCount() < 1 || box < 1)
        return {};
    const QSizeF page = doc.pagePointSize(0);
    const QSize size = importThumbnailSize(qRound(page.width()), qRound(page.height()), box);
    // Pages are rendered transparent where nothing is drawn.
    QImage sheet(size, QImage::Format_RGB888);
    // RGB888 has no alpha, so the white fill is what shows where the rendered page is transparent.
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.drawImage(0, 0, doc.render(0, size));
    return sheet;
}

bool storeMissingThumbnail(DbEngine& db, int depotId, const QImage& thumbnail, const QString& baseName,
                           QString* error) {
    QString zipError;
    const QByteArray archive = thumbnailArchive(thumbnail, baseName, &zipError);
    if (archive.isEmpty()) {
        if (error)
            *error = zipError;
        return false;
    }
    // One statement, so a thumbnail stored meanwhile by anyone else is never replaced.
    QSqlQuery q = db.query();
    if (!execBound(q,
                   QStringLiteral("UPDATE %1 SET THUMB = ? WHERE DD_PAGEID = ? AND (THUMB IS NULL OR "
                                  "LENGTH(THUMB) = 0)")
                       .arg(db.table("doc_depot")),
                   {archive, depotId})) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    // True means the statement ran, not that a row changed: when the row already has a thumbnail
    // or does not exist, nothing is written.
    return true;
}

} // namespace orvo
