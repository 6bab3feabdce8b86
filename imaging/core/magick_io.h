#pragma once

#include "imaging.h"

namespace orvo::imaging {

// ImageMagick for the formats Qt has no reader for. The file's bytes are handed over as a blob with
// the format named, never the file name: ImageMagick gives names a syntax of their own
// ("format:" prefixes, "[n]" page suffixes, "|" pipes) that a document's name must not reach.
// `format` is an ImageMagick coder name ("PCX", "TGA") or empty to let it judge the content.
// ImageMagick runs under a policy of this program's own that allows no delegate programs and only
// the raster coders named here, so no route through it runs PostScript, PDF or drawing scripts.
QImage magickRead(const QString& path, const QString& format, int page, QString* error);

// Size, depth and resolution without decoding the pixels.
ImageInfo magickPing(const QString& path, const QString& format);

// Encodes the picture in an ImageMagick format ("PCX", "TGA", "PSD", "SGI") into bytes; the
// caller writes them where they belong. Empty with the reason when it cannot be encoded.
QByteArray magickEncode(const QImage& image, const QString& format, QString* error);

} // namespace orvo::imaging
