#pragma once

#include <QSize>
#include <QString>
#include <optional>

namespace orvo {

// The texts the status line shows about an image: panel 0 the size, panel 1 the colour depth,
// panel 2 the resolution, panel 5 the file name.

// Catalog message naming the colour depth: 12 for 1 bit, 13 for 4, 14 for 8, 15 for 16, 16 for 24
// to 48 bits; none for other depths, which leave the panel as it was.
std::optional<int> depthMessage(int bitsPerPixel);

QString sizeText(const QSize& size);
// Empty when the file names no resolution.
QString resolutionText(double dpi);
// "Page 2 of 20" for a picture of several pages (page counted from 0); empty for a single page.
QString pageText(int page, int count);
// The name without directory, in lower case when the setting asks for it and in upper case otherwise.
QString statusFileName(const QString& path, bool lowercase);

} // namespace orvo
