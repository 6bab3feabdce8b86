#pragma once

#include <QString>
#include <functional>

namespace orvo {

struct AppContext;
struct DbaseSettings;
class DbEngine;
class IniFile;

// Early, database-free preparation: reads the configuration, settles the data root (writing the
// default back when the key is empty), and on a machine without the configured default alias
// creates the embedded database's alias in the data root.
void prepareConfiguration(AppContext& ctx, IniFile& ini);

// Creates the embedded default alias when the configured alias is the default one and is missing.
// Returns true when it created one.
bool ensureDefaultAlias(const QString& alias, const QString& dataRoot);

// Opens the alias with the database login and prefix, creates the schema on an empty database
// and the initial rows. False with *error (never holding the password) on failure.
bool connectDatabase(DbEngine& db, const DbaseSettings& dbase, const QString& prefix, QString* error);

// Opens the workspace and the tables in start-up order, reporting progress (0-100). Creates the
// schema on an empty database and the initial rows. False with *error on a database failure.
bool openDatabase(AppContext& ctx, const IniFile& ini, const std::function<void(int)>& progress,
                  QString* error);

} // namespace orvo
