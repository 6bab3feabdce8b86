#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>

class QPdfDocument;

namespace orvo {

// Pages of PDFs rendered as pictures for OCR and thumbnails, and pictures handed to OCR. A page may
// claim any size (a 200-inch square takes a few bytes to declare), so every render is bounded in
// pixels: a larger page is rendered at a lower resolution, which keeps its picture within about
// 160 MB and what OCR makes of it within a few hundred.
namespace page_render {

// The most pixels, and the longest side, of a rendered page: a 300 dpi scan of A2 still fits.
inline constexpr qint64 kMaxPixels = 40'000'000;
inline constexpr int kMaxSide = 20'000;

// The size in pixels of a page of `points` (1/72 inch) rendered at `dpi`, reduced with its
// proportions kept to the bounds; *usedDpi receives the resolution it comes to. Empty for a page
// of no area.
QSize sizeFor(const QSizeF& points, double dpi, double* usedDpi = nullptr);

// Renders the page at `size` (as sizeFor gives it) on a white sheet, RGB32, with no second copy
// of the picture; null when the page cannot be rendered or `size` passes the bounds.
QImage render(QPdfDocument& doc, int page, const QSize& size);

// A decoded picture beyond the bounds, scaled down to them with its resolution scaled alike (so
// that OCR still knows the size of its letters); a picture within them as it is.
QImage withinBounds(const QImage& picture);

} // namespace page_render

} // namespace orvo
