/*
 * Exercises the imaging layer, the picture exporter and the helper-process limits against real
 * files written into one temporary directory. initTestCase writes one red-square fixture per
 * format there, and each data function writes its own extra files before its rows run. The test
 * functions load these files through loadImage, loadThumbnail, loadForZoom, imageInfo,
 * pictureSize, canRead and magickRead, then compare sizes, bit depths, resolutions and sample
 * pixel colours. Several tests reuse the fixtures from initTestCase, so it must succeed first.
 * Damaged, truncated and hostile inputs check that a failure comes back as a null image with a
 * non-empty error, and never as a crash, a leaked file or a script that runs.
 */
#include "fixtures.h"
#include "imaging.h"
#include "magick_io.h"
#include "picture_export.h"
#include "process_limits.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace orvo;
using namespace orvo::test;

namespace {

// Compares only red, green and blue, each within the tolerance, and ignores alpha. Lossy formats
// such as JPEG and scaled renders shift colours slightly, so exact equality would fail; with the
// default 40, a pixel of (230, 20, 15) still counts as red.
bool near(QColor a, QColor b, int tolerance = 40) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// Gives a picture of the requested size and format filled white, the background that the fixtures
// built from it rely on.
QImage sized(int w, int h, QImage::Format format = QImage::Format_RGB32) {
    QImage image(w, h, format);
    image.fill(Qt::white);
    return image;
}

// Runs nice with no arguments, which prints the niceness the test itself runs at; the
// helper-limits test adds its expected increase to this value.
int niceness() {
    QProcess p;
    p.start("nice", {});
    p.waitForFinished();
    return p.readAllStandardOutput().trimmed().toInt();
}

// Qt stores resolution as whole dots per metre, so the value is rounded: 300 dpi gives 300 /
// 0.0254 = 11811.02, stored as 11811, which reads back as about 299.9994 dpi.
QImage withDpi(QImage image, double dpi) {
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    return image;
}

} // namespace

// The imaging layer on real files of every format of the default picture list.
class TstImaging : public QObject {
    Q_OBJECT
private:
    // Holds every fixture and every output of the run; files are addressed by name, so one test's
    // files can be another test's input.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // One file per format, each holding the red square picture (or its nearest equivalent).
    void makeFormatFixtures() {
        // The decodesEveryListedFormat rows expect every one of these files at 40 x 30, with red
        // at (5, 5) and white at (30, 20).
        const QImage square = redSquare();
        QVERIFY(square.save(path("page.bmp"), "BMP"));
        QVERIFY(square.save(path("page.tif"), "TIFF"));
        QVERIFY(square.save(path("page.jpg"), "JPEG", 95));
        QVERIFY(square.save(path("page.png"), "PNG"));
        // The ICO is written from a copy converted to 32-bit ARGB, and the shared square stays
        // unchanged.
        QVERIFY(QImage(square).convertToFormat(QImage::Format_ARGB32).save(path("page.ico"), "ICO"));
        // Formats that Qt does not write are produced through ImageMagick.
        writeWithMagick(square, path("page.gif"), "GIF");
        writeWithMagick(square, path("page.psd"), "PSD");
        writeWithMagick(square, path("page.tga"), "TGA");
        // Same picture as page.tga but run-length encoded, so the Targa decoder is exercised on
        // both its raw and its compressed path.
        writeWithMagick(square, path("page_rle.tga"), "TGA",
                        {.defines = {}, .rle = true, .colours = 0, .dpi = 0});
        writeWithMagick(square, path("page.pcx"), "PCX");
        writeWithMagick(square, path("page.pcd"), "PCD");
        // The EPS is 40 x 30 points, which rendered at 150 dpi is about 83.3 x 62.5 pixels; the
        // EPS data row expects this as 83 x 63.
        writeEps(path("page.eps"), 40, 30);
        writeWpg(path("page.wpg"));
        writeWmf(path("page.wmf"));
    }

private Q_SLOTS:
    // Runs before every test function; without a usable temporary directory no fixture can be
    // written.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        makeFormatFixtures();
    }

    void decodesEveryListedFormat_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("red");   // a point inside the red area
        QTest::addColumn<QPoint>("white"); // a white point; (-1,-1) when the format has no background
        const QSize square(40, 30);
        QTest::newRow("BMP") << "page.bmp" << square << QPoint(5, 5) << QPoint(30, 20);
        QTest::newRow("TIF") << "page.tif" << square << QPoint(5, 5) << QPoint(30, 20);
        QTest::newRow("JPG") << "page.jpg" << square << QPoint(5, 5) << QPoint(30, 20);
        QTest::newRow("GIF") << "page.gif" << square << QPoint(5, 5) << QPoint(30, 20);
        QTest::newRow("PNG") << "page.png" << square << QPoint(5, 5) << QPoint(30, 20);
        QTest::newRow("ICO") << "page.ico" << square << QPoint(5, 5) << QPoint(30, 20);
        QTest::newRow("PSD") << "page.psd" << square << QPoint(5, 5) << QPoint(30, 20);
        QTest::newRow("TGA") << "page.tga" << square << QPoint(5, 5) << QPoint(30, 20);
        QTest::newRow("TGA RLE") << "page_rle.tga" << square << QPoint(5, 5) << QPoint(30, 20);
        QTest::newRow("PCX") << "page.pcx" << square << QPoint(5, 5) << QPoint(30, 20);
        // 40 x 30 points at 150 dpi; the left half is red.
        QTest::newRow("EPS") << "page.eps" << QSize(83, 63) << QPoint(10, 30) << QPoint(70, 30);
        QTest::newRow("WPG") << "page.wpg" << QSize(8, 8) << QPoint(1, 1) << QPoint(6, 6);
        QTest::newRow("WMF") << "page.wmf" << square << QPoint(10, 10) << QPoint(-1, -1);
    }
    // Checks that the full decode and the header-only information agree: imageInfo must report the
    // decoded size, exactly one page and a positive depth, and canRead must accept the file.
    void decodesEveryListedFormat() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QPoint, red);
        QFETCH(QPoint, white);
        QString error;
        const QImage image = imaging::loadImage(path(name), 0, &error);
        QVERIFY2(!image.isNull(), qPrintable(error));
        QCOMPARE(image.size(), size);
        // The colour's name is printed on failure, so a wrong hue shows up in the log.
        QVERIFY2(near(image.pixelColor(red), Qt::red), qPrintable(image.pixelColor(red).name()));
        // A negative x marks a format with no white background point, and the white check is
        // skipped.
        if (white.x() >= 0)
            QVERIFY2(near(image.pixelColor(white), Qt::white), qPrintable(image.pixelColor(white).name()));
        const imaging::ImageInfo info = imaging::imageInfo(path(name));
        QVERIFY2(info.ok, qPrintable(info.error));
        QCOMPARE(info.size, image.size());
        QCOMPARE(info.pages, 1);
        QVERIFY(info.depth > 0);
        QVERIFY(imaging::canRead(path(name)));
    }

    // Only a lower bound on the width is asserted, while imageInfo must still report the same size
    // as the decode.
    void photoCd() {
        // Photo CD has fixed picture sizes; the content is scaled into them.
        QString error;
        const QImage image = imaging::loadImage(path("page.pcd"), 0, &error);
        QVERIFY2(!image.isNull(), qPrintable(error));
        const imaging::ImageInfo info = imaging::imageInfo(path("page.pcd"));
        QVERIFY2(info.ok, qPrintable(info.error));
        QCOMPARE(info.size, image.size());
        QVERIFY(image.width() >= 40);
    }

    // Each row writes a file with a known stored depth, and the test checks that imageInfo reports
    // the file's own bits per pixel, not the depth of a decoded QImage.
    void reportsBitsPerPixelOfTheFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("depth");
        QImage mono = sized(64, 32, QImage::Format_Mono);
        // For a 1-bit image, fill takes a colour-table index, here 1, not a colour.
        mono.fill(1);
        QVERIFY(mono.save(path("fax.tif"), "TIFF"));
        QTest::newRow("1-bit TIFF fax") << "fax.tif" << 1;
        writeTwoBitPng(path("grey2.png"));
        QTest::newRow("2-bit PNG") << "grey2.png" << 2;
        QImage colours = sized(16, 16);
        // Hue runs from 0 to 330 in steps of 22 and value from 128 to 248 in steps of 8, so the
        // 16-colour BMP has to be reduced to a palette.
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y)
                colours.setPixelColor(x, y, QColor::fromHsv(x * 22, 255, 128 + y * 8));
        writeWithMagick(colours, path("sixteen.bmp"), "BMP3",
                        {.defines = {}, .rle = false, .colours = 16, .dpi = 0});
        QTest::newRow("4-bit BMP") << "sixteen.bmp" << 4;
        QVERIFY(sized(16, 16, QImage::Format_Grayscale8).save(path("grey8.png"), "PNG"));
        QTest::newRow("8-bit grey PNG") << "grey8.png" << 8;
        // The RGB565 subtype define makes ImageMagick store 16 bits per pixel.
        writeWithMagick(colours, path("hicolour.bmp"), "BMP",
                        {.defines = {{"bmp:subtype", "RGB565"}}, .rle = false, .colours = 0, .dpi = 0});
        QTest::newRow("16-bit BMP") << "hicolour.bmp" << 16;
        QVERIFY(colours.save(path("photo.jpg"), "JPEG"));
        QTest::newRow("24-bit JPEG") << "photo.jpg" << 24;
        QVERIFY(colours.convertToFormat(QImage::Format_ARGB32).save(path("alpha.png"), "PNG"));
        QTest::newRow("32-bit PNG") << "alpha.png" << 32;
        // RGBX64 has 16 bits per channel and no alpha, so three stored channels give 48 bits.
        QVERIFY(colours.convertToFormat(QImage::Format_RGBX64).save(path("deep.png"), "PNG"));
        QTest::newRow("48-bit PNG") << "deep.png" << 48;
        // These two rows reuse the fixtures written by initTestCase.
        QTest::newRow("24-bit PCX") << "page.pcx" << 24;
        QTest::newRow("Targa") << "page.tga" << 24;
    }
    void reportsBitsPerPixelOfTheFile() {
        QFETCH(QString, name);
        QFETCH(int, depth);
        const imaging::ImageInfo info = imaging::imageInfo(path(name));
        QVERIFY2(info.ok, qPrintable(info.error));
        QCOMPARE(info.depth, depth);
    }

    void readsResolution_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("dpi");
        // The same 50 x 70 white page is saved at a different resolution for each format.
        const QImage page = sized(50, 70);
        QVERIFY(withDpi(page, 300).save(path("scan300.tif"), "TIFF"));
        QTest::newRow("TIFF 300") << "scan300.tif" << 300.0;
        QVERIFY(withDpi(page, 200).save(path("scan200.jpg"), "JPEG"));
        QTest::newRow("JPEG 200") << "scan200.jpg" << 200.0;
        QVERIFY(withDpi(page, 96).save(path("screen96.png"), "PNG"));
        QTest::newRow("PNG 96") << "screen96.png" << 96.0;
        QVERIFY(withDpi(page, 150).save(path("scan150.bmp"), "BMP"));
        QTest::newRow("BMP 150") << "scan150.bmp" << 150.0;
        // Qt does not write PCX, so its resolution is set through the dpi option of the
        // ImageMagick writer.
        writeWithMagick(page, path("scan300.pcx"), "PCX",
                        {.defines = {}, .rle = false, .colours = 0, .dpi = 300});
        QTest::newRow("PCX 300") << "scan300.pcx" << 300.0;
        // EPS holds no pixel resolution of its own; the expected 150 is the resolution at which it
        // is rendered.
        QTest::newRow("EPS at the viewing resolution") << "page.eps" << 150.0;
    }
    void readsResolution() {
        QFETCH(QString, name);
        QFETCH(double, dpi);
        const imaging::ImageInfo info = imaging::imageInfo(path(name));
        QVERIFY2(info.ok, qPrintable(info.error));
        // The 0.6 tolerance absorbs the rounding to whole dots per metre: 96 dpi is stored as 3780
        // per metre and reads back as about 96.012.
        QVERIFY2(qAbs(info.dpiX - dpi) < 0.6, qPrintable(QString::number(info.dpiX)));
        QVERIFY2(qAbs(info.dpiY - dpi) < 0.6, qPrintable(QString::number(info.dpiY)));
    }

    // Pages are indexed from 0 and are solid red, green and blue, so the colour at (5, 5) shows
    // which page was decoded.
    void readsEveryPageOfATiff() {
        writeMultiPageTiff(path("three.tif"), {Qt::red, Qt::green, Qt::blue}, QSize(20, 10));
        const imaging::ImageInfo info = imaging::imageInfo(path("three.tif"));
        QVERIFY2(info.ok, qPrintable(info.error));
        QCOMPARE(info.pages, 3);
        for (int page = 0; page < 3; ++page) {
            const QImage image = imaging::loadImage(path("three.tif"), page);
            QVERIFY(!image.isNull());
            QCOMPARE(image.pixelColor(5, 5), QList<QColor>({Qt::red, Qt::green, Qt::blue})[page]);
        }
        QString error;
        // Index 3 is one past the last page and must fail with an error instead of returning
        // another page.
        QVERIFY(imaging::loadImage(path("three.tif"), 3, &error).isNull());
        QVERIFY(!error.isEmpty());
    }

    void damagedFilesGiveAnErrorNotACrash_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // The JPEG row takes the first 60 bytes of the good page.jpg from initTestCase, so that
        // fixture must already exist.
        QFile jpeg(path("page.jpg"));
        QVERIFY(jpeg.open(QIODevice::ReadOnly));
        QTest::newRow("empty TIFF") << "empty.tif" << QByteArray();
        QTest::newRow("TIFF header, garbage directory")
            << "garbage.tif" << QByteArray("II*\0\xff\xff\xff\x7f", 8) + QByteArray(64, 'x');
        QTest::newRow("PNG signature only") << "short.png" << QByteArray("\x89PNG\r\n\x1a\n", 8);
        QTest::newRow("JPEG cut in its header") << "cut.jpg" << jpeg.read(60);
        QTest::newRow("PCX header, no pixels")
            << "cut.pcx" << QByteArray("\x0a\x05\x01\x08", 4) + QByteArray(124, '\xff');
        QTest::newRow("PSD header only") << "cut.psd" << QByteArray("8BPS\0\1", 6) + QByteArray(20, '\x7f');
        QTest::newRow("GIF signature, garbage")
            << "broken.gif" << QByteArray("GIF89a") + QByteArray(40, '\xee');
        QTest::newRow("WPG header only")
            << "cut.wpg" << QByteArray("\xffWPC\x10\0\0\0\0\x16\1\0\1\0\0\0\0\0", 18);
        QTest::newRow("WMF header only")
            << "cut.wmf" << QByteArray("\xd7\xcd\xc6\x9a", 4) + QByteArray(18, '\0');
        QTest::newRow("Targa claiming 4000 x 4000")
            << "cut.tga" << QByteArray("\0\0\2\0\0\0\0\0\0\0\0\0\xa0\x0f\xa0\x0f\x18\0", 18);
        QTest::newRow("PostScript without bounding box")
            << "nobox.eps" << QByteArray("%!PS\n/x 1 def\nshowpage\n");
        QTest::newRow("text named as a picture") << "notes.bmp" << QByteArray("just some words\n");
    }
    void damagedFilesGiveAnErrorNotACrash() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        // The extension of each row's name chooses the decoder that meets the bytes; both the full
        // load and the thumbnail path must then fail with an error.
        writeBytes(path(name), bytes);
        QString error;
        QVERIFY(imaging::loadImage(path(name), 0, &error).isNull());
        QVERIFY(!error.isEmpty());
        // Cleared so that the second check proves loadThumbnail sets an error of its own.
        error.clear();
        QVERIFY(imaging::loadThumbnail(path(name), 64, &error).isNull());
        QVERIFY(!error.isEmpty());
    }

    void truncatedAndFlippedFilesNeverCrash() {
        // Every decoder meets cut and corrupted versions of a good file; any outcome but a crash is fine.
        for (const char* name :
             {"page.bmp", "page.tif", "page.jpg", "page.gif", "page.png", "page.ico", "page.psd", "page.tga",
              "page_rle.tga", "page.pcx", "page.wpg", "page.wmf"}) {
            QFile f(path(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray good = f.readAll();
            const QString suffix = QFileInfo(name).suffix();
            // For each of 10, 50 and 90 %, the file is first cut to that share of its length, then
            // separately inverted at every seventh byte from that point on. For a 1000-byte file
            // at 50 %, the cut keeps 500 bytes and the flip inverts bytes 500, 507, 514 and so on.
            for (int percent : {10, 50, 90}) {
                // Both damaged versions reuse one name per suffix, so the extension still leads to
                // the right decoder.
                const QString cut = path("cut." + suffix);
                writeBytes(cut, good.left(good.size() * percent / 100));
                // The results are ignored: the test passes as long as the process survives every
                // call.
                imaging::loadImage(cut);
                imaging::imageInfo(cut);
                QByteArray flipped = good;
                for (qsizetype i = flipped.size() * percent / 100; i < flipped.size(); i += 7)
                    flipped[i] = char(~flipped[i]);
                writeBytes(cut, flipped);
                imaging::loadImage(cut);
                imaging::loadThumbnail(cut, 16);
            }
        }
    }

    // The error must name the missing file, and both imageInfo and canRead must report failure.
    void missingFile() {
        QString error;
        QVERIFY(imaging::loadImage(path("nothing.tif"), 0, &error).isNull());
        QVERIFY(error.contains("nothing.tif"));
        const imaging::ImageInfo info = imaging::imageInfo(path("nothing.tif"));
        QVERIFY(!info.ok);
        QVERIFY(!info.error.isEmpty());
        QVERIFY(!imaging::canRead(path("nothing.tif")));
    }

    // Expected sizes fit the longer side to maxSide and scale the other side in proportion: 2000 x
    // 1000 at 64 gives 64 x 32, and 1000 x 3000 at 96 gives 32 x 96.
    void thumbnailsKeepTheAspect_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("maxSide");
        QTest::addColumn<QSize>("expected");
        QVERIFY(sized(2000, 1000).save(path("wide.jpg"), "JPEG"));
        QTest::newRow("JPEG 2000x1000") << "wide.jpg" << 64 << QSize(64, 32);
        QVERIFY(sized(300, 2).save(path("strip.png"), "PNG"));
        // 300 x 2 scaled to 64 wide would be about 0.43 rows high; the expected size keeps one
        // row.
        QTest::newRow("PNG 300x2 keeps a row") << "strip.png" << 64 << QSize(64, 1);
        QVERIFY(sized(50, 40).save(path("small.bmp"), "BMP"));
        // A picture already within maxSide is not enlarged.
        QTest::newRow("small BMP unchanged") << "small.bmp" << 64 << QSize(50, 40);
        QVERIFY(sized(1000, 3000, QImage::Format_Mono).save(path("tall.tif"), "TIFF"));
        QTest::newRow("1-bit TIFF 1000x3000") << "tall.tif" << 96 << QSize(32, 96);
        writeWithMagick(sized(200, 100), path("wide.gif"), "GIF");
        QTest::newRow("GIF 200x100") << "wide.gif" << 64 << QSize(64, 32);
        writeWithMagick(sized(128, 128), path("square.pcx"), "PCX");
        QTest::newRow("PCX 128x128") << "square.pcx" << 64 << QSize(64, 64);
        writeEps(path("wide.eps"), 144, 72);
        // 144 x 72 points at 150 dpi is 300 x 150 pixels, which fits into 64 as 64 x 32.
        QTest::newRow("EPS 144x72 pt") << "wide.eps" << 64 << QSize(64, 32);
    }
    void thumbnailsKeepTheAspect() {
        QFETCH(QString, name);
        QFETCH(int, maxSide);
        QFETCH(QSize, expected);
        QString error;
        const QImage thumb = imaging::loadThumbnail(path(name), maxSide, &error);
        QVERIFY2(!thumb.isNull(), qPrintable(error));
        QCOMPARE(thumb.size(), expected);
    }

    // Below 100 % a picture comes exactly as large as the viewer shows it, decoded reduced or
    // reduced smoothly; a 1-bit page, a zoom of 100 % and a format Qt does not read come whole.
    // The header alone gives the size, except where only ImageMagick reads the file.
    void decodesOnlyAsLargeAsTheZoomShows_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QSize>("decoded");
        QTest::addColumn<QSize>("header");
        // The left half is red and the right half white, so a correctly reduced picture keeps red
        // at a quarter of its width and white at three quarters.
        QImage colour(2000, 1000, QImage::Format_RGB32);
        colour.fill(Qt::white);
        QPainter(&colour).fillRect(0, 0, 1000, 1000, Qt::red);
        QVERIFY(colour.save(path("zoom.tif"), "TIFF"));
        QVERIFY(colour.save(path("zoom.jpg"), "JPEG", 90));
        QVERIFY(colour.save(path("zoom.png"), "PNG"));
        QVERIFY(colour.convertToFormat(QImage::Format_Mono).save(path("zoom-fax.tif"), "TIFF"));
        writeWithMagick(colour, path("zoom.pcx"), "PCX");
        // Decoded sizes are the header size times the percentage; for example, 33 % of 2000 x 1000
        // is 660 x 330.
        QTest::newRow("colour TIFF at 25 %") << "zoom.tif" << 25 << QSize(500, 250) << QSize(2000, 1000);
        QTest::newRow("JPEG at 30 %") << "zoom.jpg" << 30 << QSize(600, 300) << QSize(2000, 1000);
        QTest::newRow("PNG at 33 %") << "zoom.png" << 33 << QSize(660, 330) << QSize(2000, 1000);
        QTest::newRow("PNG at 100 %") << "zoom.png" << 100 << QSize(2000, 1000) << QSize(2000, 1000);
        QTest::newRow("fax TIFF at 25 %") << "zoom-fax.tif" << 25 << QSize(2000, 1000) << QSize(2000, 1000);
        // The empty QSize is what pictureSize must return for the PCX, whose size the header read
        // does not give.
        QTest::newRow("PCX at 25 %") << "zoom.pcx" << 25 << QSize(2000, 1000) << QSize();
    }
    void decodesOnlyAsLargeAsTheZoomShows() {
        QFETCH(QString, name);
        QFETCH(int, percent);
        QFETCH(QSize, decoded);
        QFETCH(QSize, header);
        // The header size is checked before decoding, so a wrong header read is reported on its
        // own.
        QCOMPARE(imaging::pictureSize(path(name)), header);
        QString error;
        const QImage image = imaging::loadForZoom(path(name), 0, percent, &error);
        QVERIFY2(!image.isNull(), qPrintable(error));
        QCOMPARE(image.size(), decoded);
        // The same picture, only smaller: red left, white right.
        const QColor left = image.pixelColor(decoded.width() / 4, decoded.height() / 2);
        const QColor right = image.pixelColor(decoded.width() * 3 / 4, decoded.height() / 2);
        // A 1-bit result has only black and white and no red to look for, so it is enough that the
        // two halves differ.
        if (image.depth() > 1) {
            QVERIFY(left.red() > 240 && left.green() < 20);
            QVERIFY(right.red() > 240 && right.green() > 240);
        } else {
            QVERIFY(left != right);
        }
    }

    // Qt's default decode limit refused a colour A4 page at 600 dpi; every page a scanner makes
    // must display and give a thumbnail.
    void scannerPagesDisplayAndThumbnail_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        writeScannerTiff(path("a4-600-colour.tif"), QSize(4960, 7016), 3, 600);
        QTest::newRow("A4 600 dpi colour TIFF") << "a4-600-colour.tif" << QSize(4960, 7016);
        writeScannerTiff(path("a3-600-colour.tif"), QSize(7016, 9921), 3, 600);
        QTest::newRow("A3 600 dpi colour TIFF") << "a3-600-colour.tif" << QSize(7016, 9921);
        writeScannerTiff(path("a3-600-grey.tif"), QSize(7016, 9921), 1, 600);
        QTest::newRow("A3 600 dpi grey TIFF") << "a3-600-grey.tif" << QSize(7016, 9921);
        {
            // The source page lives in its own scope, so this large image is freed as soon as it
            // is saved.
            QImage page(4960, 7016, QImage::Format_RGB888);
            page.fill(Qt::white);
            QVERIFY(page.save(path("a4-600-colour.jpg"), "JPEG", 80));
        }
        QTest::newRow("A4 600 dpi colour JPEG") << "a4-600-colour.jpg" << QSize(4960, 7016);
    }
    void scannerPagesDisplayAndThumbnail() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QCOMPARE(imaging::imageInfo(path(name)).size, size);
        QString error;
        {
            // The full page is kept in a scope so that it is released before the thumbnail is
            // decoded, and only one large picture is held at a time.
            const QImage page = imaging::loadImage(path(name), 0, &error);
            QVERIFY2(!page.isNull(), qPrintable(error));
            QCOMPARE(page.size(), size);
            // The middle of the bottom row must be white, so a decode that never reached the last
            // row fails.
            QCOMPARE(page.pixelColor(size.width() / 2, size.height() - 1), QColor(Qt::white));
        }
        const QImage thumb = imaging::loadThumbnail(path(name), 96, &error);
        QVERIFY2(!thumb.isNull(), qPrintable(error));
        // The thumbnail must match QSize::scaled exactly, so the rounding of the shorter side
        // follows Qt's own.
        QCOMPARE(thumb.size(), size.scaled(96, 96, Qt::KeepAspectRatio));
    }

    // "Export Graphics": every one of the nine formats written by a real encoder and read back.
    void exportsEveryFormat_data() {
        QTest::addColumn<QString>("caption");
        // One row for each entry of kFormats, named by its caption.
        for (const auto& f : pictureExport::kFormats)
            QTest::newRow(f.caption) << QString::fromLatin1(f.caption);
    }
    void exportsEveryFormat() {
        QFETCH(QString, caption);
        QVERIFY(redSquare().save(path("source.png")));
        // The target keeps the source's base name and takes the caption, in the caption's own
        // case, as its extension in place of TIF.
        const QString target = pictureExport::exportedFileName(path("out") + "/", "source.TIF", caption);
        QCOMPARE(target, path("out/source." + caption));
        QVERIFY(QDir().mkpath(path("out")));
        QString error;
        QVERIFY2(pictureExport::exportPicture(path("source.png"), target, caption, 90, &error),
                 qPrintable(error));
        // SGI, PSD, PCX and TGA are read back through ImageMagick, and the other captions through
        // Qt directly.
        const QString magick = caption == "SGI" || caption == "PSD" || caption == "PCX" || caption == "TGA"
                                   ? caption
                                   : QString();
        const QImage back =
            magick.isEmpty() ? QImage(target) : imaging::magickRead(target, magick, 0, &error);
        QVERIFY2(!back.isNull(), qPrintable(error));
        // Every export keeps the 40 x 30 size of the source; colour formats must also keep red at
        // (5, 5) and a light background at (30, 20).
        QCOMPARE(back.size(), QSize(40, 30));
        if (caption == "XBM") // black and white only: the red square is dark, the rest light
            QCOMPARE(qGray(back.pixel(5, 5)) < qGray(back.pixel(30, 20)), true);
        else
            QVERIFY(qRed(back.pixel(5, 5)) > 200 && qGreen(back.pixel(5, 5)) < 60 &&
                    qGreen(back.pixel(30, 20)) > 200);
    }

    void exportRefusesWhatIsNoPicture() {
        writeBytes(path("letter.doc"), "{\\rtf1 not a picture}");
        QString error;
        QVERIFY(!pictureExport::exportPicture(path("letter.doc"), path("letter.PNG"), "PNG", 90, &error));
        QVERIFY(!error.isEmpty());
        // A refused export leaves no output file behind.
        QVERIFY(!QFile::exists(path("letter.PNG")));
    }

    void gifGoesThroughTheTargaConverter() {
        const QString tga = path("converted.tga");
        // The converted Targa must be 24-bit, and its pixels, compared as RGB32, must equal the
        // GIF's.
        QVERIFY(imaging::gifToTarga(path("page.gif"), tga));
        QCOMPARE(imaging::imageInfo(tga).depth, 24);
        QCOMPARE(imaging::loadImage(path("page.gif")).convertToFormat(QImage::Format_RGB32),
                 imaging::loadImage(tga).convertToFormat(QImage::Format_RGB32));
        // A failed conversion leaves no stale Targa of an earlier GIF behind.
        writeBytes(path("bad.gif"), QByteArray("GIF89a\x10"));
        QString error;
        // The Targa from the successful call above still sits at this path, so the check after
        // this call proves that the failed conversion removes it.
        QVERIFY(!imaging::gifToTarga(path("bad.gif"), tga, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(tga));
    }

    void decidesByContentNotByName() {
        // A PNG saved under a .jpg name must still be recognised and decoded.
        QVERIFY(redSquare().save(path("really_png.jpg"), "PNG"));
        QVERIFY(imaging::canRead(path("really_png.jpg")));
        QCOMPARE(imaging::loadImage(path("really_png.jpg")).size(), QSize(40, 30));
        writeBytes(path("words.txt"), "plain text, not a picture\n");
        QVERIFY(!imaging::canRead(path("words.txt")));
        // An empty file is refused whatever its extension.
        writeBytes(path("empty.png"), {});
        QVERIFY(!imaging::canRead(path("empty.png")));
    }

    // An EPS file is a program: one that reads a file beside it or in the temporary directory (where
    // Ghostscript's safe mode lets it by default) finds nothing, and one that writes leaves nothing.
    void epsReachesNoFileOutsideItsOwnDirectory_data() {
        QTest::addColumn<QString>("place");
        QTest::newRow("beside the picture") << m_dir.path();
        QTest::newRow("in the temporary directory") << QDir::tempPath();
    }
    void epsReachesNoFileOutsideItsOwnDirectory() {
        QFETCH(QString, place);
        // Without Ghostscript the probe cannot run, so the test would prove nothing and is
        // skipped.
        if (QStandardPaths::findExecutable("gs").isEmpty())
            QSKIP("Ghostscript is not installed (scripts/install_deps.sh installs it)");
        // The secret sits in a fresh directory under the row's place: one inside the test
        // directory beside the probe, the other under the system temporary directory.
        QTemporaryDir outside(place + "/orvo-eps-XXXXXX");
        QVERIFY(outside.isValid());
        const QString secret = outside.filePath("secret.txt"), leak = outside.filePath("leak.txt");
        writeBytes(secret, "the secret\n");
        // Paints the left half black only when the secret could be read.
        writeBytes(path("probe.eps"),
                   QStringLiteral("%!PS-Adobe-3.0 EPSF-3.0\n"
                                  "%%BoundingBox: 0 0 40 20\n"
                                  "1 setgray 0 0 40 20 rectfill\n"
                                  "{ (%1) (r) file 64 string readstring pop pop } stopped\n"
                                  "not { 0 setgray 0 0 20 20 rectfill } if\n"
                                  "{ (%2) (w) file dup (leaked) writestring closefile }\n"
                                  "stopped pop showpage\n")
                       .arg(secret, leak)
                       .toLatin1());
        QString error;
        const QImage image = imaging::loadImage(path("probe.eps"), 0, &error);
        QVERIFY2(!image.isNull(), qPrintable(error));
        // White at a quarter of the width means the read of the secret failed, so the black half
        // was never painted.
        QVERIFY(near(image.pixelColor(image.width() / 4, image.height() / 2), Qt::white));
        // The write attempt runs inside stopped, so its failure does not end the render, and no
        // file may appear.
        QVERIFY(!QFile::exists(leak));
    }

    // A picture that claims 200 inches square comes at the resolution that keeps it within the
    // pixel bound, instead of a render of 30000 x 30000 pixels.
    void hugeEpsIsRenderedWithinThePixelBound() {
        if (QStandardPaths::findExecutable("gs").isEmpty())
            QSKIP("Ghostscript is not installed (scripts/install_deps.sh installs it)");
        // 14400 points is 200 inches; at 150 dpi this would be 30000 x 30000, or 900 million
        // pixels.
        writeEps(path("poster.eps"), 14400, 14400);
        QString error;
        const QImage image = imaging::loadImage(path("poster.eps"), 0, &error);
        QVERIFY2(!image.isNull(), qPrintable(error));
        // A bound of 32 million pixels allows a square side of at most about 5656, and the next
        // check requires more than 5000.
        QVERIFY(qint64(image.width()) * image.height() <= 32'000'000);
        QVERIFY(image.width() > 5000 && image.width() == image.height());
        // The left half of the fixture is red, so the reduced render must still show red at a
        // quarter of its width.
        QVERIFY(near(image.pixelColor(image.width() / 4, image.height() / 2), Qt::red));
    }

    // Whatever ImageMagick is given, it runs no script or PostScript: a drawing script that would
    // paint a picture from elsewhere, and the formats it would hand to Ghostscript, are refused.
    void imageMagickRunsNoScripts_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("content");
        // The MVG and SVG rows point at this black picture; if either were drawn, magickRead would
        // return an image instead of the null the test requires.
        const QByteArray outside = path("outside.png").toUtf8();
        QTest::newRow("drawing script") << "MVG"
                                        << "viewbox 0 0 20 20\nimage over 0,0 20,20 '" + outside + "'\n";
        QTest::newRow("SVG with a picture from elsewhere")
            << "SVG"
            << "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
               "width='20' "
               "height='20'><image xlink:href='" +
                   outside + "' width='20' height='20'/></svg>";
        const QByteArray eps =
            "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 20\n0 0 20 20 rectfill showpage\n";
        // The PS and EPS rows share one minimal page that would paint a black square if it were
        // rendered.
        QTest::newRow("PostScript") << "PS" << eps;
        QTest::newRow("EPS") << "EPS" << eps;
        QTest::newRow("PDF") << "PDF"
                             << QByteArray(
                                    "%PDF-1.4\n1 0 obj<</Type/Catalog>>endobj\ntrailer<</Root 1 0 R>>\n");
    }
    void imageMagickRunsNoScripts() {
        QFETCH(QString, format);
        QFETCH(QByteArray, content);
        QImage black(20, 20, QImage::Format_RGB32);
        black.fill(Qt::black);
        QVERIFY(black.save(path("outside.png")));
        writeBytes(path("script"), content);
        QString error;
        // Each of these formats must be refused with an error instead of being decoded.
        QVERIFY(imaging::magickRead(path("script"), format, 0, &error).isNull());
        QVERIFY(!error.isEmpty());
        // The formats this layer hands over still work.
        QCOMPARE(imaging::magickRead(path("page.pcx"), "PCX", 0, &error).size(), QSize(40, 30));
    }

    // The limits of a helper program reach the program itself.
    void helperProgramsRunWithinTheirLimits() {
        QProcess shell;
        // The limits are 256 MiB of memory and 1 MiB of file size; bash's ulimit reports both in
        // 1024-byte units, so 268435456 / 1024 = 262144 and 1048576 / 1024 = 1024.
        setProcessLimits(shell, {qint64(256) << 20, qint64(1) << 20, true});
        shell.start("bash", {"-c", "ulimit -v; ulimit -f; nice"});
        QVERIFY(shell.waitForFinished());
        // Only the first three output lines are compared; the expected niceness is the test's own
        // plus 10, capped at 19, the highest niceness.
        QCOMPARE(shell.readAllStandardOutput().split('\n').mid(0, 3),
                 (QList<QByteArray>{"262144", "1024", QByteArray::number(qMin(19, niceness() + 10))}));
    }

    void documentNamesNeverReachImageMagickAsSyntax() {
        // ImageMagick would read "ephemeral:" as "delete after reading" and "[1]" as a page number.
        const QString name = path("ephemeral:scan[1].pcx");
        // The copy holds the picture under this literal name, with the colon and the brackets as
        // part of the file name.
        QVERIFY(QFile::copy(path("page.pcx"), name));
        const QImage image = imaging::loadImage(name);
        QCOMPARE(image.size(), QSize(40, 30));
        // The file must still exist afterwards, so the name was not read as the
        // delete-after-reading prefix.
        QVERIFY(QFile::exists(name));
    }
};

// Generates a main that runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TstImaging)
#include "tst_imaging.moc"
