#pragma once

#include <QIcon>

namespace orvo {

// An icon of the installed freedesktop theme; when the theme lacks it, a drawn tile with the
// caption's initials, so that no button or list entry is ever blank.
QIcon themeIcon(const char* name, const QString& caption);

// The icon of a folder tree's nodes: the theme's closed folder, and its open folder while the node
// is selected; the style's own folder pictures where the theme has none.
QIcon folderIcon();

} // namespace orvo
