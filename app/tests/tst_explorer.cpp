/*
 * Drives the real main window against an embedded database to check the folder tree. It covers who
 * sees which folder, opening a folder and its caption, creating drawers and folders, renaming in
 * place, and deleting, with audit rows counted by code. init builds a fresh database for every
 * test with six folders in two trees, guarded by group-list security strings, and sets the next
 * folder id to 7. Each test logs on through the fixture, clicks folders through the explorer, and
 * reads the results back from the tree model, the status line and the database. cleanup tears
 * things down in reverse order of creation: the window, then the context, then the environment.
 */
#include "all_n_one_dlg.h"
#include "app_context.h"
#include "app_main.h"
#include "app_settings.h"
#include "folder_pane.h"
#include "main_window_fixture.h"
#include "message_catalog.h"
#include "modal_driver.h"
#include "schema.h"
#include "startup.h"
#include "status_line.h"
#include "test_env.h"
#include "trash_purge.h"

#include <QApplication>
#include <QLineEdit>
#include <QSplitter>
#include <QSqlQuery>
#include <QTest>
#include <functional>

using namespace orvo;

// The explorer's folder tree in the real main window: what each user sees, opening, creating,
// renaming and deleting folders.
class TstExplorer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Points the resource directory at the source tree before any window loads its texts.
    void initTestCase() { qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES); }

    void init() {
        m_env = std::make_unique<test::TestEnv>();
        AppSettings settings;
        // Deleting asks no confirmation by default; confirmationCanRefuse switches this on itself.
        settings.ConfDelF = 0;
        DbEngine db("fixture");
        QVERIFY(test::prepareEmbeddedDatabase(*m_env, db, settings));
        test::World world(db);
        QVERIFY(world.addGroup(2, "Readers", 1));
        QVERIFY(world.addUser(2, "reader", "pw", ":0002:"));
        QSqlQuery q = db.query();
        // Folder 1 holds 2 and the locked 6, 2 holds 3, and root 4 holds 5. The security strings
        // name the allowed groups: 4 is for the admin's group only, and 5 for the readers only.
        QVERIFY(q.exec("INSERT INTO folders (ID, ParentID, OrvName, SECURITY, Locked) VALUES "
                       "(1, 0, 'Drawer', ':0001:0002:', 0), (2, 1, 'Folder', ':0001:0002:', 0), "
                       "(3, 2, 'Sub', ':0001:0002:', 0), (4, 0, 'Secret', ':0001:', 0), "
                       "(5, 4, 'Inside secret', ':0002:', 0), (6, 1, 'Locked', ':0001:0002:', 1)"));
        // The next folder created gets id 7 and the one after it 8, which the creation tests rely
        // on.
        QVERIFY(world.setLastFolder(7));
    }

    void cleanup() {
        m_main.reset();
        m_ctx.reset();
        m_env.reset();
    }

    void eachUserSeesTheFoldersTheirGroupsMayView() {
        logOn("admin", "qolst");
        // "Inside secret" names only the readers, the admin's groups do not include them.
        QCOMPARE(names(), QStringList({"Drawer", "Folder", "Sub", "Locked", "Secret"}));
        // The second user needs a fresh window and database, so the fixture is torn down and
        // rebuilt in the middle of the test.
        cleanup();
        init();
        logOn("reader", "pw");
        // Secret allows only the admin's group, so the reader never reaches Inside secret, even
        // though that folder names the readers.
        QCOMPARE(names(), QStringList({"Drawer", "Folder", "Sub", "Locked"}));
    }

    void openingAFolder() {
        logOn("admin", "qolst");
        FolderPane* tree = m_main->explorer()->folderPane();
        tree->selectFolder(3);
        m_main->explorer()->tvDatabaseClick();
        QCOMPARE(m_main->explorer()->currentFolderId(), 3);
        QCOMPARE(m_main->windowTitle(), QString("Orvo - Drawer/Folder/Sub"));
        QCOMPARE(m_main->explorer()->mode(), ExplorerMode::Database);
        m_main->explorer()->tvDatabaseClick(); // the open folder again: nothing more
        // A second click on the folder already open adds no audit row under code 4.
        QCOMPARE(auditCount(4), 1);

        tree->selectFolder(4);
        // Return on the highlighted folder opens it just as a click does, adding the second row.
        QTest::keyClick(tree, Qt::Key_Return);
        QCOMPARE(m_main->explorer()->currentFolderId(), 4);
        QCOMPARE(auditCount(4), 2);
        QCOMPARE(m_main->windowTitle(), QString("Orvo - Secret"));
    }

    void commandsFollowTheRights() {
        logOn("reader", "pw");
        FolderPane* tree = m_main->explorer()->folderPane();
        tree->selectFolder(1);
        m_main->explorer()->tvDatabaseClick();
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        for (const char* name : {"sbt1", "sbt2", "sbt3", "Drawer1", "New1"})
            QVERIFY2(!m_main->command(name)->isEnabled(), name);
        // The reader has no create right, so the drawer count must not move even when the explorer
        // method is called directly.
        const int before = tree->drawerCount();
        m_main->explorer()->CreateNewDrawer(); // the tree's own menu is refused as well
        QCOMPARE(tree->drawerCount(), before);
        cleanup();
        init();
        logOn("admin", "qolst");
        tree = m_main->explorer()->folderPane();
        tree->selectFolder(1);
        m_main->explorer()->tvDatabaseClick();
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        for (const char* name : {"sbt1", "sbt2", "sbt3", "Drawer1", "New1"})
            QVERIFY2(m_main->command(name)->isEnabled(), name);
    }

    void creatingAndRenaming() {
        logOn("admin", "qolst");
        FolderPane* tree = m_main->explorer()->folderPane();
        tree->selectFolder(1);
        m_main->explorer()->tvDatabaseClick();
        // A new drawer goes to the root whatever folder is open, and takes id 7 with the default
        // name followed by its id.
        m_main->command("sbt1")->trigger();
        const QModelIndex drawer = tree->findFolder(7);
        QVERIFY(drawer.isValid() && !drawer.parent().isValid());
        QCOMPARE(drawer.data().toString(), GetResString(19) + "7");
        QCOMPARE(tree->selectedFolderId(), 7); // the new drawer is the selected folder now
        // The folder takes the next id, 8, under the drawer just created.
        m_main->command("sbt2")->trigger();    // below the selected folder
        QModelIndex folder = tree->findFolder(8);
        QVERIFY(folder.isValid() && folder.parent() == tree->findFolder(7));

        tree->model()->setData(folder, "AAA first"); // an in-place edit
        QCOMPARE(folderName(8), QString("AAA first"));
        folder = tree->findFolder(8);
        QCOMPARE(folder.data().toString(), QString("AAA first"));
        // The rename re-sorts its level by name, so "AAA first" moves to row 0.
        QCOMPARE(folder.row(), 0); // sorted to the top of its level
        QCOMPARE(auditCount(6), 1);
    }

    // Each interactive way of making a drawer or folder leaves it highlighted, in view and open for
    // its name; the name typed goes through the rename (with its audit record).
    void aNewFolderIsOpenForItsName_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("treeMenu");
        QTest::addColumn<int>("parent");
        // Drawer commands put the new entry at the root (parent 0), while folder commands put it
        // under the open folder 3.
        QTest::newRow("toolbar New Drawer") << "sbt1" << false << 0;
        QTest::newRow("toolbar New Folder") << "sbt2" << false << 3;
        QTest::newRow("File > New > Drawer") << "Drawer1" << false << 0;
        QTest::newRow("File > New > Folder") << "Folder1" << false << 3;
        QTest::newRow("tree menu Add Folder") << "AddFolder1" << true << 3;
    }
    void aNewFolderIsOpenForItsName() {
        QFETCH(QString, command);
        QFETCH(bool, treeMenu);
        QFETCH(int, parent);
        logOn("admin", "qolst");
        FolderPane* tree = m_main->explorer()->folderPane();
        tree->collapseAll(); // the new folder is brought into view all the same
        clickFolder(3);
        // Tree-menu actions are found by object name on the explorer, and the others through the
        // main window's command lookup.
        QAction* create =
            treeMenu ? m_main->explorer()->findChild<QAction*>(command) : m_main->command(command);
        create->trigger();
        QCOMPARE(tree->selectedFolderId(), 7);
        QCOMPARE(tree->findFolder(7).parent(), parent ? tree->findFolder(parent) : QModelIndex());
        QCOMPARE(tree->findFolder(7).data().toString(), GetResString(19) + "7");
        // The new entry's rectangle must overlap the viewport, which proves the tree scrolled and
        // expanded to it after collapseAll.
        QVERIFY(tree->viewport()->rect().intersects(tree->visualRect(tree->findFolder(7))));
        QLineEdit* editor = nameEditor();
        QVERIFY(editor);
        QCOMPARE(editor->text(), GetResString(19) + "7");
        editor->setText("Invoices");
        QTest::keyClick(editor, Qt::Key_Return); // the editor hands its text over once back in the loop
        QTRY_COMPARE(folderName(7), QString("Invoices"));
        QCOMPARE(tree->findFolder(7).data().toString(), QString("Invoices"));
        QCOMPARE(auditCount(6), 1);
    }

    // A click on the highlighted folder opens it and nothing more; F2 and the Rename commands
    // open its name, unless names may not be edited at all.
    void renamingStartsOnlyWhenAsked_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("namesEditable");
        QTest::addColumn<bool>("editing");
        QTest::newRow("click on the highlighted folder") << "click" << true << false;
        QTest::newRow("F2") << "F2" << true << true;
        QTest::newRow("tree menu Rename") << "Rename1" << true << true;
        QTest::newRow("File > Rename Folder") << "RenameFolder1" << true << true;
        QTest::newRow("F2, names not editable") << "F2" << false << false;
        QTest::newRow("tree menu, names not editable") << "Rename1" << false << false;
    }
    void renamingStartsOnlyWhenAsked() {
        QFETCH(QString, how);
        QFETCH(bool, namesEditable);
        QFETCH(bool, editing);
        logOn("admin", "qolst");
        // DEdit switches name editing on or off, and UpdateAppConfig must run for the commands to
        // pick the setting up.
        m_ctx->settings.DEdit = namesEditable ? 1 : 0;
        m_main->UpdateAppConfig();
        clickFolder(3);
        FolderPane* tree = m_main->explorer()->folderPane();
        QAction* rename = m_main->explorer()->findChild<QAction*>("Rename1");
        QCOMPARE(rename->isEnabled(), namesEditable);
        QCOMPARE(m_main->command("RenameFolder1")->isEnabled(), namesEditable);
        if (how == "click") {
            const QPoint at = tree->visualRect(tree->findFolder(3)).center();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
            // An edit on a click would start once the double-click time has passed.
            QTest::qWait(QApplication::doubleClickInterval() + 200);
        } else if (how == "F2") {
            QTest::keyClick(tree, Qt::Key_F2);
        } else if (QAction* a = how == "Rename1" ? rename : m_main->command(how); a->isEnabled()) {
            a->trigger();
        }
        QCOMPARE(nameEditor() != nullptr, editing);
        // Whatever the trigger, folder 3 stays open and is opened only once.
        QCOMPARE(m_main->explorer()->currentFolderId(), 3);
        QCOMPARE(auditCount(4), 1); // opened once
    }

    // A name that could not be written (the folder is gone meanwhile) never shows, and the
    // caption keeps the path the database has.
    void aRenameThatCannotBeWrittenKeepsTheName() {
        logOn("admin", "qolst");
        clickFolder(3);
        QSqlQuery q = m_ctx->db.query();
        // The row is removed behind the tree's back, so the rename that follows cannot find the
        // folder to write to.
        QVERIFY(q.exec("DELETE FROM folders WHERE ID = 3"));
        FolderPane* tree = m_main->explorer()->folderPane();
        tree->model()->setData(tree->findFolder(3), "Renamed");
        QCOMPARE(tree->findFolder(3).data().toString(), QString("Sub"));
        // The failure is reported in status panel 5 with catalog text 57.
        QCOMPARE(m_main->statusLine()->panelText(5), GetResString(57));
        QCOMPARE(m_main->windowTitle(), QString("Orvo - Drawer/Folder/Sub"));
        QCOMPARE(auditCount(6), 0);
    }

    // With the trash off deleting is final, and a folder that holds one stays.
    void deleting() {
        {
            // A separate connection sets trash retention to 0 before logon; the block closes it
            // before the window opens its own.
            DbEngine db("fixture");
            QVERIFY(db.open("ORVO_ORACLE", "", "", "", nullptr));
            QVERIFY(setTrashRetentionDays(db, 0));
        }
        logOn("admin", "qolst");
        FolderPane* tree = m_main->explorer()->folderPane();
        test::ModalDriver boxes;
        auto deleteFolder = [&](int id) {
            clickFolder(id);
            m_main->command("sbt3")->trigger();
            QVERIFY(test::waitUntilListed(m_main->explorer())); // the pages go once listed
        };
        // Folder 6 is locked: it stays, and panel 5 shows text 5 with a red indicator.
        deleteFolder(6); // locked
        QVERIFY(tree->findFolder(6).isValid());
        QCOMPARE(m_main->statusLine()->panelText(5), GetResString(5));
        QCOMPARE(m_main->statusLine()->indicator(), Indicator::Red);
        // Folder 2 holds folder 3, so it stays and panel 5 shows text 56.
        deleteFolder(2); // holds a folder
        QVERIFY(tree->findFolder(2).isValid());
        QCOMPARE(m_main->statusLine()->panelText(5), GetResString(56));
        deleteFolder(3); // an empty, unlocked leaf
        QVERIFY(!tree->findFolder(3).isValid());
        // folderName returns an empty string when no row exists, proving the row is gone from the
        // database too.
        QCOMPARE(folderName(3), QString());
        QCOMPARE(auditCount(7), 1);
        QVERIFY(boxes.messages.isEmpty()); // no question with ConfDelF 0
    }

    void aClickOnAnEmptyTreeOffersTheFirstDrawer() {
        {
            DbEngine db("fixture");
            QVERIFY(db.open("ORVO_ORACLE", "", "", "", nullptr));
            QSqlQuery q = db.query();
            QVERIFY(q.exec("DELETE FROM folders"));
        }
        // With every folder deleted, the reader still gets no New Drawer button.
        logOn("reader", "pw"); // without the create right no button is offered
        QVERIFY(!m_main->command("sbt1")->isEnabled());
        logOn("admin", "qolst");
        // No folder to click: the empty tree offers the first drawer at once.
        for (const char* name : {"sbt1", "Drawer1", "New1"})
            QVERIFY2(m_main->command(name)->isEnabled(), name);
        FolderPane* tree = m_main->explorer()->folderPane();
        // A click on blank space must not disable the offer of a first drawer.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(m_main->command("sbt1")->isEnabled());
        m_main->command("sbt1")->trigger();
        // The drawer created is the only root entry.
        QCOMPARE(tree->drawerCount(), 1);
    }

    void lastFolderIsNeverDeleted() {
        {
            DbEngine db("fixture");
            QVERIFY(db.open("ORVO_ORACLE", "", "", "", nullptr));
            QSqlQuery q = db.query();
            // Only folder 1 remains, so it is the last folder.
            QVERIFY(q.exec("DELETE FROM folders WHERE ID <> 1"));
        }
        logOn("admin", "qolst");
        FolderPane* tree = m_main->explorer()->folderPane();
        test::ModalDriver boxes;
        clickFolder(1);
        m_main->command("sbt3")->trigger();
        // Exactly one box is shown, with text 21, and the folder survives.
        QCOMPARE(boxes.messages, QStringList{GetResString(21)});
        QVERIFY(tree->findFolder(1).isValid());
    }

    void confirmationCanRefuse() {
        logOn("admin", "qolst");
        // Set after logon on the live settings, so the confirmation applies from the next delete
        // on.
        m_ctx->settings.ConfDelF = 1;
        FolderPane* tree = m_main->explorer()->folderPane();
        test::ModalDriver boxes;
        // The driver answers No to the box with text 22, and the folder stays; a second attempt
        // answered Yes deletes it.
        boxes.answer = QMessageBox::No;
        clickFolder(3);
        m_main->command("sbt3")->trigger();
        QCOMPARE(boxes.messages, QStringList{GetResString(22)});
        QVERIFY(tree->findFolder(3).isValid());
        boxes.answer = QMessageBox::Yes;
        m_main->command("sbt3")->trigger();
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        QVERIFY(!tree->findFolder(3).isValid());
    }

    void splitterWidthIsKept() {
        logOn("admin", "qolst");
        auto* splitter = m_main->explorer()->findChild<QSplitter*>("Splitter1");
        splitter->setSizes({250, 750});
        // setSizes does not emit splitterMoved, so the signal is raised by hand to reach the
        // handler that saves the width.
        Q_EMIT splitter->splitterMoved(250, 1);
        // Compared with the size the splitter actually kept, since the layout may adjust 250.
        QCOMPARE(configIni().readInteger("LayOut", "LeftPanel", 0), splitter->sizes().value(0));
    }

private:
    // The editor of a folder name open in the tree, if any.
    QLineEdit* nameEditor() const {
        // Item editors open as children of the tree's viewport; the first visible one is taken,
        // and nullptr means no name is open for editing.
        for (QLineEdit* e : m_main->explorer()->folderPane()->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    void clickFolder(int id) {
        FolderPane* tree = m_main->explorer()->folderPane();
        tree->selectFolder(id);
        m_main->explorer()->tvDatabaseClick();
        // Waits for the page list, because later steps such as deleting act only once the pages
        // are listed.
        QVERIFY(test::waitUntilListed(m_main->explorer()));
    }
    void logOn(const QString& name, const QString& password) {
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, name, password));
    }
    QStringList names() const {
        QStringList out;
        // Depth first, in the order the tree shows them.
        const QAbstractItemModel* model = m_main->explorer()->folderPane()->model();
        // std::function lets the lambda call itself to recurse into each child level.
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int r = 0; r < model->rowCount(parent); ++r) {
                out << model->index(r, 0, parent).data().toString();
                walk(model->index(r, 0, parent));
            }
        };
        walk({});
        return out;
    }
    int auditCount(int code) {
        QSqlQuery q = m_ctx->db.query();
        q.exec(QStringLiteral("SELECT COUNT(*) FROM audit_ WHERE OpCode = %1").arg(code));
        // -1 when the query returns no row, so a failed query never reads as a count of zero.
        return q.next() ? q.value(0).toInt() : -1;
    }
    QString folderName(int id) {
        QSqlQuery q = m_ctx->db.query();
        q.exec(QStringLiteral("SELECT OrvName FROM folders WHERE ID = %1").arg(id));
        return q.next() ? q.value(0).toString() : QString();
    }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<TAppMain> m_main;
};

QTEST_MAIN(TstExplorer)
#include "tst_explorer.moc"
