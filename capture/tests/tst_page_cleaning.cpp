/*
 * Checks the page cleaner and the orientation report parser against pages drawn in memory. Small
 * helpers make white or text pages, add dust, convert them to 1-bit, grey or colour at 300 dpi,
 * and switch on only the cleaning steps a test wants. Most tests come in pairs: a _data slot adds
 * named rows, and the slot of the same name fetches each row and checks the CleanResult fields.
 * One test runs cleanPage on several threads at once. One changes PATH for a moment to hide the
 * orientation program.
 */
#include "page_cleaning.h"
#include "page_orientation.h"
#include "text_page.h"

#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>

#include <thread>

using namespace orvo::capture;
using orvo::test::textPage;

namespace {

constexpr int kDpi = 300;
// 210 × 297 mm at 300 dpi: 210 × 300 / 25.4 ≈ 2480 and 297 × 300 / 25.4 ≈ 3508.
const QSize kA4(2480, 3508);

enum class Kind { Mono, Grey, Colour };

QImage asKind(const QImage& rgb, Kind kind) {
    // ThresholdDither keeps 1-bit pages pure black and white, with no dither pattern that could
    // pass for specks.
    QImage out = kind == Kind::Mono   ? rgb.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                 : kind == Kind::Grey ? rgb.convertToFormat(QImage::Format_Grayscale8)
                                      : rgb.convertToFormat(QImage::Format_RGB888);
    // 300 / 0.0254 ≈ 11811 dots per metre, so every page reports 300 dpi.
    out.setDotsPerMeterX(qRound(kDpi / 0.0254));
    out.setDotsPerMeterY(qRound(kDpi / 0.0254));
    return out;
}

QImage whitePage(QSize size = kA4) {
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    return page;
}

// Dust: `count` dots of one to three pixels, apart from each other and below the text.
void addSpecks(QImage& page, int count) {
    QPainter p(&page);
    for (int i = 0; i < count; ++i) {
        // Sizes cycle 1, 2, 3. Twenty specks per row sit 90 px apart from x = 300 to 2010, and
        // rows are 45 px apart. So 120 specks make six rows, the last at y = 3445, still inside
        // the 3508 px page.
        const int size = 1 + i % 3;
        p.fillRect(300 + (i % 20) * 90, 3220 + (i / 20) * 45, size, size, Qt::black);
    }
}

// Turns on just the four steps named by the arguments, in this order; other CleanOptions fields
// keep their defaults.
CleanOptions only(bool despeckle, bool blank, bool deskew, bool orient) {
    CleanOptions o;
    o.despeckle = despeckle;
    o.detectBlank = blank;
    o.deskew = deskew;
    o.orient = orient;
    return o;
}

} // namespace

class TstPageCleaning : public QObject {
    Q_OBJECT

private slots:
    void deskew_data();
    void deskew();
    void straightPageStays();
    void picturePageStays();
    void pagesAtOnce();
    void blank_data();
    void blank();
    void despeckleCounts();
    void turnsPage_data();
    void turnsPage();
    void withoutDetector();
    void orientationReport_data();
    void orientationReport();
    void oddPages_data();
    void oddPages();
};

void TstPageCleaning::deskew_data() {
    QTest::addColumn<double>("skew");
    // Kind is stored as int, so the column needs no metatype for the enum.
    QTest::addColumn<int>("kind");
    for (double skew : {-7.0, -1.0, 3.0, 9.0, -10.0, 10.0})
        for (Kind kind : {Kind::Mono, Kind::Grey, Kind::Colour}) {
            const char* name = kind == Kind::Mono ? "1-bit" : kind == Kind::Grey ? "grey" : "colour";
            // Six angles × three kinds give 18 rows, named like "+3 grey".
            QTest::addRow("%+g %s", skew, name) << skew << int(kind);
        }
}

void TstPageCleaning::deskew() {
    QFETCH(double, skew);
    QFETCH(int, kind);
    const QImage page = asKind(textPage(skew), Kind(kind));
    // Blank detection stays on, so a skewed text page must not be taken for blank.
    const CleanResult r = cleanPage(page, only(false, true, true, false));
    QVERIFY(!r.refused);
    QVERIFY(!r.blank);
    QVERIFY2(r.deskewed, qPrintable(r.message));
    // The measured angle must be within 0.3 degrees of the drawn one.
    QVERIFY2(std::abs(r.skewDegrees - skew) <= 0.3, qPrintable(QString::number(r.skewDegrees)));
    // Straightening keeps the page's size, pixel format and resolution.
    QCOMPARE(r.image.size(), page.size());
    QCOMPARE(r.image.format(), page.format());
    QCOMPARE(r.image.dotsPerMeterX(), page.dotsPerMeterX());
    // What comes out is straight: looked at again, it shows no skew worth turning.
    const CleanResult again = cleanPage(r.image, only(false, false, true, false));
    QVERIFY2(std::abs(again.skewDegrees) <= 0.3, qPrintable(QString::number(again.skewDegrees)));
}

void TstPageCleaning::straightPageStays() {
    const QImage page = asKind(textPage(), Kind::Mono);
    // With every step on, a straight upright page must come back pixel for pixel unchanged.
    const CleanResult r = cleanPage(page, only(true, true, true, true));
    QVERIFY(!r.deskewed);
    QCOMPARE(r.turnedBy, 0);
    QCOMPARE(r.image, page);
}

void TstPageCleaning::picturePageStays() {
    // A photograph: shaded areas and a few shapes, no lines of text to go by.
    QImage rgb = whitePage();
    {
        QPainter p(&rgb);
        QLinearGradient sky(0, 0, 0, kA4.height());
        sky.setColorAt(0, QColor(40, 90, 200));
        sky.setColorAt(1, QColor(230, 200, 150));
        p.fillRect(rgb.rect(), sky);
        p.setBrush(QColor(30, 120, 40));
        p.drawEllipse(QPoint(900, 2400), 700, 400);
        p.setBrush(QColor(250, 230, 60));
        p.drawEllipse(QPoint(1900, 700), 250, 250);
    }
    const QImage page = asKind(rgb, Kind::Colour);
    // Default options; the page has no text lines, so the message must give that as the reason
    // nothing was done.
    const CleanResult r = cleanPage(page);
    QVERIFY(!r.blank);
    QCOMPARE(r.turnedBy, 0);
    QVERIFY(!r.deskewed);
    QCOMPARE(r.image, page);
    QVERIFY2(r.message.contains(QLatin1String("too little text")), qPrintable(r.message));
}

void TstPageCleaning::pagesAtOnce() {
    // Worker threads clean pages side by side, each with its own result.
    const QList<double> skews{-6.0, 2.0, 8.0, -3.0};
    // Pre-sized, so each thread writes only its own slot by index and the list never reallocates;
    // the list is read only after all joins.
    QList<CleanResult> results(skews.size());
    std::vector<std::thread> workers;
    for (int i = 0; i < skews.size(); ++i)
        workers.emplace_back([&, i] {
            results[i] = cleanPage(asKind(textPage(skews[i]), Kind::Mono), only(true, true, true, true));
        });
    for (std::thread& t : workers)
        t.join();
    for (int i = 0; i < skews.size(); ++i) {
        // An empty message means no step reported a problem for that page.
        QVERIFY2(results[i].message.isEmpty(), qPrintable(results[i].message));
        QCOMPARE(results[i].turnedBy, 0);
        QVERIFY(std::abs(results[i].skewDegrees - skews[i]) <= 0.3);
    }
}

void TstPageCleaning::blank_data() {
    QTest::addColumn<QImage>("page");
    QTest::addColumn<bool>("blank");
    // About 11.81 pixels per millimetre.
    const double mm = kDpi / 25.4;

    QImage specks = whitePage();
    addSpecks(specks, 120);
    // Copies the specked page, so the holes page also carries the dust.
    QImage holes = specks;
    {
        QPainter p(&holes);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::black);
        p.setPen(Qt::NoPen);
        // Two 6 mm holes, 12 mm from the left edge and 80 mm apart around the middle; the shadow
        // below is int(1.5 × 11.81) = 17 px tall.
        for (double y : {kA4.height() / 2.0 - 40 * mm, kA4.height() / 2.0 + 40 * mm})
            p.drawEllipse(QPointF(12 * mm, y), 3 * mm, 3 * mm);
        // the scanner's shadow along the top edge
        p.fillRect(0, 0, kA4.width(), int(1.5 * mm), Qt::black);
    }
    // One short handwritten line: a wavy stroke about 45 mm long, pen 0.5 mm.
    QImage line = specks;
    {
        QPainter p(&line);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 0.5 * mm, Qt::SolidLine, Qt::RoundCap));
        QPainterPath path(QPointF(100 * mm, 200 * mm));
        // Nine quadratic segments, each 5 mm wide, with control points alternating 5 mm above and
        // below: from x = 100 mm to 145 mm.
        for (int i = 1; i <= 9; ++i)
            path.quadTo(QPointF((100 + 5 * i - 2.5) * mm, (i % 2 ? 195 : 205) * mm),
                        QPointF((100 + 5 * i) * mm, 200 * mm));
        p.drawPath(path);
    }
    // Dust, punched holes and the edge shadow must still count as blank; a single short line or
    // real text must not.
    for (Kind kind : {Kind::Mono, Kind::Grey}) {
        const char* name = kind == Kind::Mono ? "1-bit" : "grey";
        QTest::addRow("white %s", name) << asKind(whitePage(), kind) << true;
        QTest::addRow("specks %s", name) << asKind(specks, kind) << true;
        QTest::addRow("punched holes %s", name) << asKind(holes, kind) << true;
        QTest::addRow("short line %s", name) << asKind(line, kind) << false;
        QTest::addRow("text %s", name) << asKind(textPage(), kind) << false;
    }
    // 1-bit pages whose colour table makes 0 the black: the same pages to the eye.
    const auto zeroIsBlack = [](QImage page) {
        page.invertPixels();
        page.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        return page;
    };
    QTest::addRow("white, 0 is black") << zeroIsBlack(asKind(whitePage(), Kind::Mono)) << true;
    QTest::addRow("text, 0 is black") << zeroIsBlack(asKind(textPage(), Kind::Mono)) << false;
}

void TstPageCleaning::blank() {
    QFETCH(QImage, page);
    QFETCH(bool, blank);
    // Despeckle runs with blank detection, as dust would be cleaned before the page is judged.
    const CleanResult r = cleanPage(page, only(true, true, false, false));
    QVERIFY(!r.refused);
    // On failure the ink percentage is printed to show how far off the decision was.
    QVERIFY2(r.blank == blank, qPrintable(QString::number(r.inkPercent)));
}

void TstPageCleaning::despeckleCounts() {
    QImage rgb = textPage();
    // 60 specks fill three rows of twenty.
    addSpecks(rgb, 60);
    const QImage page = asKind(rgb, Kind::Mono);
    const CleanResult r = cleanPage(page, only(true, false, false, false));
    QCOMPARE(r.specksRemoved, 60);
    // The specks are gone and the text stays: cleaning the clean page removes nothing more.
    QCOMPARE(r.image, asKind(textPage(), Kind::Mono));
}

void TstPageCleaning::turnsPage_data() {
    // Degrees the upright page is turned clockwise before cleaning.
    QTest::addColumn<int>("lying");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("skew");
    QTest::addRow("upside down 1-bit") << 180 << int(Kind::Mono) << 0.0;
    QTest::addRow("upside down colour") << 180 << int(Kind::Colour) << 0.0;
    QTest::addRow("sideways clockwise") << 90 << int(Kind::Grey) << 0.0;
    QTest::addRow("sideways counter-clockwise") << 270 << int(Kind::Mono) << 0.0;
    QTest::addRow("upside down and skewed") << 180 << int(Kind::Mono) << -4.0;
    QTest::addRow("upside down and much skewed") << 180 << int(Kind::Grey) << 9.0;
    QTest::addRow("sideways and skewed") << 90 << int(Kind::Mono) << 6.0;
}

void TstPageCleaning::turnsPage() {
    QFETCH(int, lying);
    QFETCH(int, kind);
    QFETCH(double, skew);
    const QImage upright = asKind(textPage(skew), Kind(kind));
    QImage page = upright.transformed(QTransform().rotate(lying));
    // Copied from the upright page, so the turned page carries the same resolution.
    page.setDotsPerMeterX(upright.dotsPerMeterX());
    page.setDotsPerMeterY(upright.dotsPerMeterY());
    QTemporaryDir work;
    // Deskew is on only for skewed rows. A temporary work directory lets the test check afterwards
    // that nothing is left in it.
    CleanOptions o = only(false, true, skew != 0, true);
    o.workDir = work.path();
    const CleanResult r = cleanPage(page, o);
    QVERIFY2(r.message.isEmpty(), qPrintable(r.message));
    // The cleaner must undo the turn: 90 → 270, 180 → 180, 270 → 90.
    QCOMPARE(r.turnedBy, (360 - lying) % 360);
    if (skew == 0) {
        // Compared as RGB32, so a quarter turn must give back the upright pixels exactly, whatever
        // the stored format.
        QCOMPARE(r.image.convertToFormat(QImage::Format_RGB32),
                 upright.convertToFormat(QImage::Format_RGB32));
    } else {
        QVERIFY2(r.deskewed, qPrintable(QString::number(r.skewDegrees)));
        QVERIFY2(std::abs(r.skewDegrees - skew) <= 0.3, qPrintable(QString::number(r.skewDegrees)));
        // Straightening resamples pixels, so only the size is compared.
        QCOMPARE(r.image.size(), upright.size());
    }
    QVERIFY(QDir(work.path()).isEmpty()); // the detector's file is gone
}

void TstPageCleaning::withoutDetector() {
    // Without the OCR program the other steps are still done, and the result says why the page
    // was not looked at for its orientation: an upright page needs no program, one upside down does.
    QTemporaryDir emptyDir;
    // PATH points at an empty directory, so no program can be found. It is restored before any
    // check, because a failed QVERIFY returns early and would leave it changed.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", emptyDir.path().toUtf8());
    const CleanResult upright = cleanPage(asKind(textPage(4.0), Kind::Mono));
    const CleanResult r = cleanPage(asKind(textPage(4.0).transformed(QTransform().rotate(180)), Kind::Mono));
    qputenv("PATH", path);
    QVERIFY2(upright.deskewed && upright.message.isEmpty(), qPrintable(upright.message));
    QVERIFY(r.deskewed);
    // Without the detector the upside-down page stays as it lies but is still straightened.
    QCOMPARE(r.turnedBy, 0);
    QVERIFY2(r.message.contains(QLatin1String("not installed")), qPrintable(r.message));
}

void TstPageCleaning::orientationReport_data() {
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("turn"); // -1: not a usable report
    // The expected turn comes from the Rotate field, not from "Orientation in degrees".
    const QString good = QStringLiteral("Page number: 0\nOrientation in degrees: 90\nRotate: 270\n"
                                        "Orientation confidence: 9.37\nScript: Latin\n");
    QTest::addRow("sideways") << good << 270;
    // The rows show a report is rejected with no confidence line, with a turn not a multiple of
    // 90, with 450 though it is one, and when empty.
    QTest::addRow("no confidence") << QStringLiteral("Rotate: 180\n") << -1;
    QTest::addRow("not a quarter turn") << QStringLiteral("Rotate: 45\nOrientation confidence: 3\n") << -1;
    QTest::addRow("out of range") << QStringLiteral("Rotate: 450\nOrientation confidence: 3\n") << -1;
    QTest::addRow("empty") << QString() << -1;
}

void TstPageCleaning::orientationReport() {
    QFETCH(QString, report);
    QFETCH(int, turn);
    const std::optional<Orientation> o = parseOrientationReport(report);
    // A rejected report maps to -1.
    QCOMPARE(o ? o->turnClockwise : -1, turn);
}

void TstPageCleaning::oddPages_data() {
    QTest::addColumn<QImage>("page");
    QTest::addColumn<bool>("refused");
    QTest::addRow("null") << QImage() << true;
    QTest::addRow("0x0") << QImage(0, 0, QImage::Format_Mono) << true;
    // 10000 × 4001 = 40,010,000 pixels.
    QTest::addRow("over the pixel bound") << QImage(10000, 4001, QImage::Format_Mono) << true;
    QImage dot(1, 1, QImage::Format_Mono);
    dot.fill(1);
    QTest::addRow("one pixel") << dot << false;
    QImage strip(5000, 2, QImage::Format_Grayscale8);
    // An all-black 5000 × 2 strip must be cleaned, not refused.
    strip.fill(0);
    QTest::addRow("black strip") << strip << false;
    QImage clear(400, 300, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    // The temporary painter ends with this statement, before the image is copied into the row.
    QPainter(&clear).fillRect(100, 100, 200, 100, Qt::black);
    QTest::addRow("transparent around a mark") << clear << false;
    QImage palette(300, 200, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(255, 255, 255), qRgb(200, 30, 30)});
    // Every pixel uses index 1, the red entry, so the first pixel read back is qRgb(200, 30, 30).
    palette.fill(1);
    QTest::addRow("palette") << palette << false;
}

void TstPageCleaning::oddPages() {
    QFETCH(QImage, page);
    QFETCH(bool, refused);
    const CleanResult r = cleanPage(page);
    QCOMPARE(r.refused, refused);
    if (refused) {
        QVERIFY(!r.message.isEmpty());
        // A refused page still comes back as an image of the input's size, with a message saying
        // why.
        QCOMPARE(r.image.size(), page.size());
    } else {
        // Seen as it would be on paper: transparent is white, nothing is turned.
        QCOMPARE(r.image.size(), page.size());
        // Pages with alpha must read white where transparent; others must keep their first pixel,
        // such as black for the strip or red for the palette page.
        const QRgb look = page.hasAlphaChannel() ? qRgb(255, 255, 255) : page.pixel(0, 0);
        QCOMPARE(r.image.pixel(0, 0), look);
    }
}

// Builds main to create the application and run each private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstPageCleaning)
#include "tst_page_cleaning.moc"
