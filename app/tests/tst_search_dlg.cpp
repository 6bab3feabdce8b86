/*
 * Exercises the search dialog in the real main window, over a fresh embedded database for each
 * test. init creates Letters (1), Hidden (2, whose group ":0002:" the admin is not in) and Bills
 * (3, inside Letters); it stores letter.txt and two invoices in Bills and one invoice in Hidden,
 * then logs the admin on. Each test opens the dialog through open(), which switches to the
 * database view and triggers Search1; it then types into the fields and reads the folder grid
 * DBGrid1 or the page grid DBGrid2. clickRow sends a hit to the explorer, and the checks read the
 * widgets, the explorer's selection and the audit_ rows.
 */
#include "all_n_one_dlg.h"
#include "app_context.h"
#include "app_main.h"
#include "audit.h"
#include "content_index.h"
#include "content_search.h"
#include "depot.h"
#include "folder_pane.h"
#include "main_window_fixture.h"
#include "modal_driver.h"
#include "orvo_config.h"
#include "pages_pane.h"
#include "search_dlg.h"
#include "snippet_delegate.h"
#include "store_file.h"
#include "test_env.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace orvo;

// The search dialog in the real main window: a tool window that does not block, whose hits bring
// their folder, or their page inside its folder, into view in the explorer.
class TstSearchDlg : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES); }

    void init() {
        m_env = std::make_unique<test::TestEnv>();
        DbEngine db("fixture");
        QVERIFY(test::prepareEmbeddedDatabase(*m_env, db));
        test::World world(db);
        // "Bills" inside "Letters"; "Hidden" names only a group the admin is not in.
        QVERIFY(world.addFolders(
            {{1, 0, "Letters", ":0001:"}, {2, 0, "Hidden", ":0002:"}, {3, 1, "Bills", ":0001:"}}));
        QVERIFY(world.setLastFolder(4));
        // The audit trail, user and depot here serve only to store the pages before the window
        // logs on.
        AuditTrail audit;
        const LoggedOnUser user{"admin", 1, ":0001:"};
        Depot depot(db, audit, user, Workspace::at(m_env->path("data/orvo")));
        QDir().mkpath(m_env->path("in"));
        // The third argument is the target folder: all three files go into Bills (3), and each
        // contains the text "text".
        for (const char* name : {"letter.txt", "invoice a.txt", "invoice b.txt"})
            QVERIFY(test::storeFile(depot, db, m_env->file(QStringLiteral("in/") + name, "text"), QString(),
                                    3, "t"));
        // The same kind of page is stored in Hidden (2); none of the searches below may ever
        // return it.
        m_hiddenPage =
            test::storeFile(depot, db, m_env->file("in/invoice hidden.txt", "text"), QString(), 2, "t");
        QVERIFY(m_hiddenPage);
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, "admin", "qolst"));
    }

    void cleanup() {
        m_main.reset();
        m_ctx.reset();
        m_env.reset();
    }

    void opensAToolWindowThatDoesNotBlock() {
        TSearchDlg* dlg = open();
        QVERIFY(dlg->isVisible());
        QVERIFY(!dlg->isModal());
        QVERIFY(dlg->windowFlags().testFlag(Qt::Tool));
        QVERIFY(dlg->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(m_main->command("Search1")->isEnabled());
        QVERIFY(m_main->command("sbt4")->isEnabled());
        // The two condition lists have 5 and 7 entries, and the name list starts at "=".
        QCOMPARE(dlg->findChild<QComboBox*>("cmbDate")->count(), 5);
        QCOMPARE(dlg->findChild<QComboBox*>("cmbName")->count(), 7);
        QCOMPARE(dlg->findChild<QComboBox*>("cmbName")->currentText(), QString("="));
        QVERIFY(dlg->findChild<QRadioButton*>("rbFolders")->isChecked());
        // The position is set before Cancel, so it is saved when the dialog closes.
        dlg->move(140, 120);
        QPointer<TSearchDlg> gone(dlg);
        dlg->findChild<QPushButton*>("btnCancel")->click();
        // The dialog is deleted after it closes, so QTRY_VERIFY polls until the guarded pointer
        // clears.
        QTRY_VERIFY(gone.isNull()); // freed when closed
        QVERIFY(m_main->command("Search1")->isEnabled());
        // The next one opens where this one was.
        QCOMPARE(configIni().readInteger("SearchDlg", "Left", -1), 140);
        QCOMPARE(open()->pos(), QPoint(140, 120));
    }

    // While the search window is open, folder and page clicks come and go, and both the menu item
    // and the tool button bring that one window forward: no second one opens.
    void searchAgainBringsTheOpenWindowForward() {
        TSearchDlg* dlg = open();
        TAllNOneDlg* explorer = m_main->explorer();
        // A folder is listed and a page is selected while the tool window stays open.
        explorer->folderPane()->selectFolder(3);
        explorer->tvDatabaseClick();
        QVERIFY(test::waitUntilListed(explorer));
        PagesPane* list = explorer->pagesPane();
        list->setCurrentIndex(list->model()->index(0, 0));
        explorer->lvDatabaseClick();
        for (const char* command : {"Search1", "sbt4", "Search1"}) {
            QVERIFY2(m_main->command(command)->isEnabled(), command);
            m_main->command(command)->trigger();
            // Each of the three triggers, Search1, sbt4 and Search1 again, leaves exactly one
            // dialog among the window's children.
            QCOMPARE(m_main->findChildren<TSearchDlg*>().size(), 1);
            QVERIFY(dlg->isVisible());
        }
        // Once it is closed, the command opens a new one.
        QPointer<TSearchDlg> gone(dlg);
        dlg->close();
        QTRY_VERIFY(gone.isNull());
        QVERIFY(open() != nullptr);
        QCOMPARE(m_main->findChildren<TSearchDlg*>().size(), 1);
    }

    void typingChecksTheRowAndEnablesSearch() {
        TSearchDlg* dlg = open();
        auto* search = dlg->findChild<QPushButton*>("btnSearch");
        auto* check = dlg->findChild<QCheckBox*>("cbKeywords");
        QVERIFY(!search->isEnabled());
        // QTest::keyClicks sends key events, so the dialog reacts as it would to typing.
        QTest::keyClicks(dlg->findChild<QLineEdit*>("edtKeywords"), "tax");
        QVERIFY(check->isChecked());
        QVERIFY(search->isEnabled());
        check->click(); // unchecked: no row left with a value
        QVERIFY(!search->isEnabled());
        dlg->findChild<QLineEdit*>("edtKeywords")->clear();
        QVERIFY(!check->isChecked());
        dlg->findChild<QCheckBox*>("cbName")->click(); // checked, but empty
        QVERIFY(!search->isEnabled());
    }

    void aPageHitOpensItsFolderAndSelectsIt() {
        TSearchDlg* dlg = open();
        dlg->findChild<QRadioButton*>("rbPages")->click();
        dlg->findChild<QComboBox*>("cmbName")->setCurrentText("Starting with");
        // "Starting with invoice" matches the two invoices in Bills and the one in Hidden; the
        // rights leave two hits, and letter.txt never matches.
        QTest::keyClicks(dlg->findChild<QLineEdit*>("edtName"), "invoice");
        dlg->findChild<QPushButton*>("btnSearch")->click();
        // The search switches to the results tab, index 1.
        QCOMPARE(dlg->findChild<QTabWidget*>("PageControl1")->currentIndex(), 1);
        auto* grid = dlg->findChild<QTableWidget*>("DBGrid2");
        QCOMPARE(grid->rowCount(), 2); // the hidden folder's page is never a hit
        QCOMPARE(dlg->findChild<QLabel*>("lblPageCount")->text(), QString("2"));
        // The second row holds invoice b.txt.
        QCOMPARE(grid->item(1, 0)->text(), QString("invoice b.txt"));
        // An empty description and keywords are stored as "_" and shown empty.
        QCOMPARE(grid->item(1, 1)->text(), QString());
        QCOMPARE(grid->item(1, 2)->text(), QString());

        // The click takes the explorer to folder 3, selects that folder in the tree and selects
        // the page in the list.
        clickRow(grid, 1);
        TAllNOneDlg* explorer = m_main->explorer();
        QCOMPARE(explorer->currentFolderId(), 3);
        QCOMPARE(explorer->folderPane()->selectedFolderId(), 3);
        const std::optional<PageRef> page = explorer->pagesPane()->selectedPage();
        QVERIFY(page);
        QCOMPARE(page->name, QString("invoice b.txt"));

        QSqlQuery q = m_ctx->db.query();
        // The page search writes an audit row under code 30, holding the object type and the
        // condition text.
        QVERIFY(q.exec("SELECT ObjectType, SourcePath FROM audit_ WHERE OpCode = 30") && q.next());
        QCOMPARE(q.value(0).toString(), QString("DOCUMENT"));
        QCOMPARE(q.value(1).toString(), QString("OrvName LIKE 'invoice%'"));
    }

    void aFolderHitOpensTheFolder() {
        // What a new folder's texts are written with shows empty.
        QVERIFY(m_ctx->db.query().exec(
            "UPDATE folders SET Description = 'Description', Keywords = 'Keywords' WHERE ID = 3"));
        TSearchDlg* dlg = open();
        dlg->findChild<QComboBox*>("cmbName")->setCurrentText("Containing");
        // "Containing i" matches Bills and Hidden but not Letters; Hidden is left out by the
        // rights, so one row remains.
        QTest::keyClicks(dlg->findChild<QLineEdit*>("edtName"), "i");
        dlg->findChild<QPushButton*>("btnSearch")->click();
        auto* grid = dlg->findChild<QTableWidget*>("DBGrid1");
        QCOMPARE(grid->rowCount(), 1); // "Bills"; "Hidden" is not the user's
        QCOMPARE(grid->item(0, 1)->text(), QString());
        QCOMPARE(grid->item(0, 2)->text(), QString());
        QCOMPARE(dlg->findChild<QLabel*>("lblFolderCount")->text(), QString("1"));
        // The explorer is moved away from the database view before the hit is clicked.
        m_main->DesktopFolders1Click(); // the user went elsewhere meanwhile
        clickRow(grid, 0);
        // Clicking the folder hit brings the database tab and mode back and opens folder 3.
        QCOMPARE(m_main->explorer()->activeTab(), QString("TabSheetDB"));
        QCOMPARE(m_main->explorer()->mode(), ExplorerMode::Database);
        QCOMPARE(m_main->explorer()->currentFolderId(), 3);
        QSqlQuery q = m_ctx->db.query();
        // The folder search wrote exactly one audit row under code 31.
        QVERIFY(q.exec("SELECT COUNT(*) FROM audit_ WHERE OpCode = 31 AND ObjectType = 'FOLDER'") &&
                q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    // A date the user's format cannot read is said, and the last results stay.
    void aDateThatIsNoDateKeepsTheResults() {
        TSearchDlg* dlg = open();
        // The name condition defaults to "=", so "Bills" finds exactly the one folder.
        QTest::keyClicks(dlg->findChild<QLineEdit*>("edtName"), "Bills");
        dlg->findChild<QPushButton*>("btnSearch")->click();
        QCOMPARE(dlg->findChild<QTableWidget*>("DBGrid1")->rowCount(), 1);
        dlg->findChild<QPushButton*>("btnAnd1")->click();
        QTest::keyClicks(dlg->findChild<QLineEdit*>("edtDate"), "31/31/31");
        // A driver with no callback only records the message boxes that appear.
        test::ModalDriver driver;
        dlg->findChild<QPushButton*>("btnSearch")->click();
        // There is one message, starting with resource 110; the earlier results are still shown,
        // and no second audit row under code 31 is written.
        QCOMPARE(driver.messages.size(), 1);
        QVERIFY(driver.messages.first().startsWith(GetResString(110)));
        QCOMPARE(dlg->findChild<QTableWidget*>("DBGrid1")->rowCount(), 1);
        QSqlQuery q = m_ctx->db.query();
        QVERIFY(q.exec("SELECT COUNT(*) FROM audit_ WHERE OpCode = 31") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    // Text stored after logon, read by the program's own reader: a page the user may view is found
    // by its words, shown with them marked, and opened; its twin in the hidden folder never is.
    void aPageFoundByItsTextShowsTheWordsMarked() {
        // Two pages with the same text are stored after logon, one in Bills and one in Hidden.
        Depot depot(m_ctx->db, m_ctx->audit, m_ctx->user, m_ctx->workspace);
        const QByteArray text = "The harbour <crane> was inspected on Monday";
        const int seen =
            test::storeFile(depot, m_ctx->db, m_env->file("in/crane.txt", text), QString(), 3, "t");
        const int hidden =
            test::storeFile(depot, m_ctx->db, m_env->file("in/crane hidden.txt", text), QString(), 2, "t");
        QVERIFY(seen && hidden);
        // Indexing runs in the background, so the test polls for up to 60 s until both pages have
        // content_text rows.
        QTRY_VERIFY_WITH_TIMEOUT(indexed(seen) && indexed(hidden), 60000);

        TSearchDlg* dlg = open();
        auto* check = dlg->findChild<QCheckBox*>("cbContent");
        auto* search = dlg->findChild<QPushButton*>("btnSearch");
        // The content box is disabled while the dialog searches folders.
        QVERIFY(!check->isEnabled()); // folders have no text
        dlg->findChild<QRadioButton*>("rbPages")->click();
        QTest::keyClicks(dlg->findChild<QLineEdit*>("edtContent"), "harbour crane");
        QVERIFY(check->isChecked());
        QVERIFY(search->isEnabled());
        // With folders selected the content text does not count, so Search turns off until pages
        // are selected again.
        dlg->findChild<QRadioButton*>("rbFolders")->click();
        QVERIFY(!search->isEnabled());
        dlg->findChild<QRadioButton*>("rbPages")->click();
        search->click();

        auto* grid = dlg->findChild<QTableWidget*>("DBGrid2");
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->item(0, 0)->text(), QString("crane.txt"));
        const QTableWidgetItem* snippet = grid->item(0, 4);
        QVERIFY(snippet);
        // The grid text shows the words as stored, brackets included, with no mark characters in
        // it.
        QVERIFY2(snippet->text().contains("harbour <crane> was"), qPrintable(snippet->text()));
        QVERIFY(!snippet->text().contains(kMarkStart) && !snippet->text().contains(kMarkEnd));
        const QString html = snippetHtml(snippet->data(kSnippetRole).toString());
        // The HTML built from kSnippetRole bolds each searched word and escapes the brackets.
        QVERIFY2(html.contains("<b>harbour</b> &lt;<b>crane</b>&gt;"), qPrintable(html));

        clickRow(grid, 0);
        const std::optional<PageRef> page = m_main->explorer()->pagesPane()->selectedPage();
        QVERIFY(page);
        QCOMPARE(page->name, QString("crane.txt"));
        QSqlQuery q = m_ctx->db.query();
        QVERIFY(q.exec("SELECT SourcePath FROM audit_ WHERE OpCode = 30") && q.next());
        // The audit row records the content condition as it was typed.
        QCOMPARE(q.value(0).toString(), QString("Content CONTAINS 'harbour crane'"));
    }

    // Snippets are made for the hits in view: the first ones with the hits, the others as the list
    // is scrolled to them.
    void snippetsFollowTheScrolling() {
        test::World world(m_ctx->db);
        QSqlQuery q = m_ctx->db.query();
        // Enough hits for three batches of snippets; pages and their content_text rows are
        // inserted directly, so there is no wait for indexing.
        const int hits = 3 * kSnippetsAtOnce;
        for (int i = 0; i < hits; ++i) {
            // The names are padded to three digits, for example i = 7 gives "crane 007.txt".
            QVERIFY(world.addPage(5000 + i, 3, 5000 + i, QStringLiteral("crane %1.txt").arg(i, 3, 10, QChar('0')),
                                  "txt", ":0001:"));
            QVERIFY(execBound(q, "INSERT INTO content_text (DOCID, PAGENO, BODY) VALUES (?, 1, ?)",
                              {5000 + i, QStringLiteral("the harbour crane number %1").arg(i)}));
        }
        TSearchDlg* dlg = open();
        dlg->findChild<QRadioButton*>("rbPages")->click();
        QTest::keyClicks(dlg->findChild<QLineEdit*>("edtContent"), "crane");
        dlg->findChild<QPushButton*>("btnSearch")->click();
        auto* grid = dlg->findChild<QTableWidget*>("DBGrid2");
        QCOMPARE(grid->rowCount(), hits);
        const auto snippetOf = [grid](int row) { return grid->item(row, 4)->data(kSnippetRole).toString(); };
        // The first batch has snippets as soon as the hits appear; the last row has none until it
        // is scrolled into view.
        QVERIFY(snippetOf(0).contains(QString(kMarkStart) + "crane"));
        QVERIFY(!snippetOf(kSnippetsAtOnce - 1).isEmpty());
        QVERIFY(snippetOf(hits - 1).isEmpty());

        // Scrolling to the bottom makes the snippets for the rows now in view.
        grid->scrollToBottom();
        const int last = hits - 1;
        QVERIFY2(snippetOf(last).contains(QString(kMarkStart) + "crane"), qPrintable(snippetOf(last)));
        // The grid's order is not assumed, so the number is read back from the name: in "crane
        // 042.txt", the three characters from position 6 give 42.
        const int number = grid->item(last, 0)->text().mid(6, 3).toInt();
        QVERIFY(snippetPlainText(snippetOf(last)).contains(QStringLiteral("number %1").arg(number)));
    }

    // A content text without a word is said, and nothing is searched.
    void aContentTextWithoutAWordIsSaid() {
        TSearchDlg* dlg = open();
        dlg->findChild<QRadioButton*>("rbPages")->click();
        // The input is an empty quoted phrase and a lone star, with no word in it.
        QTest::keyClicks(dlg->findChild<QLineEdit*>("edtContent"), "\"\" *");
        test::ModalDriver driver;
        dlg->findChild<QPushButton*>("btnSearch")->click();
        QCOMPARE(driver.messages.size(), 1);
        // One message, starting with resource 150; no audit row under code 30 means the search did
        // not run.
        QVERIFY(driver.messages.first().startsWith(GetResString(150)));
        QSqlQuery q = m_ctx->db.query();
        QVERIFY(q.exec("SELECT COUNT(*) FROM audit_ WHERE OpCode = 30") && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }

private:
    bool indexed(int pageId) {
        QSqlQuery q = m_ctx->db.query();
        // Counts the text rows of the page's document, joining on LinkPageID; a failed query also
        // gives false.
        return execBound(q,
                         "SELECT COUNT(*) FROM content_text t JOIN pages p ON p.LinkPageID = t.DOCID WHERE "
                         "p.PAGEID = ?",
                         {pageId}) &&
               q.next() && q.value(0).toInt() > 0;
    }
    TSearchDlg* open() {
        // The database view comes first, then Search1. Without a dialog, qFatal stops the run
        // instead of returning null to the caller.
        m_main->Database2Click();
        m_main->command("Search1")->trigger();
        auto* dlg = m_main->findChild<TSearchDlg*>();
        if (!dlg)
            qFatal("the Search command opened no dialog");
        return dlg;
    }
    // Clicks the hit and waits until its folder is listed, and so its page highlighted.
    void clickRow(QTableWidget* grid, int row) {
        // A real mouse click on the center of the row's first cell, sent to the grid's viewport.
        const QRect cell = grid->visualItemRect(grid->item(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(test::waitUntilListed(m_main->explorer()));
    }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<TAppMain> m_main;
    // Set in init, where it must be nonzero.
    int m_hiddenPage = 0;
};

QTEST_MAIN(TstSearchDlg)
#include "tst_search_dlg.moc"
