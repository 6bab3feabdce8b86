/*
 * Runs program start-up in two stages. prepareConfiguration reads the configuration file into the
 * AppContext and, for the default alias, makes an embedded database alias. openDatabase then
 * builds the workspace, connects and checks the tables one by one while reporting progress.
 * connectDatabase and connectExistingDatabase both rely on db.open, and only connectDatabase
 * creates the schema and initial rows. Connection and table failures go through databaseFailed,
 * which names the embedded database file for a SQLite alias; a damaged settings table may instead
 * be renamed by setFileAside and recreated with defaults.
 */
#include "startup.h"

#include "app_context.h"
#include "config_paths.h"
#include "ini_file.h"
#include "odbc_aliases.h"
#include "schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcStartup, "orvo.startup")

namespace orvo {

bool prepareConfiguration(AppContext& ctx, IniFile& ini, QString* error) {
    ctx.programDir = paths::programDir();
    // Returns before any key is read or written back, so nothing is built from the defaults of a
    // file that exists but cannot be read.
    if (QString why; !ini.readable(&why)) {
        qCWarning(lcStartup).noquote() << "the configuration file" << ini.path() << "cannot be read:" << why;
        if (error)
            *error = QStringLiteral("%1: the configuration file cannot be read (%2)")
                         .arg(QDir::toNativeSeparators(ini.path()), why);
        return false;
    }
    ctx.startInSecondLanguage = ini.readBool("LOCAL", "START", false);
    ctx.flip = ini.readBool("LOCAL", "FLIP", true);
    const QString root = resolveDataRoot(ini);
    ctx.dbase = DbaseSettings::read(ini);
    // The alias is written back only when the key is absent, so a value already present is never
    // overwritten.
    if (!ini.hasKey("DBase", "ODBC"))
        ini.writeString("DBase", "ODBC", ctx.dbase.alias);
    // The result is ignored: preparation succeeds whether or not an alias was created.
    ensureDefaultAlias(ctx.dbase.alias, root);
    return true;
}

bool ensureDefaultAlias(const QString& alias, const QString& dataRoot) {
    // Only the default alias, compared without case, is ever created here, and only when no alias
    // of that name exists yet.
    if (alias.compare(config::kDefaultAlias, Qt::CaseInsensitive) != 0 || odbc::findAlias(alias))
        return false;
    const Workspace ws = Workspace::at(dataRoot);
    // The workspace directories are made first so that the database file can be created in them
    // before the alias names it.
    ws.ensure();
    createPrivateFile(ws.embeddedDatabasePath());
    return odbc::createSqliteAlias(alias, ws.embeddedDatabasePath());
}

namespace {
bool tableOpens(DbEngine& db, const QString& name, QString* error) {
    QSqlQuery q = db.query();
    // WHERE 1 = 0 yields no row, so this only proves that the table exists under the current
    // prefix and can be queried.
    if (q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(db.table(name))))
        return true;
    if (error)
        *error = QStringLiteral("table %1: %2").arg(db.table(name), q.lastError().text());
    return false;
}
bool initialRows(DbEngine& db, const DbaseSettings& dbase, QString* error) {
    try {
        // InitDatabase fails either by returning false, with the cause in the connection's last
        // error, or by throwing CounterError; both end as false with *error.
        if (InitDatabase(db, dbase.initialAdminPassword))
            return true;
        if (error)
            *error = "the initial rows could not be created: " + db.db().lastError().text();
    } catch (const CounterError& e) {
        if (error)
            *error = QString::fromStdString(e.what());
    }
    return false;
}
// The settings table can be read, or was damaged and has been replaced by a new one with the
// default settings once the user agreed to set the old one aside.
bool settingsTableReadable(const QString& file, const SetAsideQuestion& setAside, QString* error,
                           QString* failedFile) {
    QString cause;
    if (GetSetupParameters(file, &cause))
        return true;
    qCWarning(lcStartup).noquote() << "the settings table" << file << "cannot be read:" << cause;
    QString replaceError;
    // The chain stops at the first failing step. Without a question callback, or when the user
    // refuses, the file is left untouched. After the rename, a table with default AppSettings is
    // created and then read once more to prove that it works.
    if (setAside && setAside(file, cause) && setFileAside(file, &replaceError) &&
        createSettingsTable(file, AppSettings(), &replaceError) && GetSetupParameters(file, &replaceError))
        return true;
    if (failedFile)
        *failedFile = file;
    if (error)
        *error = cause + (replaceError.isEmpty() ? QString() : "\n" + replaceError);
    return false;
}

// Gives false; on an embedded database it is the file that failed, not a server.
bool databaseFailed(const QString& alias, QString* failedFile) {
    // Only for a SQLite alias is the database path reported; for a server alias *failedFile is
    // left unchanged.
    if (const auto a = odbc::findAlias(alias); failedFile && a && a->dialect == Dialect::Sqlite)
        *failedFile = a->database;
    return false;
}

} // namespace

bool setFileAside(const QString& file, QString* error) {
    // The suffix carries the local date and time down to the second, e.g. "-20xx..." is avoided;
    // the name becomes file plus ".damaged-" plus yyyyMMdd-HHmmss.
    const QString suffix = ".damaged-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    if (!QFile::rename(file, file + suffix)) {
        if (error)
            *error = QStringLiteral("%1 could not be renamed").arg(file);
        return false;
    }
    // A journal left beside it belongs to the old file and would be played into the new one.
    for (const char* journal : {"-journal", "-wal", "-shm"})
        if (QFile::exists(file + journal))
            QFile::rename(file + journal, file + suffix + journal);
    qCWarning(lcStartup).noquote() << file << "was set aside as" << file + suffix;
    return true;
}

bool connectDatabase(DbEngine& db, const DbaseSettings& dbase, const QString& prefix, QString* error) {
    // Each step runs only if the one before succeeded, so the schema is never created on a
    // connection that failed to open.
    return db.open(dbase.alias, dbase.userId, dbase.password, prefix, error) && db.ensureSchema(error) &&
           initialRows(db, dbase, error);
}

bool connectExistingDatabase(DbEngine& db, const DbaseSettings& dbase, const QString& prefix,
                             QString* error) {
    if (!db.open(dbase.alias, dbase.userId, dbase.password, prefix, error))
        return false;
    // Only a newer release is refused; an older database is opened as it is, since nothing is
    // upgraded here.
    if (!db.isFromNewerRelease())
        return true;
    if (error)
        *error = QStringLiteral("the database was made by a newer release");
    return false;
}

bool openDatabase(AppContext& ctx, const IniFile& ini, const std::function<void(int)>& progress,
                  QString* error, const SetAsideQuestion& setAside, QString* failedFile) {
    // Root32 and ODBC are read again from the file, not taken from ctx.dbase, with the default
    // data root and default alias when absent.
    ctx.workspace = Workspace::at(ini.readString("DBase", "Root32", paths::defaultDataRoot()));
    ctx.dbase.alias = ini.readString("DBase", "ODBC", config::kDefaultAlias);
    QString dirError;
    if (!ctx.workspace.ensure(&dirError)) {
        if (error)
            *error = "cannot create the directory " + dirError;
        return false;
    }
    // What killed or crashed programs left in Temp goes; what running ones use stays.
    removeAbandonedWorkDirs(ctx.workspace.temp);
    // A new installation receives its settings table with sensible values.
    if (!createSettingsTable(ctx.workspace.configTablePath(), AppSettings(), error))
        return false;
    // A connection already open in ctx.db is kept; otherwise the schema and initial rows are
    // created now.
    if (!ctx.db.isOpen() && !connectDatabase(ctx.db, ctx.dbase, ctx.prefix, error))
        return databaseFailed(ctx.dbase.alias, failedFile);

    // Steps in start-up order, each with the progress it reaches; the null entry at 22 checks the
    // settings table file instead of a database table.
    const struct {
        const char* table;
        int progress;
    } steps[] = {{"control", 11},   {nullptr, 22},   {"pages", 33},  {"folders", 44},
                 {"doc_depot", 55}, {"history", 66}, {"routing", 77}};
    for (const auto& step : steps) {
        if (!step.table &&
            !settingsTableReadable(ctx.workspace.configTablePath(), setAside, error, failedFile))
            return false;
        if (step.table && !tableOpens(ctx.db, step.table, error))
            return databaseFailed(ctx.dbase.alias, failedFile);
        // Progress is reported only after its step has passed.
        progress(step.progress);
    }
    // The audit is opened only once the main tables have proven readable.
    ctx.audit.open(&ctx.db);
    // The gui table is checked only when [DEBUG] DEBUG is 1, which adds the step at 88.
    if (ini.readInteger("DEBUG", "DEBUG", 0) == 1) {
        if (!tableOpens(ctx.db, "gui", error))
            return databaseFailed(ctx.dbase.alias, failedFile);
        progress(88);
    }
    // initialRows also runs here when ctx.db was already open and connectDatabase was skipped.
    if (!tableOpens(ctx.db, "groups", error) || !initialRows(ctx.db, ctx.dbase, error))
        return databaseFailed(ctx.dbase.alias, failedFile);
    progress(100);
    return true;
}

} // namespace orvo
