#pragma once

#include "image_display.h"

#include <QAbstractScrollArea>
#include <QTimer>

namespace orvo {

class AnnotationLayer;

// The image control of the viewer page: shows one decoded picture zoomed and turned, centred on
// the background colour, scrolled with the scroll bars or, in hand panning, by dragging.
class ImageCanvas : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ImageCanvas(QWidget* parent = nullptr);

    // `fullSize`: see ImageDisplay::setImage.
    void setImage(const QImage& image, const QSize& fullSize = QSize());
    // Puts a sharper decode of the same picture in place, keeping zoom and scroll position.
    void sharpen(const QImage& image);
    void clearImage();
    bool hasImage() const { return !m_display.isNull(); }
    const ImageDisplay& display() const { return m_display; }

    // Zooms about the middle of the view, so the part looked at stays in view.
    void setZoom(int percent);
    int zoom() const { return m_display.zoom(); }
    void setOrientation(int code);
    int orientation() const { return m_display.orientation(); }
    void setHandPanning(bool on);
    bool handPanning() const { return m_handPanning; }
    void setBackground(const QColor& colour);
    QColor background() const { return m_background; }

    // Where picture pixel (0,0) of the display is in the viewport.
    QPoint displayOrigin() const;
    // Picture pixels to viewport pixels.
    QTransform imageToViewport() const;

    // The marks drawn over the picture; in edit mode the layer also takes the left mouse button.
    void setAnnotationLayer(AnnotationLayer* layer);
    // How near, in picture pixels, a click must come to a mark to take it: a few screen pixels.
    double hitTolerance() const;

Q_SIGNALS:
    // The picture point under the mouse, for the magnifier.
    void pointerMoved(const QPointF& imagePoint);
    // Page Down at the foot of the picture, Page Up at its head: the next or previous page is wanted.
    void pastEnd();
    void pastStart();
    // The right button was pressed over the picture point (outside hand panning).
    void contextMenuWanted(const QPoint& globalPos, const QPointF& imagePoint);
    // The view changed its size: a fitted picture is fitted again.
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateScrollBars();
    void updateCursor();

    ImageDisplay m_display;
    AnnotationLayer* m_layer = nullptr;
    QTimer m_reduceTimer; // makes the smooth reduced copy once the zoom has settled
    QColor m_background = QColor(0x80, 0x80, 0x80);
    bool m_handPanning = false;
    bool m_dragging = false;
    QPoint m_dragStart;
    QPoint m_scrollAtDragStart;
};

} // namespace orvo
