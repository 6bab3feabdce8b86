/*
 * Tests the viewer's helpers that work without widgets: time and size texts, centring, the page
 * chosen per document type, Write-file copies, status texts, the background image loader, settings
 * conversion, and ImageDisplay's drawing with its orientation, zoom, reduced copy and one-bit fax
 * paths. Most checks are data-driven: each *_data slot fills a QTest table and its partner slot
 * fetches one row at a time. The drawing checks share paintDisplay and halves, so a red pixel on
 * one side and a blue one on the other show where the picture landed after any turn or scaling.
 * The loader and desktop-opener checks are asynchronous and wait on the event loop with timeouts.
 */
#include "app_settings.h"
#include "desktop_open.h"
#include "image_display.h"
#include "image_loader.h"
#include "image_status.h"
#include "media_time.h"
#include "message_catalog.h"
#include "mono_pixels.h"
#include "test_desktop.h"
#include "test_env.h"
#include "test_files.h"
#include "viewer_dispatch.h"
#include "viewer_settings.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace orvo;

// Lets the test table and QFETCH carry std::optional<ViewerPage>, which pagesByType needs to
// express that a type has no full-dispatch page at all.
Q_DECLARE_METATYPE(std::optional<ViewerPage>)

namespace {

// Paints the whole display into an image of exactly its display size; the black fill means any
// pixel paint() leaves untouched stays black and fails a red or blue check.
QImage paintDisplay(const ImageDisplay& display) {
    QImage out(display.displaySize(), QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    display.paint(p, QRectF(QPointF(0, 0), QSizeF(out.size())));
    return out;
}

// A picture whose left half is red and right half blue.
QImage halves(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // w / 2 rounds down, so on odd widths the blue half is one column wider; the tests sample well
    // inside each half.
    QPainter(&image).fillRect(0, 0, w / 2, h, Qt::red);
    return image;
}

} // namespace

// What the viewer decides and computes without widgets.
class TstViewerLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows give a duration, the least number of whole seconds to show, and the expected text.
    // 3723000 ms is 3723 s, or 1 hour, 2 minutes and 3 seconds, giving "1:2:03" with only the
    // seconds padded; 0 ms with a minimum of 1 shows "0:01"; 59999 ms drops its fraction and shows
    // 59 s.
    void mediaTimes_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing on the length label") << qint64(0) << 1 << "0:01";
        QTest::newRow("nothing on the position label") << qint64(0) << 0 << "0:00";
        QTest::newRow("under a second") << qint64(999) << 1 << "0:01";
        QTest::newRow("hours, minutes unpadded") << qint64(3723000) << 1 << "1:2:03";
        QTest::newRow("truncated, not rounded") << qint64(59999) << 0 << "0:59";
        QTest::newRow("minutes unpadded") << qint64(189000) << 0 << "3:09";
        QTest::newRow("whole hour") << qint64(3600000) << 0 << "1:0:00";
        QTest::newRow("five hours") << qint64(18307000) << 0 << "5:5:07";
        QTest::newRow("one minute") << qint64(60000) << 1 << "1:00";
    }
    void mediaTimes() {
        QFETCH(qint64, ms);
        QFETCH(int, minimum);
        QFETCH(QString, text);
        QCOMPARE(ms2String(ms, minimum), text);
    }

    // Expected origins are half the size difference rounded half to even: (301-100)/2 = 100.5
    // gives 100, (303-100)/2 = 101.5 gives 102, and an inner size larger than the outer gives
    // negative offsets such as (100-200)/2 = -50.
    void videoPanelIsCentred_data() {
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<QSize>("inner");
        QTest::addColumn<QPoint>("origin");
        QTest::newRow("even") << QSize(300, 200) << QSize(100, 50) << QPoint(100, 75);
        QTest::newRow("half rounds down to even") << QSize(301, 201) << QSize(100, 100) << QPoint(100, 50);
        QTest::newRow("half rounds up to even") << QSize(303, 203) << QSize(100, 100) << QPoint(102, 52);
        QTest::newRow("larger than the page") << QSize(100, 100) << QSize(200, 150) << QPoint(-50, -25);
    }
    void videoPanelIsCentred() {
        QFETCH(QSize, outer);
        QFETCH(QSize, inner);
        QFETCH(QPoint, origin);
        QCOMPARE(centredOrigin(outer, inner), origin);
    }

    // Each type is checked against both dispatchers: the full one may have no page (Unknown gives
    // an empty optional), while the light one always names a page and falls back to Empty, as
    // CrystalReport shows by differing between the two.
    void pagesByType_data() {
        QTest::addColumn<DocumentType>("type");
        QTest::addColumn<std::optional<ViewerPage>>("full");
        QTest::addColumn<ViewerPage>("light");
        QTest::newRow("Graphics") << DocumentType::Graphics << std::optional(ViewerPage::Image)
                                  << ViewerPage::Image;
        QTest::newRow("Ole") << DocumentType::Ole << std::optional(ViewerPage::Office) << ViewerPage::Office;
        QTest::newRow("Word") << DocumentType::Word << std::optional(ViewerPage::Office)
                              << ViewerPage::Office;
        QTest::newRow("Excel") << DocumentType::Excel << std::optional(ViewerPage::Office)
                               << ViewerPage::Office;
        QTest::newRow("Multimedia") << DocumentType::Multimedia << std::optional(ViewerPage::Media)
                                    << ViewerPage::Media;
        QTest::newRow("Internet") << DocumentType::Internet << std::optional(ViewerPage::Browser)
                                  << ViewerPage::Browser;
        QTest::newRow("Text") << DocumentType::Text << std::optional(ViewerPage::Text) << ViewerPage::Text;
        QTest::newRow("CrystalReport")
            << DocumentType::CrystalReport << std::optional(ViewerPage::Report) << ViewerPage::Empty;
        QTest::newRow("Unknown") << DocumentType::Unknown << std::optional<ViewerPage>() << ViewerPage::Empty;
    }
    void pagesByType() {
        QFETCH(DocumentType, type);
        QFETCH(std::optional<ViewerPage>, full);
        QFETCH(ViewerPage, light);
        QCOMPARE(fullDispatchPage(type), full);
        QCOMPARE(lightDispatchPage(type), light);
    }

    void pathWithBlankBecomesFileUrl() {
        const QUrl url = fileUrl("/tmp/some dir/a b.htm");
        // The blanks stay literal in toString(), and toLocalFile() returns the path unchanged, so
        // the conversion loses nothing.
        QCOMPARE(url.toString(), QString("file:///tmp/some dir/a b.htm"));
        QCOMPARE(url.toLocalFile(), QString("/tmp/some dir/a b.htm"));
    }

    void writeFileIsCopiedAsDoc() {
        QTemporaryDir source, temp;
        const QString wri = source.filePath("old.wri");
        QFile f(wri);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("write document");
        f.close();
        // isWriteFile goes by the extension alone and ignores case, so a bare name that does not
        // exist as a file also passes.
        QVERIFY(isWriteFile(wri));
        QVERIFY(isWriteFile("OLD.WRI"));
        QVERIFY(!isWriteFile("old.doc"));
        // A longer stale copy is put under the target name first, so the byte comparison below
        // only passes if the copy replaces it entirely instead of writing over its start.
        QFile stale(temp.filePath("old.DOC"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("an older copy, longer than the document");
        stale.close();
        QString error;
        const QString copy = copyAsDoc(wri, temp.path(), &error);
        QCOMPARE(copy, temp.filePath("old.DOC"));
        QFile c(copy);
        QVERIFY(c.open(QIODevice::ReadOnly));
        QCOMPARE(c.readAll(), QByteArray("write document"));
        // A target directory that does not exist makes copyAsDoc return an empty path and fill the
        // error text.
        QVERIFY(copyAsDoc(wri, temp.filePath("missing/dir"), &error).isEmpty());
        QVERIFY(!error.isEmpty());
        // A fetched document's copy stays in its working directory, which the clean-up removes.
        QVERIFY(QDir(temp.path()).mkpath("D000000000017"));
        QVERIFY(QFile::copy(wri, temp.filePath("D000000000017/old.wri")));
        // The copy is expected beside the source in that subdirectory, not in the temp path passed
        // in.
        QCOMPARE(copyAsDoc(temp.filePath("D000000000017/old.wri"), temp.path(), &error),
                 temp.filePath("D000000000017/old.DOC"));
    }

    // gifTargaPath only appends a fixed file name to the directory it is given; no file is
    // touched.
    void gifTargaLivesInTemp() { QCOMPARE(gifTargaPath("/data/Temp"), QString("/data/Temp/ORVOTga.tga")); }

    // Each row pairs a colour depth with the number depthMessage must return; depths such as 2, 15
    // and 64 and the degenerate 0 have none, and addRow names each row after its depth.
    void depthMessages_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("message"); // 0: the panel stays as it was
        for (const auto& [bits, message] : {std::pair{1, 12},
                                            {2, 0},
                                            {4, 13},
                                            {8, 14},
                                            {15, 0},
                                            {16, 15},
                                            {24, 16},
                                            {32, 16},
                                            {48, 16},
                                            {64, 0},
                                            {0, 0}})
            QTest::addRow("%d bits", bits) << bits << message;
    }
    void depthMessages() {
        QFETCH(int, bits);
        QFETCH(int, message);
        // An empty optional from depthMessage becomes 0 here, which is why 0 in the table means no
        // message.
        QCOMPARE(depthMessage(bits).value_or(0), message);
    }

    void statusTexts() {
        test::TestEnv env;
        // The resource directory is set before installMessageCatalog, and the expected strings are
        // built from the same catalogue with GetResString, so the checks hold whatever the
        // catalogue's wording.
        qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES);
        installMessageCatalog();
        QCOMPARE(sizeText(QSize(2480, 3508)), "2480 " + GetResString(18).trimmed() + " 3508");
        // 299.6 is rounded to the nearest whole number, 300, while a resolution of 0 gives no text
        // at all.
        QCOMPARE(resolutionText(299.6), "300 " + GetResString(17));
        QCOMPARE(resolutionText(0), QString());
        // statusFileName drops the directory and folds the name to lower or upper case by its
        // flag, keeping the blank.
        QCOMPARE(statusFileName("/data/Temp/Scan 01.Tif", true), QString("scan 01.tif"));
        QCOMPARE(statusFileName("/data/Temp/Scan 01.Tif", false), QString("SCAN 01.TIF"));
        // pageText takes a zero-based index and a count: a single page gives nothing, and index 1
        // of 20 reads "Page 2 of 20".
        QCOMPARE(pageText(0, 1), QString());
        QCOMPARE(pageText(1, 20), QString("Page 2 of 20"));
    }

    // Clicking quickly through twenty pictures: the first decode runs, the last one asked for runs
    // after it, and only the last is delivered.
    void newestDecodeRequestWins() {
        QTemporaryDir dir;
        QStringList paths;
        for (int i = 0; i < 20; ++i) {
            paths << dir.filePath(QString("page%1.png").arg(i));
            // Widths 40 to 59 let each delivered picture be told apart by size; the last, page19,
            // is 59 wide.
            QVERIFY(halves(40 + i, 30).save(paths.last()));
        }
        // The counter is shared by pointer and atomic so the decode function, which the loader may
        // call off the test's thread, can count calls the test reads afterwards.
        auto runs = std::make_shared<std::atomic<int>>(0);
        // The injected function counts each real decode and then hands the request to
        // ImageLoader::decode, so the results stay genuine.
        ImageLoader loader(nullptr, [runs](const ImageRequest& r) {
            ++*runs;
            return ImageLoader::decode(r);
        });
        QList<DecodedImage> delivered;
        connect(&loader, &ImageLoader::decoded, this, [&](const DecodedImage& d) { delivered << d; });
        quint64 last = 0;
        for (const QString& path : paths)
            last = loader.request({path, 0, QString(), true});
        QVERIFY(QTest::qWaitFor([&] { return !loader.busy(); }, 10000));
        QCOMPARE(delivered.size(), 1);
        QCOMPARE(delivered.first().id, last);
        QCOMPARE(delivered.first().image.size(), QSize(59, 30));
        // At most two decodes run, the first request and the newest; the eighteen in between are
        // dropped without running.
        QVERIFY(runs->load() <= 2);

        // A cancelled request is never delivered.
        loader.request({paths.first(), 0, QString(), true});
        loader.cancel();
        QVERIFY(QTest::qWaitFor([&] { return !loader.busy(); }, 10000));
        QCOMPARE(delivered.size(), 1);
        // A file that cannot be decoded comes back with the reason.
        loader.request({dir.filePath("none.png"), 0, QString(), true});
        QVERIFY(QTest::qWaitFor([&] { return !loader.busy(); }, 10000));
        QCOMPARE(delivered.size(), 2);
        QVERIFY(delivered.last().image.isNull());
        // The error text names the file that failed.
        QVERIFY(delivered.last().error.contains("none.png"));
    }

    void settingsForTheViewer() {
        AppSettings s;
        s.VBGColor = 0x00FF8000; // blue 255, green 128, red 0
        s.VMinZoom = 25;
        s.VMaxZoom = 400;
        s.VDefZoom = 50;
        s.SBLowcase = 1;
        const ViewerSettings v = ViewerSettings::from(s);
        // The stored colour keeps red in its lowest byte, so 0x00FF8000 becomes QColor(0, 0x80,
        // 0xFF).
        QCOMPARE(v.background, QColor(0, 0x80, 0xFF));
        QCOMPARE(v.minZoom, 25);
        QCOMPARE(v.maxZoom, 400);
        QCOMPARE(v.defZoom, 50);
        QVERIFY(v.lowercaseNames);
        s.SBLowcase = 0;
        QVERIFY(!ViewerSettings::from(s).lowercaseNames);
    }

    // Each row gives an orientation code, the size of the turned display for a 40 x 20 picture,
    // and one point that must be red and one blue; code 3 puts red on the right, code 8 at the
    // bottom, and an unlisted code such as 5 leaves the picture as it is.
    void orientationCodes_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QSize>("displaySize");
        QTest::addColumn<QPoint>("redAt");  // a point of the turned display that shows the red half
        QTest::addColumn<QPoint>("blueAt"); // and one of the blue half
        // A 40 x 20 picture, red on the left: a quarter turn clockwise puts the red half on top.
        QTest::newRow("1 original") << 1 << QSize(40, 20) << QPoint(5, 10) << QPoint(35, 10);
        QTest::newRow("6 rotate 90") << 6 << QSize(20, 40) << QPoint(10, 5) << QPoint(10, 35);
        QTest::newRow("3 rotate 180") << 3 << QSize(40, 20) << QPoint(35, 10) << QPoint(5, 10);
        QTest::newRow("8 rotate 270") << 8 << QSize(20, 40) << QPoint(10, 35) << QPoint(10, 5);
        QTest::newRow("other codes as 1") << 5 << QSize(40, 20) << QPoint(5, 10) << QPoint(35, 10);
    }
    void orientationCodes() {
        QFETCH(int, code);
        QFETCH(QSize, displaySize);
        QFETCH(QPoint, redAt);
        QFETCH(QPoint, blueAt);
        ImageDisplay display;
        display.setImage(halves(40, 20));
        display.setOrientation(code);
        QCOMPARE(display.displaySize(), displaySize);
        const QImage shown = paintDisplay(display);
        QCOMPARE(shown.pixelColor(redAt), QColor(Qt::red));
        QCOMPARE(shown.pixelColor(blueAt), QColor(Qt::blue));
        // The picture pixel under a display point is found again from it.
        const QPointF imagePoint(7.5, 3.5);
        // toDisplay() yields the picture-to-display transform; a point mapped through it and back
        // with toImage must return within 1e-9, which holds for every turn only if the two are
        // exact inverses.
        const QPointF back = display.toImage(display.toDisplay().map(imagePoint));
        QVERIFY(qAbs(back.x() - imagePoint.x()) < 1e-9 && qAbs(back.y() - imagePoint.y()) < 1e-9);
    }

    // The zoom at which a picture fits, in whole percent rounded down.
    void fitZoomFigures_data() {
        // The figures are floors of the fitting ratio: the A4 scan fits a page at min(760/2480,
        // 600/3508) = 0.171, so 17; by width it runs below, so (760 - 15) / 2480 = 0.300 gives 30.
        // One pixel too tall: 600/601 gives 99 for the page, and at 100 % it runs below, so
        // 785/800 gives 98. A sliver's 0.005 floors to 0 and is kept at 1.
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("width"); // beside a scroll bar 15 pixels wide where it runs below
        QTest::newRow("A4 scan at 300 dpi") << QSize(2480, 3508) << QSize(760, 600) << 17 << 30;
        QTest::newRow("landscape photo") << QSize(2000, 1500) << QSize(764, 600) << 38 << 38;
        QTest::newRow("small picture grows") << QSize(400, 300) << QSize(764, 600) << 191 << 191;
        QTest::newRow("exact fit") << QSize(800, 600) << QSize(800, 600) << 100 << 100;
        QTest::newRow("one pixel too tall") << QSize(800, 601) << QSize(800, 600) << 99 << 98;
        QTest::newRow("turned A4 scan") << QSize(3508, 2480) << QSize(760, 600) << 21 << 21;
        QTest::newRow("a sliver keeps one percent") << QSize(100000, 10) << QSize(500, 400) << 1 << 1;
    }
    void fitZoomFigures() {
        QFETCH(QSize, picture);
        QFETCH(QSize, area);
        QFETCH(int, page);
        QFETCH(int, width);
        // Page mode takes no scroll bar width; only the Width call passes the 15 pixels.
        QCOMPARE(fitZoom(picture, area, FitMode::Page), page);
        QCOMPARE(fitZoom(picture, area, FitMode::Width, 15), width);
    }

    // Each size is the 400 x 300 picture scaled by the zoom percent: 25 gives 100 x 75, and zero
    // is taken as 1 %, giving 4 x 3.
    void zoomScalesWithoutDecodingAgain_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QSize>("displaySize");
        QTest::newRow("100 %") << 100 << QSize(400, 300);
        QTest::newRow("25 %") << 25 << QSize(100, 75);
        QTest::newRow("10 %") << 10 << QSize(40, 30);
        QTest::newRow("250 %") << 250 << QSize(1000, 750);
        QTest::newRow("zero taken as 1 %") << 0 << QSize(4, 3);
    }
    void zoomScalesWithoutDecodingAgain() {
        QFETCH(int, zoom);
        QFETCH(QSize, displaySize);
        ImageDisplay display;
        display.setImage(halves(400, 300));
        display.setZoom(zoom);
        QCOMPARE(display.displaySize(), displaySize);
        // Until the reduced copy is made the display is drawn from the picture itself, and after.
        for (bool reduced : {false, true}) {
            if (reduced)
                display.makeReducedCopy();
            // Only a zoom below 100 with no copy made yet counts as stale.
            QCOMPARE(display.reducedCopyStale(), !reduced && zoom < 100);
            const QImage shown = paintDisplay(display);
            // Samples at one eighth and seven eighths of the width lie inside the red and blue
            // halves at every zoom, even at 4 x 3, where they are columns 0 and 3.
            QCOMPARE(shown.pixelColor(displaySize.width() / 8, displaySize.height() / 2), QColor(Qt::red));
            QCOMPARE(shown.pixelColor(displaySize.width() * 7 / 8, displaySize.height() / 2),
                     QColor(Qt::blue));
            if (zoom >= 100)
                break;
        }
    }

    // Grey pictures are kept at a byte a pixel; a grey page in a colour format only when it is larger
    // than a screen, where the memory saved repays reading every pixel to find out.
    void displayFormats_data() {
        // Rows pair a picture with the format displayFormat must give it: grey formats and grey
        // palettes go to Grayscale8, a grey page in a colour format does so only at 2600 x 1700
        // and not at 800 x 600, colour stays RGB32, and alpha becomes premultiplied ARGB32.
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<int>("format");
        const auto filled = [](QSize size, QImage::Format format, QColor colour) {
            QImage image(size, format);
            image.fill(colour);
            return image;
        };
        const QSize small(800, 600), large(2600, 1700);
        const QColor grey(128, 128, 128);
        // A palette ramp where index i is grey level i, filled with index 128, is grey although
        // its format is indexed.
        QImage palette(small, QImage::Format_Indexed8);
        QList<QRgb> ramp;
        for (int i = 0; i < 256; ++i)
            ramp << qRgb(i, i, i);
        palette.setColorTable(ramp);
        palette.fill(128);
        QTest::newRow("grey format") << filled(small, QImage::Format_Grayscale8, grey)
                                     << int(QImage::Format_Grayscale8);
        QTest::newRow("grey palette") << palette << int(QImage::Format_Grayscale8);
        QTest::newRow("grey in colour, screen size")
            << filled(small, QImage::Format_RGB888, grey) << int(QImage::Format_RGB32);
        QTest::newRow("grey in colour, larger")
            << filled(large, QImage::Format_RGB888, grey) << int(QImage::Format_Grayscale8);
        QTest::newRow("colour, larger")
            << filled(large, QImage::Format_RGB32, Qt::red) << int(QImage::Format_RGB32);
        QTest::newRow("alpha") << filled(small, QImage::Format_ARGB32, Qt::transparent)
                               << int(QImage::Format_ARGB32_Premultiplied);
    }
    void displayFormats() {
        QFETCH(QImage, picture);
        QFETCH(int, format);
        const QImage shown = displayFormat(picture);
        QCOMPARE(int(shown.format()), format);
        // The sampled pixel must keep its colour whatever format it lands in.
        QCOMPARE(shown.pixelColor(7, 7).rgb(), picture.pixelColor(7, 7).toRgb().rgb());
        // The display takes what is formatted already as it is, without a copy.
        ImageDisplay display;
        display.setImage(shown);
        QVERIFY(display.fullResolution());
        QCOMPARE(paintDisplay(display).pixelColor(7, 7).rgb(), shown.pixelColor(7, 7).rgb());
    }

    void faxPagesKeepTheirBlack() {
        // In this colour table index 1 is black, so fill(1) blackens the page; at 50 % the reduced
        // copy must still paint black and not fade to grey.
        QImage fax(64, 32, QImage::Format_Mono);
        fax.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        fax.fill(1);
        ImageDisplay display;
        display.setImage(fax);
        QCOMPARE(display.imageSize(), QSize(64, 32));
        display.setZoom(50);
        display.makeReducedCopy();
        QCOMPARE(paintDisplay(display).pixelColor(5, 5), QColor(Qt::black));
    }

    // Fax pages are drawn and reduced straight from their bits: the result must match what Qt's
    // own conversion shows, at any offset and for either colour table.
    void faxPixelsMatchQtsConversion_data() {
        // whiteIsZero picks which entry of the two-colour table is white, so the same bits are
        // read both ways.
        QTest::addColumn<bool>("whiteIsZero");
        QTest::newRow("0 white, 1 black") << true;
        QTest::newRow("0 black, 1 white") << false;
    }
    void faxPixelsMatchQtsConversion() {
        QFETCH(bool, whiteIsZero);
        // A width of 203 is not a multiple of 8 and the rectangle below starts at x = 13, so rows
        // start and end partway through a byte.
        QImage fax(203, 61, QImage::Format_Mono);
        fax.setColorTable(whiteIsZero ? QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)}
                                      : QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (int y = 0; y < fax.height(); ++y)
            for (int x = 0; x < fax.width(); ++x)
                fax.setPixel(x, y, (x * 7 + y * 3) % 5 == 0 ? 1 : 0);
        const QImage reference = fax.convertToFormat(QImage::Format_RGB32);
        QImage buffer;
        const QRect part(13, 5, 150, 40);
        // widen fills buffer from the picture and returns the rectangle it covered, which may
        // exceed part; buffer pixel (x, y) matches picture pixel covered.topLeft() + (x, y).
        const QRect covered = mono::widen(fax, part, buffer);
        QVERIFY(covered.contains(part));
        for (int y = 0; y < covered.height(); y += 3)
            for (int x = 0; x < covered.width(); ++x)
                QCOMPARE(buffer.pixel(x, y), reference.pixel(covered.left() + x, covered.top() + y));
        // The right edge: the last byte of a row reaches past the picture.
        QCOMPARE(mono::widen(fax, QRect(195, 0, 8, 1), buffer).right(), 202);

        // Half black columns reduce to middle grey, whole ones to black or white.
        QImage stripes(16, 8, QImage::Format_Mono);
        stripes.setColorTable(fax.colorTable());
        // black is whichever index the chosen table makes black.
        const uint black = whiteIsZero ? 1 : 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                stripes.setPixel(x, y, x < 8 ? black : (x % 2 ? black : 1 - black));
        // Reducing 16 x 8 to 4 x 2 gives each output pixel a 4 x 4 block: outputs 0 and 1 cover
        // solid black, while outputs 2 and 3 cover two black and two white columns and must land
        // at grey 127, give or take one.
        const QImage reduced = mono::reduce(stripes, QSize(4, 2));
        QCOMPARE(reduced.size(), QSize(4, 2));
        QCOMPARE(qGray(reduced.pixel(0, 0)), 0);
        QCOMPARE(qGray(reduced.pixel(1, 1)), 0);
        QVERIFY(qAbs(qGray(reduced.pixel(2, 0)) - 127) <= 1);
        QVERIFY(qAbs(qGray(reduced.pixel(3, 1)) - 127) <= 1);
    }

    void magnifierShowsTheRegionAroundThePointer() {
        ImageDisplay display;
        display.setImage(halves(400, 300));
        // At a factor of 4 the 100 x 100 output covers 25 x 25 picture pixels around (200, 150), x
        // from 187.5 to 212.5: output column 10 maps near 190, red, and column 90 near 210, blue.
        QImage out(100, 100, QImage::Format_RGB32);
        out.fill(Qt::black);
        QPainter p(&out);
        // Centred on the border between the halves at four times: red left of the middle, blue right.
        display.paintAround(p, out.rect(), QPointF(200, 150), 4.0);
        p.end();
        QCOMPARE(out.pixelColor(10, 50), QColor(Qt::red));
        QCOMPARE(out.pixelColor(90, 50), QColor(Qt::blue));
    }

    void editFilesFailsWithoutAFile() {
        QObject context;
        bool answered = false;
        // answer only records that it ran, so the test can prove no callback comes for a refused
        // file.
        const auto answer = [&answered](bool) { answered = true; };
        QVERIFY(!openWithDesktop(QString(), &context, answer));
        QVERIFY(!openWithDesktop("/no/such/file.doc", &context, answer));
        QVERIFY(!openWithDesktop(QDir::tempPath(), &context, answer)); // a directory is not a document
        // The short wait lets any queued callback run before the check.
        QTest::qWait(10);
        QVERIFY(!answered); // the caller says it at once
    }

    // The desktop's opener says only when it ends whether an application took the file.
    void editFilesHearsWhetherAnApplicationOpenedTheFile_data() {
        // Each row gives the answer TestDesktop is made to report and the result the callback must
        // pass on.
        QTest::addColumn<QByteArray>("application");
        QTest::addColumn<bool>("opened");
        QTest::newRow("an application takes it") << QByteArray("true") << true;
        QTest::newRow("no application can") << QByteArray("false") << false;
    }
    void editFilesHearsWhetherAnApplicationOpenedTheFile() {
        QFETCH(QByteArray, application);
        QFETCH(bool, opened);
        test::TestDesktop desktop(application);
        QTemporaryDir dir;
        const QString file = dir.filePath("report.qzx");
        QVERIFY(test::writeFile(file, "a document of a type nothing knows"));
        QObject context;
        QList<bool> answers;
        // Accepting the file returns true at once; the verdict only arrives later through the
        // callback, hence the wait of up to 20 s.
        QVERIFY(openWithDesktop(file, &context, [&answers](bool ok) { answers << ok; }));
        QTRY_VERIFY_WITH_TIMEOUT(!answers.isEmpty(), 20000);
        // The callback fires exactly once, with the desktop's verdict.
        QCOMPARE(answers, QList<bool>{opened});
    }
};

// QTEST_MAIN builds the application and runs every private slot in turn; the moc include supplies
// the Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(TstViewerLogic)
#include "tst_viewer_logic.moc"
