/*
 * Measures how much of a 1-bit page is real ink. It clears an edge band on a copy, then splits the
 * rest into 8-connected components. Components small enough to be specks, and solid round blots
 * near an edge (punched holes), are counted apart. Every other component adds its pixel count to
 * the ink. Leptonica objects are held by owning pointers, so every early return frees them.
 */
#include "blank_page.h"

#include "pix_bridge.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cmath>

namespace orvo::capture {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kEdgeBandMm = 3.0; // the scanner's shadow along the edges
constexpr double kHoleMinMm = 4.0;  // punched holes are 5 to 8 mm across
constexpr double kHoleMaxMm = 10.0;
constexpr double kHoleEdgeMm = 30.0; // and their centres lie this close to an edge
constexpr double kHoleMinFill = 0.6; // a solid disc fills pi/4 of its box; strokes much less

struct BoxaDeleter {
    void operator()(Boxa* b) const { boxaDestroy(&b); }
};
struct PixaDeleter {
    void operator()(Pixa* p) const { pixaDestroy(&p); }
};

} // namespace

InkMeasure measureInk(Pix* page, int dpi, double speckMm) {
    InkMeasure m;
    const int w = pixGetWidth(page), h = pixGetHeight(page);
    if (w <= 0 || h <= 0)
        return m;
    // Example: at 300 dpi this is about 11.81 px/mm, so the 3 mm band is 35 px wide.
    const double pxPerMm = dpi / kMmPerInch;
    // Works on a copy so that clearing the band leaves the caller's page untouched.
    PixPtr inner(pixCopy(nullptr, page));
    if (!inner)
        return m;
    const int band = int(std::lround(kEdgeBandMm * pxPerMm));
    // The band is only cleared when two bands fit across each side; a tinier page keeps its edges.
    if (band > 0 && 2 * band < w && 2 * band < h) {
        Box* edges[] = {boxCreate(0, 0, w, band), boxCreate(0, h - band, w, band), boxCreate(0, 0, band, h),
                        boxCreate(w - band, 0, band, h)};
        for (Box*& b : edges) {
            pixClearInRect(inner.get(), b);
            boxDestroy(&b);
        }
    }
    Pixa* rawPixa = nullptr;
    // boxes and parts come from one call and share the index i.
    std::unique_ptr<Boxa, BoxaDeleter> boxes(pixConnComp(inner.get(), &rawPixa, 8));
    std::unique_ptr<Pixa, PixaDeleter> parts(rawPixa);
    if (!boxes || !parts)
        return m;
    // Example: 1 mm at 300 dpi gives 12 px. A component counts as a speck only when its box fits
    // within this in both width and height.
    const int speck = std::max(1, int(std::lround(speckMm * pxPerMm)));
    const double holeMin = kHoleMinMm * pxPerMm, holeMax = kHoleMaxMm * pxPerMm;
    const double holeEdge = kHoleEdgeMm * pxPerMm;
    // Table that lets pixCountPixels count eight pixels per lookup. It is freed with lept_free.
    const std::unique_ptr<l_int32, void (*)(void*)> counts(makePixelSumTab8(), &lept_free);
    double ink = 0;
    const int n = boxaGetCount(boxes.get());
    for (int i = 0; i < n; ++i) {
        l_int32 x = 0, y = 0, bw = 0, bh = 0;
        boxaGetBoxGeometry(boxes.get(), i, &x, &y, &bw, &bh);
        if (bw <= speck && bh <= speck) {
            ++m.specks;
            continue;
        }
        PixPtr part(pixaGetPix(parts.get(), i, L_CLONE));
        l_int32 pixels = 0;
        pixCountPixels(part.get(), &pixels, counts.get());
        const double cx = x + bw / 2.0, cy = y + bh / 2.0;
        const double edgeDistance = std::min({cx, cy, w - cx, h - cy});
        // Example: at 300 dpi the box must be about 47 to 118 px on each side, with the long side
        // at most 1.4 times the short one.
        const bool round = bw >= holeMin && bh >= holeMin && bw <= holeMax && bh <= holeMax &&
                           std::max(bw, bh) <= 1.4 * std::min(bw, bh);
        // A solid disc fills about 0.785 of its box and passes; a ring or a curved stroke of that
        // size falls short and counts as ink.
        if (round && edgeDistance <= holeEdge && pixels >= kHoleMinFill * bw * bh) {
            ++m.holes;
            continue;
        }
        ink += pixels;
    }
    // Divided by the whole page, the cleared band included.
    m.inkPercent = 100.0 * ink / (double(w) * h);
    return m;
}

} // namespace orvo::capture
