#include "barcode_reader.h"

#include <ZXing/ReadBarcode.h>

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

QImage greyWithin(const QImage& page, qint64 maxPixels) {
    QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    const qint64 pixels = qint64(grey.width()) * grey.height();
    if (maxPixels > 0 && pixels > maxPixels) {
        const double scale = std::sqrt(double(maxPixels) / double(pixels));
        grey = grey.scaled(std::max(1, int(grey.width() * scale)), std::max(1, int(grey.height() * scale)),
                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return grey;
}

} // namespace

QVector<PageBarcode> readBarcodes(const QImage& page, const BarcodeReadLimits& limits) {
    QVector<PageBarcode> found;
    if (page.isNull() || page.width() < 1 || page.height() < 1)
        return found;
    // A picture too large to convert at all is scaled before its grey copy is made.
    QImage source = page;
    const qint64 pixels = qint64(page.width()) * page.height();
    if (limits.maxPixels > 0 && pixels > 4 * limits.maxPixels) {
        const double scale = std::sqrt(double(limits.maxPixels) / double(pixels));
        source = page.scaled(std::max(1, int(page.width() * scale)), std::max(1, int(page.height() * scale)),
                             Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    const QImage grey = greyWithin(source, limits.maxPixels);
    if (grey.isNull())
        return found;

    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    struct Placed {
        PageBarcode code;
        int top, left;
    };
    QVector<Placed> placed;
    // Linear codes and QR codes are looked for in separate passes. The library's own merging of a
    // linear code found twice (at a second scale) aborts on an assertion in the packaged build, so
    // linear codes are read at the one scale given; QR codes are also tried smaller.
    for (const bool linear : {true, false}) {
        ZXing::DecodeHints hints;
        hints.setFormats(linear ? ZXing::BarcodeFormat::LinearCodes : ZXing::BarcodeFormat::QRCode);
        hints.setTryHarder(true);
        hints.setTryRotate(true);
        hints.setTryDownscale(!linear);
        hints.setReturnErrors(false);
        hints.setMaxNumberOfSymbols(uint8_t(std::clamp(limits.maxSymbols, 1, 255)));
        ZXing::Results results;
        try {
            results = ZXing::ReadBarcodes(view, hints);
        } catch (const std::exception&) {
            continue; // a page the reader chokes on has no barcodes of that kind
        }
        for (const ZXing::Result& result : results) {
            if (!result.isValid())
                continue;
            const QString text = cleanText(result.text());
            if (text.isEmpty())
                continue;
            const auto& box = result.position();
            int top = box[0].y, left = box[0].x;
            for (int i = 1; i < 4; ++i) {
                top = std::min(top, box[i].y);
                left = std::min(left, box[i].x);
            }
            const PageBarcode code{text, QString::fromLatin1(ZXing::ToString(result.format()))};
            const bool repeated = std::any_of(placed.cbegin(), placed.cend(),
                                              [&code](const Placed& p) { return p.code == code; });
            if (!repeated && placed.size() < limits.maxSymbols)
                placed.append({code, top, left});
        }
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    for (const Placed& p : placed)
        found.append(p.code);
    return found;
}

} // namespace orvo
