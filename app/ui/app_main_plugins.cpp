// The main window's side of the plug-ins: loading them, the Plugins menu, their commands, the
// events they hear and the requests they make.
#include "all_n_one_dlg.h"
#include "app_context.h"
#include "app_main.h"
#include "form_helpers.h"
#include "gui_texts.h"
#include "message_catalog.h"
#include "plugdock/vtx.h"
#include "plugin_host.h"

#include <QMenu>

namespace orvo {

// Each load replaces the host and empties the Plugins menu, so items from an earlier load go away.
// Every command a plug-in registers then becomes one item whose tag packs the plug-in's identifier
// and command number (see commandTag), and triggering the item sends that tag back through
// vtx_DoCommand.
void TAppMain::loadPlugins(const QStringList& directories) {
    delete m_plugins;
    m_plugins = new PluginHost(m_ctx, this, m_explorer, m_status);
    auto* menu = findChild<QMenu*>(QStringLiteral("Plugins1"));
    menu->clear();
    connect(m_plugins, &PluginHost::commandRegistered, this, [this, menu](const QString& caption, int tag) {
        QAction* item = menu->addAction(caption);
        item->setObjectName(QStringLiteral("PluginCommand%1").arg(tag));
        setTag(item, tag);
        connect(item, &QAction::triggered, this, [this, tag] { vtx_DoCommand(tag); });
    });
    // UniqueConnection keeps repeated loads from connecting these slots twice, so the captions are
    // translated once per opening and each event reaches the plug-ins once.
    connect(menu, &QMenu::aboutToShow, this, &TAppMain::Plugins1Click, Qt::UniqueConnection);
    if (m_explorer)
        connect(m_explorer, &TAllNOneDlg::pluginEvent, this, &TAppMain::vtx_NotifyEvent,
                Qt::UniqueConnection);
    // The commands as the explorer's mode and the user's rights set them.
    updateCommands();

    // The UTF-8 arrays stay alive in their own list, so the char pointers handed to PluginManager
    // remain valid until it returns; a null pointer ends the list.
    QList<QByteArray> paths;
    for (const QString& d : directories)
        paths << d.toUtf8();
    QVector<const char*> list;
    for (const QByteArray& p : paths)
        list << p.constData();
    list << nullptr;
    PluginManager(reinterpret_cast<intptr_t>(this), VTX_MANAGER_LOAD,
                  reinterpret_cast<intptr_t>(list.data()));
    if (menu->isEmpty()) {
        // An empty menu says where plug-ins come from.
        QAction* none = menu->addAction(
            tr("No plug-ins yet: choose their directory in Setup > Application > Plug-in directory"));
        none->setObjectName(QStringLiteral("PluginsNone"));
        // The tag lets Plugins1Click give this item a translated caption too.
        setTag(none, 30320);
        none->setEnabled(false);
    }
}

// Without a host, every plug-in request answers 0.
qlonglong TAppMain::vtxMessage(int message, qlonglong lParam) {
    return m_plugins ? m_plugins->handle(message, lParam) : 0;
}

void TAppMain::vtx_DoCommand(int tag) {
    PluginManager(reinterpret_cast<intptr_t>(this), VTX_CODE_COMMAND, tag);
}

void TAppMain::vtx_NotifyEvent(int code) {
    PluginManager(reinterpret_cast<intptr_t>(this), VTX_CODE_EVENT, code);
}

// Runs just before the menu opens. An item keeps its caption unless the installed texts hold one
// under its tag, in the section of the language now active.
void TAppMain::Plugins1Click() {
    const GuiTexts texts = GuiTexts::installed();
    const QString section = LanguageSections::of(secondLanguageActive()).caption;
    for (QAction* item : findChild<QMenu*>(QStringLiteral("Plugins1"))->actions())
        if (const auto caption = texts.text(section, item->property("tag").toInt()))
            item->setText(*caption);
}

// A plug-in that took over the search button through replaceToolbar gets the Search command.
// Otherwise the tag is -1 and the built-in search dialog opens.
void TAppMain::searchCommand() {
    const int tag = m_plugins ? m_plugins->searchCommandTag() : -1;
    if (tag != -1)
        vtx_DoCommand(tag);
    else
        Search1Click();
}

} // namespace orvo
