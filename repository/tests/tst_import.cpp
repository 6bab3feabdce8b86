/*
 * Drives the Archive dialog end to end. Before each test, init builds a fresh embedded database
 * with a clerk whose group reaches folders only through their SECURITY lists, and writes a few
 * files into a scratch disk directory. A test then logs on, selects files in the explorer's
 * desktop pane and fires the Archive command. The dialog is modal, so each test gives a
 * ModalDriver a callback that runs inside it, calls ArchiveFiles and closes it; the database
 * checks come after trigger returns. A data-driven test also pins the thumbnail box arithmetic on
 * its own.
 */
#include "all_n_one_dlg.h"
#include "app_context.h"
#include "app_main.h"
#include "app_settings.h"
#include "archive_dlg.h"
#include "desktop_pane.h"
#include "folder_pane.h"
#include "importer.h"
#include "main_window_fixture.h"
#include "message_catalog.h"
#include "modal_driver.h"
#include "password_coder.h"
#include "schema.h"
#include "startup.h"
#include "test_env.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

using namespace orvo;

// Importing desktop files through the Archive dialog.
class TstImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES); }

    // Images larger than the box fit their longer side to 64 and keep their ratio: 2000x1000
    // scales by 64/2000 to 64x32, and 1000x2000 to 32x64. An image no larger than the box, such as
    // 50x40 or 64x10, keeps its size.
    void thumbnailSizes_data() {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("thumb");
        QTest::newRow("wide") << QSize(2000, 1000) << QSize(64, 32);
        QTest::newRow("tall") << QSize(1000, 2000) << QSize(32, 64);
        QTest::newRow("small") << QSize(50, 40) << QSize(50, 40);
        QTest::newRow("as wide as the box") << QSize(64, 10) << QSize(64, 10);
        QTest::newRow("a sliver") << QSize(300, 2) << QSize(64, 3);
        QTest::newRow("square") << QSize(500, 500) << QSize(64, 64);
    }
    void thumbnailSizes() {
        QFETCH(QSize, image);
        QFETCH(QSize, thumb);
        // The last argument is the box side, 64, the same as in every row above.
        QCOMPARE(importThumbnailSize(image.width(), image.height(), 64), thumb);
    }

    // Runs before every test, so rows and files written by one test never reach the next.
    void init() {
        m_env = std::make_unique<test::TestEnv>();
        AppSettings settings;
        settings.ISize = 2;
        DbEngine db("fixture");
        QVERIFY(test::prepareEmbeddedDatabase(*m_env, db, settings));
        QSqlQuery q = db.query();
        // Group 2 may archive into Inbox but not into the Closed drawer.
        QVERIFY(q.exec("INSERT INTO groups (ID, OrvName, ACL) VALUES (2, 'Clerks', 9)"));
        // The clerk's Groups list names only group 2, in the same colon-separated four-hex-digit
        // form the folders' SECURITY lists use; the password is stored hashed so that logging on
        // with "pw" matches it.
        QVERIFY(q.exec("INSERT INTO users (ID, OrvName, Password, Groups, Admin) VALUES (2, 'clerk', '" +
                       hashPassword("pw") + "', ':0002:', 'N')"));
        // Inbox lists groups 1 and 2 and Closed only group 1. Below closed lists group 2 but hangs
        // under Closed, so it checks that a folder is dropped together with its parent.
        QVERIFY(q.exec(
            "INSERT INTO folders (ID, ParentID, OrvName, SECURITY) VALUES "
            "(1, 0, 'Inbox', ':0001:0002:'), (2, 0, 'Closed', ':0001:'), (3, 2, 'Below closed', ':0002:')"));
        QDir().mkpath(m_env->path("disk"));
        // photo.png is the one readable picture among the files the first test archives, and so
        // the one that should get a thumbnail.
        QImage photo(640, 320, QImage::Format_RGB32);
        photo.fill(Qt::blue);
        QVERIFY(photo.save(m_env->path("disk/photo.png")));
        // Qt writes no GIF; ImageMagick makes one.
        QCOMPARE(QProcess::execute("convert", {m_env->path("disk/photo.png"), m_env->path("disk/anim.gif")}),
                 0);
        // With photo.png and anim.gif, these make the four directory entries that
        // logOnWithDesktopSelection waits for by default.
        for (const char* name : {"a.txt", "b.txt"}) {
            QFile f(m_env->path(QStringLiteral("disk/") + name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(name);
        }
    }

    // Releases the main window first, then the context, then the environment.
    void cleanup() {
        m_main.reset();
        m_ctx.reset();
        m_env.reset();
    }

    // The remove option is left as the dialog opens it, so removeAfter is true only if archiving
    // emptied the dialog's file list.
    void droppingFilesStoresThemInTheFolder() {
        logOnWithDesktopSelection("clerk", "pw", {"photo.png", "a.txt", "b.txt"});
        bool removeAfter = true;
        test::ModalDriver driver([&](QWidget* w) {
            auto* dlg = qobject_cast<TArchiveDlg*>(w);
            auto* tree = dlg->findChild<FolderPane*>("tvArchive");
            // Only Inbox is offered: Closed lacks the archive right and takes its sub-folder along.
            QCOMPARE(tree->topLevelItemCount(), 1);
            QVERIFY(!tree->findFolder(3));
            // ArchiveFiles takes the target folder's ID and returns how many files it stored.
            QCOMPARE(dlg->ArchiveFiles(1), 3);
            removeAfter = dlg->findChild<QListWidget*>("lbFiles")->count() == 0;
            dlg->btnCloseClick();
        });
        // The dialog runs modally inside trigger, so the checks below see the finished import.
        m_main->command("btnArchive")->trigger();
        QVERIFY(removeAfter);
        // Each new page carries Inbox's SECURITY list.
        QCOMPARE(count("SELECT COUNT(*) FROM pages WHERE FolderID = 1 AND SECURITY = ':0001:0002:'"), 3);
        QCOMPARE(count("SELECT COUNT(*) FROM doc_depot"), 3);
        QCOMPARE(count("SELECT COUNT(*) FROM doc_depot WHERE THUMB IS NOT NULL"), 1); // the picture
        // There are three audit rows of this code, one per archived file.
        QCOMPARE(count("SELECT COUNT(*) FROM audit_ WHERE OpCode = 25"), 3);
        QVERIFY(QFile::exists(m_env->path("disk/a.txt"))); // the files stay on disk
    }

    void aDamagedPictureIsStoredWithoutThumbnail() {
        QFile junk(m_env->path("disk/broken.tif"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("II*\0 this is no image");
        junk.close();
        // broken.tif brings the directory to five entries.
        logOnWithDesktopSelection("admin", "qolst", {"broken.tif"}, 5);
        QString status;
        test::ModalDriver driver([&](QWidget* w) {
            auto* dlg = qobject_cast<TArchiveDlg*>(w);
            QCOMPARE(dlg->ArchiveFiles(1), 1);
            status = dlg->findChild<QLabel*>("lblStatus")->text();
            dlg->btnCloseClick();
        });
        m_main->command("btnArchive")->trigger();
        // The status line pairs the file name with the catalogue message.
        QCOMPARE(status, "broken.tif: " + GetResString(59));
        QCOMPARE(count("SELECT COUNT(*) FROM doc_depot WHERE THUMB IS NULL"), 1);
    }

    // With the remove option off, a.txt stays in the list after archiving, so a second
    // ArchiveFiles stores it again as a second page.
    void keepingTheListImportsAgain() {
        logOnWithDesktopSelection("admin", "qolst", {"a.txt"});
        test::ModalDriver driver([&](QWidget* w) {
            auto* dlg = qobject_cast<TArchiveDlg*>(w);
            dlg->findChild<QCheckBox*>("cbRemove")->setChecked(false);
            QCOMPARE(dlg->ArchiveFiles(1), 1);
            QCOMPARE(dlg->findChild<QListWidget*>("lbFiles")->count(), 1);
            QCOMPARE(dlg->ArchiveFiles(1), 1);
            dlg->btnCloseClick();
        });
        m_main->command("btnArchive")->trigger();
        QCOMPARE(count("SELECT COUNT(*) FROM pages"), 2);
    }

    void aGifIsStoredAsItselfWithAThumbnail() {
        logOnWithDesktopSelection("admin", "qolst", {"anim.gif"});
        test::ModalDriver driver([&](QWidget* w) {
            auto* dlg = qobject_cast<TArchiveDlg*>(w);
            QCOMPARE(dlg->ArchiveFiles(1), 1);
            dlg->btnCloseClick();
        });
        m_main->command("btnArchive")->trigger();
        QCOMPARE(count("SELECT COUNT(*) FROM doc_depot WHERE THUMB IS NOT NULL AND FILE_NAME = 'anim.gif'"),
                 1);
    }

private:
    // QTRY_COMPARE polls until the directory model has listed filesOnDisk rows, because the
    // listing fills in after the directory is set. Names in files that are not in the listing are
    // simply not selected.
    void logOnWithDesktopSelection(const QString& name, const QString& password, const QStringList& files,
                                   int filesOnDisk = 4) {
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, name, password));
        m_main->command("btnExplorer")->trigger();
        DesktopPane* desk = m_main->explorer()->desktopPane();
        desk->setCurrentDirectory(m_env->path("disk"));
        QListView* list = desk->fileList();
        QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), filesOnDisk);
        for (int r = 0; r < filesOnDisk; ++r) {
            const QModelIndex i = list->model()->index(r, 0, list->rootIndex());
            if (files.contains(i.data().toString()))
                list->selectionModel()->select(i, QItemSelectionModel::Select); // as a click selects
        }
        m_main->explorer()->PTxShList1Click(m_env->path("disk/a.txt")); // a plain file enables Archive Files
    }
    // Returns the first column of the first row, or -1 when the query fails or returns no row, so
    // a broken query never passes for a count of zero.
    int count(const QString& sql) {
        QSqlQuery q = m_ctx->db.query();
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<TAppMain> m_main;
};

QTEST_MAIN(TstImport)
#include "tst_import.moc"
