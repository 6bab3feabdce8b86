/*
 * Drives the administration program's widgets the way an administrator would, on each database
 * dialect, and checks both the screen and the rows written. prepareDatabase seeds a database with
 * a non-administrator clerk, a small folder tree and two pages, and points the configuration at
 * it. Each test then builds an AppContext, and TLogonDlg or TOrvoAdminMain uses its db. A
 * ModalDriver answers or records modal message boxes, so tests compare their texts in order. The
 * helpers find controls by object name and imitate list clicks without a mouse.
 */
#include "admin_main.h"
#include "app_context.h"
#include "logon_dlg.h"
#include "modal_driver.h"
#include "orvo_config.h"
#include "rights.h"
#include "schema.h"
#include "test_env.h"
#include "test_main.h"
#include "world.h"

#include <QCheckBox>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeView>

using namespace orvo;
using namespace orvo::admin;

namespace {

// Expected message texts, compared exactly against what the dialogs show.
const QString kRefused = "Invalid User ID or Password";
const QString kNoDatabase =
    "Unable to open database, please make sure you are selecting a valid ORVO database";

QString databaseLogin() {
    // Defaults to "orvo" when the variable is unset.
    return qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo");
}

// A database made by the main program, with a clerk who is no administrator, configured as the
// alias the logon preselects.
bool prepareDatabase(test::TestEnv& env, const QString& dialect) {
    // The alias is written to the configuration below so that the logon dialog preselects it.
    const QString alias = env.createAlias(dialect, "ADMINDB");
    {
        // The block ends the setup engine's lifetime before the configuration is written and
        // before the program under test opens the database.
        DbEngine db("admin-window-setup");
        if (!db.open(alias, databaseLogin(), "KQZT", QString(), nullptr) || !db.ensureSchema(nullptr) ||
            !InitDatabase(db, "qolst"))
            return false;
        test::World world(db);
        // Folders 50 and 60 are top-level drawers, 51 sits under 50 and 52 under 51. Page 71 is in
        // 52 and page 73 in 60, so a grant on Sales reaches three folders and one page, and Sales2
        // stays out.
        if (!world.addUser(7, "clerk", "pw", ":0001:") ||
            !world.addFolders({{50, 0, "Sales", ":0001:"},
                               {51, 50, "Deals", ":0001:"},
                               {52, 51, "Won", ":0001:"},
                               {60, 0, "Sales2", ":0001:"}}) ||
            !db.query().exec("INSERT INTO doc_depot (DD_PAGEID, REF_COUNT) VALUES (70, 1), (72, 1)") ||
            !world.addPage(71, 52, 70, "offer", "DOC", ":0001:") ||
            !world.addPage(73, 60, 72, "other", "DOC", ":0001:"))
            return false;
    }
    IniFile ini = configIni();
    ini.writeString("DBase", "ODBC", alias);
    ini.writeString("DBase", "USERID", databaseLogin());
    return true;
}

QString scalar(DbEngine& db, const QString& sql) {
    QSqlQuery q = db.query();
    return q.exec(sql) && q.next() ? q.value(0).toString().trimmed() : QStringLiteral("<none>");
}

template <class T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    // Aborts the whole run rather than let a test dereference a null control.
    if (!c)
        qFatal("no control %s", name);
    return c;
}

QListWidgetItem* itemNamed(QListWidget* list, const QString& text) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

void click(QListWidget* list, const QString& text) {
    QListWidgetItem* item = itemNamed(list, text);
    QVERIFY2(item, qPrintable(text));
    // Makes the item current and emits itemClicked, as a mouse click would, so that the window's
    // click handler runs.
    list->setCurrentItem(item);
    Q_EMIT list->itemClicked(item);
}

} // namespace

// The administration program as an administrator uses it, on both databases.
class TstAdminWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    // Only administrators get in; every refusal reads the same.
    void logonForAdministratorsOnly_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("administrator") << "admin"
                                       << "qolst" << true;
        QTest::newRow("no administrator") << "clerk"
                                          << "pw" << false;
        QTest::newRow("wrong password") << "admin"
                                        << "QOLST" << false;
        QTest::newRow("unknown name") << "nobody"
                                      << "qolst" << false;
    }
    void logonForAdministratorsOnly() {
        const QString dialect = test::dialect();
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        test::TestEnv env;
        QVERIFY(prepareDatabase(env, dialect));
        AppContext ctx;
        // Audience Administrators is what makes a valid non-administrator login fail with the same
        // message as a wrong password.
        TLogonDlg dlg(ctx, nullptr, LogonAudience::Administrators);
        child<QLineEdit>(&dlg, "edtName")->setText(name);
        child<QLineEdit>(&dlg, "edtPassword")->setText(password);
        test::ModalDriver boxes;
        dlg.btnOKClick();
        // btnOKClick runs the check synchronously, so result() is final here.
        QCOMPARE(dlg.result() == QDialog::Accepted, accepted);
        QCOMPARE(boxes.messages, accepted ? QStringList() : QStringList{kRefused});
        // A refused logon is audited as opcode 3000 under the name exactly as typed, including the
        // unknown one.
        if (!accepted)
            QCOMPARE(scalar(ctx.db, "SELECT ObjectName FROM audit_ WHERE OpCode = 3000"), name);
    }

    // A database the main program never made is left as it is: no tables, no rows.
    void emptyDatabaseIsLeftAlone() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        // The alias points at a database with no tables, which the main program never initialised.
        const QString alias = env.createAlias(dialect, "EMPTYDB");
        IniFile ini = configIni();
        ini.writeString("DBase", "ODBC", alias);
        ini.writeString("DBase", "USERID", databaseLogin());
        AppContext ctx;
        TLogonDlg dlg(ctx, nullptr, LogonAudience::Administrators);
        child<QLineEdit>(&dlg, "edtName")->setText("admin");
        child<QLineEdit>(&dlg, "edtPassword")->setText("qolst");
        test::ModalDriver boxes;
        dlg.btnOKClick();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(boxes.messages, QStringList{kNoDatabase});
        // The users table must not exist: the failed logon created no schema.
        QVERIFY(!ctx.db.query().exec("SELECT COUNT(*) FROM users"));
        QCOMPARE(ctx.db.schemaVersion(), 0);
    }

    // One administrator's session through the five pages; the records carry the name as typed.
    void pagesChangeTheDatabase() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        QVERIFY(prepareDatabase(env, dialect));
        AppContext ctx;
        TOrvoAdminMain window(ctx);
        {
            // The block ends this driver, which answers only the logon dialog, before the driver
            // that collects message boxes is made.
            test::ModalDriver driver(test::logOnAs("admin", "qolst"));
            QVERIFY(window.logOn());
        }
        DbEngine& db = ctx.db;
        test::ModalDriver boxes;

        // Users: a stored password is never shown; a new user, a duplicate, a new password.
        auto* users = child<QListWidget>(&window, "lbUsers");
        // admin is the logged-on user, so the delete is refused with a message and the item stays
        // in the list.
        click(users, "admin");
        child<QPushButton>(&window, "btnDeleteUser")->click();
        QCOMPARE(boxes.messages.value(0), QString("You cannot delete the user you are logged on as."));
        QVERIFY(itemNamed(users, "admin"));
        click(users, "clerk");
        QCOMPARE(child<QLineEdit>(&window, "edtFullName")->text(), QString());
        QVERIFY(child<QLineEdit>(&window, "edtPassword")->text().isEmpty());
        QVERIFY(child<QPushButton>(&window, "btnDeleteUser")->isEnabled());
        child<QPushButton>(&window, "btnAddUser")->click();
        child<QLineEdit>(&window, "edtUserID")->setText("sam");
        // Save stays disabled until a password is typed.
        QVERIFY(!child<QPushButton>(&window, "btnSave")->isEnabled());
        child<QLineEdit>(&window, "edtPassword")->setText("s1");
        child<QCheckBox>(&window, "cbAdministrator")->setChecked(true);
        child<QPushButton>(&window, "btnSave")->click();
        QVERIFY(itemNamed(users, "sam"));
        // The new user also appears in the user list of the memberships page.
        QVERIFY(itemNamed(child<QListWidget>(&window, "lbUserGroup"), "sam"));
        QCOMPARE(scalar(db, "SELECT Admin FROM users WHERE OrvName = 'sam'"), QString("Y"));
        child<QLineEdit>(&window, "edtPassword")->setText("s2");
        // Saving the same user ID again is refused as a duplicate; Set Password then stores "s2"
        // instead.
        child<QPushButton>(&window, "btnSave")->click();
        QCOMPARE(boxes.messages.value(1), QString("User already exists!"));
        child<QPushButton>(&window, "btnSetPassword")->click();
        QCOMPARE(checkLogon(db, "sam", "s2").status, LogonStatus::Ok);

        // Groups: the new group reaches every list of groups.
        window.btnGroupsClick();
        child<QLineEdit>(&window, "edtGroupName")->setText("Sales");
        child<QPushButton>(&window, "btnSaveGroup")->click();
        child<QLineEdit>(&window, "edtGroupName")->setText("Sales");
        child<QPushButton>(&window, "btnSaveGroup")->click();
        QCOMPARE(boxes.messages.value(3), QString("Group already exists!"));
        // The group's numeric ID as text, turned into its four-digit token below for comparison.
        const QString salesToken = scalar(db, "SELECT ID FROM groups WHERE OrvName = 'Sales'");
        for (const char* list : {"lbGroups", "clbGroups", "lbGroupRights", "clbDatabaseGroups"})
            QVERIFY2(itemNamed(child<QListWidget>(&window, list), "Sales"), list);

        // Memberships.
        window.btnUserGroupsClick();
        click(child<QListWidget>(&window, "lbUserGroup"), "clerk");
        auto* groups = child<QListWidget>(&window, "clbGroups");
        // The seeded clerk belongs to group 0001, shown here as Admins.
        QCOMPARE(itemNamed(groups, "Admins")->checkState(), Qt::Checked);
        QCOMPARE(itemNamed(groups, "Sales")->checkState(), Qt::Unchecked);
        itemNamed(groups, "Admins")->setCheckState(Qt::Unchecked);
        itemNamed(groups, "Sales")->setCheckState(Qt::Checked);
        child<QPushButton>(&window, "btnSaveUserGroup")->click();
        // Saving replaces the list with Sales alone, dropping Admins.
        QCOMPARE(scalar(db, "SELECT Groups FROM users WHERE OrvName = 'clerk'"),
                 ':' + GroupList::tokenFor(salesToken.toInt()) + ':');

        // Rights: the folders' "All" and one box of the files.
        window.btnGroupRightsClick();
        click(child<QListWidget>(&window, "lbGroupRights"), "Sales");
        child<QPushButton>(&window, "btnAllDB")->click();
        child<QCheckBox>(&window, "cbACLView")->click();
        child<QPushButton>(&window, "btnSaveGroupACL")->click();
        // The folders' All button checks bits 0 to 5 (0x3F), and cbACLView adds bit 8 (0x100),
        // giving 0x13F.
        QCOMPARE(scalar(db, "SELECT ACL FROM groups WHERE OrvName = 'Sales'"), QString::number(0x13F));
        QCOMPARE(
            window.statusBar()->currentMessage(),
            QString("The rights of the group Sales were saved; its users have them from their next logon."));
        click(child<QListWidget>(&window, "lbGroupRights"), "Admins");
        // Switching groups reloads the boxes from the stored mask of Admins.
        QVERIFY(child<QCheckBox>(&window, "cbACLViewAnnoHistory")->isChecked());

        // Database access: Grant All on the drawer Sales, not on Sales2.
        window.btnDatabaseACLClick();
        auto* tree = child<QTreeView>(&window, "tvDatabase");
        const QModelIndex drawer = tree->model()->index(0, 0);
        QCOMPARE(drawer.data().toString(), QString("Sales"));
        // Every node has the folder icon of the main program's tree.
        QModelIndexList nodes{QModelIndex()};
        for (int i = 0; i < nodes.size(); ++i)
            for (int row = 0; row < tree->model()->rowCount(nodes[i]); ++row)
                nodes << tree->model()->index(row, 0, nodes[i]);
        QVERIFY(nodes.size() > 3);
        // mid(1) skips the invalid root index, which has no icon.
        for (const QModelIndex& node : nodes.mid(1))
            QVERIFY2(!node.data(Qt::DecorationRole).value<QIcon>().pixmap(16).isNull(),
                     qPrintable(node.data().toString()));
        tree->setCurrentIndex(drawer);
        auto* access = child<QListWidget>(&window, "clbDatabaseGroups");
        QCOMPARE(itemNamed(access, "Admins")->checkState(), Qt::Checked);
        itemNamed(access, "Sales")->setCheckState(Qt::Checked);
        // The grant adds Sales to the groups already checked, and applies them to Sales, Deals,
        // Won and page 71: three folders and one page.
        child<QPushButton>(&window, "btnGrantSubTree")->click();
        QCOMPARE(window.statusBar()->currentMessage(),
                 QString("Access granted to 4 object(s) (3 folder(s), 1 page(s)) for: Admins, Sales"));
        const QString both = ":0001:" + GroupList::tokenFor(salesToken.toInt()) + ':';
        QCOMPARE(scalar(db, "SELECT SECURITY FROM folders WHERE ID = 52"), both);
        QCOMPARE(scalar(db, "SELECT SECURITY FROM pages WHERE PAGEID = 71"), both);
        // Sales2 and its page keep the seeded list because they lie outside the selected drawer.
        QCOMPARE(scalar(db, "SELECT SECURITY FROM folders WHERE ID = 60"), QString(":0001:"));
        QCOMPARE(scalar(db, "SELECT SECURITY FROM pages WHERE PAGEID = 73"), QString(":0001:"));

        // The page list of a folder and a grant on a selected page only.
        const QModelIndex won = tree->model()->index(0, 0, tree->model()->index(0, 0, drawer));
        tree->setCurrentIndex(won);
        auto* pages = child<QListWidget>(&window, "lvDatabase");
        QCOMPARE(pages->count(), 1);
        pages->item(0)->setSelected(true);
        itemNamed(access, "Admins")->setCheckState(Qt::Unchecked);
        // Only the selected page is changed, and its list becomes exactly the checked groups, so
        // Admins is removed.
        child<QPushButton>(&window, "btnGrantDocs")->click();
        QCOMPARE(window.statusBar()->currentMessage(),
                 QString("Access granted to 1 object(s) (0 folder(s), 1 page(s)) for: Sales"));
        QCOMPARE(scalar(db, "SELECT SECURITY FROM pages WHERE PAGEID = 71"),
                 ':' + GroupList::tokenFor(salesToken.toInt()) + ':');
        itemNamed(access, "Sales")->setCheckState(Qt::Unchecked);
        // With no group checked, the folder's list becomes the empty ":".
        child<QPushButton>(&window, "btnGrantFolder")->click();
        QCOMPARE(scalar(db, "SELECT SECURITY FROM folders WHERE ID = 52"), QString(":"));

        QCOMPARE(boxes.messages.size(), 4); // the own account, the two duplicates and the new password
        // Every record of the session carries the logged-on name as typed; refused logons (3000)
        // are the only exception allowed.
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM audit_ WHERE UserName <> 'admin' AND OpCode <> 3000"),
                 QString("0"));
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM audit_ WHERE OpCode BETWEEN 2000 AND 2008"), QString("11"));
    }
};

// What is tried once: a cancelled logon, on SQLite, and the help.
class TstAdminWindowOnce : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cancelledLogonEndsTheProgram() {
        test::TestEnv env;
        QVERIFY(prepareDatabase(env, "sqlite"));
        AppContext ctx;
        TOrvoAdminMain window(ctx);
        // Rejects every modal dialog, the logon included.
        test::ModalDriver driver([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
        QVERIFY(!window.logOn());
        QVERIFY(!window.loggedOn());
    }

    // The help opens at its contents, which name each page of the program.
    void helpShowsTheProgramsOwnPage() {
        test::TestEnv env;
        // Points the program at the source tree's resources so that the help file can be found.
        qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES);
        AppContext ctx;
        TOrvoAdminMain window(ctx);
        child<QToolButton>(&window, "btnHelp")->click();
        auto* help = child<QTextBrowser>(&window, "HelpWindow");
        QVERIFY(help->isVisible());
        const QString text = help->toPlainText();
        QVERIFY(text.startsWith("Orvo Admin Help"));
        for (const char* page : {"Users", "Groups", "User Groups", "Group Rights", "Database Access"})
            QVERIFY2(text.contains(page), page);
        // F1 anywhere in the window brings the same help back.
        help->close();
        QTest::keyClick(child<QToolButton>(&window, "btnUsers"), Qt::Key_F1);
        QVERIFY(help->isVisible());
        // F1 reopens the existing help window rather than creating a second one.
        QCOMPARE(window.findChildren<QTextBrowser*>("HelpWindow").size(), 1);
        QCOMPARE(help->windowTitle(), QString("Orvo Admin Help"));
    }
};

// TstAdminWindow runs once per dialect row. TstAdminWindowOnce has no data rows, so its tests run
// a single time.
ORVO_TEST_MAIN(TstAdminWindow, TstAdminWindowOnce)
#include "tst_admin_window.moc"
