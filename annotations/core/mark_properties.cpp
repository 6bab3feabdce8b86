/*
 * Decides which properties each kind of mark has. It records the difference between two marks as a
 * MarkChange and applies such a change to a mark. Both directions consult markProperties, so a
 * change never touches a property the mark's kind lacks. Values being applied are bounded with the
 * same limits the annotation reader uses.
 */
#include "mark_properties.h"

#include "annotation_format.h"
#include "mark_picture.h"

#include <algorithm>

namespace orvo {

// FillNone lets a fill be removed; FillAlpha lets it stay see-through.
MarkProperties markProperties(AnnotationMark::Type type) {
    using P = MarkProperty;
    switch (type) {
    case AnnotationMark::Type::Line:
    case AnnotationMark::Type::Arrow:
    case AnnotationMark::Type::Freehand:
        return P::Colour | P::Width;
    case AnnotationMark::Type::Rectangle:
    case AnnotationMark::Type::Ellipse:
        return P::Colour | P::Width | P::Fill | P::FillNone | P::FillAlpha;
    case AnnotationMark::Type::Highlighter:
        return P::Fill | P::FillAlpha;
    case AnnotationMark::Type::Text:
        return P::Colour | P::Font | P::Text;
    case AnnotationMark::Type::Note:
        return P::Colour | P::Width | P::Fill | P::FillAlpha | P::Font | P::Text;
    case AnnotationMark::Type::Picture:
        return P::Picture;
    case AnnotationMark::Type::Redaction:
        // Always filled and opaque: a box one could see through would hide nothing.
        return P::Fill;
    }
    return {};
}

bool MarkChange::isEmpty() const {
    // Empty when no optional member is set, because every member compares equal to a default
    // MarkChange.
    return *this == MarkChange{};
}

MarkChange changeBetween(const AnnotationMark& before, const AnnotationMark& after) {
    // The kind is taken from `before`, and only properties that kind has are compared.
    const MarkProperties p = markProperties(before.type);
    MarkChange c;
    if (p & MarkProperty::Colour && after.pen != before.pen)
        c.pen = after.pen;
    if (p & MarkProperty::Width && after.penWidth != before.penWidth)
        c.penWidth = after.penWidth;
    if (p & MarkProperty::Font) {
        // The default face named or not is the same face.
        if (markFontFamily(after) != markFontFamily(before))
            c.fontFamily = after.fontFamily;
        if (after.fontSize != before.fontSize)
            c.fontSize = after.fontSize;
    }
    if (p & MarkProperty::Fill && after.fill != before.fill)
        c.fill = after.fill;
    if (p & MarkProperty::Text && after.text != before.text)
        c.text = after.text;
    if (p & MarkProperty::Picture) {
        if (after.picture != before.picture)
            c.picture = after.picture;
        if (after.transparent != before.transparent)
            c.transparent = after.transparent;
    }
    return c;
}

// `m` is a copy, so the caller's mark stays unchanged and the changed one is returned.
AnnotationMark withChange(AnnotationMark m, const MarkChange& c) {
    const MarkProperties p = markProperties(m.type);
    // An invalid colour is ignored, so a change can never clear the pen.
    if (c.pen && p & MarkProperty::Colour && c.pen->isValid())
        m.pen = *c.pen;
    if (c.penWidth && p & MarkProperty::Width)
        m.penWidth = std::clamp(*c.penWidth, 0.0, annotations::kMaxPenWidth);
    if (c.fontFamily && p & MarkProperty::Font)
        m.fontFamily = c.fontFamily->trimmed().left(annotations::kMaxFontFamilyLength);
    if (c.fontSize && p & MarkProperty::Font)
        m.fontSize = std::clamp(*c.fontSize, annotations::kMinFontSize, annotations::kMaxFontSize);
    // Clearing the fill needs FillNone, so only rectangles and ellipses can lose it. Kinds without
    // FillAlpha, which is only redactions, get the fill made opaque.
    if (c.fill && p & MarkProperty::Fill && (c.fill->isValid() || p & MarkProperty::FillNone)) {
        m.fill = *c.fill;
        if (m.fill.isValid() && !(p & MarkProperty::FillAlpha))
            m.fill.setAlpha(255);
    }
    if (c.text && p & MarkProperty::Text)
        m.text = *c.text;
    if (c.picture && p & MarkProperty::Picture) {
        // A picture the annotation file would refuse to read again is not taken.
        const QSize size = annotations::pictureSize(*c.picture);
        // The picture is taken only with a readable size within 50 million pixels.
        if (size.isValid() && qint64(size.width()) * size.height() <= annotations::kMaxPicturePixels) {
            m.picture = *c.picture;
            // The box keeps its area and top left corner but takes the new picture's proportions.
            m.rect = annotations::boxForPicture(m.rect, size);
        }
    }
    if (c.transparent && p & MarkProperty::Picture)
        m.transparent = *c.transparent;
    return m;
}

} // namespace orvo
