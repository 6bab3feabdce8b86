#include "desktop_open.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace orvo {

bool openWithDesktop(const QString& path) {
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
}

bool openFolderWithDesktop(const QString& directory) {
    const QFileInfo fi(directory);
    if (directory.isEmpty() || !fi.isDir())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
}

} // namespace orvo
