#include "config_paths.h"
#include "db_engine.h"
#include "ini_file.h"
#include "odbc_aliases.h"
#include "orvo_config.h"
#include "startup.h"
#include "table_prefix.h"
#include "test_env.h"
#include "test_files.h"
#include "test_main.h"
#include "workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sql.h>
#include <sqlext.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvo;

namespace {

// Puts environment variables back as they were when the scope ends.
class EnvironmentKept {
public:
    explicit EnvironmentKept(std::initializer_list<const char*> names) {
        for (const char* n : names)
            m_saved.append({n, qgetenv(n), qEnvironmentVariableIsSet(n)});
    }
    ~EnvironmentKept() {
        for (const auto& v : m_saved)
            v.set ? qputenv(v.name, v.value) : qunsetenv(v.name);
    }

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    QList<Saved> m_saved;
};

// The user and system data sources as unixODBC's driver manager lists them.
QStringList driverManagerDataSources() {
    QStringList names;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return names;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[256];
    SQLCHAR description[256];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof name, &nameLength, description,
                                        sizeof description, &descriptionLength))) {
        names << QString::fromLocal8Bit(reinterpret_cast<const char*>(name), nameLength);
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return names;
}

// A process of its own that does `work` (what it prints is the path it made or opened) and then
// waits until it is killed, as a program that is killed mid-work.
class Child {
public:
    explicit Child(const std::function<QString()>& work) {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            const QByteArray line = QFile::encodeName(work()) + '\n';
            if (::write(fds[1], line.constData(), size_t(line.size())) < 0)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(fds[1]);
        QByteArray line;
        char c = 0;
        while (m_pid > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(fds[0]);
        m_path = QFile::decodeName(line);
    }
    ~Child() { kill(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    QString path() const { return m_path; }
    void kill() {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    QString m_path;
};

} // namespace

// Data root, workspace directories, configuration defaults, aliases and the table-name prefix.
class TstWorkspace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyRoot32TakesTheDefaultAndWritesItBack() {
        test::TestEnv env;
        IniFile ini = configIni();
        ini.writeString("DBase", "Root32", "");
        const QString root = resolveDataRoot(ini);
        QCOMPARE(root, env.path("data") + "/orvo");
        QCOMPARE(IniFile(ini.path()).readString("DBASE", "ROOT32"), root);

        IniFile other(env.path("other.ini"));
        other.writeString("DBase", "Root32", "/srv/orvo");
        QCOMPARE(resolveDataRoot(other), QString("/srv/orvo"));
    }

    void workspaceIsCreatedOnceAndAgainWithoutHarm() {
        test::TestEnv env;
        const Workspace ws = Workspace::at(env.path("root/deep"));
        QVERIFY(ws.ensure());
        for (const char* d : {"Cache", "Process", "Temp", "Help", "ZIP_FILES_1", "ZIP_FILES_2"})
            QVERIFY2(QFileInfo(ws.root + QLatin1Char('/') + QLatin1String(d)).isDir(), d);
        QFile marker(ws.temp + "/keep.txt");
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        QVERIFY(ws.ensure()); // second start
        QVERIFY(QFile::exists(ws.temp + "/keep.txt"));
    }

    // Every program works in a directory of its own in Temp, named after it, owner-only, and its end
    // removes that one only: a running program's directory, a directory no program made and the
    // editors' copies stay.
    void workDirIsRemovedOnlyByItsOwnProgram() {
        QTemporaryDir temp;
        const QString parent = temp.path();
        QVERIFY(test::writeFile(parent + "/Mine/keep.txt", "x"));
        const Child other([&] { return (new ProcessWorkDir(parent, "orvo"))->path(); });
        QVERIFY(QFileInfo(other.path()).isDir());
        QString own, edited;
        {
            ProcessWorkDir edits(parent, "orvo_edit", ProcessWorkDir::AtExit::KeepWhileOpen);
            ProcessWorkDir dir(parent, "orvo");
            QVERIFY2(dir.isValid() && edits.isValid(), qPrintable(dir.errorString() + edits.errorString()));
            own = dir.path();
            edited = edits.path();
            QVERIFY2(QFileInfo(own).fileName().startsWith(
                         QStringLiteral("orvo-%1-").arg(QCoreApplication::applicationPid())),
                     qPrintable(own));
            const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                    QFileDevice::WriteOther | QFileDevice::ExeOther;
            QVERIFY(!(QFileInfo(own).permissions() & others));
            QVERIFY(test::writeFile(own + "/D000000000001/a.txt", "x"));
            QVERIFY(test::writeFile(edited + "/a.txt", "x"));
            QCOMPARE(removeAbandonedWorkDirs(parent), QStringList()); // every one is in use
        }
        QVERIFY(!QFileInfo::exists(own));
        QVERIFY(QFile::exists(edited + "/a.txt"));
        QVERIFY(QFileInfo(other.path()).isDir());
        QVERIFY(QFile::exists(parent + "/Mine/keep.txt"));
    }

    // What a killed program left is removed at the next clean-up, also when its process ID now
    // belongs to a running process; a directory one of whose files a running program (an editor)
    // holds open waits until it is closed. A directory without an owner mark is not a program's.
    void abandonedWorkDirsAreRemovedWhenUnused() {
        QTemporaryDir temp;
        const QString parent = temp.path();
        Child killed([&] {
            auto* dir = new ProcessWorkDir(parent, "orvo_import");
            test::writeFile(dir->path() + "/D000000000001.ZIP", QByteArray(1 << 20, 'z'));
            return dir->path();
        });
        QVERIFY(QFileInfo(killed.path()).isDir());
        QCOMPARE(removeAbandonedWorkDirs(parent), QStringList()); // still running
        killed.kill();

        // This process runs, but the directory named after it no longer has its owner.
        QString reused, edited;
        {
            ProcessWorkDir dir(parent, "orvo", ProcessWorkDir::AtExit::KeepWhileOpen);
            ProcessWorkDir edits(parent, "orvo_edit", ProcessWorkDir::AtExit::KeepWhileOpen);
            reused = dir.path();
            edited = edits.path();
        }
        QVERIFY(test::writeFile(edited + "/letter.odt", "x"));
        Child editor([&] {
            [[maybe_unused]] const int fd =
                ::open(QFile::encodeName(edited + "/letter.odt").constData(), O_RDONLY);
            return edited;
        });
        QVERIFY(QDir().mkpath(parent + "/orvo_import-1-abcdef"));

        QStringList removed = removeAbandonedWorkDirs(parent);
        removed.sort();
        QStringList expected{killed.path(), reused};
        expected.sort();
        QCOMPARE(removed, expected);
        for (const QString& d : expected)
            QVERIFY2(!QFileInfo::exists(d), qPrintable(d));
        QVERIFY(QFile::exists(edited + "/letter.odt"));

        editor.kill();
        QCOMPARE(removeAbandonedWorkDirs(parent), QStringList{edited});
        QVERIFY(QFileInfo(parent + "/orvo_import-1-abcdef").isDir());
    }

    // An installation an earlier release left readable by everyone is closed at the next start.
    void openInstallationIsMadeOwnerOnly() {
        test::TestEnv env;
        const Workspace ws = Workspace::at(env.path("root"));
        const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                          QFileDevice::ReadOther;
        const auto openDir = open | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        for (const QString& d : {ws.root, ws.temp})
            QVERIFY(QDir().mkpath(d) && QFile::setPermissions(d, openDir));
        for (const QString& f : {ws.configTablePath(), ws.embeddedDatabasePath(), ws.temp + "/doc.tif"}) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            QVERIFY(QFile::setPermissions(f, open));
        }
        QVERIFY(ws.ensure());
        for (const QString& p : {ws.root, ws.temp, ws.cache, ws.configTablePath(), ws.embeddedDatabasePath()})
            QVERIFY2((QFile::permissions(p) & 0x0077) == 0, qPrintable(p));
        // Inside a private directory a file of the user's own is left as it is.
        QVERIFY(QFile::permissions(ws.temp + "/doc.tif") & QFileDevice::ReadOther);
    }

    void unwritableRootIsReported() {
        test::TestEnv env;
        QFile blocker(env.path("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QString error;
        QVERIFY(!Workspace::at(env.path("file/root")).ensure(&error));
        QVERIFY(error.contains("file"));
    }

    void defaultAliasIsCreatedOnlyWhenMissing() {
        test::TestEnv env;
        QVERIFY(odbc::listAliases().isEmpty());
        QVERIFY(ensureDefaultAlias(config::kDefaultAlias, env.path("data/orvo")));
        QVERIFY(!ensureDefaultAlias(config::kDefaultAlias, env.path("data/orvo")));
        QVERIFY(!ensureDefaultAlias("SOME_OTHER", env.path("data/orvo"))); // a typed name is never invented
        const auto alias = odbc::findAlias("orvo_oracle");
        QVERIFY(alias.has_value());
        QCOMPARE(alias->dialect, Dialect::Sqlite);
        QCOMPARE(alias->database, env.path("data/orvo") + "/orvo.db");
        QCOMPARE(odbc::listAliases(), QStringList{config::kDefaultAlias});
    }

    void aliasesFromUserAndSystemLists() {
        test::TestEnv env;
        qputenv("ODBCSYSINI", env.path("sys").toUtf8());
        odbc::createSqliteAlias("zeta", env.path("z.db"));
        odbc::createSqliteAlias("Alpha", env.path("a.db"));
        IniFile(env.path("sys/odbcinst.ini")).writeString("PG", "Driver", "/usr/lib/psqlodbcw.so");
        IniFile system(env.path("sys/odbc.ini"));
        system.writeString("ODBC", "Trace", "No"); // the reserved section is no alias
        system.writeString("beta", "Driver", "PG");
        system.writeString("beta", "Servername", "db.example");
        system.writeString("ALPHA", "Driver", "SQLite3"); // the user's entry of that name wins
        QCOMPARE(odbc::listAliases(), QStringList({"Alpha", "beta", "zeta"}));
        QCOMPARE(odbc::findAlias("BETA")->dialect, Dialect::Postgresql);
        QCOMPARE(odbc::findAlias("beta")->server, QString("db.example"));
        QCOMPARE(odbc::findAlias("alpha")->database, env.path("a.db"));
        QVERIFY(!odbc::findAlias("gamma").has_value());
        qunsetenv("ODBCSYSINI");
    }

    // A data source name that ODBC cannot name (the transfer library would fail every store on it)
    // is refused when the database is opened, with the reason; an ordinary one opens.
    // Names made from a stored name (a number, a prefix, a working suffix) never pass the file
    // system's 255 bytes: the stem gives way on a character's boundary, the extension stays.
    void fileNamesFitTheFileSystem_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("reserve");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short") << "scan.tif" << 11 << "scan.tif";
        QTest::newRow("exactly 255") << QString(251, 'a') + ".txt" << 0 << QString(251, 'a') + ".txt";
        QTest::newRow("255 and a number") << QString(251, 'a') + ".txt" << 4 << QString(247, 'a') + ".txt";
        QTest::newRow("two-byte letters")
            << QString(127, QChar(0x0639)) + ".pdf" << 7 << QString(122, QChar(0x0639)) + ".pdf";
        const QString emoji = QStringLiteral("\U0001F600"); // four bytes, two UTF-16 units
        QTest::newRow("surrogate pairs") << emoji.repeated(63) + ".txt" << 1 << emoji.repeated(62) + ".txt";
        QTest::newRow("no extension") << QString(255, 'b') << 7 << QString(248, 'b');
        QTest::newRow("an extension as long as a name")
            << "a." + QString(260, 'c') << 0 << "a." + QString(253, 'c');
    }
    void fileNamesFitTheFileSystem() {
        QFETCH(QString, name);
        QFETCH(int, reserve);
        QFETCH(QString, expected);
        const QString fitted = paths::fitFileName(name, reserve);
        QCOMPARE(fitted, expected);
        QVERIFY(fitted.toUtf8().size() + reserve <= 255);
    }

    void dataSourceNamesOdbcCannotNameAreRefused_data() {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<bool>("opens");
        QTest::newRow("plain") << "ORVO_PLAIN" << true;
        QTest::newRow("spaces and dots") << "Orvo on db.example" << true;
        QTest::newRow("semicolon") << "ORVO;Database=other" << false;
        QTest::newRow("braces") << "ORVO{2}" << false;
        QTest::newRow("equals") << "ORVO=2" << false;
    }
    void dataSourceNamesOdbcCannotNameAreRefused() {
        QFETCH(QString, alias);
        QFETCH(bool, opens);
        test::TestEnv env;
        QVERIFY(odbc::createSqliteAlias(alias, env.path("named.db")));
        QVERIFY(odbc::findAlias(alias).has_value());
        DbEngine db("workspace-alias");
        QString error;
        QCOMPARE(db.open(alias, "orvo", "KQZT", QString(), &error), opens);
        QCOMPARE(odbc::isValidDataSourceName(alias), opens);
        if (!opens) {
            QVERIFY2(error.startsWith(QStringLiteral("the database alias \"%1\" cannot be used").arg(alias)),
                     qPrintable(error));
            QVERIFY(!db.isOpen());
            QVERIFY(!QFile::exists(env.path("named.db")));
        }
    }
    // A second profile of the account (its own $HOME) uses its own data source list, and the
    // driver manager, which the transfer library goes through, reads that same list.
    void dataSourceListFollowsHome() {
        test::TestEnv env;
        const EnvironmentKept kept({"HOME", "ODBCINI"});
        const QString home = env.path("profile2");
        QVERIFY(QDir().mkpath(home));
        qputenv("HOME", QFile::encodeName(home));
        qunsetenv("ODBCINI");
        QCOMPARE(odbc::userIniPath(), home + "/.odbc.ini");
        odbc::pinUserIniPath();
        QCOMPARE(qEnvironmentVariable("ODBCINI"), home + "/.odbc.ini");
        const QString alias = QStringLiteral("ORVO_PROFILE2_%1").arg(QCoreApplication::applicationPid());
        QVERIFY(odbc::createSqliteAlias(alias, home + "/orvo.db"));
        QVERIFY(driverManagerDataSources().contains(alias));

        // A list the user named is kept.
        qputenv("ODBCINI", QFile::encodeName(env.path("mine.ini")));
        odbc::pinUserIniPath();
        QCOMPARE(qEnvironmentVariable("ODBCINI"), env.path("mine.ini"));
    }

    void configurationFollowsXdgConfigHome_data() {
        QTest::addColumn<QByteArray>("own");
        QTest::addColumn<QByteArray>("xdg");
        QTest::addColumn<QString>("expected"); // below the test directory; "~" for $HOME
        QTest::newRow("xdg") << QByteArray() << QByteArray("/xdg") << "/xdg/orvo";
        QTest::newRow("own wins") << QByteArray("/own") << QByteArray("/xdg") << "/own";
        QTest::newRow("relative xdg ignored") << QByteArray() << QByteArray("rel") << "~/.config/orvo";
        QTest::newRow("neither") << QByteArray() << QByteArray() << "~/.config/orvo";
    }
    void configurationFollowsXdgConfigHome() {
        QFETCH(QByteArray, own);
        QFETCH(QByteArray, xdg);
        QFETCH(QString, expected);
        test::TestEnv env;
        const EnvironmentKept kept({"HOME", "ORVO_CONFIG_DIR", "XDG_CONFIG_HOME"});
        qputenv("HOME", QFile::encodeName(env.path("home")));
        qputenv("ORVO_CONFIG_DIR", own.isEmpty() ? own : QFile::encodeName(env.dir()) + own);
        qputenv("XDG_CONFIG_HOME",
                xdg.isEmpty() || !xdg.startsWith('/') ? xdg : QFile::encodeName(env.dir()) + xdg);
        expected.replace('~', "/home");
        QCOMPARE(paths::configDir(), env.dir() + expected);
        QCOMPARE(configIni().path(), env.dir() + expected + "/ORVO_ORA.INI");
    }

    void prefixFromOwner_data() {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ADMIN") << "ADMIN"
                               << "ADMIN." << true;
        QTest::newRow("none") << ""
                              << "" << true;
        QTest::newRow("blanks") << "  "
                                << "" << true;
        QTest::newRow("quote") << "x';DROP TABLE users;--"
                               << "" << false;
        QTest::newRow("dot") << "a.b"
                             << "" << false;
        QTest::newRow("digit first") << "1abc"
                                     << "" << false;
    }
    void prefixFromOwner() {
        QFETCH(QString, owner);
        QFETCH(QString, prefix);
        QFETCH(bool, valid);
        bool ok = !valid;
        QCOMPARE(orvo::prefixFromOwner(owner, &ok), prefix);
        QCOMPARE(ok, valid);
    }

    void provisionalPrefixFollowsMssqlServer() {
        QCOMPARE(provisionalPrefix("Y"), QString("dbo."));
        QCOMPARE(provisionalPrefix("N"), QString());
    }
};

// A database user name the transfer library could not pass on, and an owner's tables, on both databases.
class TstWorkspaceOnDatabases : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    // A PostgreSQL user name that the transfer library cannot pass (";" or braces) is refused at the
    // logon with the reason, not left to fail every store; SQLite takes no login and opens.
    void userNamesTheTransferCannotPassAreRefused_data() {
        QTest::addColumn<QString>("user");
        QTest::newRow("semicolon") << "orvo;Database=other";
        QTest::newRow("braces") << "{orvo}";
    }
    void userNamesTheTransferCannotPassAreRefused() {
        const QString dialect = test::dialect();
        QFETCH(QString, user);
        test::TestEnv env;
        const QString alias = env.createAlias(dialect);
        DbEngine db("workspace-user");
        QString error;
        const bool opens = dialect == "sqlite";
        QCOMPARE(db.open(alias, user, "KQZT", QString(), &error), opens);
        QCOMPARE(odbc::isPassableUserName(user), false);
        if (!opens)
            QVERIFY2(
                error.startsWith(QStringLiteral("the database user name \"%1\" cannot be used").arg(user)),
                qPrintable(error));
    }

    void ownerPrefixNamesEveryTable() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("prefix-test");
        QVERIFY(env.openFresh(db, dialect, "ADMIN."));
        QCOMPARE(db.table("Pages"), QString("ADMIN.pages"));
        QSqlQuery q = db.query();
        QVERIFY(q.exec("INSERT INTO ADMIN.folders (ID, ParentID, OrvName) VALUES (1, 0, 'x')"));
        // The default schema stays empty: the owner's tables are elsewhere.
        QVERIFY(
            !q.exec(dialect == "sqlite" ? "SELECT ID FROM main.folders" : "SELECT ID FROM public.folders"));
        QCOMPARE(db.schemaVersion(), DbEngine::kSchemaVersion);
        QVERIFY(db.ensureSchema(nullptr)); // a second time changes nothing
    }
};

ORVO_TEST_GUILESS_MAIN(TstWorkspace, TstWorkspaceOnDatabases)
#include "tst_workspace.moc"
