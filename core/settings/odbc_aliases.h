#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace orvo {

enum class Dialect { Unknown, Sqlite, Postgresql };

// A database alias: an ODBC data source name from unixODBC's user or system list. The main
// programs open it with Qt's native driver chosen from the data source's driver; the transfer
// library opens the same name through ODBC.
struct OdbcAlias {
    QString name;
    QString driver; // as written in the data source
    Dialect dialect = Dialect::Unknown;
    QString database; // SQLite: the database file; PostgreSQL: the database name
    QString server;   // PostgreSQL host name or socket directory
    int port = 0;
};

namespace odbc {

QString userIniPath(); // $ODBCINI, else .odbc.ini in $HOME
// Sets ODBCINI to the user list of $HOME when it is unset, so that the driver manager (and with it
// the transfer library) reads the same list as the program. Call before any thread starts.
void pinUserIniPath();
QString systemIniPath();  // $ODBCSYSINI/odbc.ini, else /etc/odbc.ini
QString driversIniPath(); // $ODBCSYSINI/odbcinst.ini, else /etc/odbcinst.ini

// Characters that a data source name may not hold: ODBC reserves them, and a connection string
// has no way to pass them to every driver.
inline constexpr const char16_t* kDataSourceSpecials = u"[]{}(),;?*=!@\\";
// A name of at least one character, none of them a control character or one of those above.
bool isValidDataSourceName(const QString& name);

// Characters that a database user name of a PostgreSQL data source may not hold: psqlODBC takes
// the user name of a connection string as it stands, braces included, so nothing can quote them.
inline constexpr const char16_t* kUserNameSpecials = u";{}";
// No control character and none of those above.
bool isPassableUserName(const QString& user);

// Every alias of the user and the system lists, sorted, each name once.
QStringList listAliases();
std::optional<OdbcAlias> findAlias(const QString& name);

// Adds a user data source for an SQLite database file, with WAL journal and a busy timeout.
bool createSqliteAlias(const QString& name, const QString& databaseFile);
// Adds a user data source for a PostgreSQL database; psqlODBC's communication log is switched off
// and bytea is passed as long binary, so stored documents keep their bytes.
bool createPostgresqlAlias(const QString& name, const QString& server, int port, const QString& database);

} // namespace odbc
// SQLite keeps the tables of an owner in a database file of their own beside the main one,
// attached under the owner's name.
QString sqliteOwnerFile(const QString& mainFile, const QString& owner);

} // namespace orvo
