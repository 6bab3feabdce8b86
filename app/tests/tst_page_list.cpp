#include "all_n_one_dlg.h"
#include "app_context.h"
#include "app_main.h"
#include "app_settings.h"
#include "audit.h"
#include "depot.h"
#include "folder_pane.h"
#include "image_canvas.h"
#include "image_page.h"
#include "main_window_fixture.h"
#include "message_catalog.h"
#include "modal_driver.h"
#include "page_list_loader.h"
#include "page_listing.h"
#include "page_tiles.h"
#include "pages_pane.h"
#include "schema.h"
#include "startup.h"
#include "status_line.h"
#include "store_file.h"
#include "test_env.h"
#include "viewer_pane.h"
#include "world.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <atomic>

using namespace orvo;

// Page entries and tiles, and the page list of the real explorer on documents stored in the depot.
class TstPageList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES); }

    void scaleIcon_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("s");
        QTest::addColumn<QRect>("rect"); // left, top, width, height
        QTest::newRow("wide thumbnail") << 100 << 50 << 64 << QRect(4, 20, 64, 32);
        QTest::newRow("icon") << 32 << 32 << 64 << QRect(20, 20, 32, 32);
        QTest::newRow("tall") << 50 << 200 << 96 << QRect(40, 4, 24, 96);
        QTest::newRow("both larger, wider") << 300 << 200 << 96 << QRect(4, 20, 96, 64);
        QTest::newRow("both larger, square") << 200 << 200 << 32 << QRect(4, 4, 32, 32);
        QTest::newRow("a sliver becomes four") << 1000 << 10 << 96 << QRect(4, 50, 96, 4);
        QTest::newRow("tiny") << 1 << 1 << 32 << QRect(18, 18, 4, 4);
    }
    void scaleIcon() {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, s);
        QFETCH(QRect, rect);
        QCOMPARE(ScaleIcon(w, h, s), rect);
    }

    void thumbnailSizes() {
        QCOMPARE(thumbnailSize(1), 96);
        QCOMPARE(thumbnailSize(2), 64);
        QCOMPARE(thumbnailSize(3), 32);
    }

    void init() {
        m_hold = std::make_unique<Hold>();
        m_env = std::make_unique<test::TestEnv>();
        DbEngine db("fixture");
        QVERIFY(test::prepareEmbeddedDatabase(*m_env, db));
        test::World world(db);
        QVERIFY(world.addFolders({{1, 0, "Letters", ":0001:"}, {2, 0, "Archive", ":0001:"}}));
        QVERIFY(world.setLastFolder(3));
        QSqlQuery q = db.query();
        AuditTrail audit;
        const LoggedOnUser user{"admin", 1, ":0001:"};
        const Workspace ws = Workspace::at(m_env->path("data/orvo"));
        Depot depot(db, audit, user, ws);
        QDir().mkpath(m_env->path("in"));
        for (int i = 0; i < 10; ++i)
            QVERIFY(test::storeFile(depot, db, m_env->file(QStringLiteral("in/letter%1.txt").arg(i), "text"),
                                    QString(), 1, "t"));
        // Three of them name only a group the admin is not in.
        QVERIFY(q.exec("UPDATE pages SET SECURITY = ':0002:' WHERE OrvName IN ('letter1.txt', 'letter4.txt', "
                       "'letter7.txt')"));
        QImage thumb(90, 45, QImage::Format_RGB32);
        thumb.fill(Qt::darkGreen);
        QVERIFY(thumb.save(m_env->path("in/photo_t.BMP")));
        QImage photo(400, 200, QImage::Format_RGB32);
        photo.fill(Qt::green);
        QVERIFY(photo.save(m_env->path("in/photo.png")));
        m_photoPage =
            test::storeFile(depot, db, m_env->path("in/photo.png"), m_env->path("in/photo_t.BMP"), 1, "t");
        QVERIFY(test::storeFile(depot, db, m_env->file("in/memo.doc", "doc"), QString(), 1, "t"));
    }

    void cleanup() {
        m_hold->release.release(1000); // a listing still held goes on, so that the window can go
        m_main.reset();
        m_ctx.reset();
        m_env.reset();
    }

    void listsTheVisiblePagesWithTheirCount() {
        logOnAndOpenFolder();
        PagesPane* list = m_main->explorer()->pagesPane();
        QCOMPARE(list->entries()->rowCount(), 9); // 7 letters, the photo, the memo
        QCOMPARE(m_main->statusLine()->panelText(3), QString("9/12"));
        QStringList names;
        for (int r = 0; r < list->entries()->rowCount(); ++r)
            names << list->model()->index(r, 0).data().toString();
        QCOMPARE(names.first(), QString("letter0.txt"));
        QVERIFY(!names.contains("letter4.txt"));
        QVERIFY(list->model()->index(0, 0).flags() & Qt::ItemIsUserCheckable);
    }

    void iconStyleShowsThumbnailsAndTypeIcons() {
        logOnAndOpenFolder();
        PagesPane* list = m_main->explorer()->pagesPane();
        m_main->explorer()->Details1Click(true); // reloads the open folder with tiles
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        QCOMPARE(list->listStyle(), PagesPane::Style::Icons);
        QCOMPARE(list->entries()->rowCount(), 9);
        const QString temp = m_ctx->workspace.temp;
        const QModelIndex photo = find(list, "photo.png");
        const QModelIndex memo = find(list, "memo.doc");
        QVERIFY(photo.isValid() && memo.isValid());
        QCOMPARE(photo.data(PageListModel::ThumbnailRole).toString(),
                 cachedThumbnailPath(temp, m_photoPage - 1));
        QCOMPARE(QImage(cachedThumbnailPath(temp, m_photoPage - 1)).size(), QSize(90, 45));
        QVERIFY(memo.data(PageListModel::ThumbnailRole).toString().isEmpty());
        QCOMPARE(memo.data(PageListModel::TypeIconRole).toString(), QString("x-office-document"));
        QVERIFY(list->grab().width() > 0); // paints the tiles
    }

    // Every way of choosing the style leaves the View menu, both toolbar buttons and the list's
    // own menu in step, and the user's next logon (a new main window) starts with it; another user
    // keeps his own.
    void theStyleIsRememberedForEachUser_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("listMenu"); // the page list's pop-up menu, else the main window's
        QTest::newRow("View > Thumbnails") << "Thumbnails1" << false;
        QTest::newRow("toolbar toggle") << "btnThumbnails" << false;
        QTest::newRow("mirrored toolbar toggle") << "btnThumbnailsA" << false;
        QTest::newRow("list menu > Icons") << "Icons1" << true;
    }
    void theStyleIsRememberedForEachUser() {
        QFETCH(QString, command);
        QFETCH(bool, listMenu);
        logOnAndOpenFolder();
        test::World world(m_ctx->db);
        QVERIFY(world.addGroup(2, "Clerks", 1));
        QVERIFY(world.addUser(2, "clerk", "pw", ":0002:"));
        checkStyle(false);
        QAction* choose =
            listMenu ? m_main->explorer()->findChild<QAction*>(command) : m_main->command(command);
        QVERIFY(choose);
        choose->trigger();
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        checkStyle(true);
        QCOMPARE(m_main->explorer()->pagesPane()->entries()->rowCount(), 9); // listed again, with tiles

        QVERIFY(test::logOnMainWindow(m_ctx, m_main, "admin", "qolst"));
        checkStyle(true);
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, "clerk", "pw"));
        checkStyle(false);
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, "admin", "qolst"));
        m_main->command("Details2")->trigger();
        checkStyle(false);
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, "admin", "qolst"));
        checkStyle(false);
    }

    // Chosen in another view, the style waits for the next folder opened: no stale entries stay
    // behind in the new style.
    void aStyleChosenInAnotherViewAppliesToTheNextFolder() {
        logOnAndOpenFolder();
        m_main->command("DesktopFolders1")->trigger();
        m_main->command("Thumbnails1")->trigger();
        QCOMPARE(m_main->explorer()->pagesPane()->entries()->rowCount(), 0);
        QCOMPARE(m_main->explorer()->mode(), ExplorerMode::Desktop);
        m_main->command("Database2")->trigger();
        openFolder(1);
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        checkStyle(true);
        const QModelIndex photo = find(m_main->explorer()->pagesPane(), "photo.png");
        QVERIFY(!photo.data(PageListModel::ThumbnailRole).toString().isEmpty());
    }

    void clickingAPageShowsItOnce() {
        logOnAndOpenFolder();
        PagesPane* list = m_main->explorer()->pagesPane();
        list->setCurrentIndex(find(list, "photo.png"));
        m_main->explorer()->lvDatabaseClick();
        QVERIFY(m_main->explorer()->shownFile().endsWith("/photo.png"));
        QCOMPARE(m_main->explorer()->viewer()->shownFile(), m_main->explorer()->shownFile());
        QCOMPARE(m_main->explorer()->shownPageId(), m_photoPage);
        m_main->explorer()->lvDatabaseClick(); // the same document again: nothing more
        QSqlQuery q = m_ctx->db.query();
        QVERIFY(q.exec("SELECT COUNT(*) FROM audit_ WHERE OpCode = 5") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    // A picture page shows its stored thumbnail at once, in the picture's own pixels, while the
    // picture is decoded; the thumbnail is taken out into Temp for the page list to reuse. Other
    // documents get none.
    void aPicturePageShowsItsStoredThumbnailFirst() {
        logOnAndOpenFolder();
        PagesPane* list = m_main->explorer()->pagesPane();
        const QString bitmap = cachedThumbnailPath(m_ctx->workspace.temp, m_photoPage - 1);
        QVERIFY(!QFile::exists(bitmap)); // the report style took nothing out
        list->setCurrentIndex(find(list, "photo.png"));
        m_main->explorer()->lvDatabaseClick();
        ImagePage* page = m_main->explorer()->viewer()->imagePage();
        QVERIFY(page->previewShown());
        QCOMPARE(page->canvas()->display().imageSize(), QSize(400, 200));
        QCOMPARE(page->canvas()->display().decodedSize(), QSize(90, 45));
        QVERIFY(QFile::exists(bitmap));
        QTRY_VERIFY_WITH_TIMEOUT(!page->decoding(), 10000);
        QVERIFY(!page->previewShown());
        QVERIFY(page->canvas()->display().fullResolution());
        QCOMPARE(page->canvas()->display().imageSize(), QSize(400, 200));

        list->setCurrentIndex(find(list, "letter0.txt"));
        m_main->explorer()->lvDatabaseClick();
        QVERIFY(!page->previewShown());
        QCOMPARE(QDir(m_ctx->workspace.temp).entryList({"I*_t.BMP"}),
                 QStringList{QFileInfo(bitmap).fileName()});
    }

    // A document too large to fetch at once arrives on a worker: the viewer shows the picture's
    // stored thumbnail with a line saying it is on its way, then the picture; one the user left
    // meanwhile for another page is never shown over it.
    void aLargeDocumentArrivesWhileItsThumbnailShows() {
        QImage noise(2600, 2400, QImage::Format_RGB888); // about 18 MB that no archive makes smaller
        quint32 seed = 7;
        for (int y = 0; y < noise.height(); ++y) {
            uchar* line = noise.scanLine(y);
            for (int x = 0; x < noise.bytesPerLine(); ++x)
                line[x] = uchar((seed = seed * 1664525u + 1013904223u) >> 24);
        }
        QVERIFY(noise.save(m_env->path("in/noise.bmp")));
        {
            DbEngine db("large");
            QVERIFY(db.open(config::kDefaultAlias, "", "", "", nullptr));
            AuditTrail audit;
            Depot depot(db, audit, LoggedOnUser{"admin", 1, ":0001:"},
                        Workspace::at(m_env->path("data/orvo")));
            QVERIFY(test::storeFile(depot, db, m_env->path("in/noise.bmp"), m_env->path("in/photo_t.BMP"), 1,
                                    "t"));
        }
        logOnAndOpenFolder();
        TAllNOneDlg* explorer = m_main->explorer();
        PagesPane* list = explorer->pagesPane();
        auto* waiting = explorer->viewer()->findChild<QLabel*>("lblNotShown");
        auto* thumbnail = explorer->viewer()->findChild<QLabel*>("lblWaitingPicture");
        QVERIFY(waiting && thumbnail);

        list->setCurrentIndex(find(list, "noise.bmp"));
        explorer->lvDatabaseClick();
        QVERIFY2(waiting->text().contains("noise.bmp"), qPrintable(waiting->text()));
        QVERIFY(thumbnail->isVisibleTo(explorer->viewer()));
        QVERIFY(explorer->shownFile().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(explorer->shownFile().endsWith("/noise.bmp"), 20000);
        QCOMPARE(explorer->viewer()->shownFile(), explorer->shownFile());
        QVERIFY(!thumbnail->isVisibleTo(explorer->viewer()));
        QTRY_VERIFY_WITH_TIMEOUT(!explorer->viewer()->imagePage()->decoding(), 20000);
        QCOMPARE(explorer->viewer()->imagePage()->canvas()->display().imageSize(), QSize(2600, 2400));

        // Left for another page before it arrived, then asked for again while still on its way.
        list->setCurrentIndex(find(list, "letter0.txt"));
        explorer->lvDatabaseClick();
        list->setCurrentIndex(find(list, "noise.bmp"));
        explorer->lvDatabaseClick();
        list->setCurrentIndex(find(list, "letter2.txt"));
        explorer->lvDatabaseClick();
        QVERIFY(explorer->shownFile().endsWith("/letter2.txt"));
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(50); // the worker's outcome delivered
        QVERIFY(explorer->shownFile().endsWith("/letter2.txt"));
        QCOMPARE(explorer->viewer()->shownFile(), explorer->shownFile());
        list->setCurrentIndex(find(list, "noise.bmp"));
        explorer->lvDatabaseClick();
        QTRY_VERIFY_WITH_TIMEOUT(explorer->shownFile().endsWith("/noise.bmp"), 20000);
    }

    // Leaving the window (for the annotation toolbox, a dialog or another program) keeps the page
    // on screen: the marks drawn meanwhile are still saved onto it, and a click loads nothing more.
    void leavingTheWindowKeepsThePageOnScreen() {
        logOnAndOpenFolder();
        PagesPane* list = m_main->explorer()->pagesPane();
        list->setCurrentIndex(find(list, "photo.png"));
        m_main->explorer()->lvDatabaseClick();
        const int shown = m_main->explorer()->shownDocumentId();
        QVERIFY(shown > 0);
        QEvent leave(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(m_main.get(), &leave);
        QCOMPARE(m_main->explorer()->shownDocumentId(), shown);
        m_main->explorer()->lvDatabaseClick();
        QSqlQuery q = m_ctx->db.query();
        QVERIFY(q.exec("SELECT COUNT(*) FROM audit_ WHERE OpCode = 5") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    // Moving the highlight with the keys shows the page, as a click does.
    void keysShowThePage() {
        logOnAndOpenFolder();
        PagesPane* list = m_main->explorer()->pagesPane();
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Down);
        const QString second = list->model()->index(1, 0).data(PageListModel::NameRole).toString();
        QVERIFY2(m_main->explorer()->shownFile().endsWith('/' + second),
                 qPrintable(m_main->explorer()->shownFile()));
        QCOMPARE(m_main->explorer()->viewer()->shownFile(), m_main->explorer()->shownFile());
    }

    void editFilesWithoutAStoredFileSaysSo() {
        logOnAndOpenFolder();
        PagesPane* list = m_main->explorer()->pagesPane();
        list->setCurrentIndex(find(list, "memo.doc"));
        m_main->explorer()->lvDatabaseClick();
        QVERIFY(m_main->command("btnEdit")->isEnabled()); // the admin may open it
        QSqlQuery q = m_ctx->db.query();
        QVERIFY(q.exec("DELETE FROM history")); // its content is gone
        m_main->command("btnEdit")->trigger();
        QCOMPARE(m_main->statusLine()->panelText(5), GetResString(3));
        QCOMPARE(m_main->statusLine()->indicator(), Indicator::Blue);
        QVERIFY(q.exec("SELECT COUNT(*), MAX(ObjectName) FROM audit_ WHERE OpCode = 24") && q.next());
        QCOMPARE(q.value(0).toInt(), 1); // written whether or not a file was found
        QCOMPARE(q.value(1).toString(), QString("memo.doc"));
    }

    void selectionCommandsWorkOnTheCheckBoxes() {
        logOnAndOpenFolder();
        PagesPane* list = m_main->explorer()->pagesPane();
        list->model()->setData(list->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        list->model()->setData(list->model()->index(3, 0), Qt::Checked, Qt::CheckStateRole);
        m_main->command("InvertSelection1")->trigger();
        QCOMPARE(list->entries()->checkedCount(), 7);
        QCOMPARE(m_main->statusLine()->panelText(3), "7 " + GetResString(20));
        m_main->command("SelectAll1")->trigger();
        QCOMPARE(m_main->statusLine()->panelText(3), "9 " + GetResString(20));
        m_main->command("DeselectAll1")->trigger();
        QCOMPARE(list->entries()->checkedCount(), 0);
    }

    // Esc during a long listing stops it: the pages listed so far stay, and the next listing
    // starts afresh.
    void escapeStopsAListingWithWhatItListed() {
        logOnAndOpenFolder();
        fillArchive(3000);
        holdListing(3000, 100);
        openFolder(2);
        QVERIFY(m_hold->reached.tryAcquire(1, 30000));
        PagesPane* list = m_main->explorer()->pagesPane();
        QTest::keyClick(list, Qt::Key_Escape);
        m_hold->release.release();
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        const int listed = m_hold->listed;
        QVERIFY(listed >= 100 && listed < 2700);
        QCOMPARE(list->entries()->rowCount(), listed);
        QCOMPARE(m_main->statusLine()->panelText(3), QString::number(listed) + "/3000");
        m_main->explorer()->Details1Click(false);
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        QCOMPARE(list->entries()->rowCount(), 2700);
    }

    // Clicking another folder while one is listed: only the newest folder's pages ever show, and
    // the plug-ins hear of that folder alone.
    void theNewestFolderWins() {
        logOnAndOpenFolder();
        fillArchive(3000);
        holdListing(3000, 0);
        PagesPane* list = m_main->explorer()->pagesPane();
        QList<int> shown;
        connect(list->entries(), &QAbstractItemModel::modelReset, this,
                [&] { shown << list->entries()->rowCount(); });
        QSignalSpy events(m_main->explorer(), &TAllNOneDlg::pluginEvent);
        openFolder(2);
        QVERIFY(m_hold->reached.tryAcquire(1, 30000));
        openFolder(1);
        m_hold->release.release();
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        QCOMPARE(m_hold->steps.load(), 1); // the archive's listing stopped at the step it was held
        QCOMPARE(list->entries()->rowCount(), 9);
        QVERIFY(find(list, "letter0.txt").isValid());
        QVERIFY(!shown.contains(2700) && shown.contains(9));
        QCOMPARE(m_main->statusLine()->panelText(3), QString("9/12"));
        QCOMPARE(m_main->explorer()->currentFolderId(), 1);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().first().toInt(), int(TAllNOneDlg::kFolderOpenedEvent));
    }

    // Switching to the icon style while the report style is listed ends with the whole list as
    // tiles, thumbnails and type icons filled.
    void switchingStyleDuringAListing() {
        logOnAndOpenFolder();
        holdListing(12, 0);
        m_main->explorer()->Details1Click(false);
        QVERIFY(m_hold->reached.tryAcquire(1, 30000));
        m_main->explorer()->Details1Click(true);
        m_hold->release.release();
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        PagesPane* list = m_main->explorer()->pagesPane();
        QCOMPARE(list->listStyle(), PagesPane::Style::Icons);
        QCOMPARE(list->entries()->rowCount(), 9);
        QCOMPARE(find(list, "photo.png").data(PageListModel::ThumbnailRole).toString(),
                 cachedThumbnailPath(m_ctx->workspace.temp, m_photoPage - 1));
        QCOMPARE(find(list, "memo.doc").data(PageListModel::TypeIconRole).toString(),
                 QString("x-office-document"));
    }

    // A listing of thousands of pages leaves the window's thread free: its timer keeps firing
    // while the worker lists.
    void theWindowStaysResponsive() {
        logOnAndOpenFolder();
        fillArchive(3000);
        QSemaphore ticks;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] { ticks.release(); });
        timer.start(10);
        std::atomic_bool tickedMeanwhile = false;
        PageListLoader* loader = m_main->explorer()->findChild<PageListLoader*>();
        connect(
            loader, &PageListLoader::stepped, loader,
            [&](quint64, int listed, int total) {
                if (total == 3000 && listed == 0)
                    tickedMeanwhile = ticks.tryAcquire(3, 30000);
            },
            Qt::DirectConnection);
        openFolder(2);
        QVERIFY(m_main->explorer()->isListing()); // the click returned before the pages came
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        QVERIFY(tickedMeanwhile);
        QCOMPARE(m_main->explorer()->pagesPane()->entries()->rowCount(), 2700);
    }

    // The window closed in the middle of a listing: the worker stops and its connection goes.
    void closingTheWindowDuringAListing() {
        logOnAndOpenFolder();
        fillArchive(3000);
        m_main->explorer()->Details1Click(true);
        holdListing(3000, 0);
        openFolder(2);
        QVERIFY(m_hold->reached.tryAcquire(1, 30000));
        m_hold->release.release();
        m_main.reset();
        for (const QString& name : QSqlDatabase::connectionNames())
            QVERIFY2(!name.startsWith("orvo-page-list"), qPrintable(name));
    }

private:
    // The page list's style and every control that shows it.
    void checkStyle(bool thumbnails) {
        TAllNOneDlg* explorer = m_main->explorer();
        QCOMPARE(explorer->thumbnailsShown(), thumbnails);
        QCOMPARE(explorer->pagesPane()->listStyle(),
                 thumbnails ? PagesPane::Style::Icons : PagesPane::Style::Report);
        QCOMPARE(m_main->command("Thumbnails1")->isChecked(), thumbnails);
        QCOMPARE(m_main->command("Details2")->isChecked(), !thumbnails);
        QCOMPARE(m_main->command("btnThumbnails")->isChecked(), thumbnails);
        QCOMPARE(m_main->command("btnThumbnailsA")->isChecked(), thumbnails);
        QCOMPARE(explorer->findChild<QAction*>("Icons1")->isChecked(), thumbnails);
        QCOMPARE(explorer->findChild<QAction*>("Details1")->isChecked(), !thumbnails);
    }
    void logOnAndOpenFolder() {
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, "admin", "qolst"));
        openFolder(1);
        QVERIFY(test::waitUntilListed(m_main->explorer()));
    }
    void openFolder(int id) {
        m_main->explorer()->folderPane()->selectFolder(id);
        m_main->explorer()->tvDatabaseClick();
    }
    // Puts `count` pages into the Archive behind the explorer's back; every tenth one names only
    // a group the admin is not in.
    void fillArchive(int count) {
        DbTransaction t(m_ctx->db);
        QSqlQuery q = m_ctx->db.query();
        test::World world(m_ctx->db);
        for (int i = 0; i < count; ++i) {
            const int depot = 100000 + 2 * i;
            QVERIFY(execBound(q,
                              "INSERT INTO doc_depot (DD_PAGEID, REF_COUNT, FILE_NAME, EXT) VALUES (?, 1, ?, "
                              "'.TIF')",
                              {depot, QStringLiteral("scan%1.tif").arg(i)}));
            QVERIFY(world.addPage(depot + 1, 2, depot, QStringLiteral("scan%1.tif").arg(i), "TIF",
                                  i % 10 == 9 ? ":0002:" : ":0001:"));
        }
        QVERIFY(t.commit());
    }
    // Holds the explorer's next listing of a folder of `total` rows, on the worker's thread, at
    // its first step with at least `listed` pages listed, until the hold is released; counts its
    // steps.
    void holdListing(int total, int listed) {
        PageListLoader* loader = m_main->explorer()->findChild<PageListLoader*>();
        QVERIFY(loader);
        connect(
            loader, &PageListLoader::stepped, loader,
            [this, total, listed](quint64, int done, int rows) {
                if (rows != total)
                    return;
                ++m_hold->steps;
                if (done < listed || m_hold->listed >= 0)
                    return;
                m_hold->listed = done;
                m_hold->reached.release();
                m_hold->release.acquire();
            },
            Qt::DirectConnection);
    }
    static QModelIndex find(PagesPane* list, const QString& name) {
        for (int r = 0; r < list->entries()->rowCount(); ++r)
            if (list->entries()->page(r).name == name)
                return list->model()->index(r, 0);
        return {};
    }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<TAppMain> m_main;
    int m_photoPage = 0;
    struct Hold {
        QSemaphore reached, release;
        std::atomic_int listed = -1, steps = 0;
    };
    std::unique_ptr<Hold> m_hold;
};

QTEST_MAIN(TstPageList)
#include "tst_page_list.moc"
