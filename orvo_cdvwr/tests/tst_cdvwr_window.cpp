/*
 * Drives the viewer's main window against copies of the fixture publication. initTestCase writes
 * the sample once, and each test works on a fresh copyN/publication, so damage in one test never
 * reaches the original or another test. Helpers select a folder in the tree, read the listed page
 * names, click through every page of folder 123 and run SQL on a copy. The tests cover the
 * expanded tree, page order, every viewer page on read-only and writable copies checked by
 * snapshots, refusal of damaged directories, the deepest allowed tree, the Desktop view, help and
 * the about box.
 */
#include "about_box.h"
#include "desktop_browser.h"
#include "file_access.h"
#include "fixtures.h"
#include "folder_tree_model.h"
#include "image_canvas.h"
#include "image_page.h"
#include "modal_driver.h"
#include "office_page.h"
#include "sample_publication.h"
#include "viewer_pane.h"
#include "vt_viewer_main.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>

using namespace orvo;
using namespace orvo::cdvwr;
using namespace orvo::cdvwr::test;

// The viewer's window over a publication: the tree, the pages, every viewer page, and a publication
// that is left exactly as it was.
class TstCdvwrWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The sample written in initTestCase; tests read it only through copies.
    QString m_original;
    // Gives each copy its own directory: the prefix increment makes the first one
    // copy1/publication.
    int m_copies = 0;

    // A copy of the sample publication in a directory of its own.
    QString copyOfOriginal() {
        const QString copy = m_dir.filePath(QStringLiteral("copy%1/publication").arg(++m_copies));
        if (!copyTree(m_original, copy))
            qFatal("cannot copy the publication");
        return copy;
    }

    // The object name of the viewer's current widget, such as "TabViewer", which is compared with
    // SamplePage::viewer.
    static QString shownPage(const TVTViewerMain& w) { return w.viewer()->currentWidget()->objectName(); }

    static void openFolder(TVTViewerMain& w, int folderId) {
        // Setting the current tree index is what the window follows; currentFolder confirms that
        // it did.
        auto* model = static_cast<FolderTreeModel*>(w.folderTree()->model());
        w.folderTree()->setCurrentIndex(model->indexOf(folderId));
        QCOMPARE(w.currentFolder(), folderId);
    }

    static QStringList listed(const TVTViewerMain& w) {
        QStringList out;
        for (int i = 0; i < w.fileList()->count(); ++i)
            out << w.fileList()->item(i)->text();
        return out;
    }

    // Clicks each page of folder 2026 and checks the viewer page it lands on.
    static void showEveryPage(TVTViewerMain& w) {
        openFolder(w, kSubFolder);
        const QList<SamplePage> pages = samplePages();
        for (int row = 0; row < pages.size(); ++row) {
            // The list rows follow samplePages in order, so the row indexes the expected page.
            w.fileList()->setCurrentRow(row);
            QCOMPARE(shownPage(w), pages[row].viewer);
            if (pages[row].viewer == QLatin1String("TabViewer")) {
                // Decoding is awaited for up to 10 s before the canvas is checked for an image.
                QVERIFY(QTest::qWaitFor([&] { return !w.viewer()->imagePage()->decoding(); }, 10000));
                QVERIFY2(w.viewer()->imagePage()->canvas()->hasImage(), qPrintable(pages[row].file));
            }
            // TabUnknown pages show no file; for the others, the leading '/' makes the whole file
            // name match rather than its tail.
            if (pages[row].viewer != QLatin1String("TabUnknown"))
                QVERIFY(w.viewer()->shownFile().endsWith('/' + pages[row].file));
        }
    }

    static void runSql(const QString& file, const QString& sql) {
        {
            QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "damage");
            d.setDatabaseName(file);
            QVERIFY(d.open());
            QSqlQuery q(d);
            QVERIFY2(q.exec(sql), qPrintable(sql));
        }
        QSqlDatabase::removeDatabase("damage");
    }

private Q_SLOTS:
    void initTestCase() {
        m_original = m_dir.filePath("original");
        QVERIFY(QDir().mkpath(m_original));
        writeSamplePublication(m_original);
    }

    void treeOfThreeLevelsExpanded() {
        TVTViewerMain w;
        QVERIFY(w.openDirectory(copyOfOriginal()));
        const QAbstractItemModel* model = w.folderTree()->model();
        // There is one root, because Stray (9) has an unpublished parent and is left out.
        QCOMPARE(model->rowCount(), 1);
        const QModelIndex drawer = model->index(0, 0);
        QCOMPARE(drawer.data().toString(), QString("Archive"));
        QCOMPARE(model->rowCount(drawer), 1);
        const QModelIndex folder = model->index(0, 0, drawer);
        QCOMPARE(folder.data().toString(), QString("Letters"));
        QCOMPARE(model->rowCount(folder), 1);
        const QModelIndex sub = model->index(0, 0, folder);
        QCOMPARE(sub.data().toString(), QString("2026"));
        QCOMPARE(model->rowCount(sub), 0);
        // Opening expands the drawer and the folder; 2026 has no children.
        QVERIFY(w.folderTree()->isExpanded(drawer));
        QVERIFY(w.folderTree()->isExpanded(folder));
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QString("Folders"));
        // Right after opening, no page is shown yet.
        QCOMPARE(shownPage(w), QString("TabUnknown"));
    }

    // The list shows the page names in the order they were published; a folder click empties the
    // viewer until a page is clicked.
    void pagesOfAFolderInOrder() {
        TVTViewerMain w;
        QVERIFY(w.openDirectory(copyOfOriginal()));
        openFolder(w, kFolder);
        // Folder 12 holds only the cover page.
        QCOMPARE(listed(w), QStringList{"Cover"});
        w.fileList()->setCurrentRow(0);
        QCOMPARE(shownPage(w), QString("TabViewer"));
        openFolder(w, kSubFolder);
        QCOMPARE(shownPage(w), QString("TabUnknown"));
        QStringList expected;
        for (const SamplePage& p : samplePages())
            expected << p.name;
        QCOMPARE(listed(w), expected);
        openFolder(w, kDrawer);
        // The drawer holds no pages, so the list is empty.
        QVERIFY(listed(w).isEmpty());
    }

    // Every viewer page by the extension of the published file, on a copy made read-only as on a
    // CD; afterwards the copy is byte for byte what it was, with no file added.
    void everyViewerOnAReadOnlyCopy() {
        const QString copy = copyOfOriginal();
        setTreeWritable(copy, false);
        const auto before = snapshot(copy);
        {
            orvo::test::WithoutFileOverride asUser;
            // The copy is as read-only for this process as a CD.
            QVERIFY(!QFile(QDir(copy).filePath("probe")).open(QIODevice::WriteOnly));
            TVTViewerMain w;
            w.show();
            QVERIFY(w.openDirectory(copy));
            showEveryPage(w);
            // A page without its file says so; one of a type without a viewer says that.
            const QLabel* notShown = w.viewer()->findChild<QLabel*>("lblNotShown");
            // The last row is page 86, whose file is missing; the one before it is page 85, a zip
            // with no viewer.
            w.fileList()->setCurrentRow(samplePages().size() - 1);
            // The message names the file the page should have: the stored name with the page id,
            // lost~86.txt.
            QVERIFY(notShown->text().contains("lost~86.txt was not found"));
            w.fileList()->setCurrentRow(samplePages().size() - 2);
            QVERIFY(notShown->text().contains("bundle~85.zip"));
            QVERIFY(notShown->text().contains("no viewer"));
        }
        // The comparison runs after the window is destroyed at the end of the scope.
        QCOMPARE(snapshot(copy), before);
        // Write permission goes back so QTemporaryDir can delete the copy.
        setTreeWritable(copy, true);
    }

    // On a writable copy too nothing is written, not even while an office document is converted
    // for its page.
    void aWritableCopyIsLeftAsItWas() {
        const QString copy = copyOfOriginal();
        const auto before = snapshot(copy);
        {
            TVTViewerMain w;
            w.show();
            QVERIFY(w.openDirectory(copy));
            showEveryPage(w);
            openFolder(w, kSubFolder);
            OfficePage* office = w.viewer()->officePage();
            // The spies are made before the click so that neither outcome signal is missed.
            QSignalSpy ready(office, &OfficePage::documentReady);
            QSignalSpy failed(office, &OfficePage::documentFailed);
            // Row 1 is offer.doc, which lands on TabOle.
            w.fileList()->setCurrentRow(1);
            QCOMPARE(shownPage(w), QString("TabOle"));
            // Waits up to two minutes for the conversion to end either way; only the ending is
            // required, not success.
            QVERIFY(QTest::qWaitFor([&] { return !ready.isEmpty() || !failed.isEmpty(); }, 120000));
        }
        QCOMPARE(snapshot(copy), before);
    }

    void aDamagedPublicationIsRefused_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("named");
        // Each row names one kind of damage and a text the single refusal message must contain.
        QTest::newRow("no tables") << "remove folders.db"
                                   << "folders.db is missing";
        QTest::newRow("not a database") << "garble pages.db"
                                        << "pages.db";
        QTest::newRow("table missing") << "drop folders"
                                       << "folders.db holds no table";
        QTest::newRow("column missing") << "drop FileName"
                                        << "FileName";
        // Crafted publications: reading them ran for ever, or expanding the tree ended the program.
        QTest::newRow("folders a view over an endless query") << "endless view"
                                                              << "folders.db holds the view \"folders\"";
        QTest::newRow("a trigger") << "trigger"
                                   << "pages.db holds the trigger";
        QTest::newRow("a chain of 300,000 folders") << "deep chain"
                                                    << "folders.db holds more than";
    }
    void aDamagedPublicationIsRefused() {
        QFETCH(QString, damage);
        QFETCH(QString, named);
        const QString damaged = copyOfOriginal();
        const QDir d(damaged);
        if (damage == "remove folders.db") {
            QVERIFY(QFile::remove(d.filePath("folders.db")));
        } else if (damage == "garble pages.db") {
            // 4096 bytes of 'x' replace pages.db, so it is no database at all.
            orvo::test::writeBytes(d.filePath("pages.db"), QByteArray(4096, 'x'));
        } else if (damage == "drop folders") {
            runSql(d.filePath("folders.db"), "DROP TABLE folders");
            // Another table is created so the file still holds a table, just not folders.
            runSql(d.filePath("folders.db"), "CREATE TABLE other (ID INTEGER)");
        } else if (damage == "endless view") {
            // The real table is moved aside and a view of the same name takes its place; its
            // recursive query has no end, so reading every row would never finish.
            runSql(d.filePath("folders.db"), "ALTER TABLE folders RENAME TO plain");
            runSql(d.filePath("folders.db"),
                   "CREATE VIEW folders AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
                   "SELECT n AS rowid, n AS ID, n - 1 AS ParentID, 'F' AS OrvName, '' AS Keywords, "
                   "'' AS Description, NULL AS Date1, NULL AS UserDate1 FROM r");
        } else if (damage == "trigger") {
            // The trigger would empty pages on any insert; its presence alone must be refused.
            runSql(d.filePath("pages.db"),
                   "CREATE TRIGGER t AFTER INSERT ON pages BEGIN DELETE FROM pages; END");
        } else if (damage == "deep chain") {
            writeFolderChain(damaged, 300000);
        } else {
            // The remaining row, "column missing", drops FileName from pages.
            runSql(d.filePath("pages.db"), "ALTER TABLE pages DROP COLUMN FileName");
        }

        TVTViewerMain w;
        const QString good = copyOfOriginal();
        // A good copy is opened first so the test can check that it survives the refusal.
        QVERIFY(w.openDirectory(good));
        const QString title = w.windowTitle();
        orvo::test::ModalDriver driver;
        QVERIFY(!w.openDirectory(damaged));
        // Exactly one message is shown, and it names both the damaged directory in native
        // separators and the expected part.
        QCOMPARE(driver.messages.size(), 1);
        QVERIFY2(driver.messages.first().contains(QDir::toNativeSeparators(damaged)),
                 qPrintable(driver.messages.first()));
        QVERIFY2(driver.messages.first().contains(named), qPrintable(driver.messages.first()));
        // What was shown stays.
        QCOMPARE(w.windowTitle(), title);
        QCOMPARE(w.publication().directory(), good);
        QCOMPARE(w.folderTree()->model()->rowCount(), 1);
        openFolder(w, kSubFolder);
        // Folder 123 still lists all ten sample pages.
        QCOMPARE(w.fileList()->count(), samplePages().size());
    }

    // The deepest tree a publication may hold is shown expanded to its last level.
    void theDeepestTreeIsShownExpanded() {
        const QString dir = m_dir.filePath("deepest");
        QVERIFY(QDir().mkpath(dir));
        // A chain exactly at the bound, which must be accepted.
        writeFolderChain(dir, publication::kMaxFolderDepth);
        TVTViewerMain w;
        w.show();
        QVERIFY(w.openDirectory(dir));
        const QAbstractItemModel* model = w.folderTree()->model();
        QModelIndex node = model->index(0, 0);
        // Every level but the last has a child and must be expanded: with a bound of 3, levels 1
        // and 2 are checked and the loop ends on Level 3, a leaf.
        for (int level = 1; level < publication::kMaxFolderDepth; ++level) {
            QVERIFY(w.folderTree()->isExpanded(node));
            node = model->index(0, 0, node);
        }
        QCOMPARE(node.data().toString(), QStringLiteral("Level %1").arg(publication::kMaxFolderDepth));
        QCOMPARE(model->rowCount(node), 0);
    }

    void desktopViewShowsLocalFiles() {
        TVTViewerMain w;
        QVERIFY(w.openDirectory(copyOfOriginal()));
        openFolder(w, kSubFolder);
        w.fileList()->setCurrentRow(0);
        QCOMPARE(shownPage(w), QString("TabViewer"));
        // Desktop1 and Database1 are checked as a pair: switching views empties the viewer and
        // shows or hides the local-file panel.
        w.findChild<QAction*>("Desktop1")->trigger();
        QCOMPARE(shownPage(w), QString("TabUnknown"));
        QVERIFY(w.findChild<QAction*>("Desktop1")->isChecked());
        QVERIFY(!w.findChild<QAction*>("Database1")->isChecked());
        QVERIFY(w.desktop()->isVisibleTo(&w));
        // The file list starts at the home directory; a click on a file shows it.
        QCOMPARE(w.desktop()->currentDirectory(), QDir::homePath());
        const QString local = m_dir.filePath("local");
        QVERIFY(QDir().mkpath(local));
        orvo::test::writeBytes(local + "/notes.txt", "a local file\n");
        // The window is shown before the click so that visualRect has a real geometry.
        w.show();
        w.desktop()->setCurrentDirectory(local);
        QListView* files = w.desktop()->fileList();
        // The listing is awaited, for up to 10 s, until it holds the single file.
        QVERIFY(QTest::qWaitFor([&] { return files->model()->rowCount(files->rootIndex()) == 1; }, 10000));
        const QModelIndex entry = files->model()->index(0, 0, files->rootIndex());
        QCOMPARE(entry.data().toString(), QString("notes.txt"));
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualRect(entry).center());
        QCOMPARE(shownPage(w), QString("TabText"));
        QCOMPARE(w.viewer()->shownFile(), local + "/notes.txt");
        // Switching back hides the desktop panel and empties the viewer again.
        w.findChild<QAction*>("Database1")->trigger();
        QCOMPARE(shownPage(w), QString("TabUnknown"));
        QVERIFY(!w.desktop()->isVisibleTo(&w));
    }

    // Help > Contents and F1 anywhere in the window open the help on the viewer's part of it.
    void helpOnTheViewersPage() {
        TVTViewerMain w;
        w.findChild<QAction*>("Contents1")->trigger();
        auto* help = w.findChild<QTextBrowser*>("HelpWindow");
        QVERIFY(help && help->isVisible());
        // The help opens on publishing.html at its viewer fragment.
        QCOMPARE(help->source().fileName(), QString("publishing.html"));
        QCOMPARE(help->source().fragment(), QString("viewer"));
        help->close();
        // F1 from the tree view brings back the same help window; the count below proves no second
        // one was made.
        QTest::keyClick(w.findChild<QTreeView*>(), Qt::Key_F1);
        QVERIFY(help->isVisible());
        QCOMPARE(w.findChildren<QTextBrowser*>("HelpWindow").size(), 1);
    }

    void aboutBoxClosesOnAClick() {
        TVTViewerMain w;
        bool seen = false;
        // The callback runs on the modal box and checks its title and version; the click on the
        // version label is what has to close it.
        orvo::test::ModalDriver driver([&](QWidget* modal) {
            auto* box = qobject_cast<TAboutBox*>(modal);
            QVERIFY(box);
            seen = true;
            QCOMPARE(box->windowTitle(), QString("About"));
            QLabel* version = box->findChild<QLabel*>("Version");
            QCOMPARE(version->text(), QString("Version 1.0"));
            QTest::mouseClick(version, Qt::LeftButton);
        });
        // The call returns once the modal box has closed, so seen can be checked afterwards.
        w.About1Click();
        QVERIFY(seen);
    }
};

QTEST_MAIN(TstCdvwrWindow)
#include "tst_cdvwr_window.moc"
