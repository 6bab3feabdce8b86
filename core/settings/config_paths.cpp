/*
 * Resolves the per-user configuration, data and log directories from environment variables,
 * falling back to paths under the home directory. It also finds the resource directory, sets an
 * owner-only umask and shortens file names to the file system's byte limit.
 */
#include "config_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

namespace orvo::paths {

namespace {
// A directory from the environment; a relative value is ignored, as the XDG rules want.
QString fromEnvOrHome(const char* var, const QString& homeRelative) {
    // An unset variable reads as empty, which is not absolute, so it falls back to the home path
    // just as a relative value does.
    const QString v = qEnvironmentVariable(var);
    if (QDir::isAbsolutePath(v))
        return QDir::cleanPath(v);
    return QDir::cleanPath(QDir::homePath() + '/' + homeRelative);
}
} // namespace

QString configDir() {
    // Unlike the XDG variables, ORVO_CONFIG_DIR is accepted even when it is relative.
    const QString own = qEnvironmentVariable("ORVO_CONFIG_DIR");
    if (!own.isEmpty())
        return QDir::cleanPath(own);
    return fromEnvOrHome("XDG_CONFIG_HOME", QStringLiteral(".config")) + "/orvo";
}

QString configFile(const QString& bareName) {
    return configDir() + '/' + bareName;
}

QString defaultDataRoot() {
    return fromEnvOrHome("XDG_DATA_HOME", QStringLiteral(".local/share")) + "/orvo";
}

QString logDir() {
    return fromEnvOrHome("XDG_STATE_HOME", QStringLiteral(".local/state")) + "/orvo";
}

QString programDir() {
    // Before a QCoreApplication exists, the current directory stands in for the executable's
    // directory.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString resourceDir() {
    const QString env = qEnvironmentVariable("ORVO_RESOURCE_DIR");
    if (!env.isEmpty())
        return env;
    // A build tree keeps the source's resources/ beside build/; an installation keeps them in share/orvo.
    for (const QString& candidate : {programDir() + "/../../resources", programDir() + "/../share/orvo",
                                     QStringLiteral(ORVO_SOURCE_RESOURCES)}) {
        // The first candidate that exists as a directory wins; /usr/share/orvo is returned without
        // checking that it exists.
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
    }
    return QStringLiteral("/usr/share/orvo");
}

void useOwnerOnlyFiles() {
    // Affects only files and directories created after this call, which is why it must run first.
    umask(077);
}

// Example: with reserve 250, room is 5 bytes, so "report.pdf" keeps ".pdf" (4 bytes) and its stem
// is cut to "r", giving "r.pdf".
QString fitFileName(const QString& name, int reserve) {
    constexpr int kMaxNameBytes = 255;
    const qsizetype room = kMaxNameBytes - reserve;
    if (name.toUtf8().size() <= room)
        return name;
    const qsizetype dot = name.lastIndexOf('.');
    // dot > 0 means a name that starts with its only dot, such as ".profile", has no extension and
    // is cut as a whole.
    QString ext = dot > 0 ? name.mid(dot) : QString();
    QString stem = name.left(name.size() - ext.size());
    if (ext.toUtf8().size() >= room) { // an extension as long as a name: nothing to keep apart
        stem = name;
        ext.clear();
    }
    const qsizetype extBytes = ext.toUtf8().size();
    while (!stem.isEmpty() && stem.toUtf8().size() + extBytes > room) {
        stem.chop(1);
        // Removes a high surrogate left without its pair, so the cut never splits a character
        // outside the BMP.
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem + ext;
}

} // namespace orvo::paths
