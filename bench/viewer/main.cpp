// Opens large pictures in the viewer as the explorer does and times what the user waits for: the
// first look at the page (its stored thumbnail scaled up to the fitted size), the sharp fitted
// display, the first display at 100 %, a zoom change (the quick display at once and the sharp one when the
// reduced copy is made) and a scroll. The baseline is decoding the same file with Qt's reader alone,
// which any viewer pays for the first display and which a viewer decoding again would pay at every zoom.
#include "image_canvas.h"
#include "image_display.h"
#include "image_page.h"
#include "imaging.h"
#include "orvo_config.h"
#include "viewer_pane.h"
#include "workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>

using namespace orvo;

namespace {

constexpr int kRuns = 5;
// The fitted display and the decode at its size, whose ratio has a goal, are run more often.
constexpr int kPairedRuns = 11;

// The median of several runs, in milliseconds.
double medianMs(const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A page of text-like strokes, as a scanner makes them.
QImage scannedPage(const QSize& size, bool colour) {
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    QRandomGenerator rng(42);
    const int lineHeight = size.height() / 60;
    for (int y = lineHeight * 3; y < size.height() - lineHeight * 3; y += lineHeight) {
        int x = size.width() / 10;
        while (x < size.width() * 9 / 10) {
            const int word = 20 + int(rng.bounded(90));
            p.fillRect(x, y, word, lineHeight / 2,
                       colour ? QColor::fromHsv(int(rng.bounded(360)), 180, 90) : Qt::black);
            x += word + 25;
        }
    }
    if (colour)
        p.fillRect(size.width() / 2, size.height() / 10, size.width() / 3, size.height() / 5,
                   QColor(200, 80, 40));
    return page;
}

QImage photo(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < size.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 255) / size.width(), (y * 255) / size.height(), int(rng.bounded(64)) + 96);
    }
    return image;
}

// The median of a list of times.
double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Paints the view as the screen would get it, into one frame kept from paint to paint as a
// window's backing store is.
void paintNow(ImageCanvas* canvas) {
    static QImage frame;
    if (frame.size() != canvas->viewport()->size())
        frame = QImage(canvas->viewport()->size(), QImage::Format_RGB32);
    canvas->viewport()->render(&frame);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("ORVO_CONFIG_DIR", dir.filePath("config").toUtf8());
    QApplication app(argc, argv);
    QTextStream out(stdout);

    const QSize a4(2480, 3508);
    struct Case {
        const char* label;
        QString path;
    };
    const Case cases[] = {{"A4 300 dpi TIFF, 1 bit", dir.filePath("fax.tif")},
                          {"A4 300 dpi TIFF, 24 bit", dir.filePath("colour.tif")},
                          {"6000 x 4000 JPEG", dir.filePath("photo.jpg")}};
    // Fax pages are stored with CCITT group 4 compression, which Qt cannot write; ImageMagick can.
    const QString faxPng = dir.filePath("fax.png");
    scannedPage(a4, false).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither).save(faxPng, "PNG");
    if (QProcess::execute(QStringLiteral("convert"), {faxPng, QStringLiteral("-compress"),
                                                      QStringLiteral("Group4"), cases[0].path}) != 0) {
        out << "ImageMagick's convert is needed for the group 4 fax page\n";
        return 1;
    }
    scannedPage(a4, true).save(cases[1].path, "TIFF");
    photo(QSize(6000, 4000)).save(cases[2].path, "JPEG", 90);

    ViewerPane pane;
    Workspace ws = Workspace::at(dir.filePath("root"));
    ws.ensure();
    pane.setWorkspace(ws);
    pane.resize(1200, 900);
    pane.show();
    ImageCanvas* canvas = pane.imagePage()->canvas();
    auto* bar = pane.findChild<QSlider*>("tbdbZoom");

    out << "viewer area 1200 x 900, median of " << kRuns << " runs (fitted and dec fit: " << kPairedRuns
        << ", in turn), times in ms\n";
    out << qSetFieldWidth(26) << Qt::left << "picture" << qSetFieldWidth(10) << Qt::right << "decode"
        << "look"
        << "fitted"
        << "first"
        << "zoom 25%"
        << "sharp 25%"
        << "zoom 200%"
        << "scroll"
        << "thumb 96"
        << "dec fit"
        << "look/dec"
        << "fit/th96"
        << "fit/dfit"
        << "fit/dec"
        << "first/dec"
        << "zoom/dec" << qSetFieldWidth(0) << "\n";
    for (const Case& c : cases) {
        const double decode = medianMs([&] { QImageReader(c.path).read(); });
        bar->setValue(100);
        // The thumbnail the import stored for the page, which the explorer hands to the viewer.
        const QImage stored = imaging::loadThumbnail(c.path, 96);
        // Times the first look (the stored thumbnail on screen) and the sharp display of each run.
        std::vector<double> looks, sharps;
        bool previewed = true;
        const auto showNow = [&] {
            // Pictures are decoded on a worker; the page is shown when the picture arrives.
            QEventLoop shown;
            QObject::connect(pane.imagePage(), &ImagePage::pictureShown, &shown, &QEventLoop::quit);
            QObject::connect(pane.imagePage(), &DocumentView::problem, &shown, &QEventLoop::quit);
            QElapsedTimer clock;
            clock.start();
            pane.showDocument(c.path, stored);
            previewed = previewed && pane.imagePage()->previewShown();
            paintNow(canvas);
            looks.push_back(clock.nsecsElapsed() / 1e6);
            if (pane.imagePage()->decoding())
                shown.exec();
            paintNow(canvas);
            sharps.push_back(clock.nsecsElapsed() / 1e6);
        };
        // The picture fitted into the viewer area, as a user first looks at a large photo.
        const QSize size = QImageReader(c.path).size();
        const int fitZoom = int(100 * std::min(1200.0 / size.width(), 900.0 / size.height()));
        // Decoding the file alone at the size the fitted view shows.
        const QSize fittedSize(qRound(size.width() * fitZoom / 100.0),
                               qRound(size.height() * fitZoom / 100.0));
        // Taken in turn with the fitted display, so that the machine's drift falls on both alike;
        // the ratio of the two is the figure that matters, taken pair by pair.
        std::vector<double> fittedDecodes, pairRatios;
        bar->setValue(fitZoom);
        for (int i = 0; i < kPairedRuns; ++i) {
            QElapsedTimer clock;
            clock.start();
            QImageReader reader(c.path);
            reader.setScaledSize(fittedSize);
            reader.read();
            fittedDecodes.push_back(clock.nsecsElapsed() / 1e6);
            showNow();
            pairRatios.push_back(sharps.back() / fittedDecodes.back());
        }
        const double decodeFitted = median(fittedDecodes), look = median(looks), fitted = median(sharps);
        if (!previewed) {
            out << c.label << ": the stored thumbnail was not shown first\n";
            return 1;
        }
        bar->setValue(100);
        sharps.clear();
        for (int i = 0; i < kRuns; ++i)
            showNow();
        const double first = median(sharps);
        // A zoom change is shown at once from what is decoded; the sharp reduced copy follows.
        double zoomQuick = 0, zoomSharp = 0, zoomIn = 0, scroll = 0;
        zoomQuick = medianMs([&] {
            bar->setValue(100);
            bar->setValue(25);
            paintNow(canvas);
        });
        ImageDisplay display;
        display.setImage(QImageReader(c.path).read());
        display.setZoom(25);
        zoomSharp = medianMs([&] {
                        display.setZoom(24);
                        display.makeReducedCopy();
                        display.setZoom(25);
                        display.makeReducedCopy();
                    }) /
                    2;
        zoomIn = medianMs([&] {
            bar->setValue(100);
            bar->setValue(200);
            paintNow(canvas);
        });
        scroll = medianMs([&] {
            canvas->verticalScrollBar()->setValue(canvas->verticalScrollBar()->value() + 200);
            paintNow(canvas);
        });
        const double thumb = medianMs([&] { imaging::loadThumbnail(c.path, 96); });
        out << qSetFieldWidth(26) << Qt::left << c.label << qSetFieldWidth(10) << Qt::right << Qt::fixed
            << qSetRealNumberPrecision(1) << decode << look << fitted << first << zoomQuick << zoomSharp
            << zoomIn << scroll << thumb << decodeFitted << qSetRealNumberPrecision(2) << look / decode
            << fitted / thumb << median(pairRatios) << fitted / decode << first / decode
            << std::max(zoomQuick, zoomIn) / decode << qSetFieldWidth(0) << "\n";
    }
    out << "look: the stored thumbnail shown scaled up to the fitted size; fitted: the sharp picture\n"
           "fitted into the area; first: the sharp picture at 100 %;\n"
           "dec fit: decoding the file alone at the size the fitted view shows;\n"
           "look/dec: the first look against decoding alone; fit/th96, fit/dfit: the sharp fitted display\n"
           "against the reduced-size decodes (thumb 96, dec fit; fit/dfit is the median of the\n"
           "ratios of the runs taken in turn);\n"
           "fit/dec, first/dec: those against decoding alone; zoom/dec: a zoom change against decoding "
           "again;\n"
           "thumb 96: the reduced-size decode the import makes its thumbnails with\n";
    return 0;
}
