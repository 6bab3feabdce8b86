/*
 * Builds test input files at run time. Some come from Qt's own writers (QPdfWriter, QImage), some
 * from ImageMagick or libtiff, and the rest are built byte by byte. The byte-built files use the
 * little-endian put16/put32 helpers, or big-endian lengths and a bitwise CRC for PNG chunks. Most
 * writers end in writeBytes, which throws std::runtime_error when the file cannot be written;
 * writeScannerTiff throws likewise when libtiff cannot open the path.
 */
#include "fixtures.h"

#include "test_files.h"

#include <Magick++.h>
#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QtEndian>
#include <stdexcept>
#include <tiffio.h>
#include <vector>

namespace orvo::test {

namespace {

// Little-endian appenders shared by the WMF, WPG and WAV builders: 2 or 4 bytes added to the end
// of the buffer.
void put16(QByteArray& b, quint16 v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void put32(QByteArray& b, quint32 v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

Magick::Image toMagick(const QImage& image) {
    // The function-local static runs InitializeMagick on the first conversion only, and C++
    // guarantees that initialisation happens once even across threads.
    static const bool initialised = [] {
        Magick::InitializeMagick(nullptr);
        return true;
    }();
    Q_UNUSED(initialised);
    // The QImage reaches ImageMagick as a PNG held in memory, so no temporary file is needed.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    Magick::Image m;
    m.read(Magick::Blob(png.constData(), size_t(png.size())));
    return m;
}

} // namespace

QImage redSquare(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(2, 2, 8, 8, Qt::red);
    return image;
}

void writeWithMagick(const QImage& image, const QString& path, const QString& format,
                     const MagickOptions& options) {
    Magick::Image m = toMagick(image);
    for (auto it = options.defines.begin(); it != options.defines.end(); ++it) {
        // A key such as png:bit-depth splits at the colon into the two names defineValue takes,
        // png and bit-depth, and the map's value becomes the setting.
        const QStringList parts = it.key().split(u':');
        m.defineValue(parts.value(0).toStdString(), parts.value(1).toStdString(), it.value().toStdString());
    }
    // Rows stored top first, with the header saying so.
    m.orientation(MagickCore::TopLeftOrientation);
    if (options.rle)
        m.compressType(MagickCore::RLECompression);
    // A positive count reduces the colours without dithering, so flat areas such as the red square
    // stay a single colour. The image is then marked as palette type for formats that store
    // indexes.
    if (options.colours > 0) {
        m.quantizeColors(size_t(options.colours));
        m.quantizeDither(false);
        m.quantize();
        m.type(MagickCore::PaletteType);
    }
    if (options.dpi > 0) {
        m.resolutionUnits(MagickCore::PixelsPerInchResolution);
        // The same resolution is recorded horizontally and vertically, in pixels per inch.
        m.density(Magick::Geometry(size_t(options.dpi), size_t(options.dpi)));
    }
    m.magick(format.toStdString());
    Magick::Blob blob;
    m.write(&blob);
    // Writing through writeBytes makes a failed write throw, like the byte-built fixtures.
    writeBytes(path, QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length())));
}

void writeTwoBitPng(const QString& path) {
    QImage white(16, 16, QImage::Format_RGB32);
    white.fill(Qt::white);
    MagickOptions options;
    // Both settings go through writeWithMagick's colon split.
    options.defines = {{"png:bit-depth", "2"}, {"png:color-type", "0"}};
    writeWithMagick(white, path, "PNG", options);
}

void writeMultiPageTiff(const QString& path, const QList<QColor>& colours, const QSize& size) {
    std::vector<Magick::Image> pages;
    // Each colour becomes one solid page in Magick form. writeImages with adjoin true then puts
    // all the pages into the single file.
    for (const QColor& c : colours) {
        QImage page(size, QImage::Format_RGB32);
        page.fill(c);
        pages.push_back(toMagick(page));
        pages.back().magick("TIFF");
    }
    Magick::writeImages(pages.begin(), pages.end(), QFile::encodeName(path).toStdString(), true);
}

void writeScannerTiff(const QString& path, const QSize& size, int samples, int dpi) {
    // The path is passed in the local 8-bit file name encoding; an open failure throws, as
    // writeBytes does.
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        throw std::runtime_error("cannot write " + path.toStdString());
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, size.width());
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, size.height());
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 64);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(dpi));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(dpi));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // One white row and one black row, each width x samples bytes, are reused for every scanline,
    // so memory stays at a single row. Rows below height / 10 are black: rows 0 to 9 of a 100-row
    // page.
    std::vector<unsigned char> white(size_t(size.width()) * samples, 255), black(white.size(), 0);
    for (int y = 0; y < size.height(); ++y)
        TIFFWriteScanline(tiff, (y < size.height() / 10 ? black : white).data(), y, 0);
    TIFFClose(tiff);
}

void writeWmf(const QString& path) {
    QByteArray body;
    auto record = [&body](quint16 function, std::initializer_list<qint16> params) {
        // A record's size counts 16-bit words: two for this 32-bit size, one for the function and
        // one per parameter. The window origin record is therefore 5 words.
        put32(body, quint32(3 + params.size()));
        put16(body, function);
        for (qint16 p : params)
            put16(body, quint16(p));
    };
    record(0x020B, {0, 0});   // window origin (y, x)
    record(0x020C, {30, 40}); // window extent (height, width)
    // Written by hand because its fields mix 16- and 32-bit values: 2 + 1 + 4 = 7 words, the
    // figure the header gives as the largest record.
    put32(body, 7);           // solid red brush
    put16(body, 0x02FC);
    put16(body, 0);
    put32(body, 0x000000FF);
    put16(body, 0);
    record(0x012D, {0});            // select it
    record(0x041B, {20, 25, 5, 5}); // rectangle (bottom, right, top, left)
    record(0x0000, {});             // end
    QByteArray header;
    put16(header, 1); // in memory
    put16(header, 9); // header words
    put16(header, 0x0300);
    // The header is 9 words (18 bytes). The body is 5 + 5 + 7 + 4 + 7 + 3 = 31 words (62 bytes),
    // so the file size written here is (18 + 62) / 2 = 40 words.
    put32(header, quint32((18 + body.size()) / 2));
    put16(header, 1); // objects
    put32(header, 7); // largest record in words
    put16(header, 0);
    QByteArray placeable;
    put32(placeable, 0x9AC6CDD7);
    put16(placeable, 0);
    for (qint16 v : {0, 0, 40, 30})
        put16(placeable, quint16(v));
    put16(placeable, 72); // units per inch
    put32(placeable, 0);
    quint16 checksum = 0;
    // The checksum XORs the first ten 16-bit words of the placeable header, its 20 bytes so far: 4
    // + 2 + 8 + 2 + 4.
    for (int i = 0; i < 10; ++i)
        checksum ^= qFromLittleEndian<quint16>(placeable.constData() + 2 * i);
    put16(placeable, checksum);
    writeBytes(path, placeable + header + body);
}

void writeWpg(const QString& path) {
    auto record = [](quint8 type, const QByteArray& data) {
        QByteArray r;
        r.append(char(type));
        // The short form holds the data length in one byte; the palette below does not fit and is
        // framed by hand.
        r.append(char(data.size())); // all records here are shorter than 255 bytes
        return r + data;
    };
    QByteArray start;
    start.append(char(1)).append(char(0));
    put16(start, 8);
    put16(start, 8);
    QByteArray palette;
    put16(palette, 0);
    put16(palette, 256);
    for (int i = 0; i < 256; ++i) {
        // Index 1 is red and every other index white, so the bitmap rows of 1s then 0s give the
        // red left half.
        const QColor c = i == 1 ? QColor(Qt::red) : QColor(Qt::white);
        palette.append(char(c.red())).append(char(c.green())).append(char(c.blue()));
    }
    QByteArray bitmap;
    // The 10 bytes of sizes plus 8 rows of 9 bytes make 82 bytes, within the one-byte length.
    for (quint16 v : {8, 8, 8, 75, 75}) // width, height, depth, resolution
        put16(bitmap, v);
    for (int y = 0; y < 8; ++y) {
        bitmap.append(char(8)); // a literal run of eight palette indexes
        for (int x = 0; x < 8; ++x)
            bitmap.append(char(x < 4 ? 1 : 0));
    }
    QByteArray file;
    put32(file, 0x435057FF);
    put32(file, 16);
    put16(file, 0x1600);
    put16(file, 1); // level 1
    file.append(char(1)).append(char(0));
    put16(file, 0);
    put16(file, 0);
    // The palette record is longer than 255 bytes and takes the long length form.
    QByteArray pal;
    pal.append(char(0x0E)).append(char(0xFF));
    // The palette data is 4 + 256 x 3 = 772 bytes, so its length goes into a 16-bit field.
    put16(pal, quint16(palette.size()));
    // The records go in this order: start, palette, bitmap, then an empty closing record.
    file += record(0x0F, start) + pal + palette + record(0x0B, bitmap) + record(0x10, {});
    writeBytes(path, file);
}

void writeEps(const QString& path, int widthPt, int heightPt) {
    // %1 and %2 are the box size in points and %3 is half the width, so the red fill covers the
    // left half. Integer division makes a 101-point width give 50.
    const QString ps = QStringLiteral("%!PS-Adobe-3.0 EPSF-3.0\n"
                                      "%%BoundingBox: 0 0 %1 %2\n"
                                      "%%EndComments\n"
                                      "1 1 1 setrgbcolor 0 0 %1 %2 rectfill\n"
                                      "1 0 0 setrgbcolor 0 0 %3 %2 rectfill\n"
                                      "showpage\n%%EOF\n")
                           .arg(widthPt)
                           .arg(heightPt)
                           .arg(widthPt / 2);
    // The text is plain ASCII, so its Latin-1 bytes are exact.
    writeBytes(path, ps.toLatin1());
}

void writeWav(const QString& path, int milliseconds) {
    // 8000 samples per second at two bytes each is 16 bytes per millisecond, so 100 ms gives 1600
    // zero bytes.
    const QByteArray samples(8 * milliseconds * 2, '\0');
    QByteArray wav("RIFF");
    // The RIFF size counts everything after its own 8 bytes: 36 bytes of format and data headers
    // plus the samples, which is 1636 for 100 ms.
    put32(wav, quint32(36 + samples.size()));
    wav += "WAVEfmt ";
    put32(wav, 16);
    put16(wav, 1); // PCM
    put16(wav, 1); // mono
    put32(wav, 8000);
    // Byte rate 8000 x 2 = 16000, a block of 2 bytes, and 16 bits per sample.
    put32(wav, 16000);
    put16(wav, 2);
    put16(wav, 16);
    wav += "data";
    put32(wav, quint32(samples.size()));
    writeBytes(path, wav + samples);
}

void writePdf(const QString& path, int pages) {
    QPdfWriter writer(path);
    // QPdfWriter starts the first page itself, so newPage comes only before pages 2 onwards. The
    // painter is declared after the writer, so it is destroyed first and ends the document while
    // the writer still exists.
    QPainter p(&writer);
    for (int n = 1; n <= pages; ++n) {
        if (n > 1)
            writer.newPage();
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 24));
        p.drawText(QPointF(500, 1000), QStringLiteral("Page %1").arg(n));
    }
}

void writePdfWithoutPages(const QString& path) {
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    for (const char* object : {"1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n",
                               "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n"}) {
        // Each object's byte offset is taken before it is appended. The first object follows the
        // 9-byte header line, so its xref entry reads 0000000009.
        offsets << int(pdf.size());
        pdf += object;
    }
    const int xref = int(pdf.size());
    // Object 0 is the free head of the table, and the entries for objects 1 and 2 follow it: three
    // in all, matching /Size 3.
    pdf += "xref\n0 3\n0000000000 65535 f \n";
    for (int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // startxref names the offset where the xref keyword begins, which was taken before that
    // keyword was appended.
    pdf += "trailer << /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    writeBytes(path, pdf);
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    if (!writeFile(path, bytes))
        throw std::runtime_error("cannot write fixture " + path.toStdString());
}

namespace {
// The CRC of a PNG chunk (ISO 3309), bit by bit: a few bytes only.
quint32 crc32(const QByteArray& bytes) {
    // CRC-32 in reflected form, one bit at a time. 0u - (crc & 1) is all ones when the low bit is
    // set and zero otherwise, so the constant is XORed in without a branch.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // The final inversion, as the PNG chunk CRC requires.
    return ~crc;
}

void put32BigEndian(QByteArray& b, quint32 v) {
    char c[4];
    qToBigEndian(v, c);
    b.append(c, 4);
}

void appendChunk(QByteArray& png, const char* type, const QByteArray& data) {
    // PNG stores the length and the CRC big-endian. The length counts the data alone, while the
    // CRC covers type and data.
    put32BigEndian(png, quint32(data.size()));
    const QByteArray typed = QByteArray(type) + data;
    png.append(typed);
    put32BigEndian(png, crc32(typed));
}
} // namespace

QByteArray pngHeaderOnly(const QSize& size) {
    QByteArray header;
    // The IHDR data is 13 bytes: width and height of 4 bytes each, then the five one-byte fields
    // below.
    put32BigEndian(header, quint32(size.width()));
    put32BigEndian(header, quint32(size.height()));
    header.append("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter, no interlace
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", QByteArray("\x78\x9c", 2)); // a deflate stream cut off after its header
    // The empty IEND chunk still gets a zero length and its own CRC.
    appendChunk(png, "IEND", QByteArray());
    return png;
}

} // namespace orvo::test
