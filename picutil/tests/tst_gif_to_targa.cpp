// GifToTarga on GIF files made here: exact output bytes, row order, colour tables, skipped images,
// the LZW table at its limits, truncated and damaged files, and conversions running side by side.
#include "picutil.h"
#include "targa_file.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <numeric>
#include <thread>

using namespace orvo::test;
using Bytes = std::vector<std::uint8_t>;

// QTest::addColumn and QFETCH can only carry types registered with Qt's meta-type system, so every
// type used as a data column below is declared here.
Q_DECLARE_METATYPE(orvo::test::Gif)
Q_DECLARE_METATYPE(orvo::test::Rgb)
Q_DECLARE_METATYPE(std::vector<orvo::test::Rgb>)
Q_DECLARE_METATYPE(std::vector<std::uint8_t>)
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255}, black{0, 0, 0};

// The screen and the one frame share the same width and height, and the given table becomes the
// global table. The pixels are colour indices in row order, top row first.
Gif singleFrame(int width, int height, std::vector<Rgb> table, Bytes pixels) {
    Gif gif;
    gif.width = width;
    gif.height = height;
    gif.globalTable = std::move(table);
    GifFrame frame;
    frame.width = width;
    frame.height = height;
    frame.pixels = std::move(pixels);
    gif.frames.push_back(frame);
    return gif;
}

// The 2 x 2 picture red, green / blue, white.
Gif twoByTwo() {
    // Indices 0 to 3 pick red, green (top row) and blue, white (bottom row) from the four-entry
    // table.
    return singleFrame(2, 2, {red, green, blue, white}, {0, 1, 2, 3});
}

} // namespace

// Each private slot is a test. A slot ending in _data supplies the rows for the slot of the same
// name. All tests share one temporary directory, which QTemporaryDir removes when the object is
// destroyed.
class TestGifToTarga : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::string dir() const { return dir_.path().toStdString(); }
    // Returns an empty optional when no Targa file came out of the conversion, which is what the
    // tests for truncated and foreign files look for.
    std::optional<Bytes> convert(const Gif& gif) { return convertGif(encodeGif(gif), dir()); }

private Q_SLOTS:
    // If the temporary directory could not be made, every conversion below would fail for an
    // unrelated reason, so the run stops here.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Every row encodes the same picture in a different way. All of them must give the same 30
    // bytes.
    void twoByTwoByteForByte_data() {
        QTest::addColumn<Gif>("gif");
        QTest::newRow("plain") << twoByTwo();
        Gif g = twoByTwo();
        // With only two rows, interlacing puts row 0 in the first pass and row 1 in the fourth.
        // The decode order is then the plain one, but the flag must still be read and its passes
        // walked.
        g.frames[0].interlaced = true;
        QTest::newRow("interlaced") << g;
        g = twoByTwo();
        // The code stream starts straight with a literal, without the clear code in front.
        g.frames[0].leadingClear = false;
        QTest::newRow("no leading clear code") << g;
        g = twoByTwo();
        // The real colours sit in the frame's local table, and the two black entries of the global
        // table must not be used.
        g.frames[0].localTable = g.globalTable;
        g.globalTable = {black, black};
        QTest::newRow("local table") << g;
        g = twoByTwo();
        g.extensions = true;
        QTest::newRow("extension blocks") << g;
        g = twoByTwo();
        // A 256-entry table makes the code stream use 8-bit literals. The pixels still index only
        // the first four entries, so the output is unchanged.
        g.globalTable.resize(256, black);
        QTest::newRow("256-entry table, 8-bit codes") << g;
    }
    void twoByTwoByteForByte() {
        QFETCH(Gif, gif);
        // An 18-byte Targa header: image type 2 (uncompressed true colour), width 2, height 2, 24
        // bits per pixel, descriptor 0, so rows are stored bottom first. Twelve pixel bytes follow
        // in blue-green-red order. The first stored pair, (255,0,0) and (255,255,255), is blue and
        // white, which is the GIF's bottom row. Then come red and green.
        const Bytes expected{0, 0,  2, 0,   0, 0, 0,   0,   0,   0, 0, 0,   2, 0,   2,
                             0, 24, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0};
        const auto tga = convert(gif);
        QVERIFY(tga);
        QCOMPARE(*tga, expected);
    }

    // cut is how many bytes are dropped from the end; the trailer is the last byte. extra is
    // appended afterwards. In the third row, a zero byte and an unknown byte come before a fresh
    // trailer.
    void fileEndsOrGoesOnAfterTheImage_data() {
        QTest::addColumn<int>("cut");
        QTest::addColumn<Bytes>("extra");
        QTest::newRow("no trailer") << 1 << Bytes{};
        QTest::newRow("bytes after the trailer") << 0 << Bytes{1, 2, 3, ','};
        QTest::newRow("stray bytes between blocks") << 1 << Bytes{0, 0x55, ';'};
    }
    void fileEndsOrGoesOnAfterTheImage() {
        QFETCH(int, cut);
        QFETCH(Bytes, extra);
        Bytes gif = encodeGif(twoByTwo());
        gif.resize(gif.size() - std::size_t(cut));
        gif.insert(gif.end(), extra.begin(), extra.end());
        const auto tga = convertGif(gif, dir());
        QVERIFY(tga);
        // Whatever surrounds the image, the output must match that of the intact file.
        QCOMPARE(*tga, *convert(twoByTwo()));
    }

    void interlacedEqualsPlain_data() {
        QTest::addColumn<int>("height");
        // GIF interlacing takes rows 0, 8, … then 4, 12, … then 2, 6, … then 1, 3, …. Heights 1 to
        // 9 include cases where later passes are empty; for example, height 4 has no second pass.
        // The larger heights cross the pass boundaries again.
        for (int h : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 15, 16, 17, 33})
            QTest::addRow("height %d", h) << h;
    }
    void interlacedEqualsPlain() {
        QFETCH(int, height);
        const int width = 7;
        Gif gif =
            singleFrame(width, height, testPalette(16), noisePixels(width, height, 16, unsigned(height)));
        const auto plain = convert(gif);
        gif.frames[0].interlaced = true;
        // Only the encoding changes, so the Targa bytes must be identical to the plain result.
        const auto interlaced = convert(gif);
        QVERIFY(plain && interlaced);
        QCOMPARE(*interlaced, *plain);
        // targaPixel counts y from the top, so these checks also confirm that the Targa rows are
        // flipped correctly.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                QCOMPARE(targaPixel(*plain, x, y),
                         gif.globalTable[gif.frames[0].pixels[std::size_t(y * width + x)]]);
    }

    // Without a global table, the converter uses a grey ramp of 1 << bits entries spread over 0 to
    // 255 and rounded. For three bits, index 2 is 2 * 255 / 7 = 72.86, which becomes 73.
    void greyRampWithoutGlobalTable_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<Bytes>("greys");
        QTest::newRow("G = 1") << 1 << Bytes{0, 255};
        QTest::newRow("G = 2") << 2 << Bytes{0, 85, 170, 255};
        QTest::newRow("G = 3") << 3 << Bytes{0, 36, 73, 109, 146, 182, 219, 255};
    }
    void greyRampWithoutGlobalTable() {
        QFETCH(int, bits);
        QFETCH(Bytes, greys);
        const int n = int(greys.size());
        Bytes indices(greys.size());
        std::iota(indices.begin(), indices.end(), 0);
        // The table is empty, so only tableBits tells how many entries the ramp has.
        Gif gif = singleFrame(n, 1, {}, indices);
        gif.tableBits = bits;
        const auto tga = convert(gif);
        QVERIFY(tga);
        for (int i = 0; i < n; ++i)
            QCOMPARE(targaPixel(*tga, i, 0),
                     (Rgb{greys[std::size_t(i)], greys[std::size_t(i)], greys[std::size_t(i)]}));
    }

    // With a four-entry table, background index 9 falls outside it and the screen takes entry 0,
    // red.
    void screenTallerThanImage_data() {
        QTest::addColumn<int>("background");
        QTest::addColumn<Rgb>("expected");
        QTest::newRow("background index 2") << 2 << blue;
        QTest::newRow("index past the table counts as 0") << 9 << red;
    }
    void screenTallerThanImage() {
        QFETCH(int, background);
        QFETCH(Rgb, expected);
        // The screen is 3 x 5 but the frame covers only its top two rows: white, then green. Rows
        // 2 to 4 receive no image data and must show the background colour.
        Gif gif = singleFrame(3, 5, {red, green, blue, white}, {3, 3, 3, 1, 1, 1});
        gif.frames[0].height = 2;
        gif.background = background;
        const auto tga = convert(gif);
        QVERIFY(tga);
        // The Targa file takes the screen's size, not the frame's.
        QCOMPARE(targaHeight(*tga), 5);
        for (int x = 0; x < 3; ++x) {
            QCOMPARE(targaPixel(*tga, x, 0), white);
            QCOMPARE(targaPixel(*tga, x, 1), green);
            for (int y = 2; y < 5; ++y)
                QCOMPARE(targaPixel(*tga, x, y), expected);
        }
    }

    // An image that does not fill the screen's width from (0, 0) is passed over whole (local table, data),
    // and the image after it still decodes.
    void imagesThatAreSkipped_data() {
        // Coordinates and size of the first frame on a 4 x 3 screen. The last row has the screen's
        // width at (0, 0) and is still skipped, because it is taller than the screen.
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("at (10, 10)") << 10 << 10 << 4 << 2;
        QTest::newRow("one row down") << 0 << 1 << 4 << 2;
        QTest::newRow("one column right") << 1 << 0 << 4 << 2;
        QTest::newRow("narrower") << 0 << 0 << 3 << 2;
        QTest::newRow("wider") << 0 << 0 << 5 << 2;
        QTest::newRow("taller than the screen") << 0 << 0 << 4 << 4;
    }
    void imagesThatAreSkipped() {
        QFETCH(int, left);
        QFETCH(int, top);
        QFETCH(int, width);
        QFETCH(int, height);
        Gif gif = singleFrame(4, 3, {red, green, blue, white}, {});
        gif.background = 2;
        GifFrame& skipped = gif.frames[0];
        skipped.left = left;
        skipped.top = top;
        skipped.width = width;
        skipped.height = height;
        skipped.pixels.assign(std::size_t(width * height), 1);
        // A 64-entry local table adds 192 bytes that must be stepped over before the skipped
        // image's data. Interlacing must not affect the skip either.
        skipped.localTable = testPalette(64);
        skipped.interlaced = true;
        // The second frame has no local table, so it uses the global table at (0, 0): red and
        // white alternate in row 0. Rows 1 and 2 keep background blue.
        GifFrame topRow;
        topRow.width = 4;
        topRow.height = 1;
        topRow.pixels = {0, 3, 0, 3};
        gif.frames.push_back(topRow);

        const auto tga = convert(gif);
        QVERIFY(tga);
        for (int x = 0; x < 4; ++x) {
            QCOMPARE(targaPixel(*tga, x, 0), x % 2 ? white : red);
            QCOMPARE(targaPixel(*tga, x, 1), blue);
            QCOMPARE(targaPixel(*tga, x, 2), blue);
        }
    }

    // The first frame paints the screen red. The second, with its own table, covers the top two
    // rows: green, then blue. The bottom row stays red.
    void laterImagesDrawOverEarlierOnes() {
        Gif gif = singleFrame(3, 3, {red, green, blue, white}, Bytes(9, 0));
        GifFrame second;
        second.width = 3;
        second.height = 2;
        second.pixels = {1, 1, 1, 2, 2, 2};
        second.localTable = {black, green, blue, white};
        gif.frames.push_back(second);
        const auto tga = convert(gif);
        QVERIFY(tga);
        QCOMPARE(targaPixel(*tga, 1, 0), green);
        QCOMPARE(targaPixel(*tga, 1, 1), blue);
        QCOMPARE(targaPixel(*tga, 1, 2), red);
    }

    // A second image over a first that covered the whole screen, either of them interlaced: its rows
    // replace the first image's, the rows below it keep the first image.
    void imageOverAFullScreenImage_data() {
        QTest::addColumn<bool>("firstInterlaced");
        QTest::addColumn<bool>("secondInterlaced");
        // Heights 4 and 6 leave rows of the first image showing below; height 9 replaces the whole
        // screen.
        QTest::addColumn<int>("secondHeight");
        QTest::newRow("plain over plain") << false << false << 4;
        QTest::newRow("plain over interlaced") << true << false << 4;
        QTest::newRow("interlaced over plain") << false << true << 6;
        QTest::newRow("interlaced over interlaced, whole screen") << true << true << 9;
    }
    void imageOverAFullScreenImage() {
        QFETCH(bool, firstInterlaced);
        QFETCH(bool, secondInterlaced);
        QFETCH(int, secondHeight);
        const int width = 5, height = 9;
        Gif gif = singleFrame(width, height, testPalette(16), noisePixels(width, height, 16, 3));
        gif.frames[0].interlaced = firstInterlaced;
        GifFrame second;
        second.width = width;
        second.height = secondHeight;
        second.pixels = noisePixels(width, secondHeight, 16, 4);
        // A local table that differs from the global one shows which image each pixel came from.
        second.localTable = testPalette(16, 5);
        second.interlaced = secondInterlaced;
        gif.frames.push_back(second);
        const auto tga = convert(gif);
        QVERIFY(tga);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Rows above secondHeight must come from the second image and its local table. All
                // other rows come from the first image and the global table.
                const GifFrame& shown = y < secondHeight ? second : gif.frames[0];
                const auto& table = shown.localTable.empty() ? gif.globalTable : shown.localTable;
                QCOMPARE(targaPixel(*tga, x, y), table[shown.pixels[std::size_t(y * width + x)]]);
            }
    }

    // An image whose codes end early shows the rows it reached, each where its pass puts it, and the
    // part of the row it stopped in; the rest of the screen keeps the background.
    void imageEndingEarly_data() {
        QTest::addColumn<bool>("interlaced");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<std::vector<int>>("drawnPerRow");
        QTest::newRow("plain, two rows and a half")
            << false << 10 << std::vector<int>{4, 4, 2, 0, 0, 0, 0, 0};
        QTest::newRow("interlaced, two rows and a half")
            << true << 10 << std::vector<int>{4, 0, 2, 0, 4, 0, 0, 0};
        QTest::newRow("interlaced, into the last pass")
            << true << 18 << std::vector<int>{4, 2, 4, 0, 4, 0, 4, 0};
    }
    void imageEndingEarly() {
        QFETCH(bool, interlaced);
        QFETCH(int, pixels);
        QFETCH(std::vector<int>, drawnPerRow);
        const int width = 4, height = 8;
        GifFrame reached;
        // The code stream covers only this many red pixels, while the frame on the screen stays 4
        // x 8. The decoder therefore runs out of codes partway through.
        reached.width = pixels;
        reached.height = 1;
        reached.pixels.assign(std::size_t(pixels), 0);
        Gif gif = singleFrame(width, height, {red, green}, {});
        // The background is green, so any pixel left undrawn shows green.
        gif.background = 1;
        gif.frames[0].interlaced = interlaced;
        gif.frames[0].minCodeSize = 2;
        // The codes replace the frame's pixels, which are empty here.
        gif.frames[0].codes = lzwCodes(reached, 2);
        const auto tga = convert(gif);
        QVERIFY(tga);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                QCOMPARE(targaPixel(*tga, x, y), x < drawnPerRow[std::size_t(y)] ? red : green);
    }

    // Once 4096 codes are defined an encoder may go on without a clear code; code 4095 then still names
    // the string it was given when the table filled. Redefining it with every code would draw the wrong
    // pixels and, when code 4095 follows code 4095, make it its own prefix.
    void codeTableFullWithoutClear_data() {
        QTest::addColumn<int>("literals");
        // With minimum code size 2, clear is 4, end is 5, and the first free code is 6. The first
        // literal defines nothing, and literal i defines entry 5 + i. So 4091 literals fill
        // entries 6 to 4095, while 4090 literals leave 4095 as the next free code.
        QTest::newRow("4095 defined, then used") << 4091;
        QTest::newRow("4095 first met as the next free code") << 4090;
    }
    void codeTableFullWithoutClear() {
        QFETCH(int, literals);
        const int repeats = 9;
        std::vector<int> codes{4};
        Bytes expected;
        for (int i = 0; i < literals; ++i) {
            // The expression gives a varied sequence of indices below 4: i = 1 gives 2, i = 2
            // gives 0, i = 3 gives 3.
            codes.push_back(i * 7 / 3 % 4);
            expected.push_back(std::uint8_t(codes.back()));
        }
        // Entry 6 + i - 1 is literal i - 1 followed by literal i; with 4090 literals code 4095 is the
        // string of the last literal and its own first character.
        const std::uint8_t a = expected[4089], b = literals == 4091 ? expected[4090] : a;
        // Each use of code 4095 must output the same two pixels a and b. The width becomes the
        // number of literals plus 18.
        for (int r = 0; r < repeats; ++r) {
            codes.push_back(4095);
            expected.insert(expected.end(), {a, b});
        }
        // End code.
        codes.push_back(5);
        const int width = int(expected.size());
        Gif gif = singleFrame(width, 1, {red, green, blue, white}, {});
        gif.frames[0].codes = codes;
        gif.frames[0].minCodeSize = 2;
        const auto tga = convert(gif);
        QVERIFY(tga);
        for (int x = 0; x < width; ++x)
            QCOMPARE(targaPixel(*tga, x, 0), gif.globalTable[expected[std::size_t(x)]]);
    }

    // Alternating colours over 1.5 million pixels make the encoder build strings of more than 1200
    // characters; they must come out whole and in order.
    void longStringsStayInOrder() {
        // Red and green alternate over all 1,500,000 pixels.
        const int width = 1500, height = 1000;
        Bytes px(std::size_t(width * height));
        for (std::size_t i = 0; i < px.size(); ++i)
            px[i] = std::uint8_t(i % 2);
        const auto tga = convert(singleFrame(width, height, {red, green, blue, white}, px));
        QVERIFY(tga);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (targaPixel(*tga, x, y) != (x % 2 ? green : red))
                    QFAIL(qPrintable(QString("pixel (%1, %2)").arg(x).arg(y)));
    }

    // Code streams a decoder meets only in damaged files: the picture keeps what was decoded before the
    // damage and the file is still converted.
    void damagedCodeStreams_data() {
        QTest::addColumn<int>("minCodeSize");
        QTest::addColumn<std::vector<int>>("codes");
        QTest::addColumn<std::vector<Rgb>>("row");
        // Two-colour table {red, green}, background green, image 4 x 1, clear 4, end 5, first free code 6.
        QTest::newRow("code past the next free one ends the image")
            << 2 << std::vector<int>{4, 0, 7, 0, 5} << std::vector<Rgb>{red, green, green, green};
        // Code 7 straight after the clear is read as literal 0 (red). The following 1s give green.
        QTest::newRow("code after a clear past the literals counts as 0")
            << 2 << std::vector<int>{4, 7, 1, 1, 1, 5} << std::vector<Rgb>{red, green, green, green};
        QTest::newRow("end code before the last pixel")
            << 2 << std::vector<int>{4, 0, 5} << std::vector<Rgb>{red, green, green, green};
        // Index 3 is past the two-entry table and shows black.
        QTest::newRow("literal past the colour table is black")
            << 2 << std::vector<int>{4, 3, 0, 3, 0, 5} << std::vector<Rgb>{black, red, black, red};
        QTest::newRow("no codes at all")
            << 2 << std::vector<int>{} << std::vector<Rgb>{green, green, green, green};
        // Minimum code sizes outside 2 to 8 leave the image undecoded. The whole row keeps the
        // background, and the file is still converted.
        QTest::newRow("minimum code size 1 is not decoded")
            << 1 << std::vector<int>{2, 0, 0, 0, 0, 3} << std::vector<Rgb>{green, green, green, green};
        QTest::newRow("minimum code size 9 is not decoded")
            << 9 << std::vector<int>{512, 0, 0, 0, 0, 513} << std::vector<Rgb>{green, green, green, green};
        QTest::newRow("clear codes only")
            << 2 << std::vector<int>{4, 4, 4, 4, 4} << std::vector<Rgb>{green, green, green, green};
    }
    void damagedCodeStreams() {
        QFETCH(int, minCodeSize);
        QFETCH(std::vector<int>, codes);
        QFETCH(std::vector<Rgb>, row);
        Gif gif = singleFrame(4, 1, {red, green}, {});
        gif.background = 1;
        gif.frames[0].codes = codes;
        gif.frames[0].minCodeSize = minCodeSize;
        Bytes bytes = encodeGif(gif);
        // At code size 3, clear and end take 6 bits, which is one data byte. Erasing the
        // sub-block's length byte and that data byte leaves the zero terminator and the trailer.
        if (codes
                .empty()) // drop the one sub-block (clear and end code): the terminator follows the code size
            bytes.erase(bytes.end() - 4, bytes.end() - 2);
        const auto tga = convertGif(bytes, dir());
        QVERIFY(tga);
        for (int x = 0; x < 4; ++x)
            QCOMPARE(targaPixel(*tga, x, 0), row[std::size_t(x)]);
    }

    // Cut at every length: only a file that ends between blocks gives a Targa file.
    void truncatedFiles() {
        // Four colours give a 12-byte global table.
        const Bytes whole = encodeGif(singleFrame(8, 8, testPalette(4), noisePixels(8, 8, 4)));
        const Bytes full = *convertGif(whole, dir());
        // The 13 bytes are the 6-byte signature and the 7-byte logical screen descriptor. Cutting
        // at 25 ends the file before the first image; cutting at size minus 1 drops only the
        // trailer.
        const std::size_t afterGlobalTable = 13 + 4 * 3, beforeTrailer = whole.size() - 1;
        for (std::size_t cut = 0; cut < whole.size(); ++cut) {
            const auto tga = convertGif(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut)), dir());
            const bool betweenBlocks = cut == afterGlobalTable || cut == beforeTrailer;
            QVERIFY2(tga.has_value() == betweenBlocks, qPrintable(QString("cut at %1").arg(cut)));
            // A missing trailer must not change the output.
            if (cut == beforeTrailer)
                QCOMPARE(*tga, full);
        }
    }

    void notAGif_data() {
        QTest::addColumn<Bytes>("bytes");
        const Bytes gif = encodeGif(twoByTwo());
        QTest::newRow("empty") << Bytes{};
        // Twelve bytes is one short of the 13-byte header.
        QTest::newRow("twelve bytes") << Bytes(gif.begin(), gif.begin() + 12);
        Bytes lower = gif;
        lower[0] = 'g';
        QTest::newRow("signature in lower case") << lower;
        QTest::newRow("PNG") << Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
        // Bytes 6 to 9 are the screen width and height, little-endian, so 255, 255 is 65535 for
        // each. That would mean 12,884,508,675 bytes of Targa pixels. This file must give no
        // output.
        QTest::newRow("screen of 65535 x 65535")
            << Bytes{'G', 'I', 'F', '8', '9', 'a', 255, 255, 255, 255, 0, 0, 0, ';'};
    }
    void notAGif() {
        QFETCH(Bytes, bytes);
        // A Targa file from an earlier conversion must not pass for the result of this one.
        writeFile(dir() + "/image.tga", {1, 2, 3});
        QVERIFY(!convertGif(bytes, dir()));
    }

    void missingGifReturnsMinusOne() {
        const std::string tga = dir() + "/kept.tga";
        writeFile(tga, {1, 2, 3});
        // A GIF that cannot be opened gives -1, and an existing Targa file at the target path must
        // stay as it was.
        QCOMPARE(GifToTarga((dir() + "/missing.gif").c_str(), tga.c_str()), -1);
        QCOMPARE(readFile(tga), (Bytes{1, 2, 3}));
    }

    void targaPathThatCannotBeWritten() {
        const std::string gif = dir() + "/ok.gif";
        writeFile(gif, encodeGif(twoByTwo()));
        QVERIFY(QDir(dir_.path()).mkpath("sub"));
        // A readable GIF with a Targa path that cannot be written gives 0, unlike the -1 for a
        // missing GIF.
        QCOMPARE(GifToTarga(gif.c_str(), (dir() + "/no/such/dir/x.tga").c_str()), 0);
        // A directory in the Targa file's place stays.
        QCOMPARE(GifToTarga(gif.c_str(), (dir() + "/sub").c_str()), 0);
        QVERIFY(QFileInfo(dir_.path() + "/sub").isDir());
    }

    // Conversions keep their state per call, so several may run at once.
    void conversionsInParallel() {
        constexpr int threads = 6;
        std::vector<Bytes> gifs, expected;
        for (int i = 0; i < threads; ++i) {
            // Each thread gets its own size, table and interlace flag. A mix-up between threads
            // would therefore change the output.
            Gif gif = singleFrame(300, 200 + i, testPalette(256, unsigned(i)),
                                  noisePixels(300, 200 + i, 256, unsigned(i)));
            gif.frames[0].interlaced = i % 2;
            gifs.push_back(encodeGif(gif));
            // Expected results are made one at a time under their own file names, before any
            // thread starts.
            expected.push_back(*convertGif(gifs.back(), dir(), "sequential" + std::to_string(i)));
        }
        std::vector<std::optional<Bytes>> results(threads);
        std::vector<std::thread> pool;
        for (int i = 0; i < threads; ++i)
            pool.emplace_back([&, i] {
                // Each thread converts up to five times. It stops after the first round whose
                // result differs, so that result is kept for the check below. Each thread writes
                // only its own slot of results, and the joins come before any read.
                for (int round = 0;
                     round < 5 && (round == 0 || results[std::size_t(i)] == expected[std::size_t(i)]);
                     ++round)
                    results[std::size_t(i)] =
                        convertGif(gifs[std::size_t(i)], dir(), "parallel" + std::to_string(i));
            });
        for (auto& t : pool)
            t.join();
        for (int i = 0; i < threads; ++i)
            QVERIFY2(results[std::size_t(i)] == expected[std::size_t(i)],
                     qPrintable(QString("thread %1").arg(i)));
    }

    // Every file of the fuzzing corpus converts without harm, and a Targa file it leaves has the
    // screen size of the GIF header.
    void fuzzCorpus() {
        // The corpus directory comes from the PICUTIL_FUZZ_CORPUS macro, which must be defined
        // when this file is compiled.
        const QDir corpus(QStringLiteral(PICUTIL_FUZZ_CORPUS));
        const auto files = corpus.entryInfoList(QDir::Files);
        QVERIFY(!files.isEmpty());
        for (const QFileInfo& file : files) {
            const Bytes gif = readFile(file.filePath().toStdString());
            const auto tga = convertGif(gif, dir(), "corpus");
            // A file that gives no Targa passes; only files that produce output are checked.
            if (!tga)
                continue;
            // Bytes 6 and 7 hold the little-endian screen width, and bytes 8 and 9 the height.
            const std::size_t w = gif.at(6) | gif.at(7) << 8, h = gif.at(8) | gif.at(9) << 8;
            // An 18-byte header plus 3 bytes per pixel: the 2 x 2 picture above gives 18 + 12 = 30
            // bytes.
            QCOMPARE(tga->size(), 18 + 3 * w * h);
        }
    }
};

// Runs the tests with a QCoreApplication. The class is declared with Q_OBJECT in this .cpp file,
// so its moc output is included here.
QTEST_GUILESS_MAIN(TestGifToTarga)
#include "tst_gif_to_targa.moc"
