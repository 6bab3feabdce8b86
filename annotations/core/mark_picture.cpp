/*
 * Prepares the PNG a picture mark carries. It loads an image file, scaling it down while decoding
 * if it would exceed the annotation file's pixel bound, and re-encodes it as PNG. It also reads a
 * PNG's size from its header alone and fits a new picture into an existing box.
 */
#include "mark_picture.h"

#include "annotation_format.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <cmath>

namespace orvo::annotations {

QByteArray pictureFromFile(const QString& path, QString* error) {
    QImageReader reader(path);
    // Scaled while it is decoded: a huge picture never lies in memory at its full size.
    const QSize size = reader.size();
    const qint64 pixels = qint64(size.width()) * size.height();
    if (size.isValid() && pixels > kMaxPicturePixels)
        reader.setScaledSize(size * std::sqrt(double(kMaxPicturePixels) / double(pixels)) * 0.999);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        if (error)
            *error = reader.errorString();
        return {};
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Whatever the source format, the mark stores PNG.
    if (!picture.save(&buffer, "PNG")) {
        if (error)
            *error = QObject::tr("the picture could not be encoded");
        return {};
    }
    return png;
}

QSize pictureSize(const QByteArray& png) {
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    return reader.size();
}

QRectF boxForPicture(const QRectF& box, const QSize& picture) {
    const QRectF old = box.normalized();
    if (picture.isEmpty())
        return old;
    const double area = old.width() * old.height();
    // A box with no area takes the picture's own pixel size.
    if (area <= 0)
        return QRectF(old.topLeft(), QSizeF(picture));
    const double ratio = double(picture.width()) / picture.height();
    // For a 200 x 100 box (area 20000) and a square picture, the ratio is 1 and the box becomes
    // about 141.4 x 141.4.
    return QRectF(old.topLeft(), QSizeF(std::sqrt(area * ratio), std::sqrt(area / ratio)));
}

} // namespace orvo::annotations
