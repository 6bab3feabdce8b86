#pragma once

#include <QImage>

#include <memory>

struct Pix;

// Pictures handed between Qt and Leptonica: 1-bit pages stay 1-bit (black is 1), grey pages 8-bit
// and everything else 32-bit colour.
namespace orvo::capture {

struct PixDeleter {
    void operator()(Pix* pix) const;
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

// The picture as a Leptonica image with its resolution; null when the picture is null or memory
// runs out.
PixPtr toPix(const QImage& image);

// The Leptonica image as a picture of the kind `like` is (1-bit, grey or colour, with its
// resolution); a null picture when memory runs out.
QImage fromPix(Pix* pix, const QImage& like);

// The resolution in dots per inch the picture says, or `fallback` when it says none plausible.
int dotsPerInch(const QImage& image, int fallback = 300);

} // namespace orvo::capture
