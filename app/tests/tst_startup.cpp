/*
 * Starts TAppMain from a fresh TestEnv and checks what FormShow creates and returns: the data root
 * with its directories, database files and permissions, the first audit rows, the status-line
 * texts, the saved window placement, and the refusals for damaged or unreadable configuration. In
 * each case a ModalDriver, created before FormShow, answers the logon dialog and any other modal
 * boxes and records the texts they show. The second class runs its case once for each database
 * dialect through initTestCase_data. ORVO_TEST_MAIN runs both classes.
 */
#include "app_context.h"
#include "app_main.h"
#include "app_settings.h"
#include "config_paths.h"
#include "message_catalog.h"
#include "modal_driver.h"
#include "odbc_aliases.h"
#include "splash_screen.h"
#include "status_line.h"
#include "test_env.h"
#include "test_main.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace orvo;

// The main program's start-up from an empty machine to a running main window, and its failures.
class TstStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES); }

    // The splash screen is passed to the constructor here; the other cases pass nullptr.
    void firstStartCreatesEverythingAndLogsOn() {
        test::TestEnv env;
        installMessageCatalog();
        AppContext ctx;
        TSplashScreen splash;
        TAppMain main(ctx, &splash);
        const QString root = env.path("data") + "/orvo";
        // A fresh IniFile on the path reads what is on disk. Construction alone has already
        // written Root32 and the alias, before FormShow.
        QCOMPARE(IniFile(configIni().path()).readString("DBase", "Root32"), root);
        QVERIFY(odbc::findAlias("ORVO_ORACLE").has_value());

        // logOnAs answers the logon dialog, and the driver records any further box.
        test::ModalDriver driver(test::logOnAs("admin", "qolst"));
        QCOMPARE(main.FormShow(), TAppMain::StartResult::Running);
        QVERIFY(driver.messages.isEmpty());
        for (const char* d : {"Cache", "Process", "Temp", "Help", "ZIP_FILES_1", "ZIP_FILES_2"})
            QVERIFY(QFileInfo(root + '/' + QLatin1String(d)).isDir());
        QVERIFY(QFile::exists(root + "/Config3.db"));
        QVERIFY(QFile::exists(root + "/orvo.db"));
        QCOMPARE(ctx.settings, AppSettings());
        QCOMPARE(ctx.user.name, QString("admin"));
        // Panel 6 holds catalog string 55, the alias and eight spaces.
        QCOMPARE(main.statusLine()->panelText(6), GetResString(55) + "ORVO_ORACLE" + QString(8, ' '));
        QVERIFY(!main.statusLine()->panelText(6).startsWith("ERR"));
        // The configuration file must carry no group or other read bit.
        QVERIFY(
            !(QFile::permissions(configIni().path()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup)));
        // Documents and the database pass through the data root: no one else may look in.
        for (const QString& name :
             {"", "/Cache", "/Process", "/Temp", "/Help", "/ZIP_FILES_1", "/ZIP_FILES_2", "/orvo.db",
              "/orvo.db-wal", "/orvo.db-shm", "/Config3.db"}) {
            const QString p = root + name;
            // The -wal and -shm companions exist only while the database keeps a write-ahead log,
            // so they are checked only when present.
            if (name.endsWith("-wal") || name.endsWith("-shm"))
                if (!QFile::exists(p))
                    continue;
            QVERIFY2(QFile::exists(p), qPrintable(p));
            // 0x0077 covers all the group and other bits of QFileDevice::Permissions, from
            // ReadGroup (0x0040) down to ExeOther (0x0001).
            QVERIFY2((QFile::permissions(p) & 0x0077) == 0, qPrintable(p));
        }

        QSqlQuery q = ctx.db.query();
        // The first audit row is the logon: operation 1, "LOGON", user 1, "admin".
        QVERIFY(q.exec("SELECT OpCode, OpDescription, UserID, UserName FROM audit_") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QString("LOGON"));
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(q.value(3).toString(), QString("admin"));
    }

    void secondStartFindsTheSameDatabase() {
        test::TestEnv env;
        // Two starts in the same environment: the audit count grows from 1 to 2 while the users
        // table keeps one row, so the second start reuses the database instead of creating another
        // administrator.
        for (int start = 0; start < 2; ++start) {
            AppContext ctx;
            TAppMain main(ctx, nullptr);
            test::ModalDriver driver(test::logOnAs("admin", "qolst"));
            QCOMPARE(main.FormShow(), TAppMain::StartResult::Running);
            QSqlQuery q = ctx.db.query();
            QVERIFY(q.exec("SELECT COUNT(*) FROM audit_") && q.next());
            QCOMPARE(q.value(0).toInt(), start + 1);
            QVERIFY(q.exec("SELECT COUNT(*) FROM users") && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
        }
    }

    void cancelledLogonEndsTheProgram() {
        test::TestEnv env;
        AppContext ctx;
        TAppMain main(ctx, nullptr);
        // Clicking Cancel in the logon dialog ends the start as Cancelled and shows no box.
        test::ModalDriver driver([](QWidget* w) { w->findChild<QPushButton*>("btnCancel")->click(); });
        QCOMPARE(main.FormShow(), TAppMain::StartResult::Cancelled);
        QVERIFY(driver.messages.isEmpty());
    }

    // A damaged settings table is named with its cause, never blamed on the server; the user may
    // set it aside (renamed, never deleted) and start with the default settings.
    void damagedSettingsTableIsNamedAndMaySetAside_data() {
        QTest::addColumn<bool>("setAside");
        QTest::newRow("kept") << false;
        QTest::newRow("set aside") << true;
    }
    // The settings file is filled with 2048 bytes of 0x7f, which is not a valid database, at the
    // place Root32 points to.
    void damagedSettingsTableIsNamedAndMaySetAside() {
        QFETCH(bool, setAside);
        test::TestEnv env;
        installMessageCatalog();
        const QString root = env.path("root");
        configIni().writeString("DBase", "Root32", root);
        QDir().mkpath(root);
        const QString file = root + "/Config3.db";
        QFile junk(file);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(2048, '\x7f'));
        junk.close();
        AppContext ctx;
        TAppMain main(ctx, nullptr);
        test::ModalDriver driver(test::logOnAs("admin", "qolst"));
        // The answer decides whether the damaged file is set aside.
        driver.answer = setAside ? QMessageBox::Yes : QMessageBox::No;
        QCOMPARE(main.FormShow(),
                 setAside ? TAppMain::StartResult::Running : TAppMain::StartResult::DatabaseFailure);
        QVERIFY(!driver.messages.isEmpty());
        // The first box starts with catalog string 64 and names both the file and the cause
        // reported for it.
        QVERIFY(driver.messages.first().startsWith(GetResString(64)));
        QVERIFY(driver.messages.first().contains(file));
        QVERIFY(driver.messages.first().contains("not a database"));
        // resourceString(1) is the text that the server dialect expects in
        // unusableDatabaseAfterLogon, so its absence shows the server is not blamed.
        QVERIFY(!driver.messages.contains(resourceString(1)));
        const QStringList aside = QDir(root).entryList({"Config3.db.damaged-*"});
        if (!setAside) {
            // Refusing adds a second box that starts with catalog string 65, and the file is kept
            // byte for byte.
            QCOMPARE(driver.messages.size(), 2);
            QVERIFY(driver.messages.last().startsWith(GetResString(65)));
            QVERIFY(driver.messages.last().contains(file));
            QCOMPARE(QFileInfo(file).size(), 2048); // left as it was
            QVERIFY(aside.isEmpty());
            return;
        }
        QCOMPARE(driver.messages.size(), 1);
        // Setting aside renames the file to a "Config3.db.damaged-" name with its size unchanged;
        // a new table with default settings takes its place.
        QCOMPARE(aside.size(), 1);
        QCOMPARE(QFileInfo(root + '/' + aside.first()).size(), 2048);
        QCOMPARE(ctx.settings, AppSettings());
        QCOMPARE(GetSetupParameters(file).value(), AppSettings());
    }

    // A configuration file that cannot be read is named, and the program stops before the logon
    // instead of starting on a default database.
    void unreadableConfigurationIsNamed() {
        test::TestEnv env;
        installMessageCatalog();
        const QString path = configIni().path();
        QVERIFY(!QFile::exists(path) || QFile::remove(path));
        // The driver cancels any dialog that opens, yet only one box is expected: the start stops
        // before the logon.
        QVERIFY(QDir().mkpath(path)); // a directory where the file should be: never readable
        AppContext ctx;
        TAppMain main(ctx, nullptr);
        test::ModalDriver driver([](QWidget* w) { w->findChild<QPushButton*>("btnCancel")->click(); });
        QCOMPARE(main.FormShow(), TAppMain::StartResult::DatabaseFailure);
        QCOMPARE(driver.messages.size(), 1);
        QVERIFY(driver.messages.first().startsWith(GetResString(65)));
        QVERIFY(driver.messages.first().contains(path));
        // No alias is created for the default database.
        QVERIFY(!odbc::findAlias(config::kDefaultAlias)); // no database made on defaults
    }
    // The main window tells the user when the audit record of an action is lost.
    void lostAuditRecordShowsInTheStatusLine() {
        test::TestEnv env;
        installMessageCatalog();
        AppContext ctx;
        TAppMain main(ctx, nullptr);
        test::ModalDriver driver(test::logOnAs("admin", "qolst"));
        QCOMPARE(main.FormShow(), TAppMain::StartResult::Running);
        // With query_only on, every write fails, so AppendAuditRecord returns false.
        QVERIFY(ctx.db.query().exec("PRAGMA query_only = ON"));
        QVERIFY(!ctx.audit.AppendAuditRecord(audit::OpenFolder, "Invoices", 3));
        // Panel 5 shows catalog string 62 with the name of the lost operation, and the indicator
        // turns red.
        QCOMPARE(main.statusLine()->panelText(5), GetResString(62) + "OPEN FOLDER");
        QCOMPARE(main.statusLine()->indicator(), Indicator::Red);
    }

    // Without an installed catalog the window shows the shipped texts, never "ERR:" numbers.
    void missingCatalogShowsTheShippedTexts() {
        test::TestEnv env;
        AppContext ctx;
        TAppMain main(ctx, nullptr);
        test::ModalDriver driver(test::logOnAs("admin", "qolst"));
        QCOMPARE(main.FormShow(), TAppMain::StartResult::Running);
        // The catalog file is absent, so panel 6 reads in the shipped text with the same layout as
        // in the first case: the alias followed by eight spaces.
        QVERIFY(!QFile::exists(paths::configFile("ORVO_MSG.INI")));
        QCOMPARE(main.statusLine()->panelText(6), QString("Database: ORVO_ORACLE        "));
    }

    void savedWindowPlacementIsRestoredAndWritten() {
        test::TestEnv env;
        const QString root = env.path("root");
        configIni().writeString("DBase", "Root32", root);
        QDir().mkpath(root);
        AppSettings s;
        // Both placement cases store WindowSize 2 in the settings table before the start.
        s.WindowSize = 2;
        QVERIFY(createSettingsTable(root + "/Config3.db", s));
        IniFile ini = configIni();
        ini.writeInteger("MainWindow", "Left", 40);
        ini.writeInteger("MainWindow", "Top", 30);
        ini.writeInteger("MainWindow", "Width", 900);
        ini.writeInteger("MainWindow", "Height", 700);
        {
            AppContext ctx;
            TAppMain main(ctx, nullptr);
            test::ModalDriver driver(test::logOnAs("admin", "qolst"));
            QCOMPARE(main.FormShow(), TAppMain::StartResult::Running);
            QCOMPARE(main.geometry().size(), QSize(900, 700));
            // Destroying the window at the end of the block writes its width and height back to
            // the configuration file.
            main.resize(840, 640);
        }
        QCOMPARE(configIni().readInteger("MainWindow", "Width", 0), 840);
        QCOMPARE(configIni().readInteger("MainWindow", "Height", 0), 640);
    }

    // The main window never gets smaller than 800 x 600, also from a saved placement.
    void mainWindowKeepsItsMinimumSize() {
        // Stores a placement of 300 x 200, below the minimum.
        test::TestEnv env;
        const QString root = env.path("root");
        configIni().writeString("DBase", "Root32", root);
        QDir().mkpath(root);
        AppSettings s;
        s.WindowSize = 2;
        QVERIFY(createSettingsTable(root + "/Config3.db", s));
        IniFile ini = configIni();
        ini.writeInteger("MainWindow", "Width", 300);
        ini.writeInteger("MainWindow", "Height", 200);
        AppContext ctx;
        TAppMain main(ctx, nullptr);
        test::ModalDriver driver(test::logOnAs("admin", "qolst"));
        QCOMPARE(main.FormShow(), TAppMain::StartResult::Running);
        QCOMPARE(main.geometry().size(), QSize(800, 600));
        // Resizing below the minimum is held at 800 x 600.
        main.resize(640, 480);
        QCOMPARE(main.size(), QSize(800, 600));
    }
};

// A database of either dialect that fails after the logon.
class TstStartupOnDatabases : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each dialect row from addDialectRows runs every slot once, and test::dialect() names the
    // current row.
    void initTestCase_data() { test::TestEnv::addDialectRows(); }
    void initTestCase() { qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES); }

    // A table that cannot be opened after the logon: an embedded database is named as the file at
    // fault; a server's database gives the message about the server.
    void unusableDatabaseAfterLogon() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        installMessageCatalog();
        const QString alias = env.createAlias(dialect, "ORVO_ORACLE");
        IniFile ini = configIni();
        ini.writeString("DBase", "ODBC", alias);
        // The user comes from ORVO_TEST_PGUSER and falls back to "orvo".
        ini.writeString("DBase", "USERID", qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"));
        {
            // A separate connection creates the schema, drops the routing table and is closed when
            // the block ends, before the program starts.
            DbEngine db("startup-damage");
            QVERIFY(
                db.open(alias, qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"), "KQZT", QString(), nullptr));
            QVERIFY(db.ensureSchema(nullptr));
            QVERIFY(db.query().exec("DROP TABLE routing"));
        }
        AppContext ctx;
        TAppMain main(ctx, nullptr);
        test::ModalDriver driver(test::logOnAs("admin", "qolst"));
        QCOMPARE(main.FormShow(), TAppMain::StartResult::DatabaseFailure);
        QCOMPARE(driver.messages.size(), 1);
        // The server dialect expects exactly resourceString(1); the embedded one expects catalog
        // string 65 naming the database file and the missing table.
        if (dialect == "postgresql") {
            QCOMPARE(driver.messages.first(), resourceString(1));
            return;
        }
        QVERIFY(driver.messages.first().startsWith(GetResString(65)));
        QVERIFY(driver.messages.first().contains(odbc::findAlias(alias)->database));
        QVERIFY(driver.messages.first().contains("routing"));
    }
};

// Runs both test classes in one executable.
ORVO_TEST_MAIN(TstStartup, TstStartupOnDatabases)
#include "tst_startup.moc"
