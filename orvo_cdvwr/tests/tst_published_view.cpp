/*
 * Builds a three-level folder chain in a fresh database for each dialect row, stores four files of
 * different types in the deepest folder and publishes only that folder. The output is copied
 * elsewhere and made read-only, then opened in the viewer's main window. Each list row is checked
 * for the viewer page chosen and for a shown file that lies in the copy and carries the page's id.
 * The copy must be byte-for-byte unchanged once the window is gone.
 */
#include "audit.h"
#include "db_engine.h"
#include "depot.h"
#include "file_access.h"
#include "fixtures.h"
#include "folder_tree.h"
#include "folder_tree_model.h"
#include "image_canvas.h"
#include "image_page.h"
#include "publisher.h"
#include "sample_publication.h"
#include "store_file.h"
#include "test_env.h"
#include "viewer_pane.h"
#include "vt_viewer_main.h"
#include "world.h"

#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QTest>
#include <QTreeView>

using namespace orvo;
using namespace orvo::cdvwr;
using namespace orvo::cdvwr::test;

// From the repository to the viewer: a folder published from a real database of each dialect,
// copied to another directory and made read-only, is browsed there page by page.
class TstPublishedView : public QObject {
    Q_OBJECT

    struct Stored {
        QString file;
        QString viewer;
        int pageId = 0;
    };

private Q_SLOTS:
    // QTest runs every test function once per row added here, so the whole scenario repeats for
    // each database dialect.
    void initTestCase_data() { orvo::test::TestEnv::addDialectRows(); }

    void publishedFolderBrowsedFromAReadOnlyCopy() {
        const QString dialect = orvo::test::dialect();
        orvo::test::TestEnv env;
        const Workspace ws = Workspace::at(env.path("root"));
        QVERIFY(ws.ensure());
        DbEngine db("published-view");
        QVERIFY(env.openForTransfers(db, dialect));
        AuditTrail audit;
        QVERIFY(audit.open(&db));
        audit.setUser(1, "admin");
        const LoggedOnUser user{"admin", 1, ":0001:"};
        orvo::test::World world(db);
        // Folder 3 hangs under 2, which hangs under 1, so its path reads Drawer/Middle/Leaf, as
        // checked when the window opens.
        QVERIFY(world.addFolder(1, 0, "Drawer", ":0001:") && world.addFolder(2, 1, "Middle", ":0001:") &&
                world.addFolder(3, 2, "Leaf", ":0001:"));

        // Stored in an order that is not the alphabetical one of their names.
        QList<Stored> stored{{"scan.tif", "TabViewer"},
                             {"offer.doc", "TabOle"},
                             {"notes.txt", "TabText"},
                             {"page.htm", "TabBrowser"}};
        Depot depot(db, audit, user, ws);
        QVERIFY(QDir().mkpath(env.path("in")));
        for (Stored& s : stored) {
            const QString path = env.path("in/" + s.file);
            // Only the TIFF gets real picture content, an 80x60 red image that is decoded later.
            // The other files get a small HTML body, since for them only the viewer page chosen by
            // extension is checked.
            if (s.file.endsWith(".tif"))
                QVERIFY(orvo::test::redSquare(80, 60).save(path, "TIFF"));
            else
                orvo::test::writeBytes(path, "<html><body>" + s.file.toUtf8() + "</body></html>\n");
            QString error;
            // Each file goes into folder 3. The returned page id must be positive, and it is kept
            // to find the file's published name later.
            s.pageId = orvo::test::storeFile(depot, db, path, QString(), 3, "test", &error);
            QVERIFY2(s.pageId > 0, qPrintable(error));
        }

        PublicationSelection selection;
        // Only folder 3 is selected, from a tree built afresh out of the folders now in the
        // database.
        QVERIFY(selection.addFolder(FolderTree::build(FolderTree::loadFolders(db)), 3));
        const QString published = env.path("published");
        // Never set, so the publish runs to its end.
        std::atomic_bool cancel = false;
        const PublishResult result = Publisher(db, audit, user, ws).publish(selection, published, cancel);
        // Both the overall flag and an empty list of failed items are required; the message joins
        // the error with every failed entry.
        QVERIFY2(result.ok && result.failed.isEmpty(), qPrintable(result.error + result.failed.join('\n')));

        const QString copy = env.path("elsewhere/cd");
        QVERIFY(copyTree(published, copy));
        setTreeWritable(copy, false);
        // Taken after the copy is made read-only, so anything the viewer writes or changes there
        // shows up in the comparison at the end.
        const auto before = snapshot(copy);
        {
            orvo::test::WithoutFileOverride asUser;
            TVTViewerMain w;
            w.show();
            QVERIFY(w.openDirectory(copy));
            auto* model = static_cast<FolderTreeModel*>(w.folderTree()->model());
            QCOMPARE(FolderTreeModel::pathOf(model->indexOf(3)), QString("Drawer/Middle/Leaf"));
            w.folderTree()->setCurrentIndex(model->indexOf(3));
            // One row per stored file.
            QCOMPARE(w.fileList()->count(), stored.size());
            // Rows are matched by position, so the list is expected to keep the order of storing,
            // not the order of names.
            for (int row = 0; row < stored.size(); ++row) {
                w.fileList()->setCurrentRow(row);
                QCOMPARE(w.viewer()->currentWidget()->objectName(), stored[row].viewer);
                // Every page of folder 3 is read from this one directory inside the copy, never
                // from the published original.
                QCOMPARE(QFileInfo(w.viewer()->shownFile()).absolutePath(), copy + "/D00000003");
                // The id between '~' and '.' ties the file to its stored page: page 7 must give a
                // name containing "~7.".
                QVERIFY(QFileInfo(w.viewer()->shownFile())
                            .fileName()
                            .contains('~' + QString::number(stored[row].pageId) + '.'));
            }
            // The picture is the published JPEG, decoded.
            w.fileList()->setCurrentRow(0);
            // Row 0 is the TIFF, shown from a .JPG file, so publishing converted it.
            QVERIFY(w.viewer()->shownFile().endsWith(".JPG"));
            // Decoding runs in the background; this waits up to 10 seconds for it to finish before
            // the canvas is checked.
            QVERIFY(QTest::qWaitFor([&] { return !w.viewer()->imagePage()->decoding(); }, 10000));
            QVERIFY(w.viewer()->imagePage()->canvas()->hasImage());
        }
        // Compared only after the window's block has closed, so nothing the window does on
        // destruction escapes the check.
        QCOMPARE(snapshot(copy), before);
        setTreeWritable(copy, true);
    }
};

QTEST_MAIN(TstPublishedView)
#include "tst_published_view.moc"
