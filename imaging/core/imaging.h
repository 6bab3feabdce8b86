#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QImageReader;

// The imaging layer: reading every picture format the repository keeps, without widgets, so that
// the viewer, the import and the other programs decode files the same way. Qt's readers come
// first; ImageMagick covers the formats Qt lacks, Ghostscript renders EPS and picutil turns GIF
// files into Targa files. Every function is safe to call from any thread.
namespace orvo::imaging {

struct ImageInfo {
    bool ok = false;
    QSize size;                // in pixels, as loadImage returns the first page
    int depth = 0;             // bits per pixel as stored in the file (1 for a fax, 24 for a colour photo)
    int pages = 0;             // images in the file (TIFF pages)
    double dpiX = 0, dpiY = 0; // 0 when the file names no resolution
    QString error;
};

// Size, bits per pixel, page count and resolution, read from the file's header where the format
// allows it, so it is cheap even for large scans.
ImageInfo imageInfo(const QString& path);

// The size in the header the reader reads, invalid when it gives none. A bitmap stored top down
// gives its height as a negative number: that is still its height.
QSize headerSize(QImageReader& reader);

// The size of the first page as loadImage returns it (turned as the file says), read from the
// header by Qt's readers alone, so it costs next to nothing; invalid for a file only ImageMagick or
// Ghostscript reads, or one whose header gives no size.
QSize pictureSize(const QString& path);

// Decodes one page of the file. A missing, unreadable or damaged file gives a null image and the
// reason in *error.
QImage loadImage(const QString& path, int page = 0, QString* error = nullptr);

// A decode for showing the first page at `percent` zoom. Below 100 % the picture comes exactly as
// large as that zoom shows it (JPEG files decoded at reduced size directly, others decoded and
// reduced smoothly); at 100 % and above, and for 1-bit pages, turned photos, other pages and the
// formats Qt does not read, whole as loadImage gives it.
QImage loadForZoom(const QString& path, int page, int percent, QString* error = nullptr);

// A reduced-size decode for thumbnails: the aspect ratio is kept and the longest side is at most
// maxSide (images already that small come back as they are). JPEG files are decoded at reduced
// size directly, which is far faster than decoding the whole picture.
QImage loadThumbnail(const QString& path, int maxSide, QString* error = nullptr);

// Whether loadImage can decode the file, judged from its content and name without decoding it.
bool canRead(const QString& path);

// Converts a GIF file into an uncompressed 24-bit Targa file at tgaPath (replaced), as the viewer
// shows GIF pages. False with the reason in *error when the GIF cannot be converted.
bool gifToTarga(const QString& gifPath, const QString& tgaPath, QString* error = nullptr);

} // namespace orvo::imaging
