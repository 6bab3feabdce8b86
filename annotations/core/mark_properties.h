#pragma once

#include "annotation_mark.h"

#include <QFlags>
#include <optional>

namespace orvo {

// What the user may change on a mark of each kind, and a change of some of those properties as
// one edit of one or several marks.
enum class MarkProperty {
    Colour = 0x01,    // outline, stroke and text colour
    Width = 0x02,     // line width
    Font = 0x04,      // face and size of the text
    Text = 0x08,      // the words of a text or note
    Fill = 0x10,      // the colour inside
    FillNone = 0x20,  // the fill may be taken away (a shape shows only its outline)
    FillAlpha = 0x40, // the fill may let the image beneath show through
    Picture = 0x80,   // a picture mark's picture and whether its white is transparent
};
Q_DECLARE_FLAGS(MarkProperties, MarkProperty)
Q_DECLARE_OPERATORS_FOR_FLAGS(MarkProperties)

MarkProperties markProperties(AnnotationMark::Type type);

// New values for some properties; those left unset stay as each mark has them.
struct MarkChange {
    std::optional<QColor> pen;
    std::optional<double> penWidth;
    std::optional<QString> fontFamily;
    std::optional<double> fontSize;
    std::optional<QColor> fill; // an invalid colour takes the fill away where the kind allows it
    std::optional<QString> text;
    std::optional<QByteArray> picture; // PNG
    std::optional<bool> transparent;

    bool isEmpty() const;
    bool operator==(const MarkChange& other) const = default;
};

// What differs between two states of a mark, among the properties its kind has.
MarkChange changeBetween(const AnnotationMark& before, const AnnotationMark& after);

// The mark with the change made to the properties its kind has; the others are left alone.
// Widths and sizes are brought within the bounds of the annotation file, a fill that may not be
// see-through is made opaque, and a new picture takes its own proportions in a box of the old
// box's area.
AnnotationMark withChange(AnnotationMark mark, const MarkChange& change);

} // namespace orvo
