#pragma once

#include <QColor>

namespace orvo {

struct AppSettings;

// What the application settings say about the viewer: the background around images, the zoom
// range with the zoom every image starts at, and the case of file names in the status line.
struct ViewerSettings {
    QColor background = QColor(0x80, 0x80, 0x80);
    int minZoom = 10;
    int maxZoom = 500;
    int defZoom = 100;
    bool lowercaseNames = false;

    static ViewerSettings from(const AppSettings& settings);
};

} // namespace orvo
