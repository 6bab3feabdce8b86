#pragma once

#include <QIcon>

namespace orvo {

// An icon of the installed freedesktop theme; when the theme lacks it, a drawn tile with the
// caption's initials, so that no button or list entry is ever blank.
QIcon themeIcon(const char* name, const QString& caption);

} // namespace orvo
