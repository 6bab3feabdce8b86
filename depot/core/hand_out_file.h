#pragma once

#include <QFileInfo>
#include <QString>

namespace orvo {

// A file on its way out of the system (processed, exported, printed, checked out, opened in an
// editor): where it lies and the name it leaves under. An image with annotations leaves as a copy
// with its marks burnt in, which lies under a name of its own beside the image and leaves under
// the image's name; any other file leaves under its own name.
struct HandOutFile {
    QString path;
    QString handOutName;

    // A file that leaves as it is, under its own name.
    static HandOutFile plain(const QString& path) { return {path, QFileInfo(path).fileName()}; }

    bool operator==(const HandOutFile&) const = default;
};

} // namespace orvo
