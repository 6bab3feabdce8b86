#include "page_render.h"

#include <QPainter>
#include <QPdfDocument>
#include <cmath>

namespace orvo::page_render {

namespace {

// The factor (at most 1) that brings a picture of w x h pixels within the bounds.
double boundingScale(double w, double h) {
    double scale = 1.0;
    if (w * h > double(kMaxPixels))
        scale = std::sqrt(double(kMaxPixels) / (w * h));
    return std::min({scale, kMaxSide / w, kMaxSide / h});
}

// w x h scaled, rounded down so that rounding never passes a bound; no side below one pixel.
QSize scaledSize(double w, double h, double scale) {
    QSize size(std::max(1, int(w * scale)), std::max(1, int(h * scale)));
    if (qint64(size.width()) * size.height() > kMaxPixels) // what the floating point left over
        size.width() > size.height() ? size.rwidth()-- : size.rheight()--;
    return size;
}

} // namespace

QSize sizeFor(const QSizeF& points, double dpi, double* usedDpi) {
    const double w = points.width() * dpi / 72.0, h = points.height() * dpi / 72.0;
    if (!std::isfinite(w) || !std::isfinite(h) || w < 0.5 || h < 0.5)
        return {};
    const double scale = boundingScale(w, h);
    if (usedDpi)
        *usedDpi = dpi * scale;
    return scaledSize(w, h, scale);
}

QImage render(QPdfDocument& doc, int page, const QSize& size) {
    if (size.isEmpty() || size.width() > kMaxSide || size.height() > kMaxSide ||
        qint64(size.width()) * size.height() > kMaxPixels)
        return {};
    QImage image = doc.render(page, size);
    if (image.isNull())
        return {};
    // The page comes transparent where nothing is drawn: white paper goes underneath, in place.
    {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        painter.fillRect(image.rect(), Qt::white);
    }
    image.convertTo(QImage::Format_RGB32);
    return image;
}

QImage withinBounds(const QImage& picture) {
    if (picture.isNull())
        return picture;
    const double scale = boundingScale(picture.width(), picture.height());
    if (scale >= 1.0)
        return picture;
    QImage out = picture.scaled(scaledSize(picture.width(), picture.height(), scale), Qt::IgnoreAspectRatio,
                                Qt::SmoothTransformation);
    out.setDotsPerMeterX(std::max(1, qRound(picture.dotsPerMeterX() * scale)));
    out.setDotsPerMeterY(std::max(1, qRound(picture.dotsPerMeterY() * scale)));
    return out;
}

} // namespace orvo::page_render
