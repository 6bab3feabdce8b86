#include "workspace.h"

#include "config_paths.h"
#include "ini_file.h"

#include <QDir>

namespace orvo {

Workspace Workspace::at(const QString& root) {
    const QString r = QDir::cleanPath(root);
    return {r,           r + "/Cache",       r + "/Process",    r + "/Temp",
            r + "/Help", r + "/ZIP_FILES_1", r + "/ZIP_FILES_2"};
}

bool Workspace::ensure(QString* error) const {
    for (const QString& d : {cache, process, temp, help, zipFiles1, zipFiles2}) {
        if (!QDir().mkpath(d)) {
            if (error)
                *error = QDir::toNativeSeparators(d);
            return false;
        }
    }
    return true;
}

QString resolveDataRoot(IniFile& ini) {
    QString root = ini.readString("DBase", "Root32");
    if (root.trimmed().isEmpty()) {
        root = paths::defaultDataRoot();
        ini.writeString("DBase", "Root32", root);
    }
    return root;
}

} // namespace orvo
