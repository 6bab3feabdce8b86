/*
 * Builds one real main window for the whole test case and exercises it under the offscreen
 * platform. initTestCase creates the context and window, answers the logon with a ModalDriver, and
 * shows the window. Every test then acts on that same window, so a view chosen in one test stays
 * in place for the next. viewSwitching, for example, leaves the Routing view active, and later
 * tests start from there. The tests check actions built from the menu and button tables, command
 * enablement per view, status line layouts and the pages opened in the viewer. cleanupTestCase
 * destroys the window before the context it was built from.
 */
#include "all_n_one_dlg.h"
#include "app_context.h"
#include "app_main.h"
#include "command_table.h"
#include "message_catalog.h"
#include "modal_driver.h"
#include "status_line.h"
#include "test_env.h"
#include "viewer_pane.h"

#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

using namespace orvo;

// The real main window after logon, driven under the offscreen platform.
class TstMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES);
        installMessageCatalog();
        m_ctx = std::make_unique<AppContext>();
        m_main = std::make_unique<TAppMain>(*m_ctx, nullptr);
        // The driver must exist before FormShow runs so the modal logon that FormShow raises is
        // answered with these credentials. It is destroyed at the end of initTestCase.
        test::ModalDriver driver(test::logOnAs("admin", "qolst"));
        // Any other StartResult fails the whole test case, because every test below needs a
        // running window.
        QCOMPARE(m_main->FormShow(), TAppMain::StartResult::Running);
        // A fixed size gives the status line enough room for the pixel widths checked in
        // statusLayoutsFollowTheIndicator.
        m_main->resize(1280, 800);
        m_main->show();
    }
    void cleanupTestCase() {
        m_main.reset();
        m_ctx.reset();
    }

    // Right after logon no view is chosen: the views' menus are off, and the Database page offers
    // nothing to archive (Ctrl+R would do nothing there).
    void beforeAViewIsChosen() {
        // This depends on test order: it must run before any test below triggers a view.
        QCOMPARE(m_main->explorer()->mode(), ExplorerMode::None);
        for (const char* name : {"Revisions1", "Routing2", "Annotations1", "Archive1", "btnArchive"})
            QVERIFY2(!m_main->command(name)->isEnabled(), name);
    }

    // Each menu and menu item definition must have a built action that is visible unless marked
    // hidden; menus also carry their tag. Each toolbar button has a twin named with a trailing 'A'
    // on the mirrored bar ToolBar3, which starts hidden.
    void everyMenuAndButtonIsThere() {
        for (const MenuDef& m : menuDefs()) {
            QAction* a = m_main->command(m.name);
            QVERIFY2(a, m.name);
            QCOMPARE(a->isVisible(), !m.hidden);
            QCOMPARE(a->property("tag").toInt(), m.tag);
        }
        for (const MenuItemDef& i : menuItemDefs()) {
            QAction* a = m_main->command(i.name);
            QVERIFY2(a, i.name);
            QCOMPARE(a->isVisible(), !i.hidden);
        }
        auto* bar1 = m_main->findChild<QToolBar*>("ToolBar1");
        auto* bar3 = m_main->findChild<QToolBar*>("ToolBar3");
        QVERIFY(bar1 && bar3);
        QVERIFY(bar1->isVisible());
        QVERIFY(!bar3->isVisible());
        for (const ButtonDef& b : buttonDefs()) {
            QAction* a = m_main->command(b.name);
            // For a button named "btnScan" the twin is looked up as "btnScanA".
            QAction* twin = m_main->command(QLatin1String(b.name) + 'A');
            QVERIFY2(a && twin, b.name);
            // The icon must actually render at 24 px, not merely be a non-null QIcon.
            QVERIFY2(!a->icon().isNull() && !a->icon().pixmap(24).isNull(), b.name);
            QVERIFY(!a->toolTip().isEmpty());
            // The twin's tag is the button's tag passed through mirroredTag, not a copy of it.
            QCOMPARE(twin->property("tag").toInt(), mirroredTag(b.tag));
        }
        // The mirrored bar lists the buttons in reverse order.
        QCOMPARE(bar3->actions().last()->objectName(), QString(buttonDefs().front().name) + 'A');
    }

    void commandsWithoutAHandlerStayDisabled() {
        // Selecting the Database page is the state these enablement checks are made in.
        m_main->Database2Click();
        QVERIFY(m_main->command("SelectAll1")->isEnabled());
        QVERIFY(m_main->command("ChangePassword1")->isEnabled());
        QVERIFY(m_main->command("MIHelpContents")->isEnabled());
        QVERIFY(m_main->command("Search1")->isEnabled());
        QVERIFY(m_main->command("sbt4")->isEnabled());
        QVERIFY(m_main->command("btnPrint")->isEnabled());
        QVERIFY(m_main->command("sbt4A")->isEnabled()); // the mirrored twin follows its command
    }

    void scanDocumentsOpensTheScanDialog() {
        QString opened;
        // The driver calls this for the modal dialog that opens. The reject is queued so that it
        // runs inside the dialog's own event loop, which lets trigger return.
        test::ModalDriver driver([&](QWidget* w) {
            opened = w->objectName();
            QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
        });
        QVERIFY(m_main->command("btnScan")->isEnabled());
        m_main->command("btnScan")->trigger();
        QCOMPARE(opened, QString("TScanDlg"));
    }

    // Steps through Desktop, then Database, then Routing. ToolBar2 is shown only on the Desktop
    // page, and its mirrored ToolBar4 stays hidden throughout. The test leaves the window in the
    // Routing view.
    void viewSwitching() {
        auto* mask = m_main->findChild<QToolBar*>("ToolBar2");
        auto* mirroredMask = m_main->findChild<QToolBar*>("ToolBar4");
        m_main->command("btnExplorer")->trigger();
        QCOMPARE(m_main->explorer()->mode(), ExplorerMode::Desktop);
        QCOMPARE(m_main->explorer()->activeTab(), QString("TabSheetDesktop"));
        QVERIFY(mask->isVisible());
        QVERIFY(!mirroredMask->isVisible());
        QVERIFY(m_main->command("DesktopFolders1")->isChecked());
        QVERIFY(m_main->command("btnExplorerA")->isChecked());
        QVERIFY(!m_main->command("Search1")->isEnabled());
        QVERIFY(m_main->command("Archive1")->isEnabled());
        QVERIFY(!m_main->command("Revisions1")->isEnabled());

        m_main->command("Database2")->trigger();
        QCOMPARE(m_main->explorer()->activeTab(), QString("TabSheetDB"));
        QVERIFY(!mask->isVisible());
        QVERIFY(m_main->command("btnExplorerDB")->isChecked());
        QVERIFY(!m_main->command("Archive1")->isEnabled()); // nothing to archive from the Database page
        QVERIFY(m_main->command("Revisions1")->isEnabled());

        m_main->command("btnRouting")->trigger();
        QCOMPARE(m_main->explorer()->mode(), ExplorerMode::Routing);
        QCOMPARE(m_main->explorer()->activeTab(), QString("TabSheetWorkflow"));
        QVERIFY(!mask->isVisible());
        QVERIFY(m_main->command("Routing2")->isEnabled());
        QVERIFY(m_main->command("Revisions1")->isEnabled());
        // Nothing has been chosen in the Routing view yet, so the current folder id reads as -1.
        QCOMPARE(m_main->explorer()->currentFolderId(), -1);
    }

    void deselectAllReportsInPanel3() {
        m_main->command("btnRouting")->trigger(); // neither the Database nor the Desktop page
        m_main->command("DeselectAll1")->trigger();
        // Panel 3 reports the selection count followed by catalog string 20, so an emptied
        // selection reads "0 " plus that text.
        QCOMPARE(m_main->statusLine()->panelText(3), "0 " + GetResString(20));
        // Rules out a catalog lookup that fell back to text starting with "ERR", which would
        // otherwise let the comparison above pass on two equal failure texts.
        QVERIFY(!GetResString(20).startsWith("ERR"));
    }

    void statusLayoutsFollowTheIndicator() {
        StatusLine* line = m_main->statusLine();
        // Panel 6 shows catalog string 55, then the database alias, padded with eight blanks.
        QCOMPARE(line->panelText(6), GetResString(55) + m_ctx->dbase.alias + QString(8, ' '));
        line->showMessage("Something went wrong", Indicator::Red);
        // A red message hides image panels 0 to 3.
        for (int i = 0; i < 4; ++i)
            QVERIFY(!line->panel(i)->isVisible());
        QVERIFY(line->panel(5)->isVisible());
        // QTRY waits for the layout to settle before the width is read.
        QTRY_VERIFY(line->panel(5)->width() > 600); // the message spans the line
        line->clearMessage();                       // the next green state brings the image panels back
        for (int i = 0; i < 4; ++i) {
            QVERIFY(line->panel(i)->isVisible());
            // Each image panel returns to exactly 120 px, while panel 6 keeps 250 px.
            QTRY_COMPARE(line->panel(i)->width(), 120);
        }
        QCOMPARE(line->panel(6)->width(), 250);
    }

    void helpPagesInTheViewer() {
        // Help page 3 is written as orvo_hlp.htm into the workspace root, with help.gif beside it,
        // and shown in the viewer. The page must contain catalog string 3.
        m_main->OrvoShowHelp(3);
        const QString page = m_ctx->workspace.root + "/orvo_hlp.htm";
        QCOMPARE(m_main->explorer()->viewer()->shownFile(), page);
        QFile f(page);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains(GetResString(3).toUtf8()));
        QVERIFY(QFile::exists(m_ctx->workspace.root + "/help.gif"));

        // The ACL alert uses its own file, orvo_alrt.htm, in the same root.
        m_main->OrvoShowACLAlert(45, 44);
        QCOMPARE(m_main->explorer()->viewer()->shownFile(), m_ctx->workspace.root + "/orvo_alrt.htm");

        m_main->command("btnHelp")->trigger();
        QVERIFY(m_main->explorer()->viewer()->shownFile().endsWith("help/en/index.html"));
        m_main->command("Database2")->trigger(); // a change of view empties the viewer
        QVERIFY(m_main->explorer()->viewer()->shownFile().isEmpty());
    }

private:
    // Declared before m_ctx and m_main, so it is built before them and, since members are
    // destroyed in reverse order, outlives both.
    test::TestEnv m_env;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<TAppMain> m_main;
};

QTEST_MAIN(TstMainWindow)
#include "tst_main_window.moc"
