#include "page_cleaning.h"

#include "blank_page.h"
#include "page_render.h"
#include "page_orientation.h"
#include "pix_bridge.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace orvo::capture {

namespace {

constexpr double kMmPerInch = 25.4;
// Dust up to a millimetre does not make a page worth keeping.
constexpr double kBlankSpeckMm = 1.0;
// Below this the skew search found no lines of text to go by.
constexpr float kMinSkewConfidence = 2.0f;
// Grey and colour pages are judged on their pixels darker than this.
constexpr int kInkThreshold = 128;
// Pages scanned at this resolution or finer are halved for the orientation detector.
constexpr int kHalvedMarksDpi = 250;
// The skew search needs a few lines of text at a quarter of the resolution.
constexpr int kMinSkewSide = 200;

// Leptonica reports its choices (how it turned a page) on the error output; only errors matter.
void quietLeptonica() {
    static std::once_flag once;
    std::call_once(once, [] { setMsgSeverity(L_SEVERITY_ERROR); });
}

// The specks taken away: counted among the few pixels that differ, not over the whole page twice.
int specksRemoved(Pix* before, Pix* after) {
    const PixPtr removed(pixXor(nullptr, before, after));
    l_int32 count = 0;
    return removed && pixCountConnComp(removed.get(), 8, &count) == 0 ? count : 0;
}

// The cleaned page, or the page as it came when memory runs out.
QImage imageOr(Pix* pix, const QImage& page) {
    const QImage cleaned = fromPix(pix, page);
    return cleaned.isNull() ? page : cleaned;
}

// The page's black pixels: the page itself when it is 1-bit.
PixPtr binarize(Pix* pix) {
    return PixPtr(pixGetDepth(pix) == 1 ? pixClone(pix) : pixConvertTo1(pix, kInkThreshold));
}

// The black pixels the orientation detector looks at: halved down to about 150 dpi, where it reads
// print as surely and much sooner than at scanning resolution.
PixPtr orientationMarks(Pix* binary, int dpi) {
    return PixPtr(dpi < kHalvedMarksDpi ? pixClone(binary) : pixReduceRankBinary2(binary, 1, nullptr));
}

// Whether the page's Latin print reads upright, by Leptonica's count of ascenders and descenders:
// a few milliseconds against the OCR engine's second or so. Only an upright verdict is taken from
// it; any other, or none (too little text, another script), goes to the engine.
bool readsUpright(Pix* marks) {
    l_float32 up = 0, left = 0;
    l_int32 orient = L_TEXT_ORIENT_UNKNOWN;
    return pixOrientDetect(marks, &up, &left, 0, 0) == 0 && makeOrientDecision(up, left, 0, 0, &orient, 0) == 0 &&
           orient == L_TEXT_ORIENT_UP;
}

// Finds the page's skew and turns the page (and its black pixels) straight.
void straighten(PixPtr& pix, Pix* binary, const CleanOptions& options, CleanResult& result) {
    if (pixGetWidth(pix.get()) < kMinSkewSide || pixGetHeight(pix.get()) < kMinSkewSide)
        return;
    l_float32 angle = 0, confidence = 0;
    // The sweep reaches past the largest skew wanted: it cannot tell a peak at its very end.
    const float range = float(std::clamp(options.maxSkewDegrees, 1.0, 45.0)) + 0.5f;
    if (pixFindSkewSweepAndSearch(binary, &angle, &confidence, 4, 2, range + 2.0f, 1.0f, 0.01f) != 0 ||
        confidence < kMinSkewConfidence || std::abs(angle) > range)
        return;
    // Leptonica gives the clockwise turn that straightens the page.
    result.skewDegrees = -angle;
    if (std::abs(angle) < options.minSkewDegrees)
        return;
    const float radians = angle * float(M_PI / 180.0);
    const int type = pixGetDepth(pix.get()) == 1 ? L_ROTATE_SAMPLING : L_ROTATE_AREA_MAP;
    // The last step: its black pixels are not needed again.
    PixPtr straight(pixRotate(pix.get(), radians, type, L_BRING_IN_WHITE, 0, 0));
    if (straight) {
        pix = std::move(straight);
        result.deskewed = true;
    }
}

} // namespace

CleanResult cleanPage(const QImage& page, const CleanOptions& options) {
    CleanResult result;
    result.image = page;
    if (page.isNull() || page.width() <= 0 || page.height() <= 0) {
        result.refused = true;
        result.message = QStringLiteral("the page has no pixels");
        return result;
    }
    if (qint64(page.width()) * page.height() > page_render::kMaxPixels) {
        result.refused = true;
        result.message = QStringLiteral("the page is too large to clean (%1 x %2 pixels)")
                             .arg(page.width())
                             .arg(page.height());
        return result;
    }
    quietLeptonica();
    PixPtr pix = toPix(page);
    if (!pix) {
        result.refused = true;
        result.message = QStringLiteral("there is not enough memory to clean the page");
        return result;
    }
    const int dpi = dotsPerInch(page);
    const double pxPerMm = dpi / kMmPerInch;

    if (options.despeckle && pixGetDepth(pix.get()) == 1) {
        const int speck = std::max(1, int(std::lround(options.speckMm * pxPerMm)));
        l_int32 changed = 0;
        PixPtr kept(
            pixSelectBySize(pix.get(), speck, speck, 8, L_SELECT_IF_EITHER, L_SELECT_IF_GT, &changed));
        if (kept && changed) {
            result.specksRemoved = specksRemoved(pix.get(), kept.get());
            pix = std::move(kept);
        }
    }

    PixPtr binary = binarize(pix.get());
    if (!binary) {
        result.message = QStringLiteral("there is not enough memory to clean the page");
        result.image = imageOr(pix.get(), page);
        return result;
    }
    if (options.detectBlank) {
        const InkMeasure ink = measureInk(binary.get(), dpi, kBlankSpeckMm);
        result.inkPercent = ink.inkPercent;
        result.blank = ink.inkPercent < options.blankThresholdPercent;
        if (result.blank) { // nothing on it to straighten or turn
            result.image = result.specksRemoved ? imageOr(pix.get(), page) : page;
            return result;
        }
    }

    // Turned first: a sideways page shows its lines on end, which the skew search cannot read.
    if (options.orient) {
        QString error = QStringLiteral("there is not enough memory to find which way up the page is");
        const PixPtr marks = orientationMarks(binary.get(), dpi);
        const int marksDpi = dpi < kHalvedMarksDpi ? dpi : dpi / 2;
        QImage engineMarks;
        if (marks && !readsUpright(marks.get())) {
            engineMarks = fromPix(marks.get(), page);
            engineMarks.setDotsPerMeterX(qRound(marksDpi / 0.0254));
            engineMarks.setDotsPerMeterY(qRound(marksDpi / 0.0254));
        }
        const std::optional<Orientation> found =
            !marks ? std::nullopt
            : engineMarks.isNull() ? std::optional<Orientation>(Orientation{0, 10.0})
                                   : detectOrientation(engineMarks, options.workDir, &error);
        if (!found) {
            result.message = error;
        } else if (found->turnClockwise != 0 && found->confidence >= options.minOrientationConfidence) {
            PixPtr turned(pixRotateOrth(pix.get(), found->turnClockwise / 90));
            PixPtr turnedBinary = turned ? binarize(turned.get()) : PixPtr();
            if (turned && turnedBinary) {
                pix = std::move(turned);
                binary = std::move(turnedBinary);
                result.turnedBy = found->turnClockwise;
            }
        }
    }
    if (options.deskew)
        straighten(pix, binary.get(), options, result);

    const QImage cleaned = fromPix(pix.get(), page);
    if (cleaned.isNull()) {
        result.message = QStringLiteral("there is not enough memory to clean the page");
        result.skewDegrees = 0;
        result.deskewed = false;
        result.turnedBy = 0;
        result.specksRemoved = 0;
        return result;
    }
    result.image = cleaned;
    return result;
}

} // namespace orvo::capture
