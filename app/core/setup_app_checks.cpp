/*
 * Turns the texts of the set-up dialog's boxes into values and checks them before saving. Numbers
 * are read with surrounding blanks trimmed, and zoom and spacing limits are applied to them. The
 * blank threshold is read with a decimal point or the user's decimal sign. A colour is packed into
 * the integer the settings store, and an empty or existing absolute plug-in directory is accepted.
 */
#include "setup_app_checks.h"

#include <QFileInfo>
#include <QLocale>
#include <algorithm>

namespace orvo {

std::optional<int> setupNumber(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

bool zoomsValid(int minimum, int maximum, int defaultZoom) {
    return 5 <= minimum && minimum < maximum && maximum <= 1000 && minimum <= defaultZoom &&
           defaultZoom <= maximum;
}

bool spacingValid(int spacing) {
    return spacing >= 8 && spacing <= 128;
}

SetupProblem checkSetupBoxes(const QStringList& zooms, const QStringList& spacings) {
    QList<std::optional<int>> z;
    for (const QString& t : zooms)
        z << setupNumber(t);
    // Fewer or more than three boxes, or any box without a whole number, counts as a zoom problem.
    // The spacings are looked at only after the zooms pass. For example, "10", "400", "500" fails
    // because the default 500 is above the maximum 400.
    if (z.size() != 3 || std::ranges::any_of(z, [](const auto& v) { return !v; }) ||
        !zoomsValid(*z[0], *z[1], *z[2]))
        return SetupProblem::Zoom;
    for (const QString& t : spacings) {
        const auto v = setupNumber(t);
        if (!v || !spacingValid(*v))
            return SetupProblem::Spacing;
    }
    return SetupProblem::None;
}

std::optional<double> blankThreshold(const QString& text) {
    bool ok = false;
    double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // This is reached only when the text does not read as a C-locale number.
    if (!ok)
        value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok || value < kMinBlankThreshold || value > kMaxBlankThreshold)
        return std::nullopt;
    return value;
}

QString blankThresholdText(double percent) {
    return QLocale::c().toString(percent, 'g', QLocale::FloatingPointShortest);
}

int colorSetting(const QColor& colour) {
    // Red goes in the low byte. For example, red 0x12, green 0x34, blue 0x56 gives 0x563412.
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

bool pluginDirectoryUsable(const QString& path) {
    // An empty path means no extra directory.
    if (path.isEmpty())
        return true;
    const QFileInfo dir(path);
    return dir.isAbsolute() && dir.isDir();
}

} // namespace orvo
