#include "image_display.h"

#include "mono_pixels.h"

#include <QPainter>

namespace orvo {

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

int fitZoom(const QSize& picture, const QSize& area, FitMode mode, int scrollBarWidth) {
    if (picture.isEmpty() || area.isEmpty())
        return 100;
    // Rounded down, so that the zoomed picture never passes the edge by a pixel.
    const auto across = [&](int width) { return int(qint64(qMax(1, width)) * 100 / picture.width()); };
    const int byWidth = across(area.width());
    if (mode == FitMode::Width) {
        const bool runsBelow = qRound(picture.height() * (byWidth / 100.0)) > area.height();
        return qMax(1, runsBelow ? across(area.width() - scrollBarWidth) : byWidth);
    }
    const int byHeight = int(qint64(area.height()) * 100 / picture.height());
    return qMax(1, qMin(byWidth, byHeight));
}

QSize turnedSize(const QSize& size, int code) {
    return (code == 6 || code == 8) ? size.transposed() : size;
}

int ZoomRule::zoomFor(const QSize& size) const {
    switch (choice) {
    case Choice::FitPage:
        return fitZoom(size, area, FitMode::Page);
    case Choice::FitWidth:
        return fitZoom(size, area, FitMode::Width, scrollBarWidth);
    case Choice::Default:
        // Only a picture that would not fit at the default zoom is made smaller.
        return qMin(zoom, fitZoom(size, area, FitMode::Page));
    case Choice::Fixed:
        break;
    }
    return zoom;
}

QImage displayFormat(const QImage& image) {
    // The painter and the smooth reduction work on these without converting the whole picture at
    // every paint; a picture already in its format is shared, not copied.
    if (image.isNull())
        return {};
    if (image.depth() == 1 && image.colorCount() == 2)
        // Fax pages stay at one bit a pixel: only the part in view is ever widened for the painter.
        return image.convertToFormat(QImage::Format_Mono);
    if (image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Grey pictures are kept at a byte a pixel. Telling a grey page stored in colour from a colour
    // one reads every pixel, which a picture of the screen's size, decoded small for a first view,
    // would not repay: it stays in colour and is drawn without converting. Grey formats and
    // palettes tell it at once.
    constexpr qint64 kScreenPixels = 2560 * 1600;
    const bool toldAtOnce = image.depth() <= 8 || image.format() == QImage::Format_Grayscale16;
    if ((toldAtOnce || qint64(image.width()) * image.height() > kScreenPixels) && image.isGrayscale())
        return image.convertToFormat(QImage::Format_Grayscale8);
    return image.convertToFormat(QImage::Format_RGB32);
}

namespace {

bool inDisplayFormat(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}

} // namespace

void ImageDisplay::setImage(const QImage& image, const QSize& fullSize) {
    m_fullSize = image.isNull() ? QSize() : fullSize.isValid() ? fullSize : image.size();
    // The decoding worker hands its pictures over formatted already; they are not looked through
    // again on the window's thread.
    m_source = inDisplayFormat(image) ? image : displayFormat(image);
    m_reduced = QImage();
    m_reducedZoom = 0;
}

void ImageDisplay::clear() {
    setImage(QImage());
}

void ImageDisplay::setZoom(int percent) {
    m_zoom = qMax(1, percent);
    if (!reductionWanted()) {
        m_reduced = QImage();
        m_reducedZoom = 0;
    }
    // A fax page is reduced straight from its bits in a few milliseconds: no need to wait.
    if (m_source.depth() == 1)
        makeReducedCopy();
}

void ImageDisplay::setOrientation(int code) {
    m_orientation = (code == 3 || code == 6 || code == 8) ? code : 1;
}

QSize ImageDisplay::unturnedDisplaySize() const {
    if (m_source.isNull())
        return {};
    const double z = m_zoom / 100.0;
    return {qMax(1, qRound(m_fullSize.width() * z)), qMax(1, qRound(m_fullSize.height() * z))};
}

QSize ImageDisplay::displaySize() const {
    return turnedSize(unturnedDisplaySize(), m_orientation);
}

QTransform ImageDisplay::toDisplay() const {
    if (m_source.isNull())
        return {};
    const QSize d = unturnedDisplaySize();
    return QTransform::fromScale(double(d.width()) / m_fullSize.width(),
                                 double(d.height()) / m_fullSize.height()) *
           orientationTransform(m_orientation, d);
}

QPointF ImageDisplay::toImage(const QPointF& displayPoint) const {
    return toDisplay().inverted().map(displayPoint);
}

bool ImageDisplay::reductionWanted() const {
    // A picture decoded small for a first view may already be no larger than the display.
    return !m_source.isNull() && m_zoom < 100 && unturnedDisplaySize().width() < m_source.width();
}

bool ImageDisplay::reducedCopyStale() const {
    return reductionWanted() && m_reducedZoom != m_zoom;
}

void ImageDisplay::makeReducedCopy() {
    if (!reducedCopyStale())
        return;
    m_reduced = m_source.depth() == 1
                    ? mono::reduce(m_source, unturnedDisplaySize())
                    : m_source.scaled(unturnedDisplaySize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_reducedZoom = m_zoom;
}

void ImageDisplay::paint(QPainter& painter, const QRectF& exposed) const {
    if (m_source.isNull())
        return;
    painter.save();
    painter.setClipRect(exposed);
    const QSize d = unturnedDisplaySize();
    // Below 100 % the reduced copy is drawn, exactly when it was made for this zoom.
    const QImage& picture = (reductionWanted() && !m_reduced.isNull()) ? m_reduced : m_source;
    const bool exact = picture.size() == d;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !exact);
    const QTransform toDisplay =
        QTransform::fromScale(double(d.width()) / picture.width(), double(d.height()) / picture.height()) *
        orientationTransform(m_orientation, d);
    painter.setTransform(toDisplay * painter.transform());
    drawPicture(painter, picture, toDisplay.inverted().mapRect(exposed));
    painter.restore();
}

void ImageDisplay::drawPicture(QPainter& painter, const QImage& picture, const QRectF& wanted) const {
    if (picture.depth() != 1) {
        painter.drawImage(0, 0, picture);
        return;
    }
    // The painter would widen the whole 1-bit picture at every paint; only the part wanted is.
    const QRect part = wanted.toAlignedRect().adjusted(-1, -1, 1, 1).intersected(picture.rect());
    if (part.isEmpty())
        return;
    const QRect covered = mono::widen(picture, part, m_widened);
    painter.drawImage(QPointF(covered.topLeft()), m_widened, QRectF(QPointF(0, 0), QSizeF(covered.size())));
}

void ImageDisplay::paintAround(QPainter& painter, const QRect& target, const QPointF& centre,
                               double scale) const {
    if (m_source.isNull() || scale <= 0)
        return;
    painter.save();
    painter.setClipRect(target);
    const QSizeF scaled(m_fullSize.width() * scale, m_fullSize.height() * scale);
    const QTransform t = QTransform::fromScale(scale, scale) * orientationTransform(m_orientation, scaled);
    const QPointF offset = QPointF(target.center()) - t.map(centre);
    // A picture decoded smaller than the file's size is stretched back to it.
    const QTransform fromSource = QTransform::fromScale(double(m_fullSize.width()) / m_source.width(),
                                                        double(m_fullSize.height()) / m_source.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale < 1.0);
    const QTransform before = painter.transform();
    const QTransform toTarget = fromSource * t * QTransform::fromTranslate(offset.x(), offset.y());
    painter.setTransform(toTarget * before);
    drawPicture(painter, m_source, toTarget.inverted().mapRect(QRectF(target)));
    painter.restore();
}

} // namespace orvo
