#pragma once

#include <QIcon>

namespace orvo {

// The icon theme the programs draw their buttons from: the freedesktop theme the installation
// brings along, whose names every button and tile uses.
inline constexpr char kIconTheme[] = "breeze";

// An icon of the installed freedesktop theme. Without the theme: the style's own picture where it
// has one for the name, else a drawn tile with the caption's initials, so that no button or list
// entry is ever blank.
QIcon themeIcon(const char* name, const QString& caption);

// True when the theme the programs use is installed.
bool iconThemeInstalled();
// True when the theme the programs use is installed and holds an icon of that name.
bool hasThemeIcon(const char* name);

// The icon of a folder tree's nodes: the theme's closed folder, and its open folder while the node
// is selected; the style's own folder pictures where the theme has none.
QIcon folderIcon();

} // namespace orvo
