#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

// Reading the words of pictures by running the `tesseract` program, one page at a time.
namespace orvo::ocr {

// The OCR languages when the settings name none: English and Arabic.
inline constexpr const char* kDefaultLanguages = "eng+ara";

// The languages the settings ask for (the configuration's [Content] OcrLanguages).
QString configuredLanguages();
// Stores the languages for the settings; false when the configuration file cannot be written.
bool setConfiguredLanguages(const QString& languages);

// The program found on the PATH; empty when it is not installed.
QString program();

// The languages the installed program reads (its trained data), without the script detector.
QStringList installedLanguages();

// The wanted languages ("eng+ara") that are installed, in the wanted order and joined by '+';
// empty when none is.
QString usableLanguages(const QString& wanted, const QStringList& installed);

// The text of a picture in the given languages, at `dpi` when the picture was rendered at a known
// resolution (0: as the picture says). The picture goes through a file in `workDir`, removed
// afterwards. Nothing, with *error, when the program is missing, fails or runs out of time.
std::optional<QString> readImage(const QImage& image, const QString& languages, const QString& workDir,
                                 int dpi, QString* error);

} // namespace orvo::ocr
