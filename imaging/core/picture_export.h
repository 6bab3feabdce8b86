#pragma once

#include <QString>

// Writing pictures in the formats "Export Graphics" offers, by real encoders: Qt's for TIF, JPG,
// PNG, BMP and XBM, ImageMagick's for PCX, TGA, PSD and SGI.
namespace orvo::pictureExport {

// The nine formats by their captions, which are also the exported files' extensions, in the
// order the dialog offers them, with the save-format code each carries.
struct Format {
    const char* caption;
    int code;
};
inline constexpr Format kFormats[] = {{"TIF", 40}, {"JPG", 21}, {"PCX", 31}, {"TGA", 39}, {"XBM", 43},
                                      {"PSD", 36}, {"PNG", 33}, {"SGI", 38}, {"BMP", 2}};

// The exported file for a file handed out under `fileName`: the directory, the name without its
// extension, "." and the caption.
QString exportedFileName(const QString& directory, const QString& fileName, const QString& caption);

// Reads the picture (a GIF through the Targa converter, as everywhere) and writes it in the
// format; an existing file is replaced only once the new one is complete. `jpegQuality` is 1 to
// 100. False with the reason for a file that is no picture or cannot be written.
bool exportPicture(const QString& source, const QString& target, const QString& caption, int jpegQuality,
                   QString* error);

} // namespace orvo::pictureExport
