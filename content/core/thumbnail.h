#pragma once

#include <QImage>
#include <QString>

class QPdfDocument;

namespace orvo {

class DbEngine;

// The first page of a PDF as a thumbnail, by the size rules of a picture's thumbnail in a box of
// side `box` (the page measured in points), on a white sheet; null when there is no page.
QImage firstPageThumbnail(QPdfDocument& doc, int box);

// Stores `thumbnail` as the document's thumbnail, zipped like a picture's, unless the document
// has one already. False when the database refused it; a document that has one is no failure.
bool storeMissingThumbnail(DbEngine& db, int depotId, const QImage& thumbnail, const QString& baseName,
                           QString* error = nullptr);

} // namespace orvo
