#include "all_n_one_dlg.h"
#include "app_context.h"
#include "app_main.h"
#include "app_settings.h"
#include "archive_dlg.h"
#include "audit.h"
#include "barcode_sheets.h"
#include "capture_options.h"
#include "depot.h"
#include "desktop_pane.h"
#include "document_type.h"
#include "folder_pane.h"
#include "imaging.h"
#include "importer.h"
#include "kill_point.h"
#include "main_window_fixture.h"
#include "message_catalog.h"
#include "modal_driver.h"
#include "orvblobs.h"
#include "schema.h"
#include "startup.h"
#include "status_line.h"
#include "store_file.h"
#include "store_mark.h"
#include "test_db.h"
#include "test_env.h"
#include "test_files.h"
#include "test_main.h"
#include "text_page.h"
#include "workspace.h"
#include "world.h"
#include "zip_archive.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QListView>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

using namespace orvo;

namespace {

// A writer that adds to the file being archived once it has been read.
QString g_growing;
void growAfterReading(const char* point) {
    QFile f(g_growing);
    if (QLatin1String(point) == QLatin1String("import:file-read") && f.open(QIODevice::Append))
        f.write(" and more");
}

// A page of printed text marked with its number, so that no two pages of a batch are alike.
QImage numberedPage(int number) {
    QImage page = test::textPage();
    QPainter p(&page);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(80);
    p.setFont(font);
    p.drawText(250, 3300, QStringLiteral("Page %1").arg(number));
    return page;
}

QImage whitePage() {
    QImage page(2480, 3508, QImage::Format_RGB32);
    page.fill(Qt::white);
    return page;
}

} // namespace

// Importing desktop files through the Archive dialog.
class TstImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES); }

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
        QCOMPARE(importThumbnailSize(image.width(), image.height(), 64), thumb);
    }

    void init() {
        m_env = std::make_unique<test::TestEnv>();
        AppSettings settings;
        settings.ISize = 2;
        DbEngine db("fixture");
        QVERIFY(test::prepareEmbeddedDatabase(*m_env, db, settings));
        test::World world(db);
        // Group 2 may archive into Inbox but not into the Closed drawer.
        QVERIFY(world.addGroup(2, "Clerks", 9));
        QVERIFY(world.addUser(2, "clerk", "pw", ":0002:"));
        QVERIFY(world.addFolders(
            {{1, 0, "Inbox", ":0001:0002:"}, {2, 0, "Closed", ":0001:"}, {3, 2, "Below closed", ":0002:"}}));
        QDir().mkpath(m_env->path("disk"));
        QImage photo(640, 320, QImage::Format_RGB32);
        photo.fill(Qt::blue);
        QVERIFY(photo.save(m_env->path("disk/photo.png")));
        // Qt writes no GIF; ImageMagick makes one.
        QCOMPARE(QProcess::execute("convert", {m_env->path("disk/photo.png"), m_env->path("disk/anim.gif")}),
                 0);
        for (const char* name : {"a.txt", "b.txt"})
            QVERIFY(test::writeFile(m_env->path(QStringLiteral("disk/") + name), name));
    }

    void cleanup() {
        setKillHook(nullptr);
        m_main.reset();
        m_ctx.reset();
        m_env.reset();
    }

    void droppingFilesStoresThemInTheFolder() {
        logOnWithDesktopSelection("clerk", "pw", {"photo.png", "a.txt", "b.txt"});
        bool removeAfter = true;
        QString progress, summary;
        test::ModalDriver driver([&](QWidget* w) {
            auto* dlg = qobject_cast<TArchiveDlg*>(w);
            auto* tree = dlg->findChild<FolderPane*>("tvArchive");
            // Only Inbox is offered: Closed lacks the archive right and takes its sub-folder along.
            QCOMPARE(tree->drawerCount(), 1);
            QVERIFY(!tree->findFolder(3).isValid());
            QCOMPARE(archive(dlg, 1), 3);
            removeAfter = dlg->findChild<QListWidget*>("lbFiles")->count() == 0;
            progress = dlg->findChild<QProgressBar*>("ProgressBar1")->text();
            summary = dlg->findChild<QLabel*>("lblStatus")->text();
            dlg->btnCloseClick();
        });
        m_main->command("btnArchive")->trigger();
        QVERIFY(removeAfter);
        // The end of the run shows what was done, not an empty bar.
        QCOMPARE(progress, "3 / 3");
        QCOMPARE(summary, "3 of 3 file(s) stored.");
        QCOMPARE(m_main->statusLine()->panelText(5), GetResString(213).arg(3).arg(3).arg("Inbox"));
        QCOMPARE(test::count(m_ctx->db,
                             "SELECT COUNT(*) FROM pages WHERE FolderID = 1 AND SECURITY = ':0001:0002:'"),
                 3);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM doc_depot"), 3);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM doc_depot WHERE THUMB IS NOT NULL"),
                 1); // the picture
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 25"), 3);
        QVERIFY(QFile::exists(m_env->path("disk/a.txt"))); // the files stay on disk
    }

    // "Store in Folder" and Enter (in the file list or in the tree) store the selected files into the
    // highlighted folder, as a drop there does; with no folder highlighted the dialog says so.
    void storeInFolderStoresIntoTheHighlightedFolder_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("folderHighlighted");
        QTest::newRow("button") << "button" << true;
        QTest::newRow("Enter in the file list") << "list" << true;
        QTest::newRow("Enter in the tree") << "tree" << true;
        QTest::newRow("no folder highlighted") << "button" << false;
    }
    void storeInFolderStoresIntoTheHighlightedFolder() {
        QFETCH(QString, how);
        QFETCH(bool, folderHighlighted);
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, "clerk", "pw"));
        TArchiveDlg dlg(*m_ctx, m_main->explorer()->rights(),
                        {m_env->path("disk/a.txt"), m_env->path("disk/b.txt")}, m_main.get());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto* tree = dlg.findChild<FolderPane*>("tvArchive");
        if (folderHighlighted)
            tree->selectFolder(1);
        QSignalSpy done(&dlg, &TArchiveDlg::archived);
        if (how == "button")
            dlg.findChild<QPushButton*>("btnStore")->click();
        else
            QTest::keyClick(how == "tree" ? static_cast<QWidget*>(tree)
                                          : dlg.findChild<QListWidget*>("lbFiles"),
                            Qt::Key_Return);
        auto* status = dlg.findChild<QLabel*>("lblStatus");
        if (!folderHighlighted) {
            QCOMPARE(status->text(), GetResString(209));
            QVERIFY(!dlg.importing());
            QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages"), 0);
            return;
        }
        QVERIFY(done.wait(30000));
        QCOMPARE(status->text(), QString("2 of 2 file(s) stored."));
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages WHERE FolderID = 1"), 2);
        QVERIFY(dlg.isVisible()); // Enter stored; it did not close the dialog
    }

    // Files from another directory join the list through the file chooser and go in with the rest.
    void addFilesTakesFilesFromAChooser() {
        QDir().mkpath(m_env->path("other"));
        QFile extra(m_env->path("other/extra.txt"));
        QVERIFY(extra.open(QIODevice::WriteOnly));
        extra.write("extra");
        extra.close();
        logOnWithDesktopSelection("clerk", "pw", {"a.txt"});
        int listed = -1, stored = -1;
        test::ModalDriver driver([&](QWidget* w) {
            auto* dlg = qobject_cast<TArchiveDlg*>(w);
            // The chooser opens inside this handler, so a driver of its own answers it.
            test::ModalDriver chooserDriver([&](QWidget* chooser) {
                if (auto* files = qobject_cast<QFileDialog*>(chooser)) {
                    // The name typed in, as a user would.
                    files->findChild<QLineEdit*>("fileNameEdit")->setText(extra.fileName());
                    static_cast<QDialog*>(files)->done(QDialog::Accepted);
                }
            });
            dlg->findChild<QPushButton*>("btnAddFiles")->click();
            listed = dlg->findChild<QListWidget*>("lbFiles")->count();
            stored = archive(dlg, 1);
            dlg->btnCloseClick();
        });
        m_main->command("btnArchive")->trigger();
        QCOMPARE(listed, 2);
        QCOMPARE(stored, 2);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages WHERE OrvName = 'extra.txt'"), 1);
    }

    void aDamagedPictureIsStoredWithoutThumbnail() {
        QFile junk(m_env->path("disk/broken.tif"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("II*\0 this is no image");
        junk.close();
        logOnWithDesktopSelection("admin", "qolst", {"broken.tif"}, 5);
        QString status;
        test::ModalDriver driver([&](QWidget* w) {
            auto* dlg = qobject_cast<TArchiveDlg*>(w);
            QCOMPARE(archive(dlg, 1), 1);
            status = dlg->findChild<QLabel*>("lblStatus")->text();
            dlg->btnCloseClick();
        });
        m_main->command("btnArchive")->trigger();
        QCOMPARE(status, "1 of 1 file(s) stored.\nbroken.tif: " + GetResString(59));
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM doc_depot WHERE THUMB IS NULL"), 1);
    }

    void keepingTheListImportsAgain() {
        logOnWithDesktopSelection("admin", "qolst", {"a.txt"});
        test::ModalDriver driver([&](QWidget* w) {
            auto* dlg = qobject_cast<TArchiveDlg*>(w);
            dlg->findChild<QCheckBox*>("cbRemove")->setChecked(false);
            QCOMPARE(archive(dlg, 1), 1);
            QCOMPARE(dlg->findChild<QListWidget*>("lbFiles")->count(), 1);
            QCOMPARE(archive(dlg, 1), 1);
            dlg->btnCloseClick();
        });
        m_main->command("btnArchive")->trigger();
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages"), 2);
    }

    void aGifIsStoredAsItselfWithAThumbnail() {
        logOnWithDesktopSelection("admin", "qolst", {"anim.gif"});
        test::ModalDriver driver([&](QWidget* w) {
            auto* dlg = qobject_cast<TArchiveDlg*>(w);
            QCOMPARE(archive(dlg, 1), 1);
            dlg->btnCloseClick();
        });
        m_main->command("btnArchive")->trigger();
        QCOMPARE(
            test::count(m_ctx->db,
                        "SELECT COUNT(*) FROM doc_depot WHERE THUMB IS NOT NULL AND FILE_NAME = 'anim.gif'"),
            1);
    }

    // The import runs while the window goes on: a second drop meanwhile must neither import the
    // same files again nor free the list entries the first one works on.
    void aDropDuringAnImportIsRefused() {
        logOnWithDesktopSelection("admin", "qolst", {"photo.png", "a.txt", "b.txt"});
        bool nested = true, acceptedDrops = true;
        int stored = -1;
        test::ModalDriver driver([&](QWidget* w) {
            auto* dlg = qobject_cast<TArchiveDlg*>(w);
            auto* tree = dlg->findChild<FolderPane*>("tvArchive");
            QSignalSpy done(dlg, &TArchiveDlg::archived);
            QVERIFY(dlg->ArchiveFiles(1));
            QVERIFY(dlg->importing());
            acceptedDrops = tree->acceptDrops();
            Q_EMIT tree->droppedOnFolder(1);
            nested = dlg->ArchiveFiles(1);
            QVERIFY(done.wait(30000));
            stored = int(done.first().first().value<ImportSummary>().stored.size());
            dlg->btnCloseClick();
        });
        m_main->command("btnArchive")->trigger();
        QVERIFY(!acceptedDrops);
        QVERIFY(!nested);
        QCOMPARE(stored, 3);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages"), 3);
    }

    // Esc and the window's close button stop a running import between documents, and the dialog
    // closes only when the import has stopped.
    void escapeAndCloseStopTheImport_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Esc") << true;
        QTest::newRow("close button") << false;
    }
    void escapeAndCloseStopTheImport() {
        QFETCH(bool, escape);
        logOnWithDesktopSelection("admin", "qolst", {"photo.png", "a.txt", "b.txt"});
        bool visibleWhileImporting = false;
        ImportSummary summary;
        QPointer<TArchiveDlg> dialog;
        test::ModalDriver driver([&](QWidget* w) {
            dialog = qobject_cast<TArchiveDlg*>(w);
            connect(dialog, &TArchiveDlg::archived, this, [&](const ImportSummary& s) { summary = s; });
            // Stopped once the first document is in.
            QTimer* poll = new QTimer(dialog);
            connect(poll, &QTimer::timeout, dialog, [&, poll] {
                if (dialog->findChild<QProgressBar*>("ProgressBar1")->value() < 1)
                    return;
                poll->stop();
                if (escape)
                    QTest::keyClick(dialog, Qt::Key_Escape);
                else
                    dialog->close();
                visibleWhileImporting = dialog->isVisible();
            });
            poll->start(0);
            QVERIFY(dialog->ArchiveFiles(1));
        });
        m_main->command("btnArchive")->trigger();
        QVERIFY(summary.cancelled);
        QVERIFY(visibleWhileImporting);
        QVERIFY(!dialog || !dialog->isVisible());
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages"), int(summary.stored.size()));
        QVERIFY(summary.stored.size() < 3);
    }

    // A scanner's batch in one TIFF file: three documents of 2, 1 and 2 pages parted by two
    // separator sheets, with a blank back after each page of text in some. Split at the sheets (by
    // Setup's default or for this run) it becomes three documents of their own pages, the sheets and
    // the blank backs dropped; not split it is one document as it came. The dialog and the status
    // line, in both languages, say what was done.
    void aBatchIsSplitAtSeparatorSheets_data() {
        QTest::addColumn<bool>("byDefault"); // Setup's default
        QTest::addColumn<bool>("split");     // this run's switch
        QTest::addColumn<bool>("blankBacks");
        QTest::addColumn<QList<int>>("pages"); // of each document stored
        QTest::newRow("split by Setup's default") << true << true << false << QList<int>{2, 1, 2};
        QTest::newRow("split switched on for the run") << false << true << false << QList<int>{2, 1, 2};
        QTest::newRow("not split for the run") << true << false << false << QList<int>{7};
        QTest::newRow("split, blank backs dropped") << true << true << true << QList<int>{2, 1, 2};
    }
    void aBatchIsSplitAtSeparatorSheets() {
        QFETCH(bool, byDefault);
        QFETCH(bool, split);
        QFETCH(bool, blankBacks);
        QFETCH(QList<int>, pages);
        CaptureOptions defaults;
        defaults.splitByBarcode = byDefault;
        defaults.dropBlank = blankBacks;
        IniFile ini = configIni();
        QVERIFY(writeCaptureOptions(ini, defaults));
        const QImage separator =
            test::withBarcode(whitePage(), test::barcodeImage("PATCHT", false, 4), {300, 300});
        QVector<QImage> batch;
        int number = 0;
        for (const int count : {2, 1, 2}) {
            if (!batch.isEmpty())
                batch << separator;
            for (int i = 0; i < count; ++i) {
                batch << numberedPage(++number);
                if (blankBacks)
                    batch << whitePage();
            }
        }
        QVERIFY(test::writeGreyTiff(m_env->path("disk/batch.tif"), batch));

        logOnWithDesktopSelection("clerk", "pw", {"batch.tif"}, 5);
        bool checkedAtFirst = !byDefault;
        QString shown;
        test::ModalDriver driver([&](QWidget* w) {
            auto* dlg = qobject_cast<TArchiveDlg*>(w);
            auto* box = dlg->findChild<QCheckBox*>("cbSplit");
            checkedAtFirst = box->isChecked();
            box->setChecked(split);
            QCOMPARE(archive(dlg, 1), 1);
            shown = dlg->findChild<QLabel*>("lblStatus")->text();
            dlg->btnCloseClick();
        });
        m_main->command("btnArchive")->trigger();
        QCOMPARE(checkedAtFirst, byDefault);

        // The documents in stack order, each with its own pages.
        QSqlQuery q = m_ctx->db.query();
        QVERIFY(q.exec("SELECT OrvName, LinkPageID FROM pages WHERE FolderID = 1 ORDER BY PAGEID"));
        Depot depot(m_ctx->db, m_ctx->audit, m_ctx->user, m_ctx->workspace);
        QStringList names;
        QList<int> stored;
        while (q.next()) {
            names << q.value(0).toString();
            const QString file = depot.GetDocumentFromServer(q.value(1).toInt(), m_env->path("out"));
            QVERIFY2(!file.isEmpty(), qPrintable(names.last()));
            stored << imaging::imageInfo(file).pages;
        }
        QCOMPARE(stored, pages);
        const int dropped = split ? 2 + (blankBacks ? 5 : 0) : 0;
        if (!split) {
            QCOMPARE(names, QStringList{"batch.tif"});
            // Not split, and nothing dropped: stored as it came, blank backs and sheets in it.
            QCOMPARE(shown, QString("1 of 1 file(s) stored."));
            QCOMPARE(m_main->statusLine()->panelText(5), GetResString(213).arg(1).arg(1).arg("Inbox"));
            return;
        }
        QCOMPARE(names, (QStringList{"batch (1).tif", "batch (2).tif", "batch (3).tif"}));
        QCOMPARE(shown, "1 of 1 file(s) stored.\n" +
                            GetResString(291).arg(3).arg(blankBacks ? 5 : 0).arg(2).arg(0).arg(0));
        const auto statusText = [&] {
            return GetResString(290).arg("1", "1", "Inbox", "3", QString::number(dropped), "0", "0", "0",
                                         "0");
        };
        QCOMPARE(m_main->statusLine()->panelText(5), statusText());
        m_main->run(Cmd::Arabic);
        QCOMPARE(m_main->statusLine()->panelText(5), statusText());
        QVERIFY(statusText().startsWith(QString::fromUtf8("في Inbox")));
        m_main->run(Cmd::English);
        QCOMPARE(m_main->statusLine()->panelText(5), statusText());
    }

    // A picture that is a blank page is dropped by Setup's default, taken off the list as done, and
    // counted among the pages dropped; the other file goes in.
    void aBlankPageIsDroppedAndSaid() {
        CaptureOptions defaults;
        defaults.dropBlank = true;
        IniFile ini = configIni();
        QVERIFY(writeCaptureOptions(ini, defaults));
        QVERIFY(whitePage().convertToFormat(QImage::Format_Grayscale8).save(m_env->path("disk/back.png")));
        logOnWithDesktopSelection("clerk", "pw", {"back.png", "a.txt"}, 5);
        QString shown;
        int listed = -1;
        test::ModalDriver driver([&](QWidget* w) {
            auto* dlg = qobject_cast<TArchiveDlg*>(w);
            QVERIFY(dlg->findChild<QCheckBox*>("cbDropBlank")->isChecked());
            QCOMPARE(archive(dlg, 1), 1);
            shown = dlg->findChild<QLabel*>("lblStatus")->text();
            listed = dlg->findChild<QListWidget*>("lbFiles")->count();
            dlg->btnCloseClick();
        });
        m_main->command("btnArchive")->trigger();
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages"), 1);
        QCOMPARE(listed, 0);
        QCOMPARE(shown, "1 of 2 file(s) stored.\n" + GetResString(291).arg(1).arg(1).arg(0).arg(0).arg(0));
        QCOMPARE(m_main->statusLine()->panelText(5),
                 GetResString(290).arg("1", "2", "Inbox", "1", "1", "0", "0", "0", "0"));
    }

    // Labels on the documents' first pages choose their folders, each for its own document only: a
    // folder the user may archive into is used, one he does not see is not, and the dialog says so.
    void labelsChooseFoldersForTheirOwnDocuments() {
        CaptureOptions defaults;
        defaults.splitByBarcode = true;
        defaults.split = {"PATCHT", "FOLDER:", LabelTarget::FolderPath};
        IniFile ini = configIni();
        QVERIFY(writeCaptureOptions(ini, defaults));
        const QImage separator =
            test::withBarcode(whitePage(), test::barcodeImage("PATCHT", false, 4), {300, 300});
        const auto labelled = [](int number, const QString& path) {
            return test::withBarcode(numberedPage(number), test::barcodeImage("FOLDER:" + path, true, 6),
                                     {1900, 40});
        };
        QVERIFY(test::writeGreyTiff(m_env->path("disk/batch.tif"),
                                    {labelled(1, "Inbox/Letters"), numberedPage(2), separator,
                                     labelled(3, "Closed/Below closed"), separator, numberedPage(4)}));
        logOnWithDesktopSelection("clerk", "pw", {"batch.tif"}, 5);
        QVERIFY(test::World(m_ctx->db).addFolder(4, 1, "Letters", ":0001:0002:"));
        QString shown;
        test::ModalDriver driver([&](QWidget* w) {
            auto* dlg = qobject_cast<TArchiveDlg*>(w);
            QCOMPARE(archive(dlg, 1), 1);
            shown = dlg->findChild<QLabel*>("lblStatus")->text();
            dlg->btnCloseClick();
        });
        m_main->command("btnArchive")->trigger();
        QCOMPARE(test::count(m_ctx->db,
                             "SELECT COUNT(*) FROM pages WHERE FolderID = 4 AND OrvName = 'batch (1).tif'"),
                 1);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages WHERE FolderID = 1"), 2);
        QCOMPARE(shown, "1 of 1 file(s) stored.\n" + GetResString(291).arg(3).arg(0).arg(2).arg(0).arg(0) +
                            "\nbatch (2).tif: stored in the folder chosen, as you see no folder "
                            "Closed/Below closed");
    }

    // A file whose content is already stored, by Setup's duplicate choice: the dialog names where
    // it is, and the status line counts it, only when the user may view that page. A copy in a
    // folder he cannot see is shared without a word, whatever the choice.
    void duplicatesAreToldOnlyWhenSeen_data() {
        QTest::addColumn<QString>("policy");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("firstFolder"); // where the first copy is
        QTest::newRow("warn, the copy seen") << "warn" << "admin" << 1;
        QTest::newRow("refuse, the copy seen") << "refuse" << "admin" << 1;
        QTest::newRow("share, the copy seen") << "share" << "admin" << 1;
        QTest::newRow("warn, the copy in a folder not seen") << "warn" << "clerk" << 2;
        QTest::newRow("refuse, the copy in a folder not seen") << "refuse" << "clerk" << 2;
    }
    void duplicatesAreToldOnlyWhenSeen() {
        QFETCH(QString, policy);
        QFETCH(QString, user);
        QFETCH(int, firstFolder);
        CaptureOptions defaults;
        defaults.duplicates = *parseDuplicatePolicy(policy);
        IniFile ini = configIni();
        QVERIFY(writeCaptureOptions(ini, defaults));
        logOnWithDesktopSelection(user, user == "admin" ? "qolst" : "pw", {"a.txt"});
        Depot first(m_ctx->db, m_ctx->audit, LoggedOnUser{"admin", 1, ":0001:"}, m_ctx->workspace);
        const int firstPage =
            test::storeFile(first, m_ctx->db, m_env->path("disk/a.txt"), {}, firstFolder, "t");
        QVERIFY(firstPage > 0);
        QString shown;
        test::ModalDriver driver([&](QWidget* w) {
            auto* dlg = qobject_cast<TArchiveDlg*>(w);
            archive(dlg, 1);
            shown = dlg->findChild<QLabel*>("lblStatus")->text();
            dlg->btnCloseClick();
        });
        m_main->command("btnArchive")->trigger();
        const QString status = m_main->statusLine()->panelText(5);
        const bool told = user == "admin" && policy != "share";
        const bool refused = told && policy == "refuse";
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages"), refused ? 1 : 2);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM doc_depot"), 1); // never stored twice
        if (!told) {
            QCOMPARE(shown, QString("1 of 1 file(s) stored."));
            QCOMPARE(status, GetResString(213).arg(1).arg(1).arg("Inbox"));
            return;
        }
        const QString where = QStringLiteral("a.txt (page %1)").arg(firstPage);
        if (refused) {
            QCOMPARE(shown, "0 of 1 file(s) stored.\n" + GetResString(292).arg(0).arg(1) +
                                "\na.txt: not stored, the same content is already stored as " + where);
            QCOMPARE(status, GetResString(290).arg("0", "1", "Inbox", "0", "0", "0", "0", "0", "1"));
            QCOMPARE(m_main->statusLine()->indicator(), Indicator::Red);
        } else {
            QCOMPARE(shown, "1 of 1 file(s) stored.\n" + GetResString(292).arg(1).arg(0) +
                                "\na.txt: the same content is already stored as " + where);
            QCOMPARE(status, GetResString(290).arg("1", "1", "Inbox", "1", "0", "0", "0", "1", "0"));
        }
    }

    // A file that could not be stored (here: its folder was deleted by another workstation) is
    // reported, not counted, not audited, and stays in the list.
    void aFailedImportIsReportedAndStaysListed() {
        logOnWithDesktopSelection("admin", "qolst", {"a.txt"});
        QString status;
        int stored = -1, listed = -1;
        test::ModalDriver driver([&](QWidget* w) {
            auto* dlg = qobject_cast<TArchiveDlg*>(w);
            QSqlQuery q = m_ctx->db.query();
            QVERIFY(q.exec("DELETE FROM folders WHERE ID = 1"));
            stored = archive(dlg, 1);
            status = dlg->findChild<QLabel*>("lblStatus")->text();
            listed = dlg->findChild<QListWidget*>("lbFiles")->count();
            dlg->btnCloseClick();
        });
        m_main->command("btnArchive")->trigger();
        QCOMPARE(stored, 0);
        QVERIFY2(status.startsWith("0 of 1 file(s) stored.\na.txt: ") && status.contains("folder"),
                 qPrintable(status));
        QCOMPARE(listed, 1);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages"), 0);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 25"), 0);
        QCOMPARE(test::count(m_ctx->db,
                             "SELECT COUNT(*) FROM audit_ WHERE OpCode = 3002 AND ObjectName = 'a.txt' AND "
                             "ObjectNewName = 'the folder no longer exists'"),
                 1);
    }

    // A file written to while the dialog reads it is refused with its reason, audited, and stays
    // listed to be archived once it is complete.
    void aFileChangedWhileArchivedIsRefused() {
        logOnWithDesktopSelection("admin", "qolst", {"a.txt"});
        g_growing = m_env->path("disk/a.txt");
        setKillHook(growAfterReading);
        QString status;
        int stored = -1, listed = -1;
        test::ModalDriver driver([&](QWidget* w) {
            auto* dlg = qobject_cast<TArchiveDlg*>(w);
            stored = archive(dlg, 1);
            status = dlg->findChild<QLabel*>("lblStatus")->text();
            listed = dlg->findChild<QListWidget*>("lbFiles")->count();
            dlg->btnCloseClick();
        });
        m_main->command("btnArchive")->trigger();
        QCOMPARE(stored, 0);
        QCOMPARE(status, "0 of 1 file(s) stored.\na.txt: the file changed while it was read");
        QCOMPARE(listed, 1);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages"), 0);
        QCOMPARE(test::count(m_ctx->db,
                             "SELECT COUNT(*) FROM audit_ WHERE OpCode = 3002 AND ObjectName = 'a.txt' AND "
                             "ObjectNewName = 'the file changed while it was read'"),
                 1);
    }
    // A store of this workstation killed before its rows were complete leaves its content behind
    // under a mark no process holds: the window's next start removes it at once.
    void theNextStartRemovesAKilledStore() {
        {
            const std::shared_ptr<StoreMark> mark = StoreMark::place(m_env->path("data/orvo"), 500);
            QVERIFY(mark);
            QVERIFY(zip::packFile(m_env->path("disk/a.txt"), m_env->path("a.zip")));
            QCOMPARE(Orv_SendDocumentToServer(500, QFile::encodeName(m_env->path("a.zip")).constData()), 0);
        } // let go unfinished, as by a killed program
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("removed what the store of document 500 left"));
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, "admin", "qolst"));
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM doc_depot"), 0);
        QVERIFY(QDir(m_env->path("data/orvo/Storing")).isEmpty());
    }

    // A file deep down a long path neither widens the dialog nor loses its path.
    void aLongPathDoesNotWidenTheDialog() {
        QString dir = m_env->path("disk");
        for (int i = 0; i < 6; ++i)
            dir += '/' + QString(200, QChar('a' + i));
        QVERIFY(QDir().mkpath(dir));
        QFile f(dir + "/deep.txt");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("deep");
        f.close();
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, "admin", "qolst"));
        TArchiveDlg dlg(*m_ctx, m_main->explorer()->rights(), {f.fileName()}, m_main.get());
        dlg.show();
        const int width = dlg.width();
        auto* label = dlg.findChild<QLabel*>("lblDir");
        int widthWhileImporting = -1;
        QString tip;
        QTimer::singleShot(0, &dlg, [&] {
            widthWhileImporting = dlg.width();
            tip = label->toolTip();
        });
        QCOMPARE(archive(&dlg, 1), 1);
        QCOMPARE(tip, QDir::toNativeSeparators(f.fileName()));
        QCOMPARE(widthWhileImporting, width);
        QVERIFY(dlg.minimumSizeHint().width() < 800);
        QCOMPARE(dlg.width(), width);
    }

private:
    // Runs an import of the dialog to its end; how many files were stored, -1 when none started.
    static int archive(TArchiveDlg* dlg, int folderId) {
        QSignalSpy done(dlg, &TArchiveDlg::archived);
        if (!dlg->ArchiveFiles(folderId) || !done.wait(30000))
            return -1;
        return int(done.first().first().value<ImportSummary>().stored.size());
    }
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

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<TAppMain> m_main;
};

// What the importer audits, on both databases.
class TstImportOnDatabases : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }
    void initTestCase() { qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES); }

    // Only a stored document is audited as archived, any other as a failed import, on both
    // databases.
    void onlyStoredDocumentsAreAudited() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        for (const char* name : {"a.txt", "b.txt"})
            QVERIFY(test::writeFile(env.path(QStringLiteral("disk/") + name), name));
        DbEngine db("import-test");
        QVERIFY(env.openForTransfers(db, dialect));
        QVERIFY(test::World(db).addFolder(1, 0, "Inbox", ":0001:"));
        QSqlQuery q = db.query();
        AuditTrail audit;
        QVERIFY(audit.open(&db));
        const LoggedOnUser user{"admin", 1, ":0001:"};
        const Workspace ws = Workspace::at(env.path("data/" + dialect));
        QVERIFY(ws.ensure());
        Depot depot(db, audit, user, ws);
        const auto types = readDocumentTypeLists(db);
        QVERIFY(types);
        Importer importer(depot, ws, *types, 1, "test");
        QString error;
        QCOMPARE(importer.importFile(env.path("disk/missing.txt"), 1, &error), -1);
        QVERIFY(!error.isEmpty());
        QCOMPARE(importer.importFile(env.path("disk/a.txt"), 42, &error), -1); // no such folder
        QVERIFY(importer.importFile(env.path("disk/b.txt"), 1, &error) > 0);
        QVERIFY(q.exec("SELECT ObjectName FROM audit_ WHERE OpCode = 25") && q.next());
        QCOMPARE(q.value(0).toString(), QString("b.txt"));
        QVERIFY(!q.next());
        // The others are audited as failed imports, with their reasons.
        QVERIFY(q.exec("SELECT ObjectName, ObjectNewName, SourcePath FROM audit_ WHERE OpCode = 3002 "
                       "ORDER BY ObjectName"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("a.txt"));
        QCOMPARE(q.value(1).toString(), QString("the folder no longer exists"));
        QCOMPARE(q.value(2).toString(), env.path("disk/a.txt"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("missing.txt"));
        QCOMPARE(q.value(1).toString(), QString("the file does not exist"));
        QVERIFY(!q.next());
    }
};

ORVO_TEST_MAIN(TstImport, TstImportOnDatabases)
#include "tst_import.moc"
