#pragma once

#include <QByteArray>
#include <QRectF>
#include <QSize>
#include <QString>

// The picture a picture mark carries: PNG bytes within the bound the annotation file sets.
namespace orvo::annotations {

// The picture of an image file as PNG. One larger than an annotation set may hold is taken at the
// largest size within the bound, so that the set can always be read again. Empty, with the reason,
// when the file cannot be read as a picture.
QByteArray pictureFromFile(const QString& path, QString* error);

// The size a PNG declares, read from its header without decoding it; invalid when it is none.
QSize pictureSize(const QByteArray& png);

// The box a picture of `picture` pixels takes when it replaces the picture in `box`: its own
// proportions, the old box's area and top left corner (so that a mark changed again and again
// neither shrinks nor wanders).
QRectF boxForPicture(const QRectF& box, const QSize& picture);

} // namespace orvo::annotations
