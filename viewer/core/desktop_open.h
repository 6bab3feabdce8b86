#pragma once

#include <QString>
#include <functional>

class QObject;

namespace orvo {

// "Edit Files": opens the document in the application the desktop associates with its type, with
// the desktop's opener (xdg-open; the path is its argument, never shell text). False at once when
// there is no file at the path. Whether an application took the file is known only when the opener
// ends: `answered` is then called on `context`'s thread, unless `context` is gone by then. The
// opener, and an application it started, may outlive `context` and this program.
bool openWithDesktop(const QString& path, QObject* context, std::function<void(bool opened)> answered);

// Shows a directory in the desktop's file manager. False when there is no directory at the path
// or the desktop could not start one.
bool openFolderWithDesktop(const QString& directory);

} // namespace orvo
