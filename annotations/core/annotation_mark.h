#pragma once

#include <QByteArray>
#include <QColor>
#include <QPolygonF>
#include <QRectF>
#include <QString>

namespace orvo {

// One mark drawn over an image. Its geometry is in the image's own pixels, so that the marks sit
// on the same spot at every zoom and turn of the display, and when they are burnt into a copy.
struct AnnotationMark {
    enum class Type { Line, Freehand, Arrow, Rectangle, Ellipse, Highlighter, Text, Note, Picture };

    Type type = Type::Line;
    QPolygonF points;         // line and arrow: two points; freehand: the stroke
    QRectF rect;              // the box of shapes, highlighters, texts, notes and pictures
    QColor pen = Qt::red;     // outline, stroke and text colour
    double penWidth = 3;      // in image pixels
    QColor fill;              // invalid: not filled (the highlighter's colour is its fill)
    QString text;             // text and note marks
    double fontSize = 24;     // in image pixels
    QByteArray picture;       // a picture mark's image, as PNG
    bool transparent = false; // a picture mark's white shows the image beneath

    // The area the mark covers, for hit tests and repaints.
    QRectF bounds() const;
    bool operator==(const AnnotationMark& other) const = default;
};

// The name a mark type has in the annotation file, and back; unknown names give nothing.
QString markTypeName(AnnotationMark::Type type);
bool markTypeFromName(const QString& name, AnnotationMark::Type* type);

} // namespace orvo
