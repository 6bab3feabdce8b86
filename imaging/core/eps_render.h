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
// Ghostscript's safe mode in a separate process with a time and memory limit, on a copy of the
// file in a private directory that is the only place it may read or write, and never through
// ImageMagick (see magick_io.h). A picture that would pass 32 million pixels at `dpi` is rendered
// at a lower resolution.
QImage renderEps(const QString& path, double dpi, QString* error);

} // namespace orvo::imaging
