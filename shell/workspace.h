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
    // Creates every missing directory (with its parents); existing ones are left alone.
    bool ensure(QString* error = nullptr) const;
    // Local settings table of this workstation.
    QString configTablePath() const { return root + "/Config3.db"; }
};

// The data root from [DBase] Root32; when the key is empty the per-user default is taken and written back.
QString resolveDataRoot(IniFile& ini);

} // namespace orvo
