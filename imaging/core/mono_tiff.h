#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <functional>

namespace orvo::mono {

// The first page of a TIFF held in memory reduced to a grey picture, when that page is 1-bit and
// fax coded (CCITT Group 3 or 4, or Modified Huffman) in strips: each block of pixels is averaged
// from the runs as the decoder yields them, without the page ever being widened to its bits. The
// result is the one reduce() gives for the decoded page, at the size `sizeFor` returns for the
// page's size (kept within the page). A null image for any other TIFF, for a page asked at its own
// size (its bits are better kept), and for a page that does not decode cleanly: the general path
// then decodes it and says what is wrong with it.
QImage reduceFaxTiff(const QByteArray& tiff, const std::function<QSize(const QSize&)>& sizeFor);

} // namespace orvo::mono
