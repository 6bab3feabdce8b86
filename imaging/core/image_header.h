#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace orvo::imaging {

// What a picture file's own header says, for the formats whose header carries it. Decoders widen
// pixels (a 2-bit PNG comes back as 8-bit, a 24-bit JPEG as 32-bit), so the depth the user is told
// comes from here rather than from the decoded image.
struct HeaderInfo {
    int bitsPerPixel = 0;      // 0 when the header does not say
    double dpiX = 0, dpiY = 0; // 0 when the header names no resolution
};

// The kinds of file the imaging layer tells apart before decoding.
enum class FileKind { Unknown, Gif, Eps, Bmp, Png, Tiff, Jpeg, Pcx, Psd, Wpg, Wmf, Tga, Pcd, Ico };

// Decides the kind from the first bytes of the file, then, for formats without a signature
// (Targa, Photo CD), from the extension.
FileKind sniffKind(const QByteArray& head, const QString& path);

// Reads depth and resolution from the open file; it seeks, since a TIFF directory may sit at the end.
HeaderInfo readHeader(QIODevice& file, FileKind kind);

// The first bytes of a file, enough for sniffKind; empty when it cannot be read.
QByteArray readHead(const QString& path);

} // namespace orvo::imaging
