// GifToTarga against ImageMagick: for GIF files whose images all start at (0, 0) and span the screen's
// width, the Targa file must show ImageMagick's decoding of the frames drawn in order on the background.
#include "picutil.h"
#include "targa_file.h"

#include <Magick++.h>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvo::test;
using Bytes = std::vector<std::uint8_t>;

// Lets QTest::addColumn and QFETCH carry Gif values.
Q_DECLARE_METATYPE(orvo::test::Gif)

namespace {

// A frame at (0, 0) with seeded noise and no local table, so it uses the global one.
GifFrame frame(int width, int height, int colours, unsigned seed) {
    GifFrame f;
    f.width = width;
    f.height = height;
    f.pixels = noisePixels(width, height, colours, seed);
    return f;
}

// One full-screen frame; the palette and the pixels share the seed.
Gif picture(int width, int height, int colours, unsigned seed = 1) {
    Gif gif;
    gif.width = width;
    gif.height = height;
    gif.globalTable = testPalette(colours, seed);
    gif.frames.push_back(frame(width, height, colours, seed));
    return gif;
}

// ImageMagick's frames drawn in file order on its background colour, as rows of red, green, blue.
Bytes magickComposite(const std::string& path, int& width, int& height) {
    std::vector<Magick::Image> frames;
    Magick::readImages(&frames, path);
    // The first frame's page geometry gives the logical screen size that the canvas spans.
    const Magick::Geometry screen = frames.front().page();
    width = int(screen.width());
    height = int(screen.height());
    const Magick::ColorRGB bg = frames.front().backgroundColor();
    Bytes canvas(std::size_t(width * height) * 3);
    for (std::size_t i = 0; i < canvas.size(); i += 3) {
        // Colour components are fractions from 0 to 1, so they are scaled and rounded to bytes.
        canvas[i] = std::uint8_t(std::lround(bg.red() * 255));
        canvas[i + 1] = std::uint8_t(std::lround(bg.green() * 255));
        canvas[i + 2] = std::uint8_t(std::lround(bg.blue() * 255));
    }
    for (Magick::Image& image : frames) {
        const int w = int(image.columns()), h = int(image.rows());
        const int x0 = int(image.page().xOff()), y0 = int(image.page().yOff());
        Bytes rgb(std::size_t(w * h) * 3);
        image.write(0, 0, std::size_t(w), std::size_t(h), "RGB", Magick::CharPixel, rgb.data());
        // Each frame overwrites the canvas where it lies, clipped at the bottom and right edges,
        // so later frames win.
        for (int y = 0; y < h && y0 + y < height; ++y)
            std::copy_n(rgb.begin() + std::ptrdiff_t(y * w) * 3, std::min(w, width - x0) * 3,
                        canvas.begin() + std::ptrdiff_t((y0 + y) * width + x0) * 3);
    }
    return canvas;
}

} // namespace

class TestGifImageMagick : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // ImageMagick must be initialised before the first image is read.
        Magick::InitializeMagick(nullptr);
    }

    void sameAsImageMagick_data() {
        QTest::addColumn<Gif>("gif");
        QTest::newRow("1 x 1") << picture(1, 1, 2);
        QTest::newRow("one column") << picture(1, 300, 4);
        QTest::newRow("one row") << picture(300, 1, 4);
        QTest::newRow("16 x 16 icon") << picture(16, 16, 16);
        // 2, 8, 32, 128 and 256 colours give tables of 1, 3, 5, 7 and 8 bits, and minimum code
        // sizes from 2 to 8.
        for (int colours : {2, 8, 32, 128, 256})
            QTest::addRow("%d colours", colours) << picture(97, 61, colours, unsigned(colours));

        Gif g = picture(101, 77, 64);
        g.frames[0].interlaced = true;
        QTest::newRow("interlaced") << g;
        g = picture(1600, 1200, 256, 7);
        g.frames[0].interlaced = true;
        QTest::newRow("1600 x 1200 interlaced") << g;

        g = picture(120, 90, 4);
        g.frames[0].leadingClear = false;
        QTest::newRow("no leading clear code") << g;
        // 200000 pixels fill the table, after which deferredClear keeps emitting 12-bit codes
        // against the full table.
        g = picture(500, 400, 8);
        g.frames[0].deferredClear = true;
        QTest::newRow("deferred clear") << g;
        g = picture(120, 90, 4);
        // With 4 colours but minCodeSize 8, clear is 256 and codes start 9 bits wide.
        g.frames[0].minCodeSize = 8;
        QTest::newRow("code size above the table's") << g;

        g = picture(1500, 1000, 4);
        // Alternating 0 and 1 lets each new table string extend an earlier one, so strings grow
        // long before the table fills.
        for (std::size_t i = 0; i < g.frames[0].pixels.size(); ++i)
            g.frames[0].pixels[i] = std::uint8_t(i % 2);
        QTest::newRow("strings longer than 1024") << g;

        // A clear code comes first, then 4091 literal codes; each literal after the first adds an
        // entry counting up from 6, so the table reaches 4096. The eight 4095 codes each yield
        // that entry's two pixels, and 4091 + 8 × 2 = 4107 = 37 × 111 fills the frame exactly
        // before end code 5.
        g = picture(37, 111, 4);
        g.frames[0].minCodeSize = 2;
        g.frames[0].codes = {4};
        for (int i = 0; i < 4091; ++i)
            g.frames[0].codes.push_back(i * 7 / 3 % 4);
        g.frames[0].codes.insert(g.frames[0].codes.end(),
                                 {4095, 4095, 4095, 4095, 4095, 4095, 4095, 4095, 5});
        QTest::newRow("code 4095 after the table is full") << g;

        g = picture(80, 60, 16);
        g.background = 5;
        g.extensions = true;
        // Frames 1 to 19 start at (0, 0), span the width and are 2 rows shorter each time, so the
        // lower rows of earlier frames stay visible; odd frames bring local palettes.
        for (int i = 1; i < 20; ++i) {
            GifFrame f = frame(80, 60 - 2 * i, 16, unsigned(i));
            f.interlaced = i % 3 == 0;
            if (i % 2)
                f.localTable = testPalette(i % 4 ? 16 : 256, unsigned(100 + i));
            g.frames.push_back(f);
        }
        QTest::newRow("many frames, local tables, extensions") << g;

        g = picture(64, 64, 32);
        g.globalTable.clear();
        // With no global table, tableBits still sets the header's size field, and the frame's
        // local table supplies the colours.
        g.tableBits = 5;
        g.frames[0].localTable = testPalette(32, 9);
        QTest::newRow("local table only") << g;
    }
    void sameAsImageMagick() {
        QFETCH(Gif, gif);
        const auto tga = convertGif(encodeGif(gif), dir_.path().toStdString(), "compare");
        QVERIFY(tga);
        int width = 0, height = 0;
        // Reads the compare.gif that convertGif wrote.
        const Bytes expected = magickComposite(dir_.path().toStdString() + "/compare.gif", width, height);
        QCOMPARE(targaWidth(*tga), width);
        QCOMPARE(targaHeight(*tga), height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* e = &expected[std::size_t(y * width + x) * 3];
                const Rgb want{e[0], e[1], e[2]};
                // Stops at the first differing pixel and names both colours.
                if (targaPixel(*tga, x, y) != want)
                    QFAIL(qPrintable(QString("pixel (%1, %2) differs: %3 instead of %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(toString(targaPixel(*tga, x, y)))
                                         .arg(toString(want))));
            }
    }
};

QTEST_GUILESS_MAIN(TestGifImageMagick)
#include "tst_gif_imagemagick.moc"
