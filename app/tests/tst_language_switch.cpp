#include "all_n_one_dlg.h"
#include "app_context.h"
#include "app_main.h"
#include "command_table.h"
#include "content_queue.h"
#include "depot.h"
#include "fixtures.h"
#include "folder_pane.h"
#include "gui_walk.h"
#include "image_page.h"
#include "ini_file.h"
#include "main_window_fixture.h"
#include "message_box.h"
#include "message_catalog.h"
#include "modal_driver.h"
#include "orvo_config.h"
#include "pages_pane.h"
#include "search_dlg.h"
#include "setup_app_dlg.h"
#include "status_line.h"
#include "store_file.h"
#include "test_files.h"
#include "trash_purge.h"
#include "viewer_pane.h"
#include "widget_texts.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace orvo;

namespace {

// Where every visible widget of the explorer sits, in the main window's coordinates.
QMap<QString, QRect> explorerGeometry(TAppMain& main) {
    QMap<QString, QRect> places;
    QWidget* explorer = main.explorer();
    int n = 0;
    for (QWidget* w : explorer->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow())
            continue;
        const QString key =
            QStringLiteral("%1/%2/%3").arg(w->metaObject()->className(), w->objectName()).arg(n++);
        places.insert(key, QRect(w->mapTo(&main, QPoint(0, 0)), w->size()));
    }
    return places;
}

// Delivers the direction changes and the layout requests they post, as the event loop would
// before the next paint; nothing else (no input, no timers) runs meanwhile.
void settle() {
    QCoreApplication::sendPostedEvents();
}

QString shipped(const char* section, int tag) {
    return IniFile(QStringLiteral(ORVO_SOURCE_RESOURCES) + "/ORVO_GUI.INI")
        .readString(section, QString::number(tag));
}

} // namespace

// The main window switched between the two languages, with and without mirroring.
class TstLanguageSwitch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES); }
    void cleanup() {
        m_main.reset();
        m_ctx.reset();
        m_env.reset();
        setSecondLanguageActive(false);
    }

    // Back in the first language every text and every place in the explorer is as it was.
    void switchAndSwitchBack_data() {
        QTest::addColumn<bool>("flip");
        QTest::newRow("mirrored") << true;
        QTest::newRow("not mirrored") << false;
    }
    void switchAndSwitchBack() {
        QFETCH(bool, flip);
        start(false, flip);
        QAction* plugin = m_main->command("Plugins1")->menu()->addAction("Plug-in command");
        plugin->setProperty("tag", 5 * 65536 + 1);
        const QMap<QString, QRect> before = explorerGeometry(*m_main);
        const QList<GuiRow> textsBefore = collectGuiRows(m_main.get());

        m_main->Arabic1Click();
        settle();
        QVERIFY(secondLanguageActive());
        QCOMPARE(m_main->command("File1")->text(), shipped("CAPTION_LOCAL", 1003));
        QCOMPARE(m_main->command("Drawer1")->text(), shipped("CAPTION_LOCAL", 1091));
        QCOMPARE(m_main->findChild<QAction*>("AddDrawer1")->text(), shipped("CAPTION_LOCAL", 2010));
        QCOMPARE(plugin->text(), QString("Plug-in command"));
        QVERIFY(!m_main->command("Arabic1")->isEnabled());
        QVERIFY(m_main->command("English1")->isEnabled());
        QVERIFY(m_main->findChild<QToolBar*>("ToolBar3")->isVisible());
        QVERIFY(!m_main->findChild<QToolBar*>("ToolBar1")->isVisible());
        QCOMPARE(m_main->explorer()->layoutDirection(), flip ? Qt::RightToLeft : Qt::LeftToRight);
        if (!flip)
            QCOMPARE(explorerGeometry(*m_main), before);
        else
            QVERIFY(explorerGeometry(*m_main) != before);

        m_main->English1Click();
        settle();
        QVERIFY(!secondLanguageActive());
        QCOMPARE(m_main->explorer()->layoutDirection(), Qt::LeftToRight);
        QVERIFY(m_main->findChild<QToolBar*>("ToolBar1")->isVisible());
        QVERIFY(!m_main->findChild<QToolBar*>("ToolBar3")->isVisible());
        QCOMPARE(explorerGeometry(*m_main), before);
        QCOMPARE(collectGuiRows(m_main.get()), textsBefore);
    }

    // Every text the window shows, the status line's panels, tab titles, column headers and tool
    // tips of the window and of the windows it opened among them, is after the second language
    // what a window that never left the first one shows in the same state.
    void everyTextReturns_data() {
        QTest::addColumn<bool>("flip");
        QTest::addColumn<bool>("startInSecond");
        QTest::newRow("there and back, mirrored") << true << false;
        QTest::newRow("there and back, not mirrored") << false << false;
        QTest::newRow("started in the second language") << true << true;
    }
    void everyTextReturns() {
        QFETCH(bool, flip);
        QFETCH(bool, startInSecond);
        start(false, flip);
        bringIntoState();
        if (QTest::currentTestFailed())
            return;
        const QMap<QString, QString> english = test::widgetTexts(m_main.get());
        QVERIFY(english.value("StatusBar1[0]/StatusPanel3[0]:text") == "Page 2 of 3");
        if (startInSecond) {
            start(true, flip);
            bringIntoState();
            if (QTest::currentTestFailed())
                return;
        } else {
            m_main->Arabic1Click();
            settle();
        }
        const QMap<QString, QString> arabic = test::widgetTexts(m_main.get());
        for (const char* panel : {"StatusPanel1", "StatusPanel3", "StatusPanel5", "StatusPanel6"}) {
            const QString key = QStringLiteral("StatusBar1[0]/%1[0]:text").arg(panel);
            QVERIFY2(arabic.value(key) != english.value(key), qPrintable(key + ' ' + arabic.value(key)));
        }
        m_main->English1Click();
        settle();
        const QStringList left = test::textDifferences(english, test::widgetTexts(m_main.get()));
        for (const QString& line : left)
            qWarning().noquote() << line;
        QVERIFY2(left.isEmpty(), qPrintable(QString::number(left.size()) + " texts differ"));
    }

    // In the second language, mirrored, the three panes change places as a whole: the viewer on
    // the left, the page list in the middle, the folder tree on the right.
    void panesMirrorAsAWhole_data() {
        QTest::addColumn<bool>("flip");
        QTest::newRow("mirrored") << true;
        QTest::newRow("not mirrored") << false;
    }
    void panesMirrorAsAWhole() {
        QFETCH(bool, flip);
        start(false, flip);
        const auto left = [this](QWidget* w) { return w->mapTo(m_main.get(), QPoint(0, 0)).x(); };
        TAllNOneDlg* explorer = m_main->explorer();
        QWidget* tree = explorer->folderPane();
        QWidget* list = explorer->pagesPane();
        QWidget* viewer = explorer->viewer();
        QVERIFY(left(tree) < left(list) && left(list) < left(viewer));
        m_main->Arabic1Click();
        settle();
        if (flip) {
            QVERIFY(left(viewer) < left(list) && left(list) < left(tree));
            // The viewer at the left edge, the tree at the right one.
            QVERIFY(left(viewer) < 5);
            QVERIFY(left(tree) + tree->width() > m_main->width() - 5);
        } else {
            QVERIFY(left(tree) < left(list) && left(list) < left(viewer));
        }
        m_main->English1Click();
        settle();
        QVERIFY(left(tree) < left(list) && left(list) < left(viewer));
    }

    // The search window's tabs and the page number of a picture with several pages read in the
    // language in force, also when it changes while they are shown.
    void searchTabsAndPageNumberFollowTheLanguage() {
        start(false, true);
        bringIntoState();
        if (QTest::currentTestFailed())
            return;
        m_main->Arabic1Click();
        settle();
        auto* tabs = m_main->findChild<TSearchDlg*>()->findChild<QTabWidget*>("PageControl1");
        QCOMPARE(tabs->tabText(0), shipped("CAPTION_LOCAL", 30400));
        QCOMPARE(tabs->tabText(1), shipped("CAPTION_LOCAL", 30401));
        auto* nameOp = m_main->findChild<TSearchDlg*>()->findChild<QComboBox*>("cmbName");
        const int startingWith = nameOp->findData(int(SearchOp::StartingWith));
        QCOMPARE(nameOp->itemText(startingWith), QString::fromUtf8("يبدأ بـ"));
        StatusLine* line = m_main->statusLine();
        QCOMPARE(line->panelText(3), QString::fromUtf8("الصفحة 2 من 3"));
        ImagePage* page = m_main->explorer()->viewer()->imagePage();
        page->findChild<QToolButton*>("btnNextPage")->click();
        QVERIFY(QTest::qWaitFor([page] { return !page->decoding(); }, 10000));
        QCOMPARE(line->panelText(3), QString::fromUtf8("الصفحة 3 من 3"));
        m_main->English1Click();
        QCOMPARE(line->panelText(3), QString("Page 3 of 3"));
        QCOMPARE(tabs->tabText(0), QString("Conditions"));
        QCOMPARE(tabs->tabText(1), QString("Results"));
        QCOMPARE(nameOp->itemText(startingWith), QString("Starting with"));
    }

    // The Desktop view's file-mask bar moves to its mirrored twin and back.
    void fileMaskBarFollowsTheLanguage_data() { switchAndSwitchBack_data(); }
    void fileMaskBarFollowsTheLanguage() {
        QFETCH(bool, flip);
        start(false, flip);
        m_main->DesktopFolders1Click();
        m_main->Arabic1Click();
        QVERIFY(m_main->findChild<QToolBar*>("ToolBar4")->isVisible());
        QVERIFY(!m_main->findChild<QToolBar*>("ToolBar2")->isVisible());
        // A view chosen in the second language shows the mirrored bar too.
        m_main->Database2Click();
        m_main->DesktopFolders1Click();
        QVERIFY(m_main->findChild<QToolBar*>("ToolBar4")->isVisible());
        QVERIFY(!m_main->findChild<QToolBar*>("ToolBar2")->isVisible());
        m_main->English1Click();
        QVERIFY(m_main->findChild<QToolBar*>("ToolBar2")->isVisible());
        QVERIFY(!m_main->findChild<QToolBar*>("ToolBar4")->isVisible());
    }

    // Every button of the mirrored bar is enabled exactly when its twin is, in every view, and
    // carries out the twin's command: "Search Database" opens the search, "Delete Folder" deletes
    // the selected folder.
    void mirroredButtonsAreTheirTwinsCommands() {
        start(false, true);
        {
            DbEngine db("folders");
            QVERIFY(db.open(config::kDefaultAlias, "", "", "", nullptr));
            QVERIFY(test::World(db).addFolders({{1, 0, "Letters", ":0001:"}, {2, 0, "Old", ":0001:"}}));
        }
        m_main->explorer()->RefreshFoldersTree();
        m_main->Arabic1Click();
        const auto sameAsTwins = [this] {
            for (const ButtonDef& b : buttonDefs())
                QVERIFY2(m_main->command(QLatin1String(b.name) + 'A')->isEnabled() ==
                             m_main->command(b.name)->isEnabled(),
                         b.name);
        };
        for (const char* view : {"Database2", "DesktopFolders1", "Routing1", "Database2"}) {
            m_main->command(view)->trigger();
            sameAsTwins();
        }
        QVERIFY(m_main->command("sbt4A")->isEnabled());
        QVERIFY(m_main->command("sbt3A")->isEnabled());

        m_main->command("sbt4A")->trigger();
        QVERIFY(m_main->findChild<TSearchDlg*>());
        m_main->explorer()->folderPane()->selectFolder(2);
        m_main->explorer()->tvDatabaseClick();
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        sameAsTwins();
        test::ModalDriver driver;
        driver.answer = QMessageBox::Yes;
        m_main->command("sbt3A")->trigger();
        QVERIFY(test::waitUntilListed(m_main->explorer())); // the folder goes once its pages are listed
        QVERIFY(!m_main->explorer()->folderPane()->findFolder(2).isValid());
        QVERIFY(m_main->explorer()->folderPane()->findFolder(1).isValid());
    }

    // [LOCAL] START starts in the second language; the picture is kept for a look by eye.
    void startsInTheSecondLanguage() {
        start(true, true);
        QVERIFY(secondLanguageActive());
        QCOMPARE(m_main->command("Help1")->text(), shipped("CAPTION_LOCAL", 1036));
        QCOMPARE(m_main->findChild<QLabel*>("lblFileMaskA")->text(), shipped("CAPTION_LOCAL", 1316));
        m_main->Database2Click();
        settle();
        const QString dir = QDir::current().absoluteFilePath("screenshots");
        QDir().mkpath(dir);
        const QString file = dir + "/main_window_arabic.png";
        QVERIFY(m_main->grab().save(file));
        qInfo().noquote() << "main window in the second language:" << file;
    }

    // A dialog opened while the second language is active comes up translated, mirrored only
    // with the flip flag.
    void dialogsFollowTheLanguage_data() { switchAndSwitchBack_data(); }
    void dialogsFollowTheLanguage() {
        QFETCH(bool, flip);
        start(false, flip);
        m_main->Arabic1Click();
        QString title;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QSize size, wanted;
        {
            test::ModalDriver driver([&](QWidget* w) {
                title = w->windowTitle();
                direction = w->layoutDirection();
                size = w->size();
                wanted = w->sizeHint();
                static_cast<QDialog*>(w)->reject();
            });
            m_main->ChangePassword1Click();
        }
        QCOMPARE(title, shipped("CAPTION_LOCAL", 20000));
        QCOMPARE(direction, flip ? Qt::RightToLeft : Qt::LeftToRight);
        // The fixed dialog fits its translated texts.
        QCOMPARE(size, wanted);
        m_main->English1Click();
        {
            test::ModalDriver driver([&](QWidget* w) {
                title = w->windowTitle();
                static_cast<QDialog*>(w)->reject();
            });
            m_main->ChangePassword1Click();
        }
        QCOMPARE(title, QString("Change Password"));
    }

    // The set-up dialog in the second language, kept as a picture for a look by eye: tabs,
    // boxes and samples all in Arabic.
    void setupDialogInTheSecondLanguage() {
        start(false, true);
        m_main->Arabic1Click();
        TSetupAppDlg dlg(*m_ctx, {}, m_main.get());
        dlg.show();
        settle();
        auto* tabs = dlg.findChild<QTabWidget*>("PageControl1");
        QCOMPARE(tabs->tabText(0), shipped("CAPTION_LOCAL", 18001));
        QCOMPARE(dlg.windowTitle(), shipped("CAPTION_LOCAL", 18000));
        QCOMPARE(dlg.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(dlg.findChild<QTreeWidget*>("tvSample")->topLevelItem(0)->text(0), GetResString(34));
        for (int i : {1, 3}) {
            tabs->setCurrentIndex(i);
            settle();
            const QString file = QDir::current().absoluteFilePath(
                QStringLiteral("screenshots/setup_dialog_arabic_%1.png").arg(i));
            QDir().mkpath(QFileInfo(file).path());
            QVERIFY(dlg.grab().save(file));
            qInfo().noquote() << "set-up dialog in the second language:" << file;
        }
    }

    // Message boxes read right to left in the second language, mirrored windows or not.
    void messageBoxesReadRightToLeft_data() { switchAndSwitchBack_data(); }
    void messageBoxesReadRightToLeft() {
        QFETCH(bool, flip);
        setSecondLanguageActive(true, flip);
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            direction = box->layoutDirection();
            box->done(QMessageBox::Ok);
        });
        catalogMessageBox(nullptr, 55);
        QCOMPARE(direction, Qt::RightToLeft);
    }

    // With [DEBUG] DEBUG=1 the dump writes every window's texts; in the second language into
    // its own columns of the same rows.
    void dumpAllWindows() {
        m_env = std::make_unique<test::TestEnv>();
        DbEngine db;
        QVERIFY(test::prepareEmbeddedDatabase(*m_env, db));
        configIni().writeInteger("DEBUG", "DEBUG", 1);
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, "admin", "qolst"));
        // The Process Files dialog is among the windows; the copies the user was handed stay.
        const QString handedOut = m_ctx->workspace.process + "/handed-out.txt";
        QVERIFY(test::writeFile(handedOut, "kept"));
        m_main->DumpAllGUI();
        m_main->Arabic1Click();
        m_main->DumpAllGUI();
        QVERIFY(QFileInfo::exists(handedOut));
        QSqlQuery q = db.query();
        QVERIFY(q.exec("SELECT ID, CAPTION_E, CAPTION_LOCAL FROM gui"));
        QHash<int, QStringList> rows;
        while (q.next())
            rows.insert(q.value(0).toInt(), {q.value(1).toString(), q.value(2).toString()});
        for (int tag : {1003, 2010, 2466, 2470, 4000, 14000, 18000, 18082, 20000, 26000, 28000})
            QVERIFY2(rows.contains(tag), qPrintable(QString::number(tag)));
        QCOMPARE(rows.value(1003), QStringList({"&File", shipped("CAPTION_LOCAL", 1003)}));
        QCOMPARE(rows.value(20000), QStringList({"Change Password", shipped("CAPTION_LOCAL", 20000)}));
    }

    // Every tag a window of the program carries has its second-language text in the shipped file.
    void shippedFileCoversEveryTag() {
        m_env = std::make_unique<test::TestEnv>();
        DbEngine db;
        QVERIFY(test::prepareEmbeddedDatabase(*m_env, db));
        configIni().writeInteger("DEBUG", "DEBUG", 1);
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, "admin", "qolst"));
        m_main->DumpAllGUI();
        QSqlQuery q = db.query();
        QVERIFY(q.exec("SELECT ID, CAPTION_E, HINT_E FROM gui ORDER BY ID"));
        QStringList missing;
        while (q.next()) {
            const int tag = q.value(0).toInt();
            // The main window's title names the open folder; it is not translated.
            if (tag == 1000)
                continue;
            const bool hasText = !q.value(1).toString().isEmpty() || !q.value(2).toString().isEmpty();
            if (isTranslatedTag(tag) && hasText && shipped("CAPTION_LOCAL", tag).isEmpty() &&
                shipped("HINT_LOCAL", tag).isEmpty())
                missing
                    << QStringLiteral("%1=%2|%3").arg(tag).arg(q.value(1).toString(), q.value(2).toString());
        }
        for (const QString& m : missing)
            qWarning().noquote() << "no second-language text:" << m;
        QVERIFY2(missing.isEmpty(), qPrintable(QString::number(missing.size()) + " tags without a text"));
    }

private:
    // A folder with a picture of three pages and a text, every page checked, the picture on its
    // second page, a folder that cannot be deleted tried, the search window and the properties
    // window open: the status line full of texts made of catalog messages.
    void bringIntoState() {
        {
            DbEngine db("state");
            QVERIFY(db.open(config::kDefaultAlias, "", "", "", nullptr));
            QVERIFY(test::World(db).addFolders({{1, 0, "Drawer", ":0001:"}, {2, 1, "Letters", ":0001:"}}));
            QVERIFY(test::World(db).setLastFolder(3));
            // Deleting is final, so the drawer that holds a folder stays and the status line says why.
            QVERIFY(setTrashRetentionDays(db, 0));
            QVERIFY(QDir().mkpath(m_env->path("in")));
            test::writeMultiPageTiff(m_env->path("in/scan.tif"), {Qt::red, Qt::green, Qt::blue}, QSize(40, 30));
            QVERIFY(test::writeFile(m_env->path("in/notes.txt"), "first line\n"));
            Depot depot(db, m_ctx->audit, m_ctx->user, m_ctx->workspace);
            for (const char* name : {"scan.tif", "notes.txt"})
                QVERIFY(test::storeFile(depot, db, m_env->path(QStringLiteral("in/") + name), QString(), 2, "t"));
        }
        TAllNOneDlg* explorer = m_main->explorer();
        explorer->RefreshFoldersTree();
        explorer->folderPane()->selectFolder(2);
        explorer->tvDatabaseClick();
        QVERIFY(test::waitUntilListed(explorer));
        m_main->SelectAll1Click();
        PagesPane* list = explorer->pagesPane();
        for (int r = 0; r < list->model()->rowCount(); ++r)
            if (list->model()->index(r, 0).data().toString() == "scan.tif")
                list->setCurrentIndex(list->model()->index(r, 0));
        explorer->lvDatabaseClick();
        ImagePage* page = explorer->viewer()->imagePage();
        QVERIFY(QTest::qWaitFor([page] { return !page->decoding(); }, 10000));
        page->findChild<QToolButton*>("btnNextPage")->click();
        QVERIFY(QTest::qWaitFor([page] { return !page->decoding(); }, 10000));
        {
            test::ModalDriver boxes;
            boxes.answer = QMessageBox::Yes;
            explorer->folderPane()->selectFolder(1); // it holds a folder
            m_main->command("sbt3")->trigger();
        }
        QCOMPARE(m_main->statusLine()->panelText(5), GetResString(56));
        m_main->Search1Click();
        m_main->Properties1Click();
        // The text reader has read the picture and the text and said so: its count stays.
        DbEngine db("queue");
        QVERIFY(db.open(config::kDefaultAlias, "", "", "", nullptr));
        QVERIFY(QTest::qWaitFor(
            [&] {
                auto* waiting = m_main->findChild<QLabel*>("lblContentQueue");
                return content_queue::pendingCount(db) == 0 && waiting && waiting->text().endsWith(" 0");
            },
            90000));
        settle();
    }

    void start(bool startInSecond, bool flip) {
        m_main.reset();
        m_ctx.reset();
        setSecondLanguageActive(false);
        m_env = std::make_unique<test::TestEnv>();
        // A connection of its own: the window's keeps working after this one is closed.
        DbEngine db("fixture");
        QVERIFY(test::prepareEmbeddedDatabase(*m_env, db));
        IniFile ini = configIni();
        ini.writeBool("LOCAL", "START", startInSecond);
        ini.writeBool("LOCAL", "FLIP", flip);
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, "admin", "qolst"));
        m_main->resize(1280, 800);
        settle();
    }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<TAppMain> m_main;
};

QTEST_MAIN(TstLanguageSwitch)
#include "tst_language_switch.moc"
