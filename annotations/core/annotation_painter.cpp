/*
 * Paints marks with QPainter, finds the mark under a point and burns marks into a copy of an
 * image. paint draws the marks in list order, so later marks lie on top; markAt therefore searches
 * from the end to find the topmost mark. burnIn paints onto an RGB32 copy with the same paint
 * routine used on screen, so the screen and the burnt copy match.
 */
#include "annotation_painter.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace orvo::annotations {

namespace {

QPen markPen(const AnnotationMark& m) {
    // An invalid pen colour draws as transparent.
    QPen pen(m.pen.isValid() ? m.pen : QColor(Qt::transparent), m.penWidth, Qt::SolidLine, Qt::RoundCap,
             Qt::RoundJoin);
    // A width of 0 would make QPen a one-pixel cosmetic line, so no pen is used at all.
    if (m.penWidth <= 0)
        pen.setStyle(Qt::NoPen);
    return pen;
}

QFont markFont(const AnnotationMark& m) {
    QFont font(markFontFamily(m));
    // Rounded to whole pixels and at least 1, e.g. a size of 0.4 becomes 1.
    font.setPixelSize(qMax(1, qRound(m.fontSize)));
    return font;
}

// The arrow's head: two strokes back from the tip, long in proportion to the line's width.
QPolygonF arrowHead(const QPointF& from, const QPointF& tip, double width) {
    // The head's length is at least 10 pixels and otherwise five pen widths: width 3 gives 15.
    // Each wing turns π/7 to one side of the line's direction, measured back from the tip.
    const double angle = std::atan2(tip.y() - from.y(), tip.x() - from.x());
    const double length = qMax(10.0, width * 5);
    const auto wing = [&](double turn) {
        return tip - QPointF(std::cos(angle + turn) * length, std::sin(angle + turn) * length);
    };
    return QPolygonF({wing(M_PI / 7), tip, wing(-M_PI / 7)});
}

// The outline a click must come near to hit the mark.
QPainterPath hitShape(const AnnotationMark& m, double tolerance) {
    QPainterPath path;
    switch (m.type) {
    case AnnotationMark::Type::Line:
    case AnnotationMark::Type::Arrow:
    // Lines, arrows and freehand strokes hit within a band of penWidth + 2 × tolerance around the
    // points. Width 3 and tolerance 4 give an 11-pixel band, 5.5 pixels on each side.
    case AnnotationMark::Type::Freehand: {
        path.addPolygon(m.points);
        QPainterPathStroker stroker;
        stroker.setWidth(m.penWidth + 2 * tolerance);
        return stroker.createStroke(path);
    }
    case AnnotationMark::Type::Ellipse:
        // The whole inside of the ellipse counts as a hit, not just its outline.
        path.addEllipse(m.rect.normalized().adjusted(-tolerance, -tolerance, tolerance, tolerance));
        return path;
    // Every box-shaped kind (rectangle, highlighter, text, note, picture, redaction) hits anywhere
    // inside its box grown by the tolerance.
    default:
        path.addRect(m.rect.normalized().adjusted(-tolerance, -tolerance, tolerance, tolerance));
        return path;
    }
}

} // namespace

void paint(QPainter& painter, const QList<AnnotationMark>& marks) {
    // Saved and restored around the loop, so the caller's painter leaves with its pen, brush,
    // hints and composition unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const AnnotationMark& m : marks) {
        painter.setPen(markPen(m));
        // The brush comes only from a valid fill. Highlighters and notes pass markFill explicitly,
        // so their default colours apply even without one.
        painter.setBrush(m.fill.isValid() ? QBrush(m.fill) : QBrush(Qt::NoBrush));
        const QRectF box = m.rect.normalized();
        switch (m.type) {
        case AnnotationMark::Type::Line:
            if (m.points.size() >= 2)
                painter.drawLine(m.points[0], m.points[1]);
            break;
        case AnnotationMark::Type::Arrow:
            if (m.points.size() >= 2) {
                painter.drawLine(m.points[0], m.points[1]);
                painter.drawPolyline(arrowHead(m.points[0], m.points[1], m.penWidth));
            }
            break;
        case AnnotationMark::Type::Freehand:
            painter.drawPolyline(m.points);
            break;
        case AnnotationMark::Type::Rectangle:
            painter.drawRect(box);
            break;
        case AnnotationMark::Type::Ellipse:
            painter.drawEllipse(box);
            break;
        case AnnotationMark::Type::Highlighter:
            // The marker's ink lets the writing beneath show through.
            painter.save();
            // With multiply blending, yellow over white stays yellow and black text stays black.
            painter.setCompositionMode(QPainter::CompositionMode_Multiply);
            painter.fillRect(box, markFill(m));
            painter.restore();
            break;
        case AnnotationMark::Type::Note:
            // The note's paper is filled first, then outlined with the mark's pen, and then the
            // text is drawn through the fall-through.
            painter.fillRect(box, markFill(m));
            painter.drawRect(box);
            Q_FALLTHROUGH();
        case AnnotationMark::Type::Text:
            painter.setFont(markFont(m));
            // Text uses the pen colour at full width, or black when the pen is invalid, replacing
            // the pen set from markPen.
            painter.setPen(m.pen.isValid() ? m.pen : QColor(Qt::black));
            // Inset on the left and right by a quarter of the font size: size 24 leaves 6 pixels
            // each side.
            painter.drawText(box.adjusted(m.fontSize / 4, 0, -m.fontSize / 4, 0),
                             Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m.text);
            break;
        case AnnotationMark::Type::Redaction:
            // Opaque over every pixel it touches, without smoothing at its edges: no pixel beneath
            // stays even half visible.
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, false);
            // Source mode replaces the pixels, alpha included, rather than blending over them.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            // The box is rounded outward to whole pixels: a box from 10.3 to 20.6 covers 10 to 21.
            painter.fillRect(QRectF(QPointF(std::floor(box.left()), std::floor(box.top())),
                                    QPointF(std::ceil(box.right()), std::ceil(box.bottom()))),
                             redactionColour(m));
            painter.restore();
            break;
        case AnnotationMark::Type::Picture: {
            // Bytes that do not decode as PNG draw nothing.
            QImage picture = QImage::fromData(m.picture, "PNG");
            if (picture.isNull())
                break;
            if (m.transparent) {
                // White parts of the picture let the image beneath show.
                picture = picture.convertToFormat(QImage::Format_ARGB32);
                for (int y = 0; y < picture.height(); ++y) {
                    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
                    for (int x = 0; x < picture.width(); ++x)
                        if ((row[x] & 0xFFFFFF) == 0xFFFFFF)
                            row[x] = 0;
                }
            }
            // The picture is stretched to fill the normalized box.
            painter.drawImage(box, picture);
            break;
        }
        }
    }
    painter.restore();
}

int markAt(const QList<AnnotationMark>& marks, const QPointF& point, double tolerance) {
    // Searched from the end because later marks are drawn on top.
    for (int i = int(marks.size()) - 1; i >= 0; --i)
        if (hitShape(marks[i], tolerance).contains(point))
            return i;
    return -1;
}

QImage burnIn(const QImage& image, const QList<AnnotationMark>& marks) {
    // Without a QGuiApplication the first font would end the program.
    const bool withText = std::any_of(marks.begin(), marks.end(), [](const AnnotationMark& m) {
        return m.type == AnnotationMark::Type::Text || m.type == AnnotationMark::Type::Note;
    });
    if (withText && !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    // RGB32 has no alpha, so a transparent source becomes opaque. A null source gives a null copy.
    QImage copy = image.convertToFormat(QImage::Format_RGB32);
    if (copy.isNull())
        return {};
    QPainter painter(&copy);
    paint(painter, marks);
    // The painter is ended before the copy is returned, so all drawing has reached it.
    painter.end();
    return copy;
}

} // namespace orvo::annotations
