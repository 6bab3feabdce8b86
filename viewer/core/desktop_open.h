#pragma once

#include <QString>

namespace orvo {

// "Edit Files": opens the document in the application the desktop associates with its type. False
// when there is no file at the path or the desktop could not start an application; the caller then
// shows its failure message. The path is handed over as a file URL, never through a shell.
bool openWithDesktop(const QString& path);

// Shows a directory in the desktop's file manager. False when there is no directory at the path
// or the desktop could not start one.
bool openFolderWithDesktop(const QString& directory);

} // namespace orvo
