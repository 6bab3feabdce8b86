#pragma once

#include <QImage>

// Fast paths for 1-bit pictures (fax pages), which Qt would widen whole to 32 bits for every
// paint and every reduction: a scanned A4 page at 300 dpi is 8.7 million pixels.
namespace orvo::mono {

// Widens the pixels of `part` of a 1-bit picture to 32-bit colour into the top left corner of
// `buffer` (grown when it is too small, else reused), for drawing only what is in view. The part
// is first widened to whole bytes; returns the rectangle of the picture the buffer now holds.
QRect widen(const QImage& picture, const QRect& part, QImage& buffer);

// The picture reduced to `size` (no larger than the picture) by averaging each block of pixels
// into a grey level, straight from the bits.
QImage reduce(const QImage& picture, const QSize& size);

} // namespace orvo::mono
