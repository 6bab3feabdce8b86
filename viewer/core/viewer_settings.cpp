/*
 * Copies the viewer's background, zoom limits and default zoom out of the application settings;
 * file names go lowercase only when SBLowcase is exactly 1.
 */
#include "viewer_settings.h"

#include "app_settings.h"

namespace orvo {

ViewerSettings ViewerSettings::from(const AppSettings& s) {
    ViewerSettings v;
    v.background = settingColor(s.VBGColor);
    v.minZoom = s.VMinZoom;
    v.maxZoom = s.VMaxZoom;
    v.defZoom = s.VDefZoom;
    v.lowercaseNames = s.SBLowcase == 1;
    return v;
}

} // namespace orvo
