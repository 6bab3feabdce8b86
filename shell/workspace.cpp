/*
 * Builds a data root's paths and makes them private. Workspace::at derives every working directory
 * from one cleaned root. ensure creates those directories owner-only and then tightens the
 * settings table and the embedded database files. resolveDataRoot supplies the root, writing a
 * default back to the configuration when the key is blank.
 */
#include "workspace.h"

#include "config_paths.h"
#include "ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvo {

Workspace Workspace::at(const QString& root) {
    // cleanPath drops a trailing slash and doubled separators, so "/data/orvo/" gives
    // "/data/orvo/Cache" rather than "/data/orvo//Cache".
    const QString r = QDir::cleanPath(root);
    return {r,           r + "/Cache",       r + "/Process",    r + "/Temp",
            r + "/Help", r + "/ZIP_FILES_1", r + "/ZIP_FILES_2"};
}

bool makePrivateDir(const QString& path) {
    return QDir().mkpath(path) &&
           QFile::setPermissions(path,
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool restrictToOwner(const QString& file) {
    return !QFileInfo::exists(file) ||
           QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool createPrivateFile(const QString& file) {
    if (QFileInfo::exists(file))
        return true;
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool Workspace::ensure(QString* error) const {
    // Documents pass through these directories: no one else may look in.
    for (const QString& d : {root, cache, process, temp, help, zipFiles1, zipFiles2}) {
        // The first directory that cannot be created or restricted ends the loop, so later
        // directories stay as they were.
        if (!makePrivateDir(d)) {
            if (error)
                *error = QDir::toNativeSeparators(d);
            return false;
        }
    }
    const QString db = embeddedDatabasePath();
    // restrictToOwner's result is not checked. A file whose mode cannot be changed does not make
    // ensure fail, and a file not yet made counts as fine.
    for (const QString& f : {configTablePath(), db, db + "-wal", db + "-shm"})
        restrictToOwner(f);
    return true;
}

QString resolveDataRoot(IniFile& ini) {
    QString root = ini.readString("DBase", "Root32");
    // trimmed() means a key holding only spaces also counts as empty and is replaced.
    if (root.trimmed().isEmpty()) {
        root = paths::defaultDataRoot();
        ini.writeString("DBase", "Root32", root);
    }
    return root;
}

} // namespace orvo
