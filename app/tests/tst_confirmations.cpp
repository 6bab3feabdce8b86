#include "all_n_one_dlg.h"
#include "app_context.h"
#include "app_main.h"
#include "checkout_errors_dlg.h"
#include "depot.h"
#include "folder_pane.h"
#include "hold_marks.h"
#include "main_window_fixture.h"
#include "message_catalog.h"
#include "modal_driver.h"
#include "pages_pane.h"
#include "process_dlg.h"
#include "status_line.h"
#include "store_file.h"
#include "test_files.h"
#include "undo_checkout_dlg.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using namespace orvo;

namespace {

// Takes the URLs the desktop is asked to open, in place of a file manager.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls << url; }
};

} // namespace

// Each command that changes something says in the status line what it did, in the language in
// force: the real main window, the clerk's pages and the dialogs answered as a user would.
class TstConfirmations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES); }

    void init() {
        m_env = std::make_unique<test::TestEnv>();
        DbEngine db("fixture");
        QVERIFY(test::prepareEmbeddedDatabase(*m_env, db));
        // Clerks may view, process, check out, get the latest version and see the history.
        const int clerks = (1 << 0) | (1 << 8) | (1 << 10) | (1 << 12) | (1 << 14) | (1 << 15) | (1 << 16);
        QVERIFY(test::addClerks(db, clerks));
        AuditTrail audit;
        const LoggedOnUser user{"admin", 1, ":0001:"};
        Depot depot(db, audit, user, Workspace::at(m_env->path("data/orvo")));
        QDir().mkpath(m_env->path("in"));
        for (const char* name : {"a.txt", "b.txt"})
            QVERIFY(test::storeFile(depot, db, m_env->file(QStringLiteral("in/") + name, name), QString(), 2,
                                    "t"));
        m_out = m_env->path("out");
        QVERIFY(QDir().mkpath(m_out));
    }
    void cleanup() {
        m_main.reset();
        m_ctx.reset();
        m_env.reset();
    }

    // The command, the pages checked for it, whether the clerk holds a.txt beforehand, and the
    // catalog text it ends with; "OUT" and "PROCESS" in the arguments stand for the folders.
    void confirms_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<int>("message");
        QTest::addColumn<QStringList>("args");
        const QStringList none, a{"a.txt"}, both{"a.txt", "b.txt"};
        QTest::newRow("password changed") << "ChangePassword1" << none << false << false << 240 << none;
        QTest::newRow("password changed, Arabic")
            << "ChangePassword1" << none << false << true << 240 << none;
        QTest::newRow("checked out") << "CheckOut2" << both << false << false << 241
                                     << QStringList{"2", "OUT"};
        QTest::newRow("checked out, Arabic")
            << "CheckOut2" << a << false << true << 241 << QStringList{"1", "OUT"};
        QTest::newRow("latest version")
            << "GetLatestversion1" << a << false << false << 248 << QStringList{"1", "OUT"};
        QTest::newRow("nothing checked out") << "CheckOut2" << a << true << false << 242 << none;
        QTest::newRow("version stored")
            << "CheckIn1" << none << true << false << 243 << QStringList{"2", "a.txt"};
        QTest::newRow("check-out undone") << "UndoCheckout1" << none << true << false << 249 << a;
        QTest::newRow("handed out") << "Process1" << both << false << false << 247
                                    << QStringList{"2", "PROCESS"};
    }
    void confirms() {
        QFETCH(QString, command);
        QFETCH(QStringList, checked);
        QFETCH(bool, held);
        QFETCH(bool, arabic);
        QFETCH(int, message);
        QFETCH(QStringList, args);
        logOnAndOpen();
        if (held) {
            // The clerk checked a.txt out earlier and edited it.
            HoldMarks marks(m_ctx->db, "clerk");
            QVERIFY(marks.take(page("a.txt").documentId, m_out));
            m_env->file("out/a.txt", "a, edited");
        }
        for (const QString& name : checked)
            check(name);
        if (arabic)
            m_main->Arabic1Click();
        test::ModalDriver driver([&](QWidget* w) {
            if (auto* chooser = qobject_cast<QFileDialog*>(w)) {
                test::chooseDirectory(chooser, m_out);
            } else if (w->objectName() == QLatin1String("TcpwDlg")) {
                w->findChild<QLineEdit*>("edtPassword")->setText("pw");
                w->findChild<QLineEdit*>("edtNewPW")->setText("new");
                w->findChild<QLineEdit*>("edtNewPW2")->setText("new");
                w->findChild<QPushButton*>("OKBtn")->click();
            } else if (auto* heldList = qobject_cast<TUndoCheckoutDlg*>(w)) {
                // Queued: the undo asks first, and the driver answers that box from its next round.
                QMetaObject::invokeMethod(
                    heldList,
                    [heldList] {
                        heldList->grdCheckoutDblClick(0);
                        heldList->accept();
                    },
                    Qt::QueuedConnection);
            } else {
                QMetaObject::invokeMethod(w, "accept", Qt::QueuedConnection);
            }
        });
        driver.answer = QMessageBox::Yes; // the undo asks before the working copy goes
        m_main->command(command)->trigger();

        QString expected = GetResString(message);
        for (const QString& arg : args)
            expected = expected.arg(arg == "OUT"       ? QDir::toNativeSeparators(m_out)
                                    : arg == "PROCESS" ? QDir::toNativeSeparators(m_ctx->workspace.process)
                                                       : arg);
        QVERIFY(!expected.startsWith("ERR:"));
        QCOMPARE(m_main->statusLine()->panelText(5), expected);
        QCOMPARE(m_main->statusLine()->indicator(), message == 242 ? Indicator::Red : Indicator::Blue);
        // The text is the one of the language in force.
        QVERIFY(secondLanguageActive() == arabic);
        if (arabic)
            m_main->English1Click();
    }

    // Process Files names the directory of the copies, and its button shows that directory in the
    // desktop's file manager.
    void processFilesShowsWhereTheCopiesAre() {
        logOnAndOpen();
        check("a.txt");
        UrlCatcher desktop;
        QDesktopServices::setUrlHandler("file", &desktop, "open");
        QString where;
        test::ModalDriver driver([&](QWidget* w) {
            if (auto* dlg = qobject_cast<TProcessDlg*>(w)) {
                where = dlg->findChild<QLabel*>("lblWhere")->text();
                dlg->findChild<QPushButton*>("btnOpenFolder")->click();
                QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
            }
        });
        m_main->command("Process1")->trigger();
        QDesktopServices::unsetUrlHandler("file");
        const QString process = m_ctx->workspace.process;
        QCOMPARE(where, GetResString(244).arg(QDir::toNativeSeparators(process)));
        QCOMPARE(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(process)});
        QCOMPARE(QDir(process).entryList(QDir::Files), QStringList{"a.txt"});
    }

    // A desktop that cannot show the directory leaves the dialog saying so, with the directory.
    void aFolderThatCannotBeShownIsSaid() {
        const QString dir = m_env->path("process");
        QVERIFY(QDir().mkpath(dir));
        QStringList asked;
        TProcessDlg dlg({}, dir, nullptr, [&](const QString& directory) {
            asked << directory;
            return false;
        });
        dlg.findChild<QPushButton*>("btnOpenFolder")->click();
        QCOMPARE(asked, QStringList{dir});
        QCOMPARE(dlg.findChild<QLabel*>("lblWhere")->text(),
                 GetResString(246).arg(QDir::toNativeSeparators(dir)));
    }

private:
    void logOnAndOpen() {
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, "clerk", "pw"));
        m_main->explorer()->folderPane()->selectFolder(2);
        m_main->explorer()->tvDatabaseClick();
        QVERIFY(test::waitUntilListed(m_main->explorer()));
    }
    QModelIndex row(const QString& name) const {
        QAbstractItemModel* m = m_main->explorer()->pagesPane()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data(Qt::EditRole).toString() == name)
                return m->index(r, 0);
        return {};
    }
    PageRef page(const QString& name) const {
        PagesPane* list = m_main->explorer()->pagesPane();
        list->setCurrentIndex(row(name));
        return *list->selectedPage();
    }
    void check(const QString& name) {
        QVERIFY2(row(name).isValid(), qPrintable(name));
        m_main->explorer()->pagesPane()->model()->setData(row(name), Qt::Checked, Qt::CheckStateRole);
    }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<TAppMain> m_main;
    QString m_out;
};

QTEST_MAIN(TstConfirmations)
#include "tst_confirmations.moc"
