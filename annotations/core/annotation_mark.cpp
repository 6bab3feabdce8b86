/*
 * Holds what belongs to a single mark outside its drawing. A single table maps each mark type to
 * its name in the file and back, and there are per-kind defaults for fill colour and font face. It
 * also gathers the boxes that redactions cover and works out a mark's padded bounds for hit tests
 * and repaints.
 */
#include "annotation_mark.h"

namespace orvo {

namespace {

struct TypeName {
    AnnotationMark::Type type;
    const char* name;
};
// Both directions walk this table, so a type left out of it would be written with an empty name
// and skipped on reading.
constexpr TypeName kTypeNames[] = {
    {AnnotationMark::Type::Line, "line"},       {AnnotationMark::Type::Freehand, "freehand"},
    {AnnotationMark::Type::Arrow, "arrow"},     {AnnotationMark::Type::Rectangle, "rectangle"},
    {AnnotationMark::Type::Ellipse, "ellipse"}, {AnnotationMark::Type::Highlighter, "highlighter"},
    {AnnotationMark::Type::Text, "text"},       {AnnotationMark::Type::Note, "note"},
    {AnnotationMark::Type::Picture, "picture"}, {AnnotationMark::Type::Redaction, "redaction"},
};

} // namespace

QString markTypeName(AnnotationMark::Type type) {
    for (const TypeName& t : kTypeNames)
        if (t.type == type)
            return QString::fromLatin1(t.name);
    return {};
}

bool markTypeFromName(const QString& name, AnnotationMark::Type* type) {
    for (const TypeName& t : kTypeNames)
        if (name == QLatin1String(t.name)) {
            *type = t.type;
            return true;
        }
    return false;
}

// Boxes are normalized so that one drawn with a negative width or height still counts. Boxes with
// no area are left out.
QList<QRectF> redactedAreas(const QList<AnnotationMark>& marks) {
    QList<QRectF> areas;
    for (const AnnotationMark& m : marks)
        if (m.type == AnnotationMark::Type::Redaction && !m.rect.normalized().isEmpty())
            areas.append(m.rect.normalized());
    return areas;
}

QColor redactionColour(const AnnotationMark& mark) {
    // Alpha is forced to 255 whatever the fill holds, e.g. #80ff0000 becomes opaque #ff0000.
    QColor colour = mark.fill.isValid() ? mark.fill : QColor(Qt::black);
    colour.setAlpha(255);
    return colour;
}

QColor markFill(const AnnotationMark& mark) {
    switch (mark.type) {
    case AnnotationMark::Type::Highlighter:
        return mark.fill.isValid() ? mark.fill : QColor(255, 255, 0);
    case AnnotationMark::Type::Note:
        return mark.fill.isValid() ? mark.fill : QColor(255, 255, 160);
    case AnnotationMark::Type::Redaction:
        return redactionColour(mark);
    default:
        return mark.fill;
    }
}

QString markFontFamily(const AnnotationMark& mark) {
    return mark.fontFamily.isEmpty() ? QStringLiteral("DejaVu Sans") : mark.fontFamily;
}

QRectF AnnotationMark::bounds() const {
    // With points, their bounds are joined with the rect unless it is null. A null rect is turned
    // into an explicitly default QRectF before the union.
    const QRectF shape =
        points.isEmpty() ? rect : points.boundingRect().united(rect.isNull() ? QRectF() : rect);
    // Half the pen plus one pixel, and for arrows three pen widths more for the head. Width 4
    // gives 2 + 12 + 1 = 15 for an arrow and 3 for a line.
    const double margin = penWidth / 2 + (type == Type::Arrow ? penWidth * 3 : 0) + 1;
    return shape.normalized().adjusted(-margin, -margin, margin, margin);
}

} // namespace orvo
