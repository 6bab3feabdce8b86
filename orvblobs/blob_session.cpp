#include "blob_session.h"

#include "orvo_config.h"
#include "table_prefix.h"

#include <cstring>

namespace orvo::blobs {

namespace {

// The data source named when the configuration file has no ODBC key.
constexpr const char* kDefaultDataSource = "ORVO_SQL";

} // namespace

ConnectionSettings ConnectionSettings::read() {
    const IniFile ini = configIni();
    const DbaseSettings dbase = DbaseSettings::read(ini);
    ConnectionSettings s;
    s.dataSource = ini.hasKey("DBase", "ODBC") ? dbase.alias : QString::fromLatin1(kDefaultDataSource);
    s.user = dbase.userId;
    s.password = dbase.password;
    s.owner = dbase.owner;
    return s;
}

Param Param::text(const char* value) {
    return {Kind::Text, 0, value, qint64(std::strlen(value))};
}

std::unique_ptr<BlobSession> openSession(const ConnectionSettings& settings) {
    bool ownerValid = false;
    const QString prefix = prefixFromOwner(settings.owner, &ownerValid);
    if (!ownerValid || !odbc::isValidDataSourceName(settings.dataSource))
        return nullptr;
    // The data source tells the database as the main program reads it; the transfers then speak
    // to it through its own client library, whose binary transfers and piecewise reading no ODBC
    // driver offers.
    const std::optional<OdbcAlias> alias = odbc::findAlias(settings.dataSource);
    if (!alias)
        return nullptr;
    switch (alias->dialect) {
    case Dialect::Sqlite:
        return openSqliteSession(*alias, prefix);
    case Dialect::Postgresql:
        return openPostgresqlSession(*alias, settings, prefix);
    case Dialect::Unknown:
        break;
    }
    return nullptr;
}

} // namespace orvo::blobs
