#include "barcode_reader.h"

#include <ZXing/ReadBarcode.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <exception>

namespace orvo {

namespace {

QString cleanText(const std::string& utf8) {
    QString text = QString::fromStdString(utf8);
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return text.trimmed();
}

QImage scaledWithin(const QImage& image, qint64 maxPixels, Qt::TransformationMode mode) {
    const qint64 pixels = qint64(image.width()) * image.height();
    if (maxPixels <= 0 || pixels <= maxPixels)
        return image;
    const double scale = std::sqrt(double(maxPixels) / double(pixels));
    return image.scaled(std::max(1, int(image.width() * scale)), std::max(1, int(image.height() * scale)),
                        Qt::IgnoreAspectRatio, mode);
}

// The page in 8-bit grey with at most `maxPixels` pixels. A picture far too large is thinned out
// before its grey copy is made, so the copy never needs more than a few times the limit.
QImage greyPage(const QImage& page, qint64 maxPixels) {
    const QImage source = scaledWithin(page, 4 * maxPixels, Qt::FastTransformation);
    return scaledWithin(source.convertToFormat(QImage::Format_Grayscale8), maxPixels, Qt::SmoothTransformation);
}

struct Found {
    PageBarcode code;
    QRect box;
};

QRect boxOf(const ZXing::Result& result) {
    const auto& corners = result.position();
    int left = corners[0].x, right = left, top = corners[0].y, bottom = top;
    for (int i = 1; i < 4; ++i) {
        left = std::min(left, corners[i].x);
        right = std::max(right, corners[i].x);
        top = std::min(top, corners[i].y);
        bottom = std::max(bottom, corners[i].y);
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

ZXing::Results read(const QImage& grey, ZXing::BarcodeFormats formats, int maxSymbols, bool tryDownscale) {
    ZXing::DecodeHints hints;
    hints.setFormats(formats);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    hints.setTryDownscale(tryDownscale);
    hints.setReturnErrors(false);
    hints.setMaxNumberOfSymbols(uint8_t(std::clamp(maxSymbols, 1, 255)));
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    try {
        return ZXing::ReadBarcodes(view, hints);
    } catch (const std::exception&) {
        return {}; // a page the reader chokes on has no barcodes
    }
}

void add(QVector<Found>& found, const ZXing::Result& result) {
    if (!result.isValid())
        return;
    const QString text = cleanText(result.text());
    if (!text.isEmpty())
        found.append({{text, QString::fromLatin1(ZXing::ToString(result.format()))}, boxOf(result)});
}

// The linear codes, one at a time: the library merges two finds of the same linear code in a way
// that aborts the program in the packaged build, so each read asks for one code only, and the
// code found is painted over before the next read.
void readLinear(QImage grey, int maxSymbols, QVector<Found>& found) {
    for (int round = 0; round < maxSymbols; ++round) {
        const ZXing::Results results = read(grey, ZXing::BarcodeFormat::LinearCodes, 1, false);
        if (results.empty() || !results.front().isValid())
            return;
        const ZXing::Result& result = results.front();
        add(found, result);
        // The rows read may be only part of the bars' height: cover the bars' whole length across.
        QRect box = boxOf(result);
        const bool across = box.width() >= box.height();
        const int length = across ? box.width() : box.height();
        box = across ? box.adjusted(-length / 20, -length / 2, length / 20, length / 2)
                     : box.adjusted(-length / 2, -length / 20, length / 2, length / 20);
        QPainter(&grey).fillRect(box, Qt::white);
    }
}

} // namespace

QVector<PageBarcode> readBarcodes(const QImage& page, const BarcodeReadLimits& limits) {
    QVector<PageBarcode> codes;
    if (page.isNull() || limits.maxSymbols < 1)
        return codes;
    const QImage grey = greyPage(page, limits.maxPixels);
    if (grey.isNull())
        return codes;

    QVector<Found> found;
    readLinear(grey, limits.maxSymbols, found);
    for (const ZXing::Result& result : read(grey, ZXing::BarcodeFormat::QRCode, limits.maxSymbols, true))
        add(found, result);

    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.box.top() != b.box.top() ? a.box.top() < b.box.top() : a.box.left() < b.box.left();
    });
    for (const Found& f : found)
        if (!codes.contains(f.code) && codes.size() < limits.maxSymbols)
            codes.append(f.code);
    return codes;
}

} // namespace orvo
