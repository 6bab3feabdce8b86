/*
 * Draws scan-like 1-bit pages, writes them as TIFFs through libtiff with a chosen coding, and
 * checks mono::reduceFaxTiff against the page that Qt's own TIFF reader decodes and mono::reduce
 * shrinks. tiffOf makes the bytes, generalReduction makes the expected image, and fixed answers
 * every size asked with 68 by 96. The first slot pair checks codings that must match the general
 * result exactly. The second pair feeds inputs for which reduceFaxTiff must return a null image.
 */
#include "mono_pixels.h"
#include "mono_tiff.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <tiffio.h>

using namespace orvo;

namespace {

// A page with runs of every length: a dithered gradient, a solid block and lines of text.
QImage scanPage(int width, int height) {
    QImage grey(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            grey.scanLine(y)[x] = uchar(255 - 180 * (x + y) / (width + height));
    QPainter painter(&grey);
    painter.fillRect(width / 5, height / 3, width / 3, height / 9, Qt::black);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 24));
    painter.drawText(QRect(0, 0, width, height / 4), Qt::AlignCenter, QStringLiteral("Invoice 2026-12"));
    painter.end();
    return grey.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::DiffuseDither);
}

// The defaults are Group 4, white at zero, most significant bit first, one strip and top-left.
// Each test row changes one field.
struct Coding {
    uint16_t compression = COMPRESSION_CCITTFAX4;
    uint32_t group3Options = 0;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    uint16_t fillOrder = FILLORDER_MSB2LSB;
    uint32_t rowsPerStrip = 0; // 0: the whole page in one strip
    uint32_t tile = 0;         // a tile side: a tiled page
    uint16_t orientation = ORIENTATION_TOPLEFT;
};

// The page written as a TIFF with the coding asked; set pixels of the page are black.
QByteArray tiffOf(const QImage& page, const Coding& coding) {
    // The directory deletes the file when it goes out of scope, so the file is read back before
    // returning, while dir still lives.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("page.tif")));
    TIFF* tif = TIFFOpen(path.constData(), "w");
    if (!tif)
        return {};
    const uint32_t w = uint32_t(page.width()), h = uint32_t(page.height());
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, coding.photometric);
    TIFFSetField(tif, TIFFTAG_FILLORDER, coding.fillOrder);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, coding.compression);
    // The Group 3 options tag is written only for Group 3. Other codings carry none.
    if (coding.compression == COMPRESSION_CCITTFAX3)
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, coding.group3Options);
    // The default orientation is left unwritten, so ordinary pages carry no orientation tag.
    if (coding.orientation != ORIENTATION_TOPLEFT)
        TIFFSetField(tif, TIFFTAG_ORIENTATION, coding.orientation);
    // Set pixels are black: white at zero keeps them as they are, black at zero inverts them.
    QImage bits = page.convertToFormat(QImage::Format_Mono);
    // Format_Mono may put black at either index, so the bits are flipped until 1 means black, as
    // white-at-zero expects. Black-at-zero then flips them once more.
    if (bits.color(1) != qRgb(0, 0, 0))
        bits.invertPixels();
    if (coding.photometric == PHOTOMETRIC_MINISBLACK)
        bits.invertPixels();
    bool ok = true;
    if (coding.tile) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, coding.tile);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, coding.tile);
        // Edge tiles stay zero past the page, which is white or black depending on photometric.
        QByteArray tile(TIFFTileSize(tif), '\0');
        for (uint32_t y = 0; ok && y < h; y += coding.tile)
            for (uint32_t x = 0; ok && x < w; x += coding.tile) {
                tile.fill('\0');
                for (uint32_t r = 0; r < coding.tile && y + r < h; ++r)
                    for (uint32_t c = 0; c < coding.tile && x + c < w; ++c)
                        if (bits.pixelIndex(int(x + c), int(y + r)))
                            tile[(r * coding.tile + c) / 8] |= char(0x80 >> (c % 8));
                // TIFFWriteTile returns -1 on failure.
                ok = TIFFWriteTile(tif, tile.data(), x, y, 0, 0) >= 0;
            }
    } else {
        // A rowsPerStrip of 0 becomes the page height, so the page is one strip.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, coding.rowsPerStrip ? coding.rowsPerStrip : h);
        for (uint32_t y = 0; ok && y < h; ++y)
            ok = TIFFWriteScanline(tif, bits.scanLine(int(y)), y, 0) == 1;
    }
    TIFFClose(tif);
    QFile file(QString::fromLocal8Bit(path));
    // Any write or read failure gives an empty array, which the test rejects.
    return ok && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The page as Qt's own reader decodes it, reduced as the general path reduces it.
QImage generalReduction(const QByteArray& tiff, const QSize& size) {
    QBuffer buffer;
    buffer.setData(tiff);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "tiff");
    const QImage page = reader.read();
    // A page Qt cannot decode comes back null, without being reduced.
    return page.isNull() ? page : mono::reduce(page, size);
}

QSize fixed(const QSize&) {
    return {68, 96};
}

} // namespace

// Registering the type lets Coding serve as a QTest data column.
Q_DECLARE_METATYPE(Coding)

// A fax-coded page reduced from its runs is the page the general path gives, and every TIFF that
// is not such a page, or does not decode cleanly, is left to that path.
class TestMonoTiff : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reducesAsTheGeneralPath_data() {
        QTest::addColumn<Coding>("coding");
        QTest::addColumn<QSize>("page");
        QTest::newRow("Group 4") << Coding{} << QSize(1001, 1403);
        QTest::newRow("Group 4, strips of 37 rows") << Coding{.rowsPerStrip = 37} << QSize(1001, 1403);
        QTest::newRow("Group 3, one dimension")
            << Coding{.compression = COMPRESSION_CCITTFAX3} << QSize(640, 900);
        QTest::newRow("Group 3, two dimensions")
            << Coding{.compression = COMPRESSION_CCITTFAX3, .group3Options = GROUP3OPT_2DENCODING}
            << QSize(640, 900);
        QTest::newRow("Modified Huffman") << Coding{.compression = COMPRESSION_CCITTRLE} << QSize(640, 900);
        QTest::newRow("black at zero") << Coding{.photometric = PHOTOMETRIC_MINISBLACK} << QSize(640, 900);
        QTest::newRow("bits in reverse order") << Coding{.fillOrder = FILLORDER_LSB2MSB} << QSize(640, 900);
        // Its width of 40 is under 68, so the expected width stays 40.
        QTest::newRow("narrower than the thumbnail") << Coding{} << QSize(40, 700);
    }
    void reducesAsTheGeneralPath() {
        QFETCH(Coding, coding);
        QFETCH(QSize, page);
        const QByteArray tiff = tiffOf(scanPage(page.width(), page.height()), coding);
        QVERIFY(!tiff.isEmpty());
        QSize asked;
        // The callback records the size it is handed, which must be the full page size.
        const QImage reduced = mono::reduceFaxTiff(tiff, [&](const QSize& size) {
            asked = size;
            return fixed(size);
        });
        QCOMPARE(asked, page);
        // A 1001-wide page gives 68 by 96, and a 40-wide page gives 40 by 96: the width is never
        // raised above the page's.
        const QSize size(qMin(68, page.width()), 96);
        QCOMPARE(reduced.size(), size);
        QCOMPARE(reduced, generalReduction(tiff, size));
    }

    void leavesOtherPagesToTheGeneralPath_data() {
        QTest::addColumn<QByteArray>("tiff");
        const QImage page = scanPage(300, 420);
        QTest::newRow("tiled") << tiffOf(page, Coding{.tile = 64});
        QTest::newRow("turned") << tiffOf(page, Coding{.orientation = ORIENTATION_BOTRIGHT});
        // At 60 by 90 the page fits within 68 by 96 on both sides.
        QTest::newRow("no larger than the thumbnail") << tiffOf(scanPage(60, 90), Coding{});
        QByteArray grey;
        QBuffer buffer(&grey);
        buffer.open(QIODevice::WriteOnly);
        // Qt writes this page as 8-bit grey, not as 1-bit fax data.
        page.convertToFormat(QImage::Format_Grayscale8).save(&buffer, "TIFF");
        QTest::newRow("8-bit grey") << grey;
        const QByteArray fax = tiffOf(page, Coding{});
        // Group 4 data cut short: the general path decodes what there is and reports the rest.
        const qsizetype directory =
            fax.startsWith("II") ? qFromLittleEndian<quint32>(fax.constData() + 4) : 0;
        QByteArray cut = fax;
        // Zeroes the second half of the bytes between the 8-byte header and the directory. With
        // the directory at 4008, bytes 2008 up to 4008 become zero.
        std::fill(cut.begin() + 8 + (directory - 8) / 2, cut.begin() + directory, '\0');
        QTest::newRow("damaged codes") << cut;
        // The byte order and magic number are valid, but what follows is not a directory offset.
        QTest::newRow("not a TIFF") << QByteArray("II*\0garbage", 11);
        QTest::newRow("empty") << QByteArray();
    }
    void leavesOtherPagesToTheGeneralPath() {
        QFETCH(QByteArray, tiff);
        QVERIFY(mono::reduceFaxTiff(tiff, fixed).isNull());
    }
};

QTEST_MAIN(TestMonoTiff)
#include "tst_mono_tiff.moc"
