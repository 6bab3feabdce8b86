#pragma once

#include "annotation_mark.h"

#include <QByteArray>
#include <QList>

// The annotation file: the marks of one image as a small XML document of our own,
//
//   <orvo-annotations version="2">
//     <mark type="rectangle" rect="x y w h" pen="#ff0000" width="3" fill="#80ffff00"/>
//     <mark type="freehand" points="x,y x,y ..." pen="#0000ff" width="2"/>
//     <mark type="text" rect="x y w h" pen="#000000" size="24" font="DejaVu Serif">the text</mark>
//     <mark type="picture" rect="x y w h" transparent="1">PNG bytes in base64</mark>
//     <mark type="redaction" rect="x y w h" fill="#ff000000"/>
//   </orvo-annotations>
//
// Coordinates are image pixels. The reader skips elements, attributes and mark types it does not
// know; a set saved by a newer version of the format is refused with a clear reason rather than
// shown in part. Version 2 brought redactions: a set that holds one is written as version 2, which
// a release that knows only version 1 refuses instead of showing what lies beneath its boxes. A text's
// font face came later without a new version: a reader that skips it shows the text in the default
// face, which hides nothing. A set may come from anyone: the reader brings coordinates, widths and
// font sizes within the bounds below, keeps font names short and refuses a picture larger than
// kMaxPicturePixels.
namespace orvo::annotations {

inline constexpr int kVersion = 2;

// Far beyond any page a scanner or camera makes, and small enough for every drawing routine.
inline constexpr double kMaxCoordinate = 1e6;
inline constexpr double kMaxPenWidth = 10000;
inline constexpr double kMinFontSize = 1, kMaxFontSize = 10000;
inline constexpr int kMaxFontFamilyLength = 100;
// A picture mark decoded is four bytes a pixel: 50 megapixels, a photograph's size, are 200 MB.
inline constexpr qint64 kMaxPicturePixels = 50'000'000;

QByteArray write(const QList<AnnotationMark>& marks);

// False with the reason for data that is not an annotation set or whose version is not readable.
bool read(const QByteArray& data, QList<AnnotationMark>* marks, QString* error = nullptr);

} // namespace orvo::annotations
