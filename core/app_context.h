#pragma once

#include "app_settings.h"
#include "audit.h"
#include "db_engine.h"
#include "logon.h"
#include "orvo_config.h"
#include "workspace.h"

#include <QString>

namespace orvo {

// Process-wide state of the main program: set during start-up, read by the rest of it.
struct AppContext {
    AppContext() = default;
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    QString programDir;
    Workspace workspace;
    DbaseSettings dbase; // alias, database login, owner
    QString prefix;      // table-name prefix in force
    bool startInSecondLanguage = false;
    bool flip = true;
    bool databaseFailure = false;
    LoggedOnUser user;
    AppSettings settings;
    DbEngine db;
    AuditTrail audit;

    // The login of the program's database, for a worker's connection of its own.
    DbLogin dbLogin() const { return {db.alias(), dbase.userId, dbase.password, db.prefix()}; }
};

} // namespace orvo
