// Page cleaning of generated A4 pages at 300 dpi, 1-bit and 24-bit colour, skewed by known angles:
// the mean absolute error of the skew found (goal under 0.2 degrees) and the time per page with
// despeckle, blank detection and deskew, then with orientation detection as well.
// Usage: bench_capture_cleaning
#include "page_cleaning.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <cmath>
#include <cstdio>

using namespace orvo::capture;

namespace {

// Written into each page as dots per metre: 300 / 0.0254 gives 11811.
constexpr int kDpi = 300;
constexpr double kGoalDegrees = 0.2;
// Fourteen angles on both sides of zero, from -10 to 10 degrees.
const double kSkews[] = {-10.0, -9.5, -7.0, -4.2, -2.5, -1.0, -0.4, 0.6, 1.7, 3.0, 5.3, 7.8, 9.0, 10.0};

const QStringList kWords{"invoice",  "contract", "delivery", "payment",  "customer", "account", "archive",
                         "document", "signed",   "received", "order",    "number",   "total",   "balance",
                         "letter",   "office",   "copy",     "approved", "supplier", "the",     "of",
                         "and",      "for",      "with",     "page",     "date"};

// A page of words turned clockwise by `skew` about its centre, with some dust.
QImage makePage(double skew, bool mono, quint32 seed) {
    // A4 at 300 dpi: 210 mm / 25.4 × 300 rounds to 2480 and 297 mm rounds to 3508.
    QImage page(2480, 3508, QImage::Format_RGB32);
    page.fill(Qt::white);
    QRandomGenerator rng(seed);
    {
        QPainter p(&page);
        p.setRenderHint(QPainter::Antialiasing);
        // Moving to the centre, rotating and moving back turns the text about the page centre
        // instead of its corner.
        p.translate(page.width() / 2.0, page.height() / 2.0);
        p.rotate(skew);
        p.translate(-page.width() / 2.0, -page.height() / 2.0);
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPixelSize(46);
        p.setFont(font);
        p.setPen(QColor(20, 20, 20));
        // Lines start at y = 400 and come every 70 px while y is below 3108, which gives 39 lines
        // of nine random words.
        for (int y = 400; y < page.height() - 400; y += 70) {
            QStringList line;
            for (int w = 0; w < 9; ++w)
                line << kWords[int(rng.bounded(quint32(kWords.size())))];
            p.drawText(250, y, line.join(' '));
        }
        // The specks are drawn without the rotation, so they fall anywhere on the page and carry
        // no skew.
        p.resetTransform();
        for (int speck = 0; speck < 300; ++speck)
            p.fillRect(int(rng.bounded(2480u)), int(rng.bounded(3508u)), 2, 2, Qt::black);
    }
    // Threshold dither makes the 1-bit page pure black and white with no dither dots added to the
    // dust.
    QImage out = mono ? page.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                      : page.convertToFormat(QImage::Format_RGB888);
    out.setDotsPerMeterX(qRound(kDpi / 0.0254));
    out.setDotsPerMeterY(qRound(kDpi / 0.0254));
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    bool allWithinGoal = true;
    for (bool mono : {true, false}) {
        QList<QImage> pages;
        for (double skew : kSkews)
            pages << makePage(skew, mono, quint32(pages.size() + 1));
        CleanOptions withoutTurning;
        withoutTurning.orient = false;
        double errorSum = 0, worst = 0;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < pages.size(); ++i) {
            const CleanResult r = cleanPage(pages[i], withoutTurning);
            // This compares the angle found directly with the angle drawn, so it relies on
            // cleanPage reporting skew with the same sign as QPainter::rotate, clockwise positive.
            const double error = std::abs(r.skewDegrees - kSkews[i]);
            errorSum += error;
            worst = std::max(worst, error);
        }
        const double cleanMs = timer.nsecsElapsed() / 1e6 / pages.size();
        timer.restart();
        for (const QImage& page : pages)
            cleanPage(page);
        const double allMs = timer.nsecsElapsed() / 1e6 / pages.size();
        const double mean = errorSum / pages.size();
        // Only the mean decides the goal; the worst error is printed but does not change the exit
        // code.
        allWithinGoal = allWithinGoal && mean < kGoalDegrees;
        std::printf(
            "%s A4 at %d dpi, %lld pages: skew error mean %.3f, worst %.3f degrees (goal under %.1f: %s)\n",
            mono ? "1-bit" : "colour", kDpi, qint64(pages.size()), mean, worst, kGoalDegrees,
            mean < kGoalDegrees ? "met" : "MISSED");
        std::printf("  per page: %.0f ms despeckle, blank and deskew; %.0f ms with orientation as well\n",
                    cleanMs, allMs);
    }
    // Exits with 1 when either the 1-bit or the colour pages miss the goal.
    return allWithinGoal ? 0 : 1;
}
