#include "annotation_mark.h"

namespace orvo {

namespace {

struct TypeName {
    AnnotationMark::Type type;
    const char* name;
};
constexpr TypeName kTypeNames[] = {
    {AnnotationMark::Type::Line, "line"},       {AnnotationMark::Type::Freehand, "freehand"},
    {AnnotationMark::Type::Arrow, "arrow"},     {AnnotationMark::Type::Rectangle, "rectangle"},
    {AnnotationMark::Type::Ellipse, "ellipse"}, {AnnotationMark::Type::Highlighter, "highlighter"},
    {AnnotationMark::Type::Text, "text"},       {AnnotationMark::Type::Note, "note"},
    {AnnotationMark::Type::Picture, "picture"},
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

QRectF AnnotationMark::bounds() const {
    const QRectF shape =
        points.isEmpty() ? rect : points.boundingRect().united(rect.isNull() ? QRectF() : rect);
    const double margin = penWidth / 2 + (type == Type::Arrow ? penWidth * 3 : 0) + 1;
    return shape.normalized().adjusted(-margin, -margin, margin, margin);
}

} // namespace orvo
