#pragma once

// Picture files made at test time: Qt's writers where Qt has one, ImageMagick for the formats
// only it writes, and a few small files built byte by byte for the formats nothing here writes
// (WMF, WPG) or that need an exact header (EPS).

#include <QColor>
#include <QImage>
#include <QMap>
#include <QString>

namespace orvo::test {

// A white picture with a red square from (2,2) to (9,9): enough to check size, orientation and
// the order of the colour channels after a decode.
QImage redSquare(int width = 40, int height = 30);

struct MagickOptions {
    QMap<QString, QString> defines; // coder settings such as {"png:bit-depth", "2"}
    bool rle = false;               // run-length compression where the format has it
    int colours = 0;                // reduce to this many colours first (0: keep)
    double dpi = 0;                 // resolution to record (0: none)
};

// Writes the image with ImageMagick in its format `format` ("PCX", "PSD", "TGA", "PCD", "GIF").
void writeWithMagick(const QImage& image, const QString& path, const QString& format,
                     const MagickOptions& options = {});

// A 16 x 16 white PNG of two bits per pixel (grey).
void writeTwoBitPng(const QString& path);

// Writes several pages into one TIFF file; page i is a solid picture of colour colours[i].
void writeMultiPageTiff(const QString& path, const QList<QColor>& colours, const QSize& size);

// A scanner page written strip by strip with libtiff (LZW), so that no picture of that size is held
// in memory: white with a black bar across the top tenth. `samples` is 1 (grey) or 3 (colour).
void writeScannerTiff(const QString& path, const QSize& size, int samples, int dpi);

// A placeable metafile 40 x 30 units at 72 units per inch with a red rectangle from (5,5) to (25,20).
void writeWmf(const QString& path);

// A WordPerfect graphic holding an 8 x 8 bitmap: the left half red, the right half white.
void writeWpg(const QString& path);

// An EPS file with a bounding box of the given size in points and a red rectangle filling its left half.
void writeEps(const QString& path, int widthPt, int heightPt);

// A silent 8 kHz mono PCM WAV file of the given length.
void writeWav(const QString& path, int milliseconds);

// A PDF with the given number of pages, page n saying "Page n".
void writePdf(const QString& path, int pages);

// A well-formed PDF whose page tree holds no page.
void writePdfWithoutPages(const QString& path);

// Writes raw bytes (test::writeFile); throws when it cannot, for the fixtures made outside a test
// function.
void writeBytes(const QString& path, const QByteArray& bytes);

// A PNG whose header declares a picture of `size` (8-bit RGB) but whose data holds no picture:
// a reader that looks at the header sees the size, one that decodes it fails, and no test has to
// make a picture that large.
QByteArray pngHeaderOnly(const QSize& size);

} // namespace orvo::test
