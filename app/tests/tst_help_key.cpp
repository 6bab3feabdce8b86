/*
 * Checks which help page F1 selects in each of the program's dialogs, and how the help window
 * itself behaves. initTestCase prepares one database and one logged-on main window for all tests.
 * It installs an application-wide HelpKey filter whose callback records the chosen page in
 * m_pages; no help window opens. Each data row builds or opens one window, presses F1 on it and
 * expects exactly one recorded path: the resources help folder joined with the row's page. cleanup
 * empties the record and switches the second language off, so no row sees another's state.
 */
#include "app_main.h"
#include "archive_dlg.h"
#include "cpw_dlg.h"
#include "export_graphics_dlg.h"
#include "help_pages.h"
#include "help_window.h"
#include "history_dlg.h"
#include "main_window_fixture.h"
#include "print_dialogs.h"
#include "process_dlg.h"
#include "properties_dlg.h"
#include "scan_dlg.h"
#include "search_dlg.h"
#include "setup_app_dlg.h"
#include "trash_dlg.h"
#include "viewer_pane.h"

#include <QMessageBox>
#include <QPrinter>
#include <QTest>
#include <QTextBrowser>
#include <functional>

using namespace orvo;

// F1 in a window of the program opens the help on the page that explains that window.
class TstHelpKey : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES);
        DbEngine db("fixture");
        QVERIFY(test::prepareEmbeddedDatabase(m_env, db));
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, "admin", "qolst"));
        // Asked before the window's own key handler: the page chosen is noted, no window opens.
        QApplication::instance()->installEventFilter(
            new HelpKey(this, [this](QWidget*, const QString& page) { m_pages << page; }));
    }
    void cleanup() {
        m_pages.clear();
        // Turned off after every row, so a second-language row does not carry into the next.
        setSecondLanguageActive(false);
    }
    void cleanupTestCase() {
        m_main.reset();
        m_ctx.reset();
    }

    void f1OpensThePageOfTheWindow_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("second");
        QTest::addColumn<QString>("page");
        QTest::newRow("archive") << "archive" << false << "en/importing.html#archive";
        QTest::newRow("scan") << "scan" << false << "en/scanning.html";
        QTest::newRow("export") << "export" << false << "en/printing.html#export";
        QTest::newRow("process files") << "process" << false << "en/printing.html#process";
        QTest::newRow("print") << "print" << false << "en/printing.html#print";
        QTest::newRow("annotation history") << "history" << false << "en/annotating.html#history";
        QTest::newRow("properties") << "properties" << false << "en/folders.html#properties";
        QTest::newRow("search") << "search" << false << "en/searching.html";
        // With the second language active, the ar pages are expected in place of the en ones.
        QTest::newRow("search, second language") << "search" << true << "ar/searching.html";
        // The key goes to a message box parented to the search window, yet the search page is
        // expected.
        QTest::newRow("a box of the search window") << "search box" << false << "en/searching.html";
        QTest::newRow("application set-up") << "setup" << false << "en/setup.html#application";
        QTest::newRow("change password") << "password" << true << "ar/setup.html#password";
        QTest::newRow("trash") << "trash" << false << "en/trash.html";
        QTest::newRow("trash, second language") << "trash" << true << "ar/trash.html";
    }
    void f1OpensThePageOfTheWindow() {
        QFETCH(QString, window);
        QFETCH(bool, second);
        QFETCH(QString, page);
        setSecondLanguageActive(second);
        // Lives in this frame and outlives the print dialog, since owned is declared later and so
        // destroyed first.
        QPrinter printer;
        const QHash<QString, std::function<QWidget*()>> make = {
            {"archive", [this] { return new TArchiveDlg(*m_ctx, m_main->explorer()->rights(), {}); }},
            {"scan", [this] { return new TScanDlg(*m_ctx); }},
            {"export", [this] { return new TExportDlg({}, m_ctx->settings.JQuality, {}); }},
            {"process", [this] { return new TProcessDlg({}, m_ctx->workspace.process); }},
            {"print", [&printer] { return new TPrinterSetupDlg(&printer); }},
            {"history", [] { return new THistoryDlg({}); }},
            {"search",
             [this] { return new TSearchDlg(m_ctx->db, m_ctx->audit, m_main->explorer()->rights()); }},
            {"setup", [this] { return new TSetupAppDlg(*m_ctx, {}); }},
            {"password", [this] { return new TcpwDlg(*m_ctx); }},
            {"trash", [this] { return new TTrashDlg(*m_ctx, m_main->explorer()->rights()); }},
        };
        std::unique_ptr<QWidget> owned;
        QWidget* shown = nullptr;
        if (window == "properties") {
            // Opened through the main window and found as its child, so owned stays empty and the
            // dialog is not deleted here.
            m_main->Properties1Click();
            shown = m_main->findChild<TPropDlg*>();
        } else if (window == "search box") {
            owned.reset(make.value("search")());
            owned->show();
            shown = new QMessageBox(QMessageBox::Information, "Search", "Nothing found.", QMessageBox::Ok,
                                    owned.get());
        } else {
            owned.reset(make.value(window)());
            shown = owned.get();
        }
        QVERIFY(shown);
        shown->show();
        // Sent to the focus widget when there is one, where a user's key press would arrive.
        QTest::keyClick(shown->focusWidget() ? shown->focusWidget() : shown, Qt::Key_F1);
        // Exactly one page is expected, the path cleaned of doubled separators and dot segments.
        QCOMPARE(m_pages, QStringList{QDir::cleanPath(QStringLiteral(ORVO_SOURCE_RESOURCES) + "/help/" + page)});
        shown->close();
    }

    // The main window's own F1 is Help > Contents: the contents page in the viewer.
    void f1InTheMainWindowShowsTheContents() {
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        QTest::keyClick(m_main.get(), Qt::Key_F1);
        // Nothing recorded shows the filter let the main window's own F1 through.
        QVERIFY(m_pages.isEmpty());
        QCOMPARE(m_main->explorer()->viewer()->shownFile(), helpContentsFile(false));
    }

    // The help window opens on the page asked for, at its place, titled by the page, and stays
    // one window for its owner.
    void helpWindowShowsThePlace() {
        QWidget owner;
        QTextBrowser* help = showHelpWindow(&owner, helpPageForWindow("TcpwDlg", false));
        QCOMPARE(help->source().fileName(), QString("setup.html"));
        QCOMPARE(help->source().fragment(), QString("password"));
        QCOMPARE(help->windowTitle(), QString("Settings and your password"));
        // A second call for the same owner returns the same browser, and its title follows the new
        // page.
        QCOMPARE(showHelpWindow(&owner, helpContentsFile(false)), help);
        QCOMPARE(help->windowTitle(), QString("Orvo Help"));
    }

private:
    test::TestEnv m_env;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<TAppMain> m_main;
    QStringList m_pages;
};

QTEST_MAIN(TstHelpKey)
#include "tst_help_key.moc"
