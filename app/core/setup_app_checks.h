#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

namespace orvo {

// What the application set-up dialog refuses before it saves anything but the language options.
enum class SetupProblem { None, Zoom, Spacing };

// A number box's value; a box that holds no whole number is invalid.
std::optional<int> setupNumber(const QString& text);

// 5 <= minimum < maximum <= 1000 and minimum <= default <= maximum.
bool zoomsValid(int minimum, int maximum, int defaultZoom);
// Every icon spacing lies between 8 and 128.
bool spacingValid(int spacing);

// Checks the zoom boxes (minimum, maximum, default) first, then the four spacing boxes.
SetupProblem checkSetupBoxes(const QStringList& zooms, const QStringList& spacings);

// A colour as the settings store it (0x00BBGGRR).
int colorSetting(const QColor& colour);

// Where the configuration file names the directory plug-ins are loaded from, besides the program's own.
inline const QString kPluginsSection = QStringLiteral("Plugins");
inline const QString kPluginsDirectory = QStringLiteral("Directory");
// A plug-in directory the set-up dialog stores: none (empty), or an absolute path of a directory
// that exists.
bool pluginDirectoryUsable(const QString& path);

// The blank page threshold of the capture defaults, in percent of a page's area: a blank page
// with a few specks or a punched hole stays below it, a line of handwriting does not.
inline constexpr double kMinBlankThreshold = 0.001;
inline constexpr double kMaxBlankThreshold = 5;
// The threshold a box holds, with a decimal point or the decimal sign of the user's language;
// nothing when it is no number from kMinBlankThreshold to kMaxBlankThreshold.
std::optional<double> blankThreshold(const QString& text);
// The threshold as the box shows it, with a decimal point and no more digits than it needs.
QString blankThresholdText(double percent);

} // namespace orvo
