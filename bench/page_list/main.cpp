// Lists a folder of 4,096 pages in the report style and in the icon style (first listing, which
// takes the thumbnails out of the database: the time until the first screenful is painted with its
// thumbnails and until every thumbnail is in; and a second one that reuses them), and paints the
// visible tiles. The baseline is the plain query of the same rows in the same run.
#include "all_n_one_dlg.h"
#include "app_context.h"
#include "folder_pane.h"
#include "orvo_config.h"
#include "page_listing.h"
#include "pages_pane.h"
#include "schema.h"
#include "startup.h"
#include "zip_archive.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

using namespace orvo;

int main(int argc, char** argv) {
    // The offscreen platform lets the benchmark run without a display, and it is set before
    // QApplication is constructed, since the platform is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    // The configuration folder and the ODBC data-source file both point into the temporary folder,
    // so the run writes none of the user's settings.
    qputenv("ORVO_CONFIG_DIR", dir.filePath("config").toUtf8());
    qputenv("ODBCINI", dir.filePath("odbc.ini").toUtf8());
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int pages = 4096;

    AppContext ctx;
    ctx.workspace = Workspace::at(dir.filePath("root"));
    ctx.workspace.ensure();
    ensureDefaultAlias(config::kDefaultAlias, ctx.workspace.root);
    // Any failure while opening the database, creating the schema or initialising it ends the run
    // with exit code 1 before any rows are inserted.
    if (!ctx.db.open(config::kDefaultAlias, "", "", "", nullptr) || !ctx.db.ensureSchema(nullptr) ||
        !InitDatabase(ctx.db, "qolst"))
        return 1;
    ctx.user = {"admin", 1, ":0001:"};
    // One 96 x 72 picture is saved as BMP and packed into a ZIP archive, and those bytes become
    // the THUMB of every doc_depot row, so all pages share one thumbnail.
    QImage thumb(96, 72, QImage::Format_RGB32);
    thumb.fill(Qt::darkCyan);
    thumb.save(dir.filePath("t.BMP"));
    zip::packFile(dir.filePath("t.BMP"), dir.filePath("t.ZIP"));
    QFile f(dir.filePath("t.ZIP"));
    f.open(QIODevice::ReadOnly);
    const QByteArray thumbArchive = f.readAll();

    QSqlQuery q = ctx.db.query();
    // Folder 1 is the only folder, and it is the one selected and listed below.
    q.exec("INSERT INTO folders (ID, ParentID, OrvName, SECURITY) VALUES (1, 0, 'Big', ':0001:')");
    DbTransaction transaction(ctx.db);
    // All 4,096 rows are inserted in one transaction, and its state is checked on each pass.
    for (int i = 0; transaction.isOpen() && i < pages; ++i) {
        // Depot IDs are even and page IDs are the next odd number, so they never collide: i = 0
        // gives depot 10 and page 11, and i = 4095 gives depot 8200 and page 8201.
        const int depot = 10 + 2 * i;
        execBound(
            q,
            "INSERT INTO doc_depot (DD_PAGEID, REF_COUNT, FILE_NAME, EXT, THUMB) VALUES (?, 1, ?, '.TIF', ?)",
            {depot, QStringLiteral("scan%1.tif").arg(i), thumbArchive});
        execBound(
            q,
            "INSERT INTO pages (PAGEID, FolderID, LinkPageID, OrvName, Ext, SECURITY) VALUES (?, 1, ?, ?, "
            "'TIF', ':0001:')",
            {depot + 1, depot, QStringLiteral("scan%1.tif").arg(i)});
    }
    if (!transaction.commit())
        return 1;

    // The explorer is shown at 1280 x 800, its rights map is filled and its tree is filtered by
    // the view right before folder 1 is selected, so the folder is visible to the user.
    TAllNOneDlg explorer(ctx);
    explorer.resize(1280, 800);
    explorer.show();
    explorer.showExplorer();
    explorer.FillUserGroupsACLMap();
    explorer.FilterTree(right::ViewFolder);
    FolderPane* tree = explorer.folderPane();
    tree->selectFolder(1);

    // The baseline times only listFolderPages for folder 1, and its row count is printed next to
    // the listed count.
    QElapsedTimer t;
    t.start();
    QVector<PageRef> rows;
    listFolderPages(ctx.db, 1, &rows);
    const double baseline = t.nsecsElapsed() / 1e6;

    // Until the list is filled: the listing runs on a worker.
    auto time = [&](auto&& step) {
        QElapsedTimer clock;
        clock.start();
        step();
        // When the step has already finished its listing, no loop is entered; otherwise the loop
        // runs until listingFinished.
        if (explorer.isListing()) {
            QEventLoop loop;
            QObject::connect(&explorer, &TAllNOneDlg::listingFinished, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // Pending events such as repaints are handled before the clock is read, so they count
        // toward the step's time.
        QApplication::processEvents();
        return clock.nsecsElapsed() / 1e6;
    };
    const double report = time([&] { explorer.tvDatabaseClick(); });
    // The first screenful: every tile in view has its thumbnail, and the view is painted.
    PagesPane* list = explorer.pagesPane();
    // This check is true only when at least one tile meets the viewport and every such tile has a
    // non-empty thumbnail, so an empty list never counts as ready.
    const auto screenfulReady = [list] {
        const QRect view = list->viewport()->rect();
        int inView = 0;
        for (int row = 0; row < list->entries()->rowCount(); ++row) {
            const QModelIndex index = list->entries()->index(row);
            const QRect tile = list->visualRect(index);
            if (tile.top() > view.bottom())
                break; // tiles run left to right, then down
            if (!tile.intersects(view))
                continue;
            if (index.data(PageListModel::ThumbnailRole).toString().isEmpty())
                return false;
            ++inView;
        }
        return inView > 0;
    };
    QElapsedTimer sinceClick;
    double firstScreen = -1;
    // On each thumbnail change, the first time the screenful is ready, the list is painted and the
    // time since the click is recorded; after that, the firstScreen guard stops any further
    // recording.
    const auto watcher = QObject::connect(
        list->entries(), &PageListModel::dataChanged,
        [&](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
            if (firstScreen >= 0 || !roles.contains(PageListModel::ThumbnailRole) || !screenfulReady())
                return;
            list->grab();
            firstScreen = sinceClick.nsecsElapsed() / 1e6;
        });
    // This time runs until the listing finishes, that is, until every thumbnail is in, while the
    // watcher records the first screenful along the way.
    const double iconsFirst = time([&] {
        sinceClick.start();
        explorer.Details1Click(true);
    });
    // The watcher is removed so the second icon listing cannot trigger it.
    QObject::disconnect(watcher);
    if (firstScreen < 0) {
        out << "the tiles in view never had their thumbnails\n";
        return 1;
    }
    // The same click again reuses the thumbnails read by the first listing.
    const double iconsAgain = time([&] { explorer.Details1Click(true); });
    const double paint = time([&] { explorer.pagesPane()->grab(); });
    const int listed = explorer.pagesPane()->entries()->rowCount();
    out << QStringLiteral("%1 pages listed (%2 rows)\n").arg(listed).arg(rows.size());
    out << QStringLiteral("baseline query of the rows: %1 ms\n").arg(baseline, 0, 'f', 1);
    out << QStringLiteral("report style: %1 ms (%2x baseline)\n")
               .arg(report, 0, 'f', 1)
               .arg(report / baseline, 0, 'f', 1);
    out << QStringLiteral("icon style, first screenful painted with its thumbnails (%1 tiles): %2 ms (%3x "
                          "baseline)\n")
               .arg(list->tilesInView())
               .arg(firstScreen, 0, 'f', 1)
               .arg(firstScreen / baseline, 0, 'f', 1);
    out << QStringLiteral("icon style, first listing, all thumbnails in: %1 ms (%2x baseline)\n")
               .arg(iconsFirst, 0, 'f', 1)
               .arg(iconsFirst / baseline, 0, 'f', 1);
    out << QStringLiteral("icon style, thumbnails reused: %1 ms (%2x baseline)\n")
               .arg(iconsAgain, 0, 'f', 1)
               .arg(iconsAgain / baseline, 0, 'f', 1);
    out << QStringLiteral("painting the visible tiles: %1 ms\n").arg(paint, 0, 'f', 1);
    // The exit code is 0 only when the view lists all 4,096 pages.
    return listed == pages ? 0 : 1;
}
