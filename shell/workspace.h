#pragma once

#include <QString>

namespace orvo {

class IniFile;

// The data root and its working directories.
struct Workspace {
    QString root;
    QString cache;
    QString process;
    QString temp;
    QString help;
    QString zipFiles1;
    QString zipFiles2;

    static Workspace at(const QString& root);
    // Creates every missing directory (with its parents). The data root, its directories and the
    // database files in it are made owner-only, also when an earlier release left them open.
    bool ensure(QString* error = nullptr) const;
    // Local settings table of this workstation.
    QString configTablePath() const { return root + "/Config3.db"; }
    // The embedded database that a fresh installation works on.
    QString embeddedDatabasePath() const { return root + "/orvo.db"; }
    // Default destination of scans: private, unlike a shared temporary directory.
    QString scanDir() const { return root + "/Scans"; }
};

// Creates the directory (with missing parents) or keeps the existing one, readable by its owner only.
bool makePrivateDir(const QString& path);
// Makes an existing file owner-only (0600); a missing file is fine.
bool restrictToOwner(const QString& file);
// Creates an empty owner-only file unless the file exists, so that whatever fills it later (an
// SQLite database, whose journals take its mode) is private from the start.
bool createPrivateFile(const QString& file);

// The data root from [DBase] Root32; when the key is empty the per-user default is taken and written back.
QString resolveDataRoot(IniFile& ini);

} // namespace orvo
