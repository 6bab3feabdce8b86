#pragma once

#include "plugdock/vtx.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace plugdock {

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
    using RegistrationHandler = std::function<void(VtxRegistration* registration)>;

    // Starts a fresh table and loads every "*.vtx" file of the directories, in the order given and
    // by file name within each. A file that cannot be loaded or has no entry point is skipped; an
    // identifier already taken is reported and refused; every accepted plug-in is asked for its
    // registration, which is handed on. Libraries are never unloaded.
    void load(const QStringList& directories, const ConflictHandler& conflict,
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
