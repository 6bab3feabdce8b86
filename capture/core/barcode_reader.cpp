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
    QImage source = scaledWithin(page, 4 * maxPixels, Qt::FastTransformation);
    if (source.hasAlphaChannel()) { // transparent paper is white paper
        QImage flat(source.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, source);
        source = flat;
    }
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

bool dark(const QImage& grey, int x, int y) {
    return grey.constScanLine(y)[x] < 128;
}

// The bars of a linear code found in `box` (which may cover only the few lines read) stretched
// over their whole height: lines beside it are taken in while they still show the same bars.
QRect barsOf(const QImage& grey, QRect box) {
    box &= grey.rect();
    if (box.isEmpty())
        return box;
    const bool across = box.width() >= box.height();
    const int length = across ? box.width() : box.height();
    const int middle = across ? box.center().y() : box.center().x();
    const int end = across ? grey.height() : grey.width();
    const auto at = [&](int line, int step) {
        return across ? dark(grey, box.left() + step, line) : dark(grey, line, box.top() + step);
    };
    const auto sameBars = [&](int line) {
        int differing = 0;
        for (int step = 0; step < length; ++step)
            differing += at(line, step) != at(middle, step);
        return differing * 10 < length; // within a tenth: the same bars, a little noisy
    };
    int first = middle, last = middle;
    while (first > 0 && sameBars(first - 1))
        --first;
    while (last < end - 1 && sameBars(last + 1))
        ++last;
    const int margin = length / 20;
    return across ? QRect(box.left() - margin, std::min(first, box.top()), length + 2 * margin,
                          std::max(last, box.bottom()) - std::min(first, box.top()) + 1)
                  : QRect(std::min(first, box.left()), box.top() - margin,
                          std::max(last, box.right()) - std::min(first, box.left()) + 1, length + 2 * margin);
}

// The linear codes, one at a time: the library merges two finds of the same linear code in a way
// that aborts the program in the packaged build, so each read asks for one code only, and the
// bars of the code found are painted over before the next read.
void readLinear(QImage grey, int maxSymbols, QVector<Found>& found) {
    for (int round = 0; round < maxSymbols; ++round) {
        const ZXing::Results results = read(grey, ZXing::BarcodeFormat::LinearCodes, 1, false);
        if (results.empty() || !results.front().isValid())
            return;
        const ZXing::Result& result = results.front();
        add(found, result);
        QPainter(&grey).fillRect(barsOf(grey, boxOf(result)), Qt::white);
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
