#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <optional>

namespace orvo::imaging {

// The resolution EPS files are shown at: their bounding box is in points (1/72 inch).
inline constexpr double kEpsDpi = 150.0;

// The %%BoundingBox of an EPS file (plain or with the binary preview header), in points.
std::optional<QRectF> epsBoundingBox(const QString& path);

// Renders the EPS file with Ghostscript. An EPS file is a PostScript program, so it runs in
// Ghostscript's safe mode (no file access beyond its input), in a separate process with a time
// limit, and never through ImageMagick, whose system policy rightly refuses PostScript.
QImage renderEps(const QString& path, double dpi, QString* error);

} // namespace orvo::imaging
