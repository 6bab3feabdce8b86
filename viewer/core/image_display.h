#pragma once

#include <QImage>
#include <QTransform>

class QPainter;

namespace orvo {

// Maps a picture of `size` (in pixels) into the orientation given by a TIFF orientation code:
// 1 as it is, 6 turned a quarter clockwise, 3 half a turn, 8 a quarter anticlockwise. The result
// keeps the picture at the origin. Other codes are taken as 1.
QTransform orientationTransform(int code, const QSizeF& size);

// How a picture is fitted into the view: whole, or across its width (scrolling down).
enum class FitMode { Page, Width };

// The largest whole zoom in percent at which a picture of `picture` pixels, as turned on the
// screen, fits into `area`. Fitted to its width, a picture that then runs below the area needs a
// vertical scroll bar, which takes `scrollBarWidth` pixels of the width. At least 1.
int fitZoom(const QSize& picture, const QSize& area, FitMode mode, int scrollBarWidth = 0);

// The size of a picture of `size` pixels on the screen, turned by a TIFF orientation code.
QSize turnedSize(const QSize& size, int code);

// The picture in the format the display keeps it in: fax pages at one bit a pixel, grey pictures at
// one byte (a grey page in a colour format only when it is larger than a screen), the rest at four
// bytes. The decoding worker converts with this, so that the window's thread has nothing left to
// convert.
QImage displayFormat(const QImage& image);

// How the zoom of a newly shown picture is chosen: a plain value, so that the decoding worker can
// decode a picture only as large as the view will show it.
struct ZoomRule {
    enum class Choice {
        Default, // the default zoom, or fitted to the page when that would not fit the view
        FitPage,
        FitWidth,
        Fixed, // the zoom the user chose
    };
    Choice choice = Choice::Fixed;
    int zoom = 100; // the default zoom (Default) or the one chosen (Fixed)
    QSize area;     // the view the picture is shown in
    int scrollBarWidth = 0;

    // The zoom for a picture of `size` pixels as turned on the screen.
    int zoomFor(const QSize& size) const;
};

// An image as the viewer shows it: decoded once, then zoomed and turned for display only. Large
// scans stay smooth because nothing is decoded again, the painter works only on the part in view,
// and below 100 % a smoothly reduced copy is drawn, made once per zoom.
class ImageDisplay {
public:
    // `fullSize` is the picture's size in the file when `image` is smaller than that (decoded for
    // a zoom below 100 %, or the stored thumbnail standing in until the decode); the display then
    // works in the file's pixels all the same.
    void setImage(const QImage& image, const QSize& fullSize = QSize());
    void clear();
    bool isNull() const { return m_source.isNull(); }
    QSize imageSize() const { return m_fullSize; }
    // Whether the picture was decoded at the file's full size.
    bool fullResolution() const { return m_source.size() == m_fullSize; }
    QSize decodedSize() const { return m_source.size(); }

    void setZoom(int percent);
    int zoom() const { return m_zoom; }
    void setOrientation(int code);
    int orientation() const { return m_orientation; }

    // The size of the zoomed and turned picture on the screen.
    QSize displaySize() const;
    // Picture pixels to display pixels, and back.
    QTransform toDisplay() const;
    QPointF toImage(const QPointF& displayPoint) const;

    // Paints the part `exposed` of the display (display coordinates; the painter has display (0,0)
    // at its origin).
    void paint(QPainter& painter, const QRectF& exposed) const;
    // Paints the picture around the picture point `centre` into `target`, at `scale` screen pixels
    // per picture pixel, turned like the display (the magnifier).
    void paintAround(QPainter& painter, const QRect& target, const QPointF& centre, double scale) const;

    // Whether the reduced copy for the current zoom is still to be made. Until it is, the display
    // is drawn from the nearest copy there is, which is quick but less sharp.
    bool reducedCopyStale() const;
    void makeReducedCopy();

private:
    QSize unturnedDisplaySize() const;
    bool reductionWanted() const;
    // Draws the picture at the origin of the painter's transform; `wanted` is the part in view, in
    // picture pixels.
    void drawPicture(QPainter& painter, const QImage& picture, const QRectF& wanted) const;

    QImage m_source;  // the decoded picture in a format the painter draws directly
    QSize m_fullSize; // the picture's size in the file
    QImage m_reduced; // the source smoothly reduced to the zoom m_reducedZoom (below 100 %)
    int m_reducedZoom = 0;
    mutable QImage m_widened; // the part of a 1-bit picture in view, widened for the painter
    int m_zoom = 100;
    int m_orientation = 1;
};

} // namespace orvo
