#pragma once

#include <QImage>
#include <QString>

// Cleaning a scanned page before it is stored: specks removed, blank pages recognised, the page
// straightened and turned the right way up. Safe on worker threads; each call works on its own
// copies. Pages larger than the bound of pages rendered for OCR (page_render::kMaxPixels: a 600 dpi
// A4 page is 35 million pixels) are passed through untouched.
namespace orvo::capture {

struct CleanOptions {
    bool despeckle = true; // 1-bit pages only
    double speckMm = 0.25; // the largest speck removed, across (a full stop is larger)
    bool detectBlank = true;
    double blankThresholdPercent = 0.02; // a page with less ink than this (of its area) is blank
    bool deskew = true;
    double maxSkewDegrees = 10.0; // the range searched on either side
    double minSkewDegrees = 0.1;  // a smaller skew is left as it is
    bool orient = true;           // by the OCR engine's orientation detection
    double minOrientationConfidence = 2.0;
    QString workDir; // for the orientation detector's file; empty: the temp folder
};

struct CleanResult {
    QImage image;         // the cleaned page; the page as it came when nothing was done
    bool refused = false; // not a page that can be cleaned (null, too large): passed through
    bool blank = false;
    double inkPercent = 0.0; // the ink that made the blank decision
    int specksRemoved = 0;
    double skewDegrees = 0.0; // the skew found, clockwise positive; 0 when none was found
    bool deskewed = false;    // after turning upright, the page was turned by -skewDegrees
    int turnedBy = 0;         // 0, 90, 180 or 270: the page was turned clockwise by this much
    QString message;          // why a step was skipped or failed (refused page, detector missing)
};

// Cleans one page (1-bit, grey or colour), in this order: specks removed, blank pages recognised
// (and left as they are otherwise), turned the right way up, straightened. The result has the
// page's resolution and format (a page with a palette or transparency comes back as 32-bit colour
// on white); a page turned a quarter has its width and height swapped. Never
// fails: a step that cannot be done is left out and said in `message`.
CleanResult cleanPage(const QImage& page, const CleanOptions& options = {});

} // namespace orvo::capture
