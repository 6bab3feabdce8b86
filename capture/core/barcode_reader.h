#pragma once

#include <QImage>
#include <QString>
#include <QVector>

namespace orvo {

// One barcode found on a page: its text and its symbology ("Code128", "QRCode", ...).
struct PageBarcode {
    QString text;
    QString format;
    bool operator==(const PageBarcode&) const = default;
};

// Limits for reading one page. A page is read in 8-bit grey; one with more pixels than
// `maxPixels` is scaled down first, so neither the time nor the memory grows with the picture
// (about two grey copies of at most `maxPixels` bytes each, and at most `maxSymbols` + 2 passes
// over the page: some 0.1 s for an A4 page at 300 dpi).
struct BarcodeReadLimits {
    qint64 maxPixels = 24'000'000; // A4 at 400 dpi fits without scaling
    int maxSymbols = 16;
};

// The barcodes of a page image, 1-D codes and QR, in reading order (top to bottom, left to
// right). Only codes whose check digits and error correction verify are returned: a damaged,
// cropped or noisy code gives nothing rather than a wrong text. Texts have their control
// characters removed and their spaces trimmed; empty texts are left out. A null image gives
// nothing. Safe on any thread.
QVector<PageBarcode> readBarcodes(const QImage& page, const BarcodeReadLimits& limits = {});

} // namespace orvo
