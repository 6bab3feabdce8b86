/*
 * Opens the main program's configuration file and reads its [DBase] section into a DbaseSettings
 * value, using the defaults from the config namespace for missing keys; Root32 and OWNER get no
 * default and stay empty.
 */
#include "orvo_config.h"

#include "config_paths.h"

namespace orvo {

IniFile configIni() {
    return IniFile(paths::configFile(config::kFileName), true);
}

DbaseSettings DbaseSettings::read(const IniFile& ini) {
    const QString s = QStringLiteral("DBase");
    DbaseSettings d;
    d.root32 = ini.readString(s, "Root32");
    d.alias = ini.readString(s, "ODBC", config::kDefaultAlias);
    d.userId = ini.readString(s, "USERID", config::kDefaultUser);
    d.password = ini.readString(s, "PASSWORD", config::kDefaultPassword);
    d.owner = ini.readString(s, "OWNER");
    // MSSQL_SERVER defaults to "Y", which provisionalPrefix turns into a "dbo." prefix.
    d.mssqlServer = ini.readString(s, "MSSQL_SERVER", "Y");
    d.initialAdminPassword = ini.readString(s, "InitialAdminPassword", config::kDefaultAdminPassword);
    return d;
}

} // namespace orvo
