#include "audit.h"
#include "check_selection.h"
#include "depot.h"
#include "document_type.h"
#include "logon.h"
#include "orvo_config.h"
#include "page_deletion.h"
#include "page_list_model.h"
#include "page_listing.h"
#include "page_tiles.h"
#include "process_queue.h"
#include "rights.h"
#include "schema.h"
#include "store_file.h"
#include "test_env.h"
#include "test_main.h"
#include "workspace.h"
#include "world.h"
#include "zip_archive.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace orvo;

namespace {
QVector<PageListModel::Entry> entries(const QStringList& names) {
    QVector<PageListModel::Entry> out;
    int id = 100;
    for (const QString& name : names) {
        ++id;
        out.append({PageRef{id, id + 1000, name, "TIF", ":0001:"}, {}, {}});
    }
    return out;
}
QStringList namesOf(const PageListModel& model) {
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.index(r).data(PageListModel::NameRole).toString();
    return out;
}
} // namespace

// The explorer's page logic without a window: listing with the rights filter, the list model with
// its check boxes, thumbnails taken out once and reused, the delete loop and the page commands'
// states, on both databases.
class TstPageModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    void init() {
        m_env = std::make_unique<test::TestEnv>();
        m_ws = Workspace::at(m_env->path("root"));
        QVERIFY(m_ws.ensure());
    }
    void cleanup() {
        m_db.reset();
        m_env.reset();
    }

    // Each page is judged by its own group list; a page without a document is not a row at all.
    void listingFiltersByEachPagesRights() {
        const QString dialect = test::dialect();
        open(dialect);
        for (int i = 0; i < 10; ++i)
            addPage(QStringLiteral("letter%1.txt").arg(i), i == 1 || i == 4 || i == 7 ? ":0002:" : ":0001:");
        QVERIFY(test::World(*m_db).addPage(999, 1, 998, "orphan.txt", "txt", ":0001:"));
        const RightsMap rights = RightsMap::FillUserGroupsACLMap(*m_db, ":0001:");
        const std::optional<FolderListing> listing = listViewablePages(*m_db, rights, 1);
        QVERIFY(listing);
        QCOMPARE(listing->total, 10);
        QCOMPARE(listing->pages.size(), 7);
        for (const PageRef& p : listing->pages) {
            QVERIFY(!p.name.endsWith("1.txt") && !p.name.endsWith("4.txt") && !p.name.endsWith("7.txt"));
            QCOMPARE(p.documentId, p.pageId - 1);
            QCOMPARE(p.ext, QString("txt"));
        }
        QVERIFY(listViewablePages(*m_db, rights, 2)->pages.isEmpty()); // another folder

        // Stopped at once (Esc), the listing keeps what it has: nothing, of ten rows.
        int calls = 0;
        const auto stopped = listViewablePages(*m_db, rights, 1, [&](int listed, int total) {
            ++calls;
            return listed != 0 || total != 10;
        });
        QCOMPARE(calls, 1);
        QCOMPARE(stopped->total, 10);
        QVERIFY(stopped->pages.isEmpty());
    }

    // Group lists read afresh: a withdrawal made after the listing counts at once, and a deletion
    // takes the page out.
    void securityIsReadAfresh() {
        const QString dialect = test::dialect();
        open(dialect);
        addPage("a.txt", ":0001:");
        const int b = addPage("b.txt", ":0001:");
        const RightsMap rights = RightsMap::FillUserGroupsACLMap(*m_db, ":0001:");
        QVector<PageRef> pages = listViewablePages(*m_db, rights, 1)->pages;
        QCOMPARE(deletablePageIds(pages, rights).size(), 2);
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec(QStringLiteral("UPDATE pages SET SECURITY = ':0002:' WHERE PAGEID = %1").arg(b)));
        refreshSecurity(*m_db, pages);
        QCOMPARE(deletablePageIds(pages, rights).size(), 1);
        QVERIFY(!deletablePageIds(pages, rights).contains(b));
        QCOMPARE(pageExists(*m_db, b), std::optional<bool>(true));
        QCOMPARE(pageExists(*m_db, 4242), std::optional<bool>(false));

        // A page deleted meanwhile is told apart from one without rights: it is taken out.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM pages WHERE PAGEID = %1").arg(b)));
        const QVector<PageRef> gone = refreshSecurity(*m_db, pages);
        QCOMPARE(gone.size(), 1);
        QCOMPARE(gone.first().pageId, b);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages.first().pageId != b);
    }

    // A trashed page is gone from the listing, its count, a lookup and a refreshed list, as a
    // deleted one is; its mark cleared, it is there again.
    void trashedPagesAreLeftOut() {
        open(test::dialect());
        addPage("a.txt", ":0001:");
        const int b = addPage("b.txt", ":0001:");
        const RightsMap rights = RightsMap::FillUserGroupsACLMap(*m_db, ":0001:");
        QVector<PageRef> listed = listViewablePages(*m_db, rights, 1)->pages;
        QCOMPARE(listed.size(), 2);
        test::World world(*m_db);
        QVERIFY(world.setTrashed({}, {b}));
        const std::optional<FolderListing> listing = listViewablePages(*m_db, rights, 1);
        QVERIFY(listing);
        QCOMPARE(listing->total, 1);
        QCOMPARE(listing->pages.size(), 1);
        QVERIFY(listing->pages.first().pageId != b);
        QCOMPARE(pageExists(*m_db, b), std::optional<bool>(false));
        const QVector<PageRef> gone = refreshSecurity(*m_db, listed);
        QCOMPARE(gone.size(), 1);
        QCOMPARE(gone.first().pageId, b);
        QCOMPARE(listed.size(), 1);

        QVERIFY(world.setTrashed({}, {b}, false));
        QCOMPARE(listViewablePages(*m_db, rights, 1)->pages.size(), 2);
        QCOMPARE(pageExists(*m_db, b), std::optional<bool>(true));
    }

    // The first listing takes each thumbnail out of the database; the next reuses the bitmap and
    // reads none. Pages without a thumbnail get their type's icon, an image a bare tile.
    void thumbnailsAreTakenOutOnceAndReused() {
        const QString dialect = test::dialect();
        open(dialect);
        QImage thumb(90, 45, QImage::Format_RGB32);
        thumb.fill(Qt::darkGreen);
        QVERIFY(thumb.save(m_env->path("scan_t.BMP")));
        QVERIFY(zip::packFile(m_env->path("scan_t.BMP"), m_env->path("scan_t.ZIP")));
        QFile archive(m_env->path("scan_t.ZIP"));
        QVERIFY(archive.open(QIODevice::ReadOnly));
        const int scan = addPage("scan.tif", ":0001:", archive.readAll());
        const int bare = addPage("fax.tif", ":0001:");
        const int memo = addPage("memo.doc", ":0001:");
        const RightsMap rights = RightsMap::FillUserGroupsACLMap(*m_db, ":0001:");
        const QVector<PageRef> pages = listViewablePages(*m_db, rights, 1)->pages;
        const auto types = readDocumentTypeLists(*m_db);
        QVERIFY(types);

        ThumbnailCache cache(*m_db, m_ws.temp);
        QCOMPARE(cache.fill(pages), 1);
        QCOMPARE(QImage(cache.bitmapFor(scan - 1)).size(), QSize(90, 45));
        QCOMPARE(cache.fill(pages), 0);
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("UPDATE doc_depot SET THUMB = NULL"));
        ThumbnailCache later(*m_db, m_ws.temp);
        QCOMPARE(later.fill(pages), 0);
        QHash<int, PageListModel::Entry> tiles;
        for (const PageListModel::Entry& e : later.tiles(pages, &*types))
            tiles.insert(e.page.pageId, e);
        QCOMPARE(tiles.value(scan).thumbnail, cachedThumbnailPath(m_ws.temp, scan - 1));
        QVERIFY(tiles.value(bare).thumbnail.isEmpty());
        QCOMPARE(tiles.value(bare).typeIcon, QString("image-x-generic"));
        QVERIFY(tiles.value(memo).thumbnail.isEmpty());
        QCOMPARE(tiles.value(memo).typeIcon, QString("x-office-document"));
    }

    // The delete loop takes a deleted page out of the list and counts it; a page another
    // workstation deleted first leaves the list uncounted; a page whose deletion failed stays.
    void deleteLoopListsWhatIsLeft() {
        const QString dialect = test::dialect();
        open(dialect);
        const int a = addPage("a.txt", ":0001:");
        const int b = addPage("b.txt", ":0001:");
        const int c = addPage("c.txt", ":0001:");
        const int d = addPage("d.txt", ":0001:");
        const int e = addPage("e.txt", ":0001:");
        const RightsMap rights = RightsMap::FillUserGroupsACLMap(*m_db, ":0001:");
        PageListModel model;
        QVector<PageListModel::Entry> listed;
        const QVector<PageRef> pages = listViewablePages(*m_db, rights, 1)->pages;
        for (const PageRef& p : pages)
            listed.append({p, {}, {}});
        model.setEntries(listed);
        QSqlQuery q = m_db->query();
        // b.txt cannot be deleted; c.txt is deleted elsewhere meanwhile.
        const QStringList keepB =
            dialect == QLatin1String("sqlite")
                ? QStringList{"CREATE TRIGGER keep_b BEFORE DELETE ON pages WHEN old.OrvName = 'b.txt' "
                              "BEGIN SELECT RAISE(ABORT, 'kept'); END"}
                : QStringList{"CREATE FUNCTION keep_b() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'kept'; "
                              "END $$ LANGUAGE plpgsql",
                              "CREATE TRIGGER keep_b BEFORE DELETE ON pages FOR EACH ROW WHEN (old.orvname = "
                              "'b.txt') EXECUTE FUNCTION keep_b()"};
        for (const QString& sql : keepB)
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        QVERIFY(q.exec(QStringLiteral("DELETE FROM pages WHERE PAGEID = %1").arg(c)));

        AuditTrail audit;
        QVERIFY(audit.open(m_db.get()));
        const LoggedOnUser user{"admin", 1, ":0001:"};
        Depot depot(*m_db, audit, user, m_ws);
        QStringList steps;
        const int deleted = deleteListedPages(
            model, {a, b, c, d}, depot, *m_db, [&](const PageRef& page, int done, int total) {
                steps << QStringLiteral("%1 %2/%3").arg(page.name).arg(done).arg(total);
            });
        QCOMPARE(deleted, 2);
        QCOMPARE(steps, QStringList({"a.txt 1/4", "d.txt 2/4"}));
        QCOMPARE(namesOf(model), QStringList({"b.txt", "e.txt"}));
        QCOMPARE(pageExists(*m_db, b), std::optional<bool>(true));
        QCOMPARE(pageExists(*m_db, e), std::optional<bool>(true));
        QVERIFY(q.exec("SELECT COUNT(*) FROM audit_ WHERE OpCode = 8") && q.next());
        QCOMPARE(q.value(0).toInt(), 2);
    }

    // The queue takes the checked pages in list order: a page the rights refuse is named, the
    // others are fetched and audited; desktop files carry page ID 0 and their own names.
    void queueTakesPagesByTheirRights() {
        const QString dialect = test::dialect();
        open(dialect);
        IniFile ini = configIni();
        ini.writeString("DBASE", "ODBC", m_db->alias().name);
        ini.writeString("DBASE", "UserID", qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"));
        AuditTrail audit;
        QVERIFY(audit.open(m_db.get()));
        const LoggedOnUser user{"clerk", 2, ":0001:"};
        Depot depot(*m_db, audit, user, m_ws);
        QDir().mkpath(m_env->path("in"));
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            QFile f(m_env->path("in/") + name);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(name) > 0);
            f.close();
            QVERIFY(test::storeFile(depot, *m_db, f.fileName(), QString(), 1, "t"));
        }
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("UPDATE pages SET SECURITY = ':0002:' WHERE OrvName = 'b.txt'"));
        const RightsMap rights = RightsMap::FillUserGroupsACLMap(*m_db, ":0001:");
        QVector<PageRef> pages;
        QVERIFY(listFolderPages(*m_db, 1, &pages));
        std::sort(pages.begin(), pages.end(),
                  [](const PageRef& x, const PageRef& y) { return x.name < y.name; });

        // b.txt names no group of the user's.
        const ProcessQueue queue = FillProcessFiles(ExplorerMode::Database, right::ProcessPage, pages, {},
                                                    rights, depot, audit, m_ws.temp);
        QCOMPARE(queue.refused, QStringList{"b.txt"});
        QCOMPARE(queue.pages.size(), 2);
        QCOMPARE(queue.pages[0].name, QString("a.txt"));
        QCOMPARE(queue.pages[1].name, QString("c.txt"));
        QCOMPARE(queue.files.size(), 2);
        QVERIFY(queue.files[1].path.endsWith("/c.txt"));
        QCOMPARE(queue.files[1].handOutName, QString("c.txt"));
        QFile fetched(queue.files[1].path);
        QVERIFY(fetched.open(QIODevice::ReadOnly));
        QCOMPARE(fetched.readAll(), QByteArray("c.txt"));
        QVERIFY(q.exec("SELECT COUNT(*) FROM audit_ WHERE OpCode = 22") && q.next());
        QCOMPARE(q.value(0).toInt(), 2);

        // The import's right is held by nobody: every page is refused.
        QCOMPARE(FillProcessFiles(ExplorerMode::Database, -1, pages, {}, rights, depot, audit, m_ws.temp)
                     .refused.size(),
                 3);
        const ProcessQueue desk = FillProcessFiles(ExplorerMode::Desktop, right::ProcessPage, pages,
                                                   {m_env->path("in/a.txt"), m_env->path("in/gone.txt")},
                                                   rights, depot, audit, m_ws.temp);
        QCOMPARE(desk.paths(), QStringList{m_env->path("in/a.txt")});
        QCOMPARE(desk.pages.size(), 1);
        QCOMPARE(desk.pages[0].pageId, 0);
        QCOMPARE(desk.pages[0].name, QString("a.txt"));
    }

private:
    void open(const QString& dialect) {
        m_db = std::make_unique<DbEngine>("page-model-test");
        QVERIFY(m_env->openFresh(*m_db, dialect));
        QVERIFY(InitDatabase(*m_db, "qolst"));
        QVERIFY(test::World(*m_db).addFolders({{1, 0, "In", ":0001:"}, {2, 0, "Out", ":0001:"}}));
        m_nextId = 10;
    }
    // A document and its page in folder 1; returns the page ID (the document's is one less).
    int addPage(const QString& name, const QString& security, const QByteArray& thumb = {}) {
        const int depot = m_nextId;
        m_nextId += 2;
        const QString ext = name.section('.', -1);
        QSqlQuery q = m_db->query();
        const bool ok =
            execBound(
                q,
                "INSERT INTO doc_depot (DD_PAGEID, REF_COUNT, FILE_NAME, EXT, THUMB) VALUES (?, 1, ?, ?, ?)",
                {depot, name, '.' + ext,
                 thumb.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : thumb}) &&
            test::World(*m_db).addPage(depot + 1, 1, depot, name, ext, security);
        return ok ? depot + 1 : 0;
    }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<DbEngine> m_db;
    Workspace m_ws;
    int m_nextId = 10;
};

// The list model with its check boxes, without a database.
class TstPageListModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void modelKeepsNameOrderAndCheckBoxes() {
        PageListModel model;
        model.setEntries(entries({"delta", "Alpha", "charlie", "bravo", "echo"}));
        QCOMPARE(namesOf(model), QStringList({"Alpha", "bravo", "charlie", "delta", "echo"}));
        QVERIFY(model.index(0).flags() & Qt::ItemIsUserCheckable);
        QCOMPARE(model.checkedCount(), 0);
        // Two checked of five, Invert Selection: three checked, and the count says so.
        QVERIFY(model.setData(model.index(0), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(model.setData(model.index(3), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(applyCheckOp(&model, CheckOp::Invert), 3);
        QCOMPARE(model.checkedCount(), 3);
        QStringList checked;
        for (const PageRef& p : model.checkedPages())
            checked << p.name;
        QCOMPARE(checked, QStringList({"bravo", "charlie", "echo"}));
        QVERIFY(!model.setData(model.index(1), "renamed", Qt::EditRole)); // names are the database's

        // A page taken out keeps the others' check boxes with them.
        const int bravo = model.page(1).pageId;
        QVERIFY(model.removePage(bravo));
        QVERIFY(!model.removePage(bravo));
        QCOMPARE(model.rowOf(bravo), -1);
        QCOMPARE(namesOf(model), QStringList({"Alpha", "charlie", "delta", "echo"}));
        QCOMPARE(model.checkedCount(), 2);
        QVERIFY(model.isChecked(1) && !model.isChecked(2) && model.isChecked(3));

        // Tiles that follow the listing fill their entries in place, the check boxes kept; a tile
        // of a page no longer listed is left out.
        PageRef gone;
        gone.pageId = 4242;
        model.setTiles({{model.page(2), "/t/delta.BMP", {}}, {gone, "/t/gone.BMP", "text-x-generic"}});
        QCOMPARE(model.index(2).data(PageListModel::ThumbnailRole).toString(), QString("/t/delta.BMP"));
        QVERIFY(model.index(1).data(PageListModel::ThumbnailRole).toString().isEmpty());
        QCOMPARE(model.rowCount(), 4);
        QVERIFY(model.isChecked(1) && !model.isChecked(2) && model.isChecked(3));

        // The icon style may show bare tiles: the caption goes, the name stays.
        model.setCaptionsShown(false);
        QVERIFY(model.index(0).data().toString().isEmpty());
        QCOMPARE(model.index(0).data(PageListModel::NameRole).toString(), QString("Alpha"));
        model.setEntries(entries({"x"}));
        QCOMPARE(model.checkedCount(), 0); // a new listing starts unchecked
    }
};

ORVO_TEST_GUILESS_MAIN(TstPageModel, TstPageListModel)
#include "tst_page_model.moc"
