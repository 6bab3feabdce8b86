#pragma once

#include "all_n_one_dlg.h"
#include "app_context.h"
#include "app_main.h"
#include "app_settings.h"
#include "message_catalog.h"
#include "modal_driver.h"
#include "orvo_config.h"
#include "schema.h"
#include "startup.h"
#include "test_env.h"
#include "world.h"

#include <QTest>
#include <memory>

namespace orvo::test {

// What a first start leaves in the test's private world: the message catalog, the embedded
// database under the default alias with its initial rows, and the settings table. `db` stays open
// on the database for the test to add its rows.
inline bool prepareEmbeddedDatabase(TestEnv& env, DbEngine& db, const AppSettings& settings = AppSettings()) {
    installMessageCatalog();
    const QString root = env.path("data/orvo");
    IniFile ini = configIni();
    ini.writeString("DBase", "Root32", root);
    ini.writeString("DBase", "ODBC", config::kDefaultAlias);
    return ensureDefaultAlias(config::kDefaultAlias, root) &&
           createSettingsTable(root + "/Config3.db", settings) &&
           db.open(config::kDefaultAlias, "", "", "", nullptr) && db.ensureSchema(nullptr) &&
           InitDatabase(db, "qolst");
}

// The clerks' world of the main window's tests: the group Clerks (2) with the given rights and the
// group Viewers (3) that may only look, the clerk (password "pw") in both, and the drawer Drawer (1)
// with its folder Letters (2), open to the administrators and to both groups.
inline bool addClerks(const DbEngine& db, int clerksRights) {
    World world(db);
    return world.addGroup(2, "Clerks", clerksRights) && world.addGroup(3, "Viewers", 257) &&
           world.addUser(2, "clerk", "pw", ":0002:0003:") &&
           world.addFolders({{1, 0, "Drawer", ":0001:0002:0003:"}, {2, 1, "Letters", ":0001:0002:0003:"}}) &&
           world.setLastFolder(3);
}

// Starts the real main window and logs the user on through the logon dialog.
inline bool logOnMainWindow(std::unique_ptr<AppContext>& ctx, std::unique_ptr<TAppMain>& main,
                            const QString& name, const QString& password) {
    main.reset();
    ctx = std::make_unique<AppContext>();
    main = std::make_unique<TAppMain>(*ctx, nullptr);
    ModalDriver driver(logOnAs(name, password));
    if (main->FormShow() != TAppMain::StartResult::Running)
        return false;
    main->show();
    return true;
}

// Waits until the explorer's page list is filled: the pages are listed on a worker.
inline bool waitUntilListed(const TAllNOneDlg* explorer) {
    return QTest::qWaitFor([explorer] { return !explorer->isListing(); }, 30000);
}

} // namespace orvo::test
