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
// creates the embedded database's alias in the data root. False with *error naming the file, and
// nothing made, when the configuration file exists but cannot be read: its defaults would name a
// new, empty database.
bool prepareConfiguration(AppContext& ctx, IniFile& ini, QString* error = nullptr);

// Creates the embedded default alias when the configured alias is the default one and is missing.
// Returns true when it created one.
bool ensureDefaultAlias(const QString& alias, const QString& dataRoot);

// Opens the alias with the database login and prefix, creates the schema on an empty database
// and the initial rows. False with *error (never holding the password) on failure.
bool connectDatabase(DbEngine& db, const DbaseSettings& dbase, const QString& prefix, QString* error);

// Opens the alias as connectDatabase does but creates and upgrades nothing: the administration
// programs work on a database that the main program made. A database of a newer release is refused.
bool connectExistingDatabase(DbEngine& db, const DbaseSettings& dbase, const QString& prefix, QString* error);

// Asked when the settings table of the data root cannot be read (the file, what is wrong): true
// lets start-up set the file aside, renamed and never deleted, and go on with default settings.
using SetAsideQuestion = std::function<bool(const QString& file, const QString& cause)>;

// Opens the workspace and the tables in start-up order, reporting progress (0-100). Creates the
// schema on an empty database and the initial rows. False with *error on a failure; when a local
// file is at fault (the settings table, an embedded database) *failedFile names it.
bool openDatabase(AppContext& ctx, const IniFile& ini, const std::function<void(int)>& progress,
                  QString* error, const SetAsideQuestion& setAside = {}, QString* failedFile = nullptr);

// Renames a damaged local file to "<name>.damaged-<date and time>" (its journal alike) so that a
// new one can take its place; false with *error when it cannot be renamed.
bool setFileAside(const QString& file, QString* error);

} // namespace orvo
