/*
 * Start-up steps that read the configuration, create the default embedded alias when it is
 * missing, and open the database. connectDatabase opens the alias and creates the schema and the
 * initial rows. openDatabase reuses a connection that is already open, checks each table in a
 * fixed order while reporting progress, and calls initialRows again, which does nothing once the
 * rows exist.
 */
#include "startup.h"

#include "app_context.h"
#include "config_paths.h"
#include "ini_file.h"
#include "odbc_aliases.h"
#include "schema.h"

#include <QSqlError>
#include <QSqlQuery>

namespace orvo {

void prepareConfiguration(AppContext& ctx, IniFile& ini) {
    ctx.programDir = paths::programDir();
    ctx.startInSecondLanguage = ini.readBool("LOCAL", "START", false);
    ctx.flip = ini.readBool("LOCAL", "FLIP", true);
    const QString root = resolveDataRoot(ini);
    ctx.dbase = DbaseSettings::read(ini);
    // The alias is written back only when the key is absent, so an existing value is never
    // overwritten.
    if (!ini.hasKey("DBase", "ODBC"))
        ini.writeString("DBase", "ODBC", ctx.dbase.alias);
    ensureDefaultAlias(ctx.dbase.alias, root);
}

bool ensureDefaultAlias(const QString& alias, const QString& dataRoot) {
    // Returns false without changing anything for any other alias, or when the default alias
    // already exists.
    if (alias.compare(config::kDefaultAlias, Qt::CaseInsensitive) != 0 || odbc::findAlias(alias))
        return false;
    const Workspace ws = Workspace::at(dataRoot);
    ws.ensure();
    createPrivateFile(ws.embeddedDatabasePath());
    return odbc::createSqliteAlias(alias, ws.embeddedDatabasePath());
}

namespace {
bool tableOpens(DbEngine& db, const QString& name, QString* error) {
    QSqlQuery q = db.query();
    // WHERE 1 = 0 checks that the table can be queried without reading any row.
    if (q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(db.table(name))))
        return true;
    if (error)
        *error = QStringLiteral("table %1: %2").arg(db.table(name), q.lastError().text());
    return false;
}
bool initialRows(DbEngine& db, const DbaseSettings& dbase, QString* error) {
    // InitDatabase can throw CounterError from GetSafeID; here it is turned into the error text
    // instead.
    try {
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
} // namespace

bool connectDatabase(DbEngine& db, const DbaseSettings& dbase, const QString& prefix, QString* error) {
    return db.open(dbase.alias, dbase.userId, dbase.password, prefix, error) && db.ensureSchema(error) &&
           initialRows(db, dbase, error);
}

bool openDatabase(AppContext& ctx, const IniFile& ini, const std::function<void(int)>& progress,
                  QString* error) {
    ctx.workspace = Workspace::at(ini.readString("DBase", "Root32", paths::defaultDataRoot()));
    ctx.dbase.alias = ini.readString("DBase", "ODBC", config::kDefaultAlias);
    QString dirError;
    if (!ctx.workspace.ensure(&dirError)) {
        if (error)
            *error = "cannot create the directory " + dirError;
        return false;
    }
    // A new installation receives its settings table with sensible values.
    if (!createSettingsTable(ctx.workspace.configTablePath(), AppSettings(), error))
        return false;
    if (!ctx.db.isOpen() && !connectDatabase(ctx.db, ctx.dbase, ctx.prefix, error))
        return false;

    // The entry without a table reads the setup parameters at 22 percent; every other entry checks
    // one table.
    const struct {
        const char* table;
        int progress;
    } steps[] = {{"control", 11},   {nullptr, 22},   {"pages", 33},  {"folders", 44},
                 {"doc_depot", 55}, {"history", 66}, {"routing", 77}};
    for (const auto& step : steps) {
        if (step.table ? !tableOpens(ctx.db, step.table, error)
                       : !GetSetupParameters(ctx.workspace.configTablePath(), error).has_value())
            return false;
        progress(step.progress);
    }
    ctx.audit.open(&ctx.db);
    if (ini.readInteger("DEBUG", "DEBUG", 0) == 1) {
        if (!tableOpens(ctx.db, "gui", error))
            return false;
        progress(88);
    }
    // On a connection opened just above, this second initialRows stops at InitDatabase's LASTIMAGE
    // check.
    if (!tableOpens(ctx.db, "groups", error) || !initialRows(ctx.db, ctx.dbase, error))
        return false;
    progress(100);
    return true;
}

} // namespace orvo
