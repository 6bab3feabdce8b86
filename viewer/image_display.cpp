/*
 * Keeps a picture in a pixel format that paints quickly and maps it onto the screen at a zoom and
 * one of four turns. setZoom and setOrientation only store values. Below 100 % paint draws the
 * reduced copy, and after a zoom change it keeps stretching the older copy until makeReducedCopy
 * renews it. toDisplay combines scale and turn, and toImage inverts it. paintAround draws the
 * source at any scale with one picture point centred in a rectangle.
 */
#include "image_display.h"

#include <QPainter>

namespace orvo {

// Takes the unturned size: 6 is a quarter turn clockwise, 3 a half turn, 8 a quarter turn back,
// and anything else is the identity. Example for 6 with a 200×100 box: (0,0) goes to (100,0) and
// (200,100) to (0,200), filling 100×200.
QTransform orientationTransform(int code, const QSizeF& size) {
    switch (code) {
    case 6:
        return QTransform(0, 1, -1, 0, size.height(), 0);
    case 3:
        return QTransform(-1, 0, 0, -1, size.width(), size.height());
    case 8:
        return QTransform(0, -1, 1, 0, 0, size.width());
    default:
        return {};
    }
}

void ImageDisplay::setImage(const QImage& image) {
    // Fax and grey pictures are kept at one byte a pixel, colour at four: the painter and the
    // smooth reduction work on these without converting the whole picture at every paint.
    if (image.isNull())
        m_source = QImage();
    else if (image.hasAlphaChannel())
        m_source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    else if (image.isGrayscale())
        m_source = image.convertToFormat(QImage::Format_Grayscale8);
    else
        m_source = image.convertToFormat(QImage::Format_RGB32);
    m_reduced = QImage();
    m_reducedZoom = 0;
}

void ImageDisplay::clear() {
    setImage(QImage());
}

void ImageDisplay::setZoom(int percent) {
    m_zoom = qMax(1, percent);
}

void ImageDisplay::setOrientation(int code) {
    // Any other code falls back to 1, the unturned view.
    m_orientation = (code == 3 || code == 6 || code == 8) ? code : 1;
}

QSize ImageDisplay::unturnedDisplaySize() const {
    if (m_source.isNull())
        return {};
    const double z = m_zoom / 100.0;
    // Each side keeps at least one pixel: 3 pixels at 10 % would round to 0 and become 1.
    return {qMax(1, qRound(m_source.width() * z)), qMax(1, qRound(m_source.height() * z))};
}

QSize ImageDisplay::displaySize() const {
    const QSize s = unturnedDisplaySize();
    return (m_orientation == 6 || m_orientation == 8) ? s.transposed() : s;
}

QTransform ImageDisplay::toDisplay() const {
    if (m_source.isNull())
        return {};
    const QSize d = unturnedDisplaySize();
    // Scales by the rounded display size over the source size rather than by m_zoom, so the
    // picture fills displaySize exactly.
    return QTransform::fromScale(double(d.width()) / m_source.width(),
                                 double(d.height()) / m_source.height()) *
           orientationTransform(m_orientation, d);
}

QPointF ImageDisplay::toImage(const QPointF& displayPoint) const {
    return toDisplay().inverted().map(displayPoint);
}

bool ImageDisplay::reducedCopyStale() const {
    return !m_source.isNull() && m_zoom < 100 && m_reducedZoom != m_zoom;
}

void ImageDisplay::makeReducedCopy() {
    if (!reducedCopyStale())
        return;
    // The copy stays unturned, so a new orientation does not make it stale.
    m_reduced = m_source.scaled(unturnedDisplaySize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_reducedZoom = m_zoom;
}

void ImageDisplay::paint(QPainter& painter, const QRectF& exposed) const {
    if (m_source.isNull())
        return;
    painter.save();
    painter.setClipRect(exposed);
    const QSize d = unturnedDisplaySize();
    // Below 100 % the reduced copy is drawn, exactly when it was made for this zoom.
    const QImage& picture = (m_zoom < 100 && !m_reduced.isNull()) ? m_reduced : m_source;
    const bool exact = picture.size() == d;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !exact);
    painter.setTransform(
        QTransform::fromScale(double(d.width()) / picture.width(), double(d.height()) / picture.height()) *
        orientationTransform(m_orientation, d) * painter.transform());
    painter.drawImage(0, 0, picture);
    painter.restore();
}

void ImageDisplay::paintAround(QPainter& painter, const QRect& target, const QPointF& centre,
                               double scale) const {
    if (m_source.isNull() || scale <= 0)
        return;
    painter.save();
    painter.setClipRect(target);
    const QSizeF scaled(m_source.width() * scale, m_source.height() * scale);
    const QTransform t = QTransform::fromScale(scale, scale) * orientationTransform(m_orientation, scaled);
    // Puts the given picture point on the target's centre: at scale 2 with no turn, (10,10) maps
    // to (20,20), and a target centred at (50,50) gives the offset (30,30).
    const QPointF offset = QPointF(target.center()) - t.map(centre);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale < 1.0);
    painter.setTransform(t * QTransform::fromTranslate(offset.x(), offset.y()) * painter.transform());
    painter.drawImage(0, 0, m_source);
    painter.restore();
}

} // namespace orvo
