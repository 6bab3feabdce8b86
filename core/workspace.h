#pragma once

#include <QString>
#include <QStringList>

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

// A working directory of this process inside Temp. It carries its owner: a lock file that the
// process holds (flock) for its whole life, released by the system however the process ends, so a
// directory whose process was killed is told from one in use, even when its process ID was taken
// again since. Each program works in its own, so no exit touches what another one still uses.
class ProcessWorkDir {
public:
    enum class AtExit {
        Remove, // the directory goes when this object does
        // The directory stays for a program that was handed its files (an editor), until a later
        // clean-up finds none of them open any more.
        KeepWhileOpen,
    };
    // Creates "<prefix>-<process ID>-XXXXXX" in `parent`, readable by its owner only.
    ProcessWorkDir(const QString& parent, const QString& prefix, AtExit atExit = AtExit::Remove);
    ~ProcessWorkDir();
    ProcessWorkDir(const ProcessWorkDir&) = delete;
    ProcessWorkDir& operator=(const ProcessWorkDir&) = delete;

    bool isValid() const { return m_lock >= 0; }
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    int m_lock = -1;
    AtExit m_atExit;
};

// Removes the working directories in `parent` whose process has ended and of which no running
// process holds a file open; each is logged. Returns their paths. Directories without an owner
// mark are not the programs' and stay.
QStringList removeAbandonedWorkDirs(const QString& parent);

// The data root from [DBase] Root32, the per-user default when the key is empty.
QString dataRootOf(const IniFile& ini);
// The same; when the key is empty the default is also written back.
QString resolveDataRoot(IniFile& ini);

} // namespace orvo
