/*
 * Finds plug-in libraries, vets them, opens them and keeps the accepted ones in the table's slots,
 * then calls one of them or all of them. For each directory, then for each "*.vtx" file in it, the
 * order is: path check, capacity, dlopen, entry lookup, identify call, duplicate check, register
 * call. A plug-in is therefore asked to register only once its identifier is known to be free.
 * callOwner and broadcast only read the slots that load filled, and a new load clears them first.
 */
#include "plugin_table.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcPlugins, "orvo.plugins")

namespace plugdock {

namespace {

// Only readable regular files are listed, sorted by name and given as absolute paths; a directory
// that cannot be read gives an empty list.
QStringList pluginFiles(const QString& directory) {
    const QDir dir(directory);
    QStringList files;
    for (const QString& name :
         dir.entryList({QStringLiteral("*.vtx")}, QDir::Files | QDir::Readable, QDir::Name))
        files << dir.absoluteFilePath(name);
    return files;
}

} // namespace

// stat follows symbolic links, so a link is judged by its target. A file with mode 0646 has
// S_IWOTH set and is not a directory, so it gets "writable by others"; a directory with mode 01777
// counts as shared and passes.
QString unsafePluginPath(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("cannot be examined: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    if (st.st_uid != 0 && st.st_uid != ::geteuid())
        return QStringLiteral("owned by another user");
    const bool shared = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
    if ((st.st_mode & S_IWOTH) && !shared)
        return QStringLiteral("writable by others");
    return {};
}

void PluginTable::load(const QStringList& directories, const ConflictHandler& conflict,
                       const RefusalHandler& refused, const RegistrationHandler& registered) {
    m_slots.clear();
    // Logs every refusal; the refusal handler is optional.
    const auto safe = [&](const QString& path) {
        const QString reason = unsafePluginPath(path);
        if (reason.isEmpty())
            return true;
        qCWarning(lcPlugins).noquote() << "not loaded," << reason << ':' << path;
        if (refused)
            refused(path, reason);
        return false;
    };
    for (const QString& directory : directories) {
        // Empty names and non-directories are skipped without a report; a refused directory takes
        // all its files with it.
        if (directory.isEmpty() || !QFileInfo(directory).isDir() || !safe(directory))
            continue;
        for (const QString& path : pluginFiles(directory)) {
            if (!safe(path))
                continue;
            // The capacity is checked before dlopen, so a file beyond the limit is never opened.
            if (m_slots.size() == kCapacity) {
                qCWarning(lcPlugins).noquote() << "no room for more plug-ins; not loaded:" << path;
                continue;
            }
            // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a call. A
            // text file named like a plug-in is also stopped at this step.
            void* library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
            if (!library) {
                qCWarning(lcPlugins).noquote() << "cannot load" << path << ':' << dlerror();
                continue;
            }
            auto entry = reinterpret_cast<VtxPluginEntry>(dlsym(library, VTX_ENTRY_NAME));
            if (!entry) {
                qCInfo(lcPlugins).noquote() << path << "has no entry point; skipped";
                continue;
            }
            // The int16_t answer is cast to quint16, so -1 becomes 65535.
            const auto identifier = static_cast<quint16>(entry(VTX_CODE_IDENTIFY, 0));
            const bool taken = std::any_of(m_slots.begin(), m_slots.end(),
                                           [&](const PluginSlot& s) { return s.identifier == identifier; });
            if (taken) {
                if (conflict)
                    conflict(identifier, path);
                continue;
            }
            // The buffer is the plug-in's to fill; a fresh one for each keeps one plug-in's
            // leftovers out of the next one's registration.
            VtxRegistration registration{};
            entry(VTX_CODE_REGISTER, reinterpret_cast<intptr_t>(&registration));
            // The registration handler runs before the slot is appended, while the plug-in is not
            // yet in the table.
            if (registered)
                registered(&registration);
            m_slots.append({entry, identifier, path});
            qCInfo(lcPlugins).noquote() << "plug-in" << identifier << "loaded from" << path;
        }
    }
}

bool PluginTable::callOwner(int32_t code, intptr_t argument) const {
    // The command 9 * 65536 + 1 gives 9 here; the low 16 bits, 1, are the plug-in's own command
    // number. Only the first match is called, and load keeps identifiers unique.
    const auto identifier = static_cast<quint16>((static_cast<quint32>(argument) >> 16) & 0xFFFF);
    for (const PluginSlot& s : m_slots) {
        if (s.identifier == identifier) {
            s.entry(code, argument);
            return true;
        }
    }
    return false;
}

void PluginTable::broadcast(int32_t code, intptr_t argument) const {
    // A copy: a plug-in's answer may start a new load, which refills the table.
    const QVector<PluginSlot> accepted = m_slots;
    for (const PluginSlot& s : accepted)
        s.entry(code, argument);
}

} // namespace plugdock
