/*
 * Decodes a single-page picture from its bytes and runs capture::cleanPage on it under the capture
 * options. When the page changed, it encodes the result again in the file's own format. Every
 * early exit leaves `data` empty, so the caller stores the original bytes, and `message` says why.
 */
#include "page_cleaning_import.h"

#include "page_cleaning.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

namespace orvo {

PictureCleaning cleanPicture(const QByteArray& data, const QString& fileName, const CaptureOptions& options,
                             const QString& workDir) {
    PictureCleaning out;
    if (!options.cleans())
        return out;
    QBuffer in;
    in.setData(data);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    const QByteArray format = reader.format();
    // This is checked before decoding, because read() yields only the first image and writing it
    // back would drop the other pages.
    if (reader.imageCount() > 1) {
        out.message = QStringLiteral("a file of several pages is stored as it is");
        return out;
    }
    // The format must also be writable, since a changed page is encoded again in this same format.
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format)) {
        out.message = QStringLiteral("a picture of this kind is stored as it is");
        return out;
    }
    const QImage page = reader.read();
    if (page.isNull()) {
        out.message = QStringLiteral("the picture cannot be decoded: ") + reader.errorString();
        return out;
    }
    const capture::CleanResult result = capture::cleanPage(page, cleanOptions(options, workDir));
    out.message = result.message;
    if (result.refused)
        return out;
    out.blank = result.blank;
    out.turnedBy = result.turnedBy;
    out.deskewed = result.deskewed;
    out.image = result.image;
    // Encoding runs only when rotation, deskewing or speck removal changed the page; a blank page
    // returns without data.
    if (out.blank || (result.turnedBy == 0 && !result.deskewed && result.specksRemoved == 0))
        return out; // nothing changed: the file's own bytes are stored
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (format == "tiff" || format == "tif")
        writer.setCompression(1); // lossless, as scans are kept
    else
        writer.setQuality(92);
    if (!writer.write(result.image)) {
        out.message =
            QFileInfo(fileName).fileName() + ": the cleaned page cannot be written: " + writer.errorString();
        // The reported changes are undone and `image` goes back to the decoded original, so the
        // result describes the bytes that are actually stored.
        out.turnedBy = 0;
        out.deskewed = false;
        out.image = page;
        return out;
    }
    out.data = buffer.data();
    return out;
}

} // namespace orvo
