/*
 * Paints an ImageDisplay inside a scroll area, centred while smaller than the viewport and
 * scrolled when larger. Zoom changes keep the picture point at the middle of the view. Each zoom
 * change restarts a single-shot timer that makes the smooth reduced copy once the zoom settles.
 * Mouse presses go first to the context menu, then to the annotation layer, then to hand panning.
 * Page Down and Page Up at the ends of the scroll range ask for another page.
 */
#include "image_canvas.h"

#include "annotation_layer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace orvo {

namespace {
// Long enough to pass over the intermediate steps of a dragged zoom bar.
constexpr int kReduceDelayMs = 120;
} // namespace

ImageCanvas::ImageCanvas(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName("gcDatabase");
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true);
    // paintEvent fills every exposed rectangle with the background first, so Qt need not clear the
    // viewport.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Each setZoom restarts the timer, so the copy is made only after 120 ms without a zoom
    // change.
    m_reduceTimer.setSingleShot(true);
    m_reduceTimer.setInterval(kReduceDelayMs);
    connect(&m_reduceTimer, &QTimer::timeout, this, [this] {
        m_display.makeReducedCopy();
        viewport()->update();
    });
}

void ImageCanvas::setImage(const QImage& image, const QSize& fullSize) {
    m_display.setImage(image, fullSize);
    // A new picture gets its reduced copy at once, without waiting for the timer.
    m_display.makeReducedCopy();
    updateScrollBars();
    // A new picture always starts at its top-left corner.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void ImageCanvas::sharpen(const QImage& image) {
    // Keeping the display's image size leaves the geometry alone, so zoom and scroll bars stay as
    // they are.
    m_display.setImage(image, m_display.imageSize());
    m_display.makeReducedCopy();
    viewport()->update();
}

void ImageCanvas::clearImage() {
    m_display.clear();
    updateScrollBars();
    viewport()->update();
}

void ImageCanvas::setZoom(int percent) {
    // With no picture, an unchanged zoom is still passed on to the display.
    if (percent == m_display.zoom() && !m_display.isNull())
        return;
    // The image point under the viewport centre is kept. For example, with an 800x600 view and the
    // point (500,400) at 200 % and no turn, the point maps to (1000,800) and the scroll bars
    // become 600 and 500. The scroll bars clamp these values to their range.
    const QPointF middle = QPointF(viewport()->rect().center()) - displayOrigin();
    const QPointF anchor = m_display.toImage(middle);
    m_display.setZoom(percent);
    updateScrollBars();
    if (!m_display.isNull()) {
        const QPointF moved = m_display.toDisplay().map(anchor);
        horizontalScrollBar()->setValue(qRound(moved.x() - viewport()->width() / 2.0));
        verticalScrollBar()->setValue(qRound(moved.y() - viewport()->height() / 2.0));
    }
    // The delayed copy is made only when the display reports its reduced copy as stale.
    if (m_display.reducedCopyStale())
        m_reduceTimer.start();
    viewport()->update();
}

void ImageCanvas::setOrientation(int code) {
    m_display.setOrientation(code);
    updateScrollBars();
    viewport()->update();
}

void ImageCanvas::setHandPanning(bool on) {
    m_handPanning = on;
    // Switching panning either way ends a drag in progress.
    m_dragging = false;
    updateCursor();
}

void ImageCanvas::setBackground(const QColor& colour) {
    m_background = colour;
    viewport()->update();
}

QPoint ImageCanvas::displayOrigin() const {
    const QSize d = m_display.displaySize();
    const QSize v = viewport()->size();
    // A picture smaller than the view sits in its middle; a larger one follows the scroll bars.
    const int x = d.width() < v.width() ? (v.width() - d.width()) / 2 : -horizontalScrollBar()->value();
    const int y = d.height() < v.height() ? (v.height() - d.height()) / 2 : -verticalScrollBar()->value();
    return {x, y};
}

QTransform ImageCanvas::imageToViewport() const {
    const QPoint origin = displayOrigin();
    // Image pixels are mapped to display pixels first, and then shifted by the origin.
    return m_display.toDisplay() * QTransform::fromTranslate(origin.x(), origin.y());
}

void ImageCanvas::setAnnotationLayer(AnnotationLayer* layer) {
    m_layer = layer;
    connect(layer, &AnnotationLayer::repaintNeeded, viewport(), qOverload<>(&QWidget::update));
}

double ImageCanvas::hitTolerance() const {
    // Four screen pixels in picture pixels: 2.0 at 200 % and 8.0 at 50 %. The qMax keeps a zoom of
    // 0 from dividing by zero.
    return 4.0 * 100.0 / qMax(1, m_display.zoom());
}

void ImageCanvas::updateScrollBars() {
    const QSize d = m_display.displaySize();
    const QSize v = viewport()->size();
    // The range is 0 when the picture fits. For example, a display 1200 wide in an 800-wide view
    // scrolls from 0 to 400.
    horizontalScrollBar()->setRange(0, qMax(0, d.width() - v.width()));
    verticalScrollBar()->setRange(0, qMax(0, d.height() - v.height()));
    horizontalScrollBar()->setPageStep(v.width());
    verticalScrollBar()->setPageStep(v.height());
    // One arrow step is a twentieth of the view, and at least one pixel.
    horizontalScrollBar()->setSingleStep(qMax(1, v.width() / 20));
    verticalScrollBar()->setSingleStep(qMax(1, v.height() / 20));
}

void ImageCanvas::updateCursor() {
    if (!m_handPanning)
        viewport()->unsetCursor();
    else
        viewport()->setCursor(m_dragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}

void ImageCanvas::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    p.fillRect(event->rect(), m_background);
    const QPoint origin = displayOrigin();
    p.translate(origin);
    // Only the exposed part is painted, with its rectangle moved into display coordinates.
    m_display.paint(p, QRectF(event->rect().translated(-origin)));
    if (m_layer && !m_display.isNull()) {
        // The clip is in viewport pixels, so it is set before the picture's zoom and scroll.
        p.resetTransform();
        p.setClipRect(event->rect());
        p.setTransform(imageToViewport());
        // The layer gets the inverse of the zoom factor, for example 0.5 at 200 %. The qMax keeps
        // a zoom of 0 from dividing by zero.
        m_layer->paint(p, 1.0 / qMax(0.01, m_display.zoom() / 100.0));
    }
}

void ImageCanvas::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    // Emitted after the scroll bars have their new ranges, so a refit sees the new view.
    Q_EMIT resized();
}

void ImageCanvas::scrollContentsBy(int, int) {
    // The origin comes from the scroll bar values, so a full repaint follows any scroll.
    viewport()->update();
}

void ImageCanvas::mousePressEvent(QMouseEvent* event) {
    // The viewport position is taken back to picture pixels by inverting the image-to-viewport
    // transform.
    const QPointF imagePoint = imageToViewport().inverted().map(event->position());
    // Outside hand panning, the right button always goes to the context menu, even over a mark.
    if (!m_handPanning && !m_display.isNull() && event->button() == Qt::RightButton) {
        Q_EMIT contextMenuWanted(event->globalPosition().toPoint(), imagePoint);
        return;
    }
    // When the layer takes the press, the scroll area never sees it.
    if (!m_handPanning && m_layer && event->button() == Qt::LeftButton && !m_display.isNull() &&
        m_layer->press(imagePoint, hitTolerance()))
        return;
    if (m_handPanning && event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragStart = event->position().toPoint();
        // The scroll values at the start are kept, so each move is measured from the start of the
        // drag and errors do not add up.
        m_scrollAtDragStart = {horizontalScrollBar()->value(), verticalScrollBar()->value()};
        updateCursor();
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void ImageCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_dragging) {
        const QPoint moved = pos - m_dragStart;
        // For example, dragging 30 pixels right from a scroll value of 200 sets it to 170, so the
        // picture follows the hand.
        horizontalScrollBar()->setValue(m_scrollAtDragStart.x() - moved.x());
        verticalScrollBar()->setValue(m_scrollAtDragStart.y() - moved.y());
    }
    if (!m_display.isNull())
        Q_EMIT pointerMoved(m_display.toImage(QPointF(pos - displayOrigin())));
    if (!m_handPanning && m_layer && (event->buttons() & Qt::LeftButton) && !m_display.isNull() &&
        m_layer->move(imageToViewport().inverted().map(event->position())))
        return;
    QAbstractScrollArea::mouseMoveEvent(event);
}

void ImageCanvas::mouseReleaseEvent(QMouseEvent* event) {
    // The layer gets the release first; a hand-panning drag is ended below.
    if (!m_handPanning && m_layer && event->button() == Qt::LeftButton && !m_display.isNull() &&
        m_layer->release(imageToViewport().inverted().map(event->position())))
        return;
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        updateCursor();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void ImageCanvas::keyPressEvent(QKeyEvent* event) {
    const QScrollBar* v = verticalScrollBar();
    // A picture that fits the view has a maximum of 0, so Page Down there moves straight on to the
    // next page.
    if (event->key() == Qt::Key_PageDown && v->value() >= v->maximum()) {
        Q_EMIT pastEnd();
        return;
    }
    if (event->key() == Qt::Key_PageUp && v->value() <= v->minimum()) {
        Q_EMIT pastStart();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

} // namespace orvo
