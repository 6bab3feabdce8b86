/*
 * Loads a picture with the program's loader and writes it to the target through QSaveFile, so the
 * target changes only when commit succeeds. PCX, TGA, PSD and SGI are first encoded to bytes by
 * ImageMagick; the other formats go through QImageWriter after any conversion of the picture their
 * format needs.
 */
#include "picture_export.h"

#include "imaging.h"
#include "magick_io.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace orvo::pictureExport {

QString exportedFileName(const QString& directory, const QString& fileName, const QString& caption) {
    // With ("/out/", "a.b.tif", "PNG") this gives "/out/a.b.PNG": only the last suffix is dropped,
    // and the caption becomes the extension as given.
    return QDir(QDir::cleanPath(directory)).filePath(QFileInfo(fileName).completeBaseName() + u'.' + caption);
}

bool exportPicture(const QString& source, const QString& target, const QString& caption, int jpegQuality,
                   QString* error) {
    QString reason;
    QImage image = imaging::loadImage(source, 0, &reason);
    if (image.isNull()) {
        *error = reason;
        return false;
    }
    QByteArray bytes;
    const QString format = caption.toUpper();
    if (format == QLatin1String("PCX") || format == QLatin1String("TGA") || format == QLatin1String("PSD") ||
        format == QLatin1String("SGI")) {
        bytes = imaging::magickEncode(image, format, &reason);
        if (bytes.isEmpty()) {
            *error = reason;
            return false;
        }
    }
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    if (!bytes.isEmpty()) {
        file.write(bytes);
    } else {
        // Qt names TIF and JPG "tiff" and "jpeg"; the other captions become Qt's names by
        // lowercasing, "PNG" to "png".
        const QByteArray qtFormat = format == QLatin1String("TIF")   ? "tiff"
                                    : format == QLatin1String("JPG") ? "jpeg"
                                                                     : format.toLower().toLatin1();
        // JPEG holds neither transparency nor fewer than 8 bits; XBM holds black and white only.
        if (qtFormat == "jpeg")
            image = image.convertToFormat(image.isGrayscale() ? QImage::Format_Grayscale8
                                                              : QImage::Format_RGB888);
        else if (qtFormat == "xbm")
            image = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        QImageWriter writer(&file, qtFormat);
        if (qtFormat == "jpeg")
            writer.setQuality(qBound(1, jpegQuality, 100));
        if (!writer.write(image)) {
            // Cancelling leaves any existing target untouched.
            file.cancelWriting();
            *error = writer.errorString();
            return false;
        }
    }
    // Commit replaces the target only now; if it fails, the existing file stays.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace orvo::pictureExport
