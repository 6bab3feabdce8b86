#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QString>

namespace orvo {

// One mark drawn over an image. Its geometry is in the image's own pixels, so that the marks sit
// on the same spot at every zoom and turn of the display, and when they are burnt into a copy.
struct AnnotationMark {
    enum class Type {
        Line,
        Freehand,
        Arrow,
        Rectangle,
        Ellipse,
        Highlighter,
        Text,
        Note,
        Picture,
        Redaction
    };

    Type type = Type::Line;
    QPolygonF points;         // line and arrow: two points; freehand: the stroke
    QRectF rect;              // the box of shapes, highlighters, texts, notes, pictures and redactions
    QColor pen = Qt::red;     // outline, stroke and text colour
    double penWidth = 3;      // in image pixels
    QColor fill;              // invalid: not filled (the highlighter's and the redaction's colour is
                              // their fill; a redaction is always opaque, black when invalid)
    QString text;             // text and note marks
    double fontSize = 24;     // in image pixels
    QString fontFamily;       // text and note marks; empty: the default face
    QByteArray picture;       // a picture mark's image, as PNG
    bool transparent = false; // a picture mark's white shows the image beneath

    // The area the mark covers, for hit tests and repaints.
    QRectF bounds() const;
    bool operator==(const AnnotationMark& other) const = default;
};

// The boxes that redaction marks black out, in image pixels: what lies beneath them never leaves
// the system, neither as pixels nor as words.
QList<QRectF> redactedAreas(const QList<AnnotationMark>& marks);

// The colour a redaction box is painted in: its fill made opaque, black when it has none.
QColor redactionColour(const AnnotationMark& mark);

// The colour a mark is filled with as it is painted: its own fill, or the one its kind has when
// it names none (the highlighter's yellow, the note's paper, the redaction's black); invalid for
// a shape without fill.
QColor markFill(const AnnotationMark& mark);

// The face a text or note is written in: its own, or the default face when it names none.
QString markFontFamily(const AnnotationMark& mark);

// The name a mark type has in the annotation file, and back; unknown names give nothing.
QString markTypeName(AnnotationMark::Type type);
bool markTypeFromName(const QString& name, AnnotationMark::Type* type);

} // namespace orvo
