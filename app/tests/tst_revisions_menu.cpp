/*
 * Drives the Revisions menu of the real main window in an embedded database holding three stored
 * files, logging on as a clerk whose rights init sets up. ModalDriver callbacks fill in and close
 * each modal dialog that a menu command opens, and the test then reads the outcome from the
 * depot's holder column, the output folder, the viewer's shown file and the status line. init
 * stores a.txt, b.txt and scan.png with their own names as content and takes b.txt away from the
 * clerks, so check-out must treat it differently from the others. The old version shown from the
 * history is recognised by that stored content.
 */
#include "all_n_one_dlg.h"
#include "app_context.h"
#include "app_main.h"
#include "checkout_errors_dlg.h"
#include "depot.h"
#include "doc_history_dlg.h"
#include "folder_pane.h"
#include "main_window_fixture.h"
#include "message_catalog.h"
#include "modal_driver.h"
#include "pages_pane.h"
#include "status_line.h"
#include "store_file.h"
#include "test_files.h"
#include "undo_checkout_dlg.h"
#include "viewer_pane.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

using namespace orvo;

// The Revisions menu in the real main window: check-out of the checked pages into a chosen folder,
// check-in from the list of held documents, and an old version shown from the history.
class TstRevisionsMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Points the application at the resource files in the source tree before any window is built.
    void initTestCase() { qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES); }

    void init() {
        m_env = std::make_unique<test::TestEnv>();
        // This connection only prepares the data; the main window opens its own connection when
        // the test logs on.
        DbEngine db("fixture");
        QVERIFY(test::prepareEmbeddedDatabase(*m_env, db));
        // Clerks may view, check out, get the latest version and see the history.
        const int clerks = (1 << 0) | (1 << 8) | (1 << 10) | (1 << 14) | (1 << 15) | (1 << 16);
        QVERIFY(test::addClerks(db, clerks));
        QSqlQuery q = db.query();
        AuditTrail audit;
        const LoggedOnUser user{"admin", 1, ":0001:"};
        // Each file is stored as admin in folder 2, which logOnAndOpen later selects, with the
        // file's own name as its content.
        Depot depot(db, audit, user, Workspace::at(m_env->path("data/orvo")));
        QDir().mkpath(m_env->path("in"));
        for (const char* name : {"a.txt", "b.txt", "scan.png"})
            QVERIFY(test::storeFile(depot, db, m_env->file(QStringLiteral("in/") + name, name), QString(), 2,
                                    "t"));
        QVERIFY(q.exec("UPDATE pages SET SECURITY = ':0001:0003:' WHERE OrvName = 'b.txt'")); // only viewers
        m_out = m_env->path("out");
        // The empty folder that the check-out file dialog will be pointed at.
        QVERIFY(QDir().mkpath(m_out));
    }
    void cleanup() {
        // The window goes first, then its context, then the environment whose files they use.
        m_main.reset();
        m_ctx.reset();
        m_env.reset();
    }

    void checkOutCheckInAndHistory() {
        logOnAndOpen("clerk", "pw");
        checkAll();
        QStringList reported;
        test::ModalDriver driver([&](QWidget* w) {
            if (auto* chooser = qobject_cast<QFileDialog*>(w))
                test::chooseDirectory(chooser, m_out);
            else if (auto* report = qobject_cast<TCheckoutErrorsDlg*>(w)) {
                auto* grid = report->findChild<QTableWidget*>("grdErrors");
                for (int r = 0; r < grid->rowCount(); ++r)
                    reported << grid->item(r, 0)->text();
                // Accepting through the event queue lets the call run once the dialog's own event
                // loop is running, instead of inside the callback that opens it.
                QMetaObject::invokeMethod(report, "accept", Qt::QueuedConnection);
            }
        });
        m_main->command("CheckOut2")->trigger();
        // Only scan.png lands in the error grid and only a.txt is copied out; b.txt is neither
        // reported nor checked out, and the viewer's alert names it instead.
        QCOMPARE(reported, QStringList{"scan.png"});
        QCOMPARE(QDir(m_out).entryList(QDir::Files), QStringList{"a.txt"});
        QCOMPARE(holders(), QStringList({"clerk", "", ""}));
        QVERIFY(
            test::readFile(m_main->explorer()->viewer()->shownFile()).contains("b.txt")); // the access alert

        m_env->file("out/a.txt", "a, edited");
        test::ModalDriver checkIn([&](QWidget* w) {
            if (auto* held = qobject_cast<TUndoCheckoutDlg*>(w)) {
                held->findChild<QLineEdit*>("edtNote")->setText("edited");
                // Double-clicking row 0 picks the held a.txt for check-in, with the note set
                // above.
                held->grdCheckoutDblClick(0);
                QMetaObject::invokeMethod(held, "accept", Qt::QueuedConnection);
            }
        });
        m_main->command("CheckIn1")->trigger();
        QCOMPARE(holders(), QStringList({"", "", ""}));
        // Check-in removes the working copy from the output folder and clears its holder.
        QVERIFY(!QFile::exists(m_out + "/a.txt"));

        PagesPane* list = m_main->explorer()->pagesPane();
        list->setCurrentIndex(list->model()->index(0, 0)); // a.txt
        m_main->explorer()->lvDatabaseClick();
        // The latest version now holds the edited text.
        QCOMPARE(test::readFile(m_main->explorer()->viewer()->shownFile()), QByteArray("a, edited"));
        int versions = 0;
        test::ModalDriver history([&](QWidget* w) {
            if (auto* dlg = qobject_cast<TDocHistoryDlg*>(w)) {
                versions = dlg->findChild<QTableWidget*>("grdHistory")->rowCount();
                // Clicking history row 0 makes the viewer show "a.txt", the content stored in
                // init, so that row is the first version.
                dlg->grdHistoryCellClick(0);
                QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
            }
        });
        m_main->command("History1")->trigger();
        QCOMPARE(versions, 2);
        QCOMPARE(test::readFile(m_main->explorer()->viewer()->shownFile()), QByteArray("a.txt"));
    }

    // History asks the database for the right as it stands now: a right withdrawn after the page
    // was listed gets the refusal, and no history opens.
    void historyChecksTheRightAsItStandsNow() {
        logOnAndOpen("clerk", "pw");
        PagesPane* list = m_main->explorer()->pagesPane();
        list->setCurrentIndex(list->model()->index(0, 0)); // a.txt
        m_main->explorer()->lvDatabaseClick();
        QVERIFY(m_main->command("History1")->isEnabled());
        {
            // Another workstation leaves the page to the viewers only.
            DbEngine db("elsewhere");
            // A separate connection stands in for another workstation; it is closed at the end of
            // this block, before History runs.
            QVERIFY(db.open("ORVO_ORACLE", "", "", "", nullptr));
            QVERIFY(db.query().exec("UPDATE pages SET SECURITY = ':0003:' WHERE OrvName = 'a.txt'"));
        }
        QStringList opened;
        test::ModalDriver driver([&](QWidget* w) {
            // Any modal that opens is recorded and rejected, so the test cannot hang and the list
            // shows what appeared.
            opened << w->objectName();
            QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
        });
        m_main->command("History1")->trigger();
        QVERIFY2(opened.isEmpty(), qPrintable(opened.join(", ")));
        // The refusal shows in status panel 5 with the page's name appended, and the indicator
        // turns red.
        QCOMPARE(m_main->statusLine()->panelText(5), GetResString(44) + " a.txt");
        QCOMPARE(m_main->statusLine()->indicator(), Indicator::Red);
    }

private:
    void logOnAndOpen(const QString& name, const QString& password) {
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, name, password));
        // Folder 2 holds the three files stored in init.
        m_main->explorer()->folderPane()->selectFolder(2);
        m_main->explorer()->tvDatabaseClick();
        QVERIFY(test::waitUntilListed(m_main->explorer()));
    }
    void checkAll() {
        QAbstractItemModel* m = m_main->explorer()->pagesPane()->model();
        // Checks every listed row, so check-out takes all visible pages at once.
        for (int r = 0; r < m->rowCount(); ++r)
            m->setData(m->index(r, 0), Qt::Checked, Qt::CheckStateRole);
    }
    // The holders of a.txt, b.txt and scan.png.
    QStringList holders() {
        QSqlQuery q = m_ctx->db.query();
        QStringList out;
        // Ordering by file name fixes the order a.txt, b.txt, scan.png, and COALESCE turns a NULL
        // holder into an empty string for comparison.
        q.exec("SELECT COALESCE(CHECK_BY, '') FROM doc_depot ORDER BY FILE_NAME");
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<TAppMain> m_main;
    QString m_out;
};

QTEST_MAIN(TstRevisionsMenu)
#include "tst_revisions_menu.moc"
