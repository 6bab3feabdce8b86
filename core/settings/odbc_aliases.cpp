/*
 * Locates unixODBC's user, system and driver lists from ODBCINI, ODBCSYSINI and ODBCINSTINI,
 * falling back to the home directory and /etc. It reads data sources from these lists through
 * IniFile and writes new ones into the user list. A lookup searches the user list before the
 * system list, so a user entry hides a system entry of the same name. The dialect is inferred from
 * the driver name together with the library path registered for that driver. The file also checks
 * names and builds the file names of SQLite owner databases.
 */
#include "odbc_aliases.h"

#include "ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace orvo::odbc {

namespace {

QString sysDir() {
    const QString d = qEnvironmentVariable("ODBCSYSINI");
    return d.isEmpty() ? QStringLiteral("/etc") : d;
}

// Example: "SQLite3" contains "sqlite" and "PostgreSQL Unicode" contains "postgres". A driver
// registered in odbcinst.ini also has its Driver library path tested, so a library path containing
// "psql" also gives Postgresql.
Dialect dialectOf(const QString& driver) {
    QString d = driver;
    const IniFile drivers(driversIniPath());
    if (drivers.sections().contains(driver, Qt::CaseInsensitive))
        d += ' ' + drivers.readString(driver, "Driver");
    d = d.toLower();
    if (d.contains("sqlite"))
        return Dialect::Sqlite;
    if (d.contains("psql") || d.contains("postgres"))
        return Dialect::Postgresql;
    return Dialect::Unknown;
}

// Data source names are the sections of odbc.ini except the reserved [ODBC] section.
QStringList dataSources(const IniFile& ini) {
    QStringList out = ini.sections();
    // The [ODBC] section holds the driver manager's own options, not a data source.
    out.removeIf([](const QString& s) { return s.compare("ODBC", Qt::CaseInsensitive) == 0; });
    return out;
}

} // namespace

QString userIniPath() {
    const QString f = qEnvironmentVariable("ODBCINI");
    if (!f.isEmpty())
        return f;
    return QDir::homePath() + "/.odbc.ini";
}

void pinUserIniPath() {
    // Without ODBCINI the driver manager reads the list in the home directory of the password
    // database, which is not $HOME for a second profile of the account; the configuration follows
    // $HOME, so the list must too, for this program and the transfer library alike.
    if (qEnvironmentVariableIsEmpty("ODBCINI"))
        qputenv("ODBCINI", QFile::encodeName(userIniPath()));
}

QString systemIniPath() {
    return sysDir() + "/odbc.ini";
}

QString driversIniPath() {
    const QString f = qEnvironmentVariable("ODBCINSTINI");
    if (!f.isEmpty())
        return QDir::isAbsolutePath(f) ? f : sysDir() + '/' + f;
    return sysDir() + "/odbcinst.ini";
}

namespace {
bool holdsNone(const QString& text, QStringView specials) {
    // Any code below a space counts as a control character, along with each character listed in
    // specials.
    return std::none_of(text.cbegin(), text.cend(),
                        [&](QChar c) { return c < u' ' || specials.contains(c); });
}
} // namespace

bool isValidDataSourceName(const QString& name) {
    return !name.isEmpty() && holdsNone(name, kDataSourceSpecials);
}

bool isPassableUserName(const QString& user) {
    // An empty user name passes.
    return holdsNone(user, kUserNameSpecials);
}

QStringList listAliases() {
    QStringList names = dataSources(IniFile(userIniPath()));
    for (const QString& s : dataSources(IniFile(systemIniPath())))
        if (!names.contains(s, Qt::CaseInsensitive))
            names << s;
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

std::optional<OdbcAlias> findAlias(const QString& name) {
    if (name.isEmpty())
        return std::nullopt;
    // The first list that holds the name wins; the alias keeps the name as the caller spelled it.
    for (const QString& path : {userIniPath(), systemIniPath()}) {
        const IniFile ini(path);
        if (!dataSources(ini).contains(name, Qt::CaseInsensitive))
            continue;
        OdbcAlias a;
        a.name = name;
        a.driver = ini.readString(name, "Driver");
        a.dialect = dialectOf(a.driver);
        a.database = ini.readString(name, "Database");
        // Servername is preferred, and Server is read only as its default.
        a.server = ini.readString(name, "Servername", ini.readString(name, "Server"));
        // A missing or non-numeric Port gives 0.
        a.port = ini.readInteger(name, "Port", 0);
        return a;
    }
    return std::nullopt;
}

bool createSqliteAlias(const QString& name, const QString& databaseFile) {
    IniFile ini(userIniPath());
    // Each write reads and rewrites the whole file. The && stops at the first failed write,
    // leaving any keys already written in place.
    return ini.writeString(name, "Description", "Orvo embedded database") &&
           ini.writeString(name, "Driver", "SQLite3") && ini.writeString(name, "Database", databaseFile) &&
           ini.writeString(name, "Timeout", "10000") && ini.writeString(name, "JournalMode", "WAL");
}

bool createPostgresqlAlias(const QString& name, const QString& server, int port, const QString& database) {
    IniFile ini(userIniPath());
    return ini.writeString(name, "Description", "Orvo workgroup database") &&
           ini.writeString(name, "Driver", "PostgreSQL Unicode") &&
           ini.writeString(name, "Servername", server) && ini.writeInteger(name, "Port", port) &&
           ini.writeString(name, "Database", database) &&
           ini.writeString(name, "ByteaAsLongVarBinary", "1") && ini.writeString(name, "CommLog", "0") &&
           ini.writeString(name, "Debug", "0");
}

} // namespace orvo::odbc

namespace orvo {

QString sqliteOwnerFile(const QString& mainFile, const QString& owner) {
    const QFileInfo fi(mainFile);
    // Example: "/data/main.db" with owner "Sales" gives "/data/main.sales.db". completeBaseName
    // drops only the last suffix, so "a.b.db" keeps "a.b".
    return fi.absolutePath() + '/' + fi.completeBaseName() + '.' + owner.toLower() + ".db";
}

} // namespace orvo
