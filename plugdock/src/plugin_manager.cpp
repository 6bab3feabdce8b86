// The host's entry into plugdock.
#include "host_link.h"
#include "plugdock/vtx.h"
#include "plugin_table.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QWidget>

// Only a declaration: the "orvo.plugins" category itself is defined in plugin_table.cpp, so both
// files log under one name.
Q_DECLARE_LOGGING_CATEGORY(lcPlugins)

namespace {

// A function-local static, so there is one table per process, built on the first call and kept
// across loads.
plugdock::PluginTable& table() {
    static plugdock::PluginTable t;
    return t;
}

// The argument is read as an array of UTF-8 C strings ended by a null pointer; a zero argument or
// an array holding only the null gives an empty list.
QStringList directoryList(intptr_t argument) {
    QStringList out;
    for (auto* dir = reinterpret_cast<const char* const*>(argument); dir && *dir; ++dir)
        out << QString::fromUtf8(*dir);
    return out;
}

// Shows a problem of loading to the user, when there is a window to show it in.
void report(const QString& text) {
    // The owner may be null or not a widget; the box then has no parent.
    auto* owner = qobject_cast<QWidget*>(plugdock::host());
    // Without a QApplication no widget can be shown, so the problem stays in the log alone.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Plugin Manager"), text, QMessageBox::Ok, owner);
    box.exec();
}

void reportConflict(quint16 identifier, const QString& path) {
    const QString text = QStringLiteral("Conflicting ID: %1\nPlugin Path: %2").arg(identifier).arg(path);
    qCWarning(lcPlugins).noquote() << text;
    report(text);
}

void reportRefusal(const QString& path, const QString& reason) {
    report(QStringLiteral("Not loaded: %1\nPlugin Path: %2").arg(reason, path));
}

} // namespace

// Every code returns 0. The host is set before loading, so each registration sent during the load
// already reaches it.
extern "C" int32_t PluginManager(intptr_t window, int32_t code, intptr_t argument) {
    switch (code) {
    case VTX_MANAGER_LOAD:
        plugdock::setHost(reinterpret_cast<QObject*>(window));
        table().load(
            directoryList(argument), reportConflict, reportRefusal,
            [](VtxRegistration* registration) { plugdock::sendToHost(VTX_MSG_REGISTER, registration); });
        break;
    case VTX_CODE_COMMAND:
    case VTX_CODE_REGISTER:
    case VTX_CODE_PRIVATE:
        // Commands, registrations and private codes go only to the plug-in named in the high 16
        // bits of the argument; an unknown owner is ignored.
        table().callOwner(code, argument);
        break;
    case VTX_CODE_EVENT:
        table().broadcast(code, argument);
        break;
    default:
        break;
    }
    return 0;
}
