#pragma once

struct Pix;

// Whether a page holds anything worth keeping, judged on its black pixels.
namespace orvo::capture {

struct InkMeasure {
    double inkPercent = 0.0; // black pixels that count, as a percentage of the page
    int specks = 0;          // dust and specks left out
    int holes = 0;           // punched holes left out
};

// Measures the ink of a 1-bit page (black is 1) at `dpi`, leaving out what a blank page still
// shows: a band along the edges (the scanner's shadow), specks up to `speckMm` across and the
// round solid blots of punched holes near an edge.
InkMeasure measureInk(Pix* page, int dpi, double speckMm);

} // namespace orvo::capture
