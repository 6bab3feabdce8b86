#include "access_lists.h"
#include "audit.h"
#include "folder_tree.h"
#include "folder_tree_model.h"
#include "page_listing.h"
#include "rights.h"
#include "schema.h"
#include "test_db.h"
#include "test_env.h"
#include "test_main.h"
#include "world.h"

#include <QSqlQuery>
#include <QTest>

using namespace orvo;
using namespace orvo::admin;

namespace {

// The list of the group Sales alone, ":000A:".
const GroupList sales = GroupList::of({10});

// A repository of drawers, folders and pages, all closed to the group Sales (ID 10) until granted.
//   Sales (100)             Sales2 (200)       Misc (300)
//     Deals (101)             Deals (201)        A (301)   A (302)
//       Won (102)
//         Big (103)
struct Fixture {
    test::TestEnv env;
    DbEngine db{"admin-access"};
    AuditTrail audit;
    AccessLists lists{db, audit};

    bool open(const QString& dialect) {
        if (!env.openFresh(db, dialect) || !InitDatabase(db, "qolst") || !audit.open(&db))
            return false;
        audit.setUser(1, "admin");
        test::World world(db);
        if (!world.addGroup(10, "Sales", 257))
            return false;
        if (!world.addFolders({{100, 0, "Sales", ":0001:"},
                               {101, 100, "Deals", ":0001:"},
                               {102, 101, "Won", ":0001:"},
                               {103, 102, "Big", ":0001:"},
                               {200, 0, "Sales2", ":0001:"},
                               {201, 200, "Deals", ":0001:"},
                               {300, 0, "Misc", ":0001:"},
                               {301, 300, "A", ":0001:"},
                               {302, 300, "A", ":0001:"}}))
            return false;
        // Two pages in each folder except the drawers of Sales2 and Misc.
        QSqlQuery q = db.query();
        int id = 1000;
        for (int folder : {100, 101, 102, 103, 201, 301, 302})
            for (int k = 0; k < 2; ++k, id += 2)
                if (!execBound(q, "INSERT INTO doc_depot (DD_PAGEID, REF_COUNT) VALUES (?, 1)", {id}) ||
                    !world.addPage(id + 1, folder, id, QStringLiteral("page %1").arg(id + 1), "TIF",
                                   ":0001:"))
                    return false;
        return true;
    }
    // The folders the main program shows a user of the given groups, as paths.
    QStringList visibleFolders(const QString& userGroups) {
        const RightsMap rights = RightsMap::FillUserGroupsACLMap(db, userGroups);
        FolderTree tree = FolderTree::build(FolderTree::loadFolders(db));
        tree.filter(
            [&](const FolderRow& f) { return IsBitOn(rights.objectRights(f.security), right::ViewFolder); });
        FolderTreeModel model;
        model.fill(tree);
        QStringList paths;
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int r = 0; r < model.rowCount(parent); ++r) {
                const QModelIndex i = model.index(r, 0, parent);
                paths << FolderTreeModel::pathOf(i);
                walk(i);
            }
        };
        walk({});
        return paths;
    }
    int visiblePages(const QString& userGroups, int folderId) {
        const RightsMap rights = RightsMap::FillUserGroupsACLMap(db, userGroups);
        const auto listing = listViewablePages(db, rights, folderId);
        return listing ? int(listing->pages.size()) : -1;
    }
};

} // namespace

// Granting and revoking groups on folders, pages and whole subtrees, as the main program then sees it.
class TstAdminAccess : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    // Grant All over three levels below a drawer reaches every folder and page there, and nothing
    // of a drawer whose name merely begins the same; the main program's tree shows it at once.
    void grantAllOverASubtree() {
        const QString dialect = test::dialect();
        Fixture f;
        QVERIFY(f.open(dialect));
        QVERIFY(f.visibleFolders(":000A:").isEmpty());
        QCOMPARE(f.visiblePages(":000A:", 103), 0);

        const FolderTree tree = FolderTree::build(FolderTree::loadFolders(f.db));
        const auto count = f.lists.grantSubtree(tree, 100, GroupList::parse(":0001:000A:"));
        QVERIFY(count);
        QCOMPARE(count->folders, 4);
        QCOMPARE(count->pages, 8);
        QCOMPARE(test::count(f.db, "SELECT COUNT(*) FROM folders WHERE SECURITY = ':0001:000A:'"), 4);
        QCOMPARE(test::count(
                     f.db,
                     "SELECT COUNT(*) FROM pages WHERE SECURITY = ':0001:000A:' AND FolderID IN (100, 101, "
                     "102, 103)"),
                 8);
        QCOMPARE(test::count(f.db, "SELECT COUNT(*) FROM pages WHERE SECURITY <> ':0001:'"), 8);
        // One record for every folder and every page touched.
        QCOMPARE(
            test::count(f.db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 2007 AND ObjectType = 'FOLDER'"),
            4);
        QCOMPARE(
            test::count(f.db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 2008 AND ObjectType = 'DOCUMENT'"),
            8);
        QCOMPARE(test::count(f.db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 2008 AND ObjectID = 1007 AND "
                                   "ObjectName = 'page 1007' AND UserName = 'admin'"),
                 1);

        QCOMPARE(f.visibleFolders(":000A:"),
                 (QStringList{"Sales", "Sales/Deals", "Sales/Deals/Won", "Sales/Deals/Won/Big"}));
        QCOMPARE(f.visiblePages(":000A:", 103), 2);
        QCOMPARE(f.visiblePages(":000A:", 201), 0);

        // Revoking everything: no group checked stores ":".
        QVERIFY(f.lists.grantSubtree(tree, 101, GroupList()));
        QCOMPARE(f.visibleFolders(":000A:"), QStringList{"Sales"});
        QCOMPARE(f.lists.folderSecurity(103)->toString(), QString(":"));
        QCOMPARE(f.lists.pageSecurity(1007)->toString(), QString(":"));
    }

    // Two folders of the same name under one parent: granting one leaves the other alone.
    void grantAllTakesOnlyTheChosenFolder() {
        const QString dialect = test::dialect();
        Fixture f;
        QVERIFY(f.open(dialect));
        const FolderTree tree = FolderTree::build(FolderTree::loadFolders(f.db));
        QCOMPARE(f.lists.grantSubtree(tree, 301, sales)->pages, 2);
        QCOMPARE(f.lists.folderSecurity(302)->toString(), QString(":0001:"));
        QCOMPARE(f.visiblePages(":000A:", 302), 0);
        QVERIFY(!f.lists.grantSubtree(tree, 999, sales));
    }

    // A folder of more pages than a fixed list would hold is granted and listed in full.
    void largeFolderGrantedInFull() {
        const QString dialect = test::dialect();
        Fixture f;
        QVERIFY(f.open(dialect));
        constexpr int kPages = 4100;
        QVariantList depotIds, pageIds, folders, names;
        for (int i = 0; i < kPages; ++i) {
            depotIds << 10000 + 2 * i;
            pageIds << 10001 + 2 * i;
            folders << 103;
            names << QStringLiteral("scan %1").arg(i);
        }
        QVERIFY(f.db.db().transaction());
        QSqlQuery depot = f.db.query();
        QVERIFY(depot.prepare("INSERT INTO doc_depot (DD_PAGEID, REF_COUNT) VALUES (?, 1)"));
        depot.addBindValue(depotIds);
        QVERIFY(depot.execBatch());
        QSqlQuery pages = f.db.query();
        QVERIFY(pages.prepare("INSERT INTO pages (PAGEID, FolderID, LinkPageID, OrvName, SECURITY) "
                              "VALUES (?, ?, ?, ?, ':0001:')"));
        pages.addBindValue(pageIds);
        pages.addBindValue(folders);
        pages.addBindValue(depotIds);
        pages.addBindValue(names);
        QVERIFY(pages.execBatch());
        QVERIFY(f.db.db().commit());

        const FolderTree tree = FolderTree::build(FolderTree::loadFolders(f.db));
        QCOMPARE(f.lists.grantSubtree(tree, 102, sales)->pages, 2 + 2 + kPages);
        QCOMPARE(f.visiblePages(":000A:", 103), 2 + kPages);
        QCOMPARE(test::count(f.db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 2008"), 2 + 2 + kPages);
    }

    // Trashed folders and pages are not in the access lists: not in the tree or a folder's pages,
    // and no list to show; a grant of a subtree gives them its list too (uncounted), so that they
    // come back with the access the subtree has now. Their marks cleared, they are listed again.
    void trashedRowsAreNotListed() {
        Fixture f;
        QVERIFY(f.open(test::dialect()));
        test::World world(f.db);
        QVERIFY(world.setTrashed({103}, {1013, 1015}));
        QVERIFY(world.setTrashed({}, {1009}));
        const auto pagesOf = [&](int folderId) {
            QVector<PageRef> pages;
            QList<int> ids;
            if (!listFolderPages(f.db, folderId, &pages))
                return QList<int>{-1};
            for (const PageRef& p : pages)
                ids << p.pageId;
            std::sort(ids.begin(), ids.end());
            return ids;
        };
        FolderTree tree = FolderTree::build(FolderTree::loadFolders(f.db));
        QVERIFY(tree.contains(102) && !tree.contains(103));
        QCOMPARE(pagesOf(102), QList<int>{1011});
        QCOMPARE(pagesOf(103), QList<int>{});
        QVERIFY(!f.lists.folderSecurity(103));
        QVERIFY(!f.lists.pageSecurity(1009));
        QCOMPARE(f.lists.grantPages({1009, 1011}, sales), 1);
        const auto count = f.lists.grantSubtree(tree, 101, sales);
        QVERIFY(count);
        QCOMPARE(count->folders, 2);
        QCOMPARE(count->pages, 3);
        QCOMPARE(test::count(f.db, "SELECT COUNT(*) FROM pages WHERE SECURITY = ':000A:'"), 6);
        QCOMPARE(test::count(f.db, "SELECT COUNT(*) FROM folders WHERE ID = 103 AND SECURITY = ':000A:'"), 1);

        QVERIFY(world.setTrashed({103}, {1009, 1013, 1015}, false));
        tree = FolderTree::build(FolderTree::loadFolders(f.db));
        QVERIFY(tree.contains(103));
        QCOMPARE(pagesOf(102), (QList<int>{1009, 1011}));
        QCOMPARE(pagesOf(103), (QList<int>{1013, 1015}));
        QCOMPARE(f.lists.folderSecurity(103)->toString(), QString(":000A:"));
        QCOMPARE(f.lists.pageSecurity(1009)->toString(), QString(":000A:"));
    }

    void grantFolderAndPages() {
        const QString dialect = test::dialect();
        Fixture f;
        QVERIFY(f.open(dialect));
        QVERIFY(f.lists.grantFolder(201, sales));
        QVERIFY(!f.lists.grantFolder(999, sales));
        QCOMPARE(f.lists.folderSecurity(201)->toString(), QString(":000A:"));
        QVERIFY(!f.lists.folderSecurity(999));
        // Its drawer is closed to the group, so the folder stays out of the tree.
        QVERIFY(f.visibleFolders(":000A:").isEmpty());
        QVERIFY(f.lists.grantFolder(200, sales));
        QCOMPARE(f.visibleFolders(":000A:"), (QStringList{"Sales2", "Sales2/Deals"}));

        // Selected pages only; a page gone meanwhile is skipped.
        QCOMPARE(f.lists.grantPages({1011, 4242}, sales), 1);
        QCOMPARE(f.lists.pageSecurity(1011)->toString(), QString(":000A:"));
        QCOMPARE(f.lists.pageSecurity(1009)->toString(), QString(":0001:"));
        QCOMPARE(f.visiblePages(":000A:", 102), 1);
        QCOMPARE(test::count(f.db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 2008"), 1);
        QCOMPARE(test::count(f.db,
                             "SELECT COUNT(*) FROM audit_ WHERE OpCode = 2007 AND ObjectName = 'Deals' AND "
                             "ObjectID = 201"),
                 1);
    }
};

// What the status line says after a grant, without a database.
class TstGrantText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void grantText_data() {
        QTest::addColumn<int>("folders");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QString>("text");
        QTest::newRow("a folder") << 1 << 0 << QStringList{"Sales"}
                                  << "Access granted to 1 object(s) (1 folder(s), 0 page(s)) for: Sales";
        QTest::newRow("pages") << 0 << 3 << QStringList{"Admins", "Sales"}
                               << "Access granted to 3 object(s) (0 folder(s), 3 page(s)) for: Admins, Sales";
        QTest::newRow("a subtree, revoked")
            << 4 << 8 << QStringList{}
            << "Access granted to 12 object(s) (4 folder(s), 8 page(s)) for: no group";
    }
    void grantText() {
        QFETCH(int, folders);
        QFETCH(int, pages);
        QFETCH(QStringList, groups);
        QFETCH(QString, text);
        QCOMPARE(orvo::admin::grantText({folders, pages}, groups), text);
    }
};

ORVO_TEST_MAIN(TstAdminAccess, TstGrantText)
#include "tst_admin_access.moc"
