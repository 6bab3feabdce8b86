#include "workspace.h"

#include "config_paths.h"
#include "ini_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcWorkspace, "orvo.workspace")

namespace orvo {

namespace {

// The owner mark of a working directory, locked by its process for as long as it runs.
constexpr char kOwnerMark[] = ".owner";

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Opens the mark without letting a child process inherit it: a child that outlived the program
// (an office conversion, an editor) would keep the directory marked as in use for ever.
int openMark(const QString& path, int flags) {
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | flags, 0600);
}

// The entries of a directory, read with the system's own calls: /proc holds thousands.
QStringList entries(const QByteArray& dir) {
    QStringList out;
    if (DIR* d = ::opendir(dir.constData())) {
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] != '.')
                out << QString::fromLocal8Bit(e->d_name);
        ::closedir(d);
    }
    return out;
}

QString linkTarget(const QByteArray& link) {
    char buffer[4096];
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer - 1);
    return n > 0 ? QFile::decodeName(QByteArray(buffer, int(n))) : QString();
}

// Every file and working directory that a running process holds open, but the owner marks that a
// clean-up opens to test them. Only this user's processes can be read, and only they can use the
// user's data root.
QStringList filesInUse() {
    QStringList used;
    for (const QString& pid : entries("/proc")) {
        bool numeric = false;
        pid.toInt(&numeric);
        if (!numeric)
            continue;
        const QByteArray base = "/proc/" + pid.toLatin1();
        used << linkTarget(base + "/cwd");
        for (const QString& fd : entries(base + "/fd"))
            used << linkTarget(base + "/fd/" + fd.toLatin1());
    }
    used.removeIf([](const QString& file) {
        return file.isEmpty() || file.endsWith(u'/' + QLatin1String(kOwnerMark));
    });
    return used;
}

bool usedBelow(const QStringList& used, const QString& dir) {
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    for (const QString& file : used)
        if (file == canonical || file.startsWith(canonical + u'/'))
            return true;
    return false;
}

} // namespace

Workspace Workspace::at(const QString& root) {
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
        if (!makePrivateDir(d)) {
            if (error)
                *error = QDir::toNativeSeparators(d);
            return false;
        }
    }
    const QString db = embeddedDatabasePath();
    for (const QString& f : {configTablePath(), db, db + "-wal", db + "-shm"})
        restrictToOwner(f);
    return true;
}

ProcessWorkDir::ProcessWorkDir(const QString& parent, const QString& prefix, AtExit atExit)
    : m_atExit(atExit) {
    QByteArray name = QFile::encodeName(QDir(parent).filePath(
        QStringLiteral("%1-%2-XXXXXX").arg(prefix).arg(QCoreApplication::applicationPid())));
    if (!::mkdtemp(name.data())) { // owner-only, as every directory of the data root
        m_error = systemError();
        return;
    }
    const QString dir = QFile::decodeName(name);
    // The mark is locked before it takes its name, so a clean-up never finds it free in a
    // directory being made.
    const QString pending = dir + QStringLiteral("/.owner-new");
    const int fd = openMark(pending, O_CREAT | O_EXCL);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ::rename(QFile::encodeName(pending).constData(),
                 QFile::encodeName(dir + '/' + kOwnerMark).constData()) != 0) {
        m_error = systemError();
        if (fd >= 0)
            ::close(fd);
        QDir(dir).removeRecursively();
        return;
    }
    m_lock = fd;
    m_path = dir;
}

ProcessWorkDir::~ProcessWorkDir() {
    if (!isValid())
        return;
    // Removed while still locked, so no clean-up elsewhere works on it at the same time.
    if (m_atExit == AtExit::Remove && !QDir(m_path).removeRecursively())
        qCWarning(lcWorkspace).noquote() << "the working directory" << m_path << "could not be removed";
    ::close(m_lock);
}

QStringList removeAbandonedWorkDirs(const QString& parent) {
    struct Abandoned {
        QString dir;
        int lock;
    };
    QList<Abandoned> abandoned;
    for (const QFileInfo& fi : QDir(parent).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (fi.isSymLink())
            continue;
        const int fd = openMark(fi.filePath() + '/' + kOwnerMark, 0);
        if (fd < 0)
            continue; // no mark: not a program's working directory
        // Held until the directory is gone, so two clean-ups never work on one directory.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            abandoned.append({fi.filePath(), fd});
        else
            ::close(fd); // its process is running
    }
    QStringList removed;
    if (abandoned.isEmpty())
        return removed;
    const QStringList used = filesInUse();
    for (const Abandoned& a : abandoned) {
        // A child the program started, or the editor it handed a file to, may still be at work.
        if (!usedBelow(used, a.dir)) {
            if (QDir(a.dir).removeRecursively()) {
                qCWarning(lcWorkspace).noquote()
                    << QStringLiteral("removed the working directory %1: its program has ended").arg(a.dir);
                removed << a.dir;
            } else {
                qCWarning(lcWorkspace).noquote()
                    << "the working directory" << a.dir << "of an ended program could not be removed";
            }
        }
        ::close(a.lock);
    }
    return removed;
}

QString dataRootOf(const IniFile& ini) {
    const QString root = ini.readString("DBase", "Root32");
    return root.trimmed().isEmpty() ? paths::defaultDataRoot() : root;
}

QString resolveDataRoot(IniFile& ini) {
    const QString root = dataRootOf(ini);
    if (ini.readString("DBase", "Root32").trimmed().isEmpty())
        ini.writeString("DBase", "Root32", root);
    return root;
}

} // namespace orvo
