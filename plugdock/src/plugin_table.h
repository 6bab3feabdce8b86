#pragma once

#include "plugdock/vtx.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace plugdock {

// Why a plug-in file or directory is not loaded from, or empty when it is safe: it is owned by the
// user or root and writable by no one else, or it is a directory writable by all whose sticky bit
// keeps each file its owner's. A plug-in runs with the user's rights, so whoever can change it
// could act as him. Group rights are not judged.
QString unsafePluginPath(const QString& path);

// One accepted plug-in.
struct PluginSlot {
    VtxPluginEntry entry = nullptr;
    quint16 identifier = 0;
    QString path;
};

// The process-wide table of accepted plug-ins: loading them from directories, and calling one of
// them or all of them. No widgets: what to do with a conflict or a registration is the caller's.
class PluginTable {
public:
    static constexpr int kCapacity = 256;
    using ConflictHandler = std::function<void(quint16 identifier, const QString& path)>;
    using RefusalHandler = std::function<void(const QString& path, const QString& reason)>;
    using RegistrationHandler = std::function<void(VtxRegistration* registration)>;

    // Starts a fresh table and loads every "*.vtx" file of the directories, in the order given and
    // by file name within each. A directory or file that another user could change is reported and
    // refused (a refused directory with all its files); a file that cannot be loaded or has no
    // entry point is skipped; an identifier already taken is reported and refused; every accepted
    // plug-in is asked for its registration, which is handed on. Libraries are never unloaded.
    void load(const QStringList& directories, const ConflictHandler& conflict, const RefusalHandler& refused,
              const RegistrationHandler& registered);
    // Calls the plug-in whose identifier is the high 16 bits of `argument`; false when none has it.
    bool callOwner(int32_t code, intptr_t argument) const;
    // Calls every accepted plug-in in load order.
    void broadcast(int32_t code, intptr_t argument) const;

    const QVector<PluginSlot>& accepted() const { return m_slots; }

private:
    QVector<PluginSlot> m_slots;
};

} // namespace plugdock
