#include "access_alert.h"
#include "rights.h"
#include "schema.h"
#include "test_env.h"
#include "test_main.h"
#include "world.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace orvo;

// Group lists, rights maps, global and object rights, the visibility clause and the commands
// that depend on rights.
class TstRights : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // How a stored list reads: odd lists are not refused, their odd entries name no group.
    void groupListParsing_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("tokens");
        QTest::newRow("two") << ":0001:000A:" << QStringList{"0001", "000A"};
        QTest::newRow("one") << ":0001:" << QStringList{"0001"};
        QTest::newRow("colon only") << ":" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("blanks around") << "  :0001:  " << QStringList{"0001"};
        QTest::newRow("without closing colon") << ":0001:0002" << QStringList{"0001", "0002"}; // 10/5 = 2
        QTest::newRow("cut short") << ":0001:00" << QStringList{"0001", "00"}; // 8/5 rounds to 2
        QTest::newRow("cut shorter") << ":0001:0" << QStringList{"0001"};      // 7/5 rounds to 1
        QTest::newRow("repeated") << ":0003:0003:" << QStringList{"0003", "0003"};
        QTest::newRow("blank inside") << ": 001:" << QStringList{" 001"};
        QTest::newRow("no leading colon") << "0001:0002:" << QStringList{"001:", "002:"};
        QTest::newRow("not a number") << ":ZZZZ:x:" << QStringList{"ZZZZ", "x:"};
    }
    void groupListParsing() {
        QFETCH(QString, list);
        QFETCH(QStringList, tokens);
        QCOMPARE(GroupList::parse(list).tokens(), tokens);
    }

    void tokens() {
        QCOMPARE(GroupList::tokenFor(10), QString("000A"));
        QCOMPARE(GroupList::tokenFor(65535), QString("FFFF"));
        QCOMPARE(GroupList::of({1, 10}).toString(), QString(":0001:000A:"));
        QCOMPARE(GroupList::of({}).toString(), QString(":"));
        QCOMPARE(GroupList::groupOf("00aF"), 0xAF);
        QVERIFY(!GroupList::groupOf("00G1"));
        QVERIFY(!GroupList::groupOf("001"));
        QVERIFY(!GroupList::groupOf(" 001"));
        QVERIFY(!GroupList::groupOf("1'--"));
        QVERIFY(GroupList::parse(":0001:000A:").names(10));
        QVERIFY(!GroupList::parse(":0001:000a:").names(10)); // a lower-case token names no group
        QVERIFY(!GroupList::parse(":0001:").names(2));
        QVERIFY(IsBitOn(1 << 8, 8));
        QVERIFY(IsBitOn(1, 32)); // bits count modulo 32
        QVERIFY(!IsBitOn(0xFFFFFF, 24));
    }

    // Object rights: the masks of the entries the object's list and the user's list have in
    // common, compared as they are written.
    void objectRightsByCommonEntries_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("object");
        QTest::addColumn<int>("rights");
        // Group 1 may view pages (bit 8), group 2 create folders (bit 1), group 10 delete them (bit 2).
        const struct {
            const char* name;
            const char* user;
            const char* object;
            int rights;
        } rows[] = {
            {"one in common", ":0001:0002:", ":0003:0001:", 1 << 8},
            {"both in common", ":0001:0002:", ":0002:0001:", (1 << 8) | (1 << 1)},
            {"none in common", ":0001:", ":0002:", 0},
            {"repeated", ":0001:0001:", ":0001:0001:0001:", 1 << 8},
            {"blanks around", " :0001: ", "  :0001:", 1 << 8},
            {"object empty", ":0001:", "", 0},
            {"object colon only", ":0001:", ":", 0},
            {"user empty", "", ":0001:", 0},
            {"case differs", ":000A:", ":000a:", 0},
            {"lower case on both", ":000a:", ":000a:", 1 << 2},
            {"cut entry on both", ":0002:01", ":01", 0},
            {"not a number on both", ":ZZZZ:0002:", ":ZZZZ:", 0},
            {"blank inside on both", ":000A: 00A:", ": 00A:", 1 << 2}, // the entry's digits read as 10
            {"group not in GROUPS", ":0007:", ":0007:", 0},
        };
        for (const auto& r : rows)
            QTest::newRow(r.name) << QString(r.user) << QString(r.object) << r.rights;
    }
    void objectRightsByCommonEntries() {
        QFETCH(QString, user);
        QFETCH(QString, object);
        QFETCH(int, rights);
        const RightsMap map = RightsMap::build({{2, 1 << 1}, {1, 1 << 8}, {10, 1 << 2}}, user);
        QCOMPARE(map.objectRights(object), rights);
    }

    void globalRights() {
        // Group 9 exists but the user is not in it; group 7 is not in GROUPS.
        const RightsMap map =
            RightsMap::build({{2, 1 << 1}, {1, 1 << 8}, {9, 0xFFFFFF}}, " :0001:0002:0007: ");
        QCOMPARE(map.pairs().size(), 2);     // group 7 is not in GROUPS
        QCOMPARE(map.pairs()[0].groupId, 2); // in table order
        QCOMPARE(map.globalRights(), (1 << 1) | (1 << 8));
        QCOMPARE(map.GetGroupACL("0001"), 1 << 8);
        QCOMPARE(map.GetGroupACL("0001:rest"), 1 << 8); // the token that starts the argument
        QCOMPARE(map.GetGroupACL("0007"), 0);
        QCOMPARE(map.GetGroupACL("0009"), 0);
        QCOMPARE(RightsMap::build({{1, 1}}, "").globalRights(), 0);
        QCOMPARE(RightsMap().objectRights(":0001:"), 0);
    }

    void viewFilterText() {
        const RightsMap map = RightsMap::build({{1, 1}, {2, 1}}, ":0001:0002:");
        QCOMPARE(map.GetViewFilter(" SECURITY ", 0),
                 QString("(   SECURITY  LIKE '%:0001:%' OR   SECURITY  LIKE '%:0002:%' )"));
        QCOMPARE(map.GetViewFilter(" SECURITY ", 8), QString("( 1 = 0 )"));
        // A doctored list never puts anything but four hexadecimal digits into the text.
        const RightsMap doctored = RightsMap::build({{1, 1}}, ":0001:') OR 1=1 --:");
        QVERIFY(!doctored.GetViewFilter("SECURITY", 0).contains("OR 1=1"));
    }
    void accessAlertPage() {
        QTemporaryDir dir;
        const QString page =
            writeAccessAlert(dir.path(), "Not printed.", "Refused:", {"scan.tif", "a<b>.doc"}, false);
        QCOMPARE(page, dir.filePath("orvo_alrt.htm"));
        QFile f(page);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.endsWith("</p></body></html>\r\n"));
        const QList<QByteArray> lines = text.split('\n');
        QCOMPARE(lines.size(), 11); // six fixed lines, two per page, and the empty rest after the last CR LF
        QCOMPARE(lines[0], QByteArray("<html><head><meta charset=\"utf-8\"></head><body><p><img border=\"0\" "
                                      "src=\"smallsir.gif\" width=\"16\" "
                                      "height=\"16\"> <font color=\"#FF0000\">\r"));
        QCOMPARE(lines[1], QByteArray("Not printed.\r"));
        QCOMPARE(lines[3], QByteArray("Refused:\r"));
        QCOMPARE(lines[5], QByteArray("scan.tif\r"));
        QCOMPARE(lines[6], QByteArray("<br>\r"));
        QCOMPARE(lines[7], QByteArray("a&lt;b&gt;.doc\r"));
        f.close();
        writeAccessAlert(dir.path(), "A", "B", {}, true);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readLine(), QByteArray("<html><head><meta charset=\"utf-8\"></head><body><p "
                                          "align=\"right\">&nbsp;<font color=\"#FF0000\">\r\n"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 writeAccessAlert(dir.filePath("no/such"), "A", "B", {}, false));
    }
};

// The view filter's clause on both databases.
class TstRightsOnDatabases : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    void viewFilterSelectsTheRightRows() {
        test::TestEnv env;
        DbEngine db("rights-test");
        QVERIFY(env.openFresh(db, test::dialect()));
        test::World world(db);
        QVERIFY(world.addFolders({{1, 0, "a", ":0001:"},
                                  {2, 0, "b", ":0002:"},
                                  {3, 0, "c", ":0002:0001:"},
                                  {4, 0, "d", ":000a:"},
                                  {5, 0, "e", ":0003:"}}));
        QVERIFY(world.addGroup(1, "one", 1) && world.addGroup(2, "two", 256) && world.addGroup(10, "ten", 1));
        auto visible = [&](const QString& userGroups) {
            const RightsMap map = RightsMap::FillUserGroupsACLMap(db, userGroups);
            QList<int> ids;
            QSqlQuery s = db.query();
            if (!s.exec("SELECT ID FROM folders WHERE" + map.GetViewFilter(" SECURITY ", right::ViewFolder) +
                        " ORDER BY ID"))
                return QList<int>{-1};
            while (s.next())
                ids << s.value(0).toInt();
            return ids;
        };
        QCOMPARE(visible(":0001:0002:"), (QList<int>{1, 3}));
        QCOMPARE(visible(":0002:"), QList<int>{}); // group 2 lacks the bit: a valid clause, no rows
        QCOMPARE(visible(":000A:"), QList<int>{}); // "000a" in a stored list is not group 10
    }

    // A trashed folder and its sub-folder, trashed with it, are not in the tree the user sees;
    // their marks cleared, they are.
    void trashedFoldersAreLeftOutOfTheTree() {
        test::TestEnv env;
        DbEngine db("rights-test");
        QVERIFY(env.openFresh(db, test::dialect()));
        test::World world(db);
        QVERIFY(world.addGroup(1, "one", 1));
        QVERIFY(world.addFolders({{1, 0, "drawer", ":0001:"},
                                  {2, 1, "kept", ":0001:"},
                                  {3, 1, "trashed", ":0001:"},
                                  {4, 3, "below", ":0001:"}}));
        QVERIFY(world.setTrashed({3, 4}, {}));
        const RightsMap rights = RightsMap::FillUserGroupsACLMap(db, ":0001:");
        bool ok = false;
        const FolderTree tree = foldersWithRight(db, rights, right::ViewFolder, &ok);
        QVERIFY(ok);
        QCOMPARE(tree.size(), 2);
        QVERIFY(tree.contains(2) && !tree.contains(3) && !tree.contains(4));

        QVERIFY(world.setTrashed({3, 4}, {}, false));
        QCOMPARE(foldersWithRight(db, rights, right::ViewFolder).size(), 4);
    }
};

ORVO_TEST_GUILESS_MAIN(TstRights, TstRightsOnDatabases)
#include "tst_rights.moc"
