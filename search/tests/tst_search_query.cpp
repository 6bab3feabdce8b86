/*
 * Tests the column search: `buildSearchStatement` turns dialog conditions into SQL with bound
 * values, and `buildCustomStatement` wraps a typed condition. Both are run by `runSearch` or
 * `execSearch` under the user's view rights. `fill` creates three groups, eight pages with names,
 * keywords, dates and group lists, and three folders. Every database test is repeated for each
 * dialect row, and `ids` maps a failed run to {-1}. `TstSearchConditions` checks on SQLite alone
 * how dialog rows are joined, how the readable condition text reads, and which conditions are
 * refused.
 */
#include "audit.h"
#include "db_engine.h"
#include "rights.h"
#include "search_query.h"
#include "test_env.h"
#include "test_main.h"
#include "world.h"

#include <QLocale>
#include <QSqlQuery>
#include <QTest>

using namespace orvo;

Q_DECLARE_METATYPE(QList<SearchCondition>)
Q_DECLARE_METATYPE(SearchTarget)

namespace {

// The joiner links this condition to the next one; Or is the default.
SearchCondition cond(SearchField field, SearchOp op, const QString& value,
                     SearchJoiner j = SearchJoiner::Or) {
    return SearchCondition{field, op, value, j};
}

// Groups: 1 may view pages and folders, 2 may view folders only, 3 may view pages but the user is
// not in it.
constexpr int kViewFolder = 1 << right::ViewFolder;
constexpr int kViewPage = 1 << right::ViewPage;
// The user is in groups 1 and 2. A page listed only under :0002: stays hidden (group 2 views
// folders only), and one under :0003: alone stays hidden (the user is not in it).
const QString kUserGroups = QStringLiteral(":0001:0002:");

bool fill(DbEngine& db) {
    test::World world(db);
    if (!world.addGroup(1, "one", kViewFolder | kViewPage) || !world.addGroup(2, "two", kViewFolder) ||
        !world.addGroup(3, "three", kViewPage | kViewFolder))
        return false;
    QSqlQuery q = db.query();
    struct Row {
        int id;
        const char* name;
        const char* keywords;
        QDateTime date;
        const char* security;
    };
    // Page 1's date has a time of day, so an equality on 1/1/00 finds it only if dates compare as
    // days.
    const QDateTime jan1(QDate(2000, 1, 1), QTime(15, 30));
    const QDateTime jan2(QDate(2000, 1, 2), QTime(0, 0));
    // Visible pages are 1, 2, 3, 5, 6 and 7; page 5 is seen through group 1 and page 7 through
    // group 1 despite also naming 3.
    const QList<Row> pages{
        {1, "Invoice 1", "tax", jan1, ":0001:"},      {2, "Invoice 2", "", jan2, ":0001:"},
        {3, "O'Brien letter", "post", {}, ":0001:"},  {4, "Invoice secret", "tax", jan1, ":0003:"},
        {5, "100% done", "", {}, ":0002:0001:"},      {6, "1000 done", "", {}, ":0001:"},
        {7, "Invoice shared", "", {}, ":0003:0001:"}, {8, "Invoice folders only", "tax", {}, ":0002:"},
    };
    for (const Row& r : pages)
        if (!execBound(q,
                       "INSERT INTO pages (PAGEID, FolderID, OrvName, Keywords, UserDate1, SECURITY) VALUES "
                       "(?, 10, ?, ?, ?, ?)",
                       {r.id, r.name,
                        *r.keywords ? QVariant(r.keywords) : QVariant(QMetaType(QMetaType::QString)),
                        r.date.isValid() ? QVariant(r.date) : QVariant(QMetaType(QMetaType::QDateTime)),
                        r.security}))
            return false;
    // Folder 10 is seen through group 2 and folder 12 through group 1, while folder 11 (group 3)
    // stays hidden; the doubled quote stores "Ann's".
    return q.exec("INSERT INTO folders (ID, ParentID, OrvName, Keywords, SECURITY) VALUES "
                  "(10, 0, 'Invoices', 'tax', ':0002:'), (11, 10, 'Invoices hidden', 'tax', ':0003:'), "
                  "(12, 10, 'Ann''s', 'tax', ':0001:')");
}

// A failed search becomes {-1}, never equal to any expected list.
QList<int> ids(const std::optional<QList<SearchHit>>& hits) {
    if (!hits)
        return {-1};
    QList<int> out;
    for (const SearchHit& h : *hits)
        out << h.id;
    return out;
}

} // namespace

// Searches: the conditions joined as the dialog's rows join them, values bound so that any
// character finds what holds it, dates compared as days, and never a row the user may not view.
class TstSearchQuery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }
    // US English makes "1/2/00" read as month/day/year, that is January 2.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void pagesFound_data() {
        QTest::addColumn<QList<SearchCondition>>("conditions");
        QTest::addColumn<QList<int>>("found");
        const auto And = SearchJoiner::And;
        // Names starting "Invoice" are pages 1, 2, 4, 7 and 8; 4 and 8 are hidden.
        QTest::newRow("prefix, by name, visible only")
            << QList{cond(SearchField::Name, SearchOp::StartingWith, "Invoice")} << QList{1, 2, 7};
        // Pattern matches keep case, so "iNVOICE" finds nothing.
        QTest::newRow("a pattern keeps case, as group lists do")
            << QList{cond(SearchField::Name, SearchOp::StartingWith, "iNVOICE")} << QList<int>{};
        QTest::newRow("a quote in the value")
            << QList{cond(SearchField::Name, SearchOp::Equal, "O'Brien letter")} << QList{3};
        QTest::newRow("a quote contained")
            << QList{cond(SearchField::Name, SearchOp::Containing, "'B")} << QList{3};
        // Were % a wildcard, "1000 done" (page 6) would match too.
        QTest::newRow("% is a character")
            << QList{cond(SearchField::Name, SearchOp::StartingWith, "100%")} << QList{5};
        // Were _ a wildcard, "1000 done" would match through "0 d"; no name holds "0_d" literally.
        QTest::newRow("_ is a character")
            << QList{cond(SearchField::Name, SearchOp::Containing, "0_d")} << QList<int>{};
        // The empty value compares with NULL, and = NULL is never true in SQL, so even pages with
        // no keywords are not found.
        QTest::newRow("empty value matches nothing")
            << QList{cond(SearchField::Keywords, SearchOp::Equal, "")} << QList<int>{};
        // The name finds only hidden page 4, and tax finds 1, 4 and 8, of which only 1 is visible.
        QTest::newRow("OR never lets an invisible row through")
            << QList{cond(SearchField::Name, SearchOp::Equal, "Invoice secret"),
                     cond(SearchField::Keywords, SearchOp::Equal, "tax")}
            << QList{1};
        // Invoice-named pages with tax are 1, 4 and 8; only 1 is visible.
        QTest::newRow("AND") << QList{cond(SearchField::Name, SearchOp::StartingWith, "Invoice", And),
                                      cond(SearchField::Keywords, SearchOp::Equal, "tax")}
                             << QList{1};
        // Page 1 at 15:30 on January 1 matches; page 4 matches too but is hidden.
        QTest::newRow("a day, whatever the hour")
            << QList{cond(SearchField::Date, SearchOp::Equal, "1/1/00")} << QList{1};
        // Page 1's 15:30 is not "after" the day it falls on, so only page 2 remains; pages with no
        // date never match.
        QTest::newRow("after a day") << QList{cond(SearchField::Date, SearchOp::Greater, "1/1/00")}
                                     << QList{2};
        // The ISO form is read as well; pages 1 and 2 fall on or before January 2.
        QTest::newRow("up to a day, ISO")
            << QList{cond(SearchField::Date, SearchOp::LessOrEqual, "2000-01-02")} << QList{1, 2};
        QTest::newRow("before a day") << QList{cond(SearchField::Date, SearchOp::Less, "1/2/00")} << QList{1};
        QTest::newRow("from a day") << QList{cond(SearchField::Date, SearchOp::GreaterOrEqual, "1/2/00")}
                                    << QList{2};
    }
    void pagesFound() {
        const QString dialect = test::dialect();
        QFETCH(QList<SearchCondition>, conditions);
        QFETCH(QList<int>, found);
        test::TestEnv env;
        DbEngine db("search-pages");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(fill(db));
        // Rights are read from the groups in the database for groups 1 and 2.
        const RightsMap rights = RightsMap::FillUserGroupsACLMap(db, kUserGroups);
        const SearchStatement s = buildSearchStatement(db, rights, SearchTarget::Pages, conditions);
        QVERIFY2(s.ok(), qPrintable(s.error));
        QCOMPARE(ids(runSearch(db, s)), found);
    }

    // Tables of an owner: the statements name them with the prefix, the visibility too.
    void ownersTables() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("search-owner");
        // Opens the tables under an owner prefix, which the statements and the visibility filter
        // must both carry.
        QVERIFY(env.openFresh(db, dialect, "ADMIN."));
        QVERIFY(test::World(db).addGroup(1, "one", kViewPage));
        QSqlQuery q = db.query();
        QVERIFY(q.exec(
            QStringLiteral("INSERT INTO %1 (PAGEID, FolderID, OrvName, SECURITY) VALUES (1, 10, 'Invoice', "
                           "':0001:'), (2, 10, 'Invoice hidden', ':0002:')")
                .arg(db.table("pages"))));
        const RightsMap rights = RightsMap::FillUserGroupsACLMap(db, ":0001:");
        // The second list ORs in an empty keyword condition, which matches nothing, so both lists
        // find page 1 alone; page 2's group 2 is not the user's.
        for (const QList<SearchCondition>& c : {QList{cond(SearchField::Name, SearchOp::Equal, "Invoice")},
                                                QList{cond(SearchField::Name, SearchOp::StartingWith, "Inv"),
                                                      cond(SearchField::Keywords, SearchOp::Equal, "")}})
            QCOMPARE(ids(runSearch(db, buildSearchStatement(db, rights, SearchTarget::Pages, c))),
                     QList<int>{1});
    }

    void foldersFound() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("search-folders");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(fill(db));
        const RightsMap rights = RightsMap::FillUserGroupsACLMap(db, kUserGroups);
        const auto search = [&](const QList<SearchCondition>& c) {
            return runSearch(db, buildSearchStatement(db, rights, SearchTarget::Folders, c));
        };
        const auto hits = search({cond(SearchField::Keywords, SearchOp::Equal, "tax")});
        // Folders 10 and 12 hold tax and are visible, and they are expected in this order; folder
        // 11 is hidden.
        QCOMPARE(ids(hits), (QList<int>{12, 10}));
        // `folderId` holds the parent: 0 for folder 10 and 10 for folder 12.
        QCOMPARE(hits->at(1).folderId, 0);
        QCOMPARE(hits->at(0).folderId, 10);
        QCOMPARE(ids(search({cond(SearchField::Name, SearchOp::Equal, "Ann's")})), QList<int>{12});
        // Only folder 11's name holds "hidden", and its group 3 is not the user's.
        QCOMPARE(ids(search({cond(SearchField::Name, SearchOp::Containing, "hidden")})), QList<int>{});
        // Group tokens in the filter text are never taken for placeholders, whatever follows a pattern.
        test::World world(db);
        QVERIFY(world.addGroup(42, "forty-two", kViewFolder));
        QVERIFY(world.addFolder(13, 0, "Inv 42", ":002A:"));
        // The user's list holds lettered tokens such as 002A, which must be read as groups rather
        // than as bound-value placeholders; folder 13 names only that token.
        const RightsMap lettered = RightsMap::FillUserGroupsACLMap(db, ":0007:002A:0085:");
        QCOMPARE(ids(runSearch(
                     db, buildSearchStatement(db, lettered, SearchTarget::Folders,
                                              {cond(SearchField::Name, SearchOp::StartingWith, "Inv")}))),
                 QList<int>{13});
    }

    // A user none of whose groups may view gets an empty result, not a failed statement.
    void nothingVisibleFindsNothing() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("search-none");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(fill(db));
        // Group 2 views folders but not pages, so the page search has nothing to show.
        const RightsMap rights = RightsMap::FillUserGroupsACLMap(db, ":0002:");
        const auto pages =
            runSearch(db, buildSearchStatement(db, rights, SearchTarget::Pages,
                                               {cond(SearchField::Keywords, SearchOp::Equal, "tax")}));
        // The search still succeeds; an empty list, not nullopt.
        QVERIFY(pages);
        QCOMPARE(ids(pages), QList<int>{});
        // Group 9 does not exist, so no folder is visible, yet the statement must still run.
        const RightsMap nobody = RightsMap::FillUserGroupsACLMap(db, ":0009:");
        const auto folders =
            runSearch(db, buildSearchStatement(db, nobody, SearchTarget::Folders,
                                               {cond(SearchField::Keywords, SearchOp::Equal, "tax")}));
        QVERIFY(folders);
        QCOMPARE(ids(folders), QList<int>{});
    }

    // The visibility follows every change of a page's group list, of the page and of the groups,
    // whoever makes it.
    void visibilityFollowsGroupLists() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("search-lists");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(fill(db));
        const auto visible = [&](const QString& userGroups) {
            const RightsMap rights = RightsMap::FillUserGroupsACLMap(db, userGroups);
            return ids(runSearch(
                db, buildSearchStatement(db, rights, SearchTarget::Pages,
                                         {cond(SearchField::Name, SearchOp::StartingWith, "Invoice")})));
        };
        QSqlQuery q = db.query();
        // Changes made by plain SQL, outside the search code: page 4 moves into group 1, page 1
        // into group 3, and page 2 is deleted.
        QVERIFY(q.exec("UPDATE pages SET SECURITY = ':0001:' WHERE PAGEID = 4"));
        QVERIFY(q.exec("UPDATE pages SET SECURITY = ':0003:' WHERE PAGEID = 1"));
        QVERIFY(q.exec("DELETE FROM pages WHERE PAGEID = 2"));
        // Only Invoice pages 4 and 7 are now visible to groups 1 and 2.
        QCOMPARE(visible(kUserGroups), (QList<int>{4, 7}));
        // A group made after the lists that name it.
        QVERIFY(
            q.exec("INSERT INTO pages (PAGEID, FolderID, OrvName, SECURITY) VALUES (9, 10, 'Invoice new', "
                   "':0004:')"));
        // Group 4 is created after page 9 names it; the next search must already see it.
        QVERIFY(test::World(db).addGroup(4, "four", kViewPage));
        // Only page 9 lists group 4, so a user in group 4 alone finds just that page.
        QCOMPARE(visible(":0004:"), QList<int>{9});
    }

    // Trashed pages and folders are never found, by the dialog's conditions, a name alone (looked
    // up by name first) or a condition of one's own; their marks cleared, they are again.
    void trashedRowsAreNotFound_data() {
        QTest::addColumn<SearchTarget>("target");
        QTest::addColumn<QList<SearchCondition>>("conditions");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QList<int>>("trashedFolders");
        QTest::addColumn<QList<int>>("trashedPages");
        QTest::addColumn<QList<int>>("live");
        QTest::addColumn<QList<int>>("restored");
        const auto byName = QList{cond(SearchField::Name, SearchOp::StartingWith, "Invoice")};
        // Trashing page 1 leaves 2 and 7 found; restoring it brings all three back.
        QTest::newRow("pages by a prefix") << SearchTarget::Pages << byName << QString() << QList<int>{}
                                           << QList{1} << QList{2, 7} << QList{1, 2, 7};
        // An exact name finds the page only while it is not trashed.
        QTest::newRow("a page by its name alone")
            << SearchTarget::Pages << QList{cond(SearchField::Name, SearchOp::Equal, "Invoice 2")}
            << QString() << QList<int>{} << QList{2} << QList<int>{} << QList{2};
        // A typed condition gets the same trash filter: tax matches page 1, then nothing while it
        // is trashed.
        QTest::newRow("pages by a condition of one's own")
            << SearchTarget::Pages << QList<SearchCondition>{} << QStringLiteral("Keywords = 'tax'")
            << QList<int>{} << QList{1} << QList<int>{} << QList{1};
        // Trashing folder 12 leaves folder 10; restored, both return in the order foldersFound
        // also expects.
        QTest::newRow("folders") << SearchTarget::Folders
                                 << QList{cond(SearchField::Keywords, SearchOp::Equal, "tax")} << QString()
                                 << QList{12} << QList<int>{} << QList{10} << QList{12, 10};
        // The custom query's ORDER BY 1 sorts folder ids ascending, hence 10 then 12.
        QTest::newRow("folders by a condition of one's own")
            << SearchTarget::Folders << QList<SearchCondition>{} << QStringLiteral("Keywords = 'tax'")
            << QList{12} << QList<int>{} << QList{10} << QList{10, 12};
    }
    void trashedRowsAreNotFound() {
        QFETCH(SearchTarget, target);
        QFETCH(QList<SearchCondition>, conditions);
        QFETCH(QString, custom);
        QFETCH(QList<int>, trashedFolders);
        QFETCH(QList<int>, trashedPages);
        QFETCH(QList<int>, live);
        QFETCH(QList<int>, restored);
        test::TestEnv env;
        DbEngine db("search-trash");
        QVERIFY(env.openFresh(db, test::dialect()));
        QVERIFY(fill(db));
        const RightsMap rights = RightsMap::FillUserGroupsACLMap(db, kUserGroups);
        // An empty custom text uses the dialog conditions; otherwise the typed condition is run
        // ordered by its first column.
        const auto found = [&] {
            if (custom.isEmpty())
                return ids(runSearch(db, buildSearchStatement(db, rights, target, conditions)));
            QSqlQuery q = db.query();
            QList<int> out;
            // A statement that fails to run yields {-1}, so it never matches an expected list.
            if (!execSearch(q, buildCustomStatement(db, rights, target, custom + " ORDER BY 1")))
                return QList<int>{-1};
            while (q.next())
                out << q.value(0).toInt();
            return out;
        };
        test::World world(db);
        // Marks the given folders and pages as trashed; the false argument below clears the marks
        // again.
        QVERIFY(world.setTrashed(trashedFolders, trashedPages));
        QCOMPARE(found(), live);
        QVERIFY(world.setTrashed(trashedFolders, trashedPages, false));
        QCOMPARE(found(), restored);
    }

    void customConditionKeepsTheFilter() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("search-custom");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(fill(db));
        const RightsMap rights = RightsMap::FillUserGroupsACLMap(db, kUserGroups);
        const SearchStatement s = buildCustomStatement(db, rights, SearchTarget::Pages,
                                                       "Keywords = 'tax' OR PAGEID = 4 ORDER BY PAGEID DESC");
        // The typed ORDER BY is kept at the very end of the statement.
        QVERIFY(s.sql.endsWith(" ORDER BY PAGEID DESC"));
        QSqlQuery q = db.query();
        QVERIFY(execSearch(q, s));
        QList<int> found;
        while (q.next())
            found << q.value(0).toInt();
        // Descending order has only one visible row to sort: page 1.
        QCOMPARE(found, QList<int>{1});
        // A condition true for every row returns all visible folders, 10 and 12; they are sorted
        // because no order is given.
        const SearchStatement f = buildCustomStatement(db, rights, SearchTarget::Folders, "1 = 1");
        QVERIFY(execSearch(q, f));
        found.clear();
        while (q.next())
            found << q.value(0).toInt();
        std::sort(found.begin(), found.end());
        QCOMPARE(found, (QList<int>{10, 12}));
    }

    void auditKeepsTheReadableConditions() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("search-audit");
        QVERIFY(env.openFresh(db, dialect));
        AuditTrail trail;
        QVERIFY(trail.open(&db));
        trail.setUser(7, "ann");
        // Empty rights: the search is audited all the same.
        const RightsMap rights;
        const QString longName(300, 'x');
        auditSearch(trail, buildSearchStatement(db, rights, SearchTarget::Pages,
                                                {cond(SearchField::Name, SearchOp::Equal, "O'Brien")}));
        auditSearch(trail, buildSearchStatement(db, rights, SearchTarget::Folders,
                                                {cond(SearchField::Name, SearchOp::Equal, longName)}));
        QSqlQuery q = db.query();
        // Ordered by op code, so the page search (30) comes before the folder search (31).
        QVERIFY(q.exec("SELECT OpCode, OpDescription, ObjectType, SourcePath FROM audit_ ORDER BY OpCode"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 30);
        QCOMPARE(q.value(1).toString(), QString("SEARCHDOCUMENTS"));
        QCOMPARE(q.value(2).toString(), QString("DOCUMENT"));
        // The readable text keeps the quote as typed.
        QCOMPARE(q.value(3).toString(), QString("OrvName = 'O'Brien'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 31);
        QCOMPARE(q.value(1).toString(), QString("SEARCH FOLDERS"));
        QCOMPARE(q.value(2).toString(), QString("FOLDER"));
        // The record keeps only the first 255 characters of the condition text.
        QCOMPARE(q.value(3).toString(), ("OrvName = '" + longName).left(255));
    }
};

// The conditions as the dialog's rows give them, read and refused, on SQLite.
class TstSearchConditions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // US date order, as in `TstSearchQuery`.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The four rows' texts ("" for a row left out) and the joiners after rows 1 to 3.
    void joiningRows_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<SearchJoiner>>("joiners");
        QTest::addColumn<QString>("joined");
        const auto OR = SearchJoiner::Or;
        const auto AND = SearchJoiner::And;
        // Only row 2 is filled: its OR is dropped and the text ends in a blank.
        QTest::newRow("one row: its trailing joiner goes, the blank before it stays")
            << QStringList{"", "OrvName LIKE '%inv%'", "", ""} << QList{OR, OR, OR}
            << QString("OrvName LIKE '%inv%' ");
        QTest::newRow("two rows joined by OR")
            << QStringList{"UserDate1 >= '01/01/2000'", "OrvName LIKE 'A%'", "", ""} << QList{OR, OR, OR}
            << QString("UserDate1 >= '01/01/2000' OR  OrvName LIKE 'A%' ");
        // Row 2 is left out, and row 1's AND still joins it to row 3, with the empty row adding
        // blanks between them.
        QTest::newRow("row 1's AND joins it to row 3")
            << QStringList{"A = '1'", "", "C = '3'", ""} << QList{AND, OR, OR}
            << QString("A = '1' AND   C = '3' ");
        // Row 2 is the last filled row, so its AND is dropped as an OR would be.
        QTest::newRow("a trailing AND goes too") << QStringList{"A = '1'", "B = '2'", "", ""}
                                                 << QList{OR, AND, OR} << QString("A = '1' OR  B = '2' ");
        // Three joiners go between four rows; nothing follows the last row, not even a blank.
        QTest::newRow("the last row has no joiner")
            << QStringList{"A = '1'", "B = '2'", "C = '3'", "D = '4'"} << QList{AND, OR, AND}
            << QString("A = '1' AND  B = '2' OR  C = '3' AND  D = '4'");
        // A lone last row yields its text with no joiner and no blank.
        QTest::newRow("last row alone") << QStringList{"", "", "", "Keywords = NULL"} << QList{AND, AND, AND}
                                        << QString("Keywords = NULL");
    }
    void joiningRows() {
        QFETCH(QStringList, texts);
        QFETCH(QList<SearchJoiner>, joiners);
        QFETCH(QString, joined);
        QCOMPARE(joinConditionTexts(texts, joiners), joined);
    }

    void readableConditions_data() {
        QTest::addColumn<QList<SearchCondition>>("conditions");
        QTest::addColumn<QString>("text");
        // Containing becomes a LIKE with % on both sides of the value.
        QTest::newRow("containing") << QList{cond(SearchField::Name, SearchOp::Containing, "inv")}
                                    << QString("OrvName LIKE '%inv%'");
        // An empty value is written as = NULL, and the AND of the first condition joins it.
        QTest::newRow("empty value compares with NULL")
            << QList{cond(SearchField::Name, SearchOp::StartingWith, "A", SearchJoiner::And),
                     cond(SearchField::Keywords, SearchOp::Equal, "")}
            << QString("OrvName LIKE 'A%' AND  Keywords = NULL");
        // An empty Containing value drops the LIKE and compares with NULL as well.
        QTest::newRow("empty pattern compares with NULL too")
            << QList{cond(SearchField::Description, SearchOp::Containing, "")}
            << QString("Description = NULL");
        // The readable text keeps the date as typed, not reformatted, and the quote not doubled.
        QTest::newRow("values as typed, quotes and all")
            << QList{cond(SearchField::Date, SearchOp::GreaterOrEqual, "1/1/00"),
                     cond(SearchField::Description, SearchOp::Less, "O'Brien")}
            << QString("UserDate1 >= '1/1/00' OR  Description < 'O'Brien'");
    }
    void readableConditions() {
        QFETCH(QList<SearchCondition>, conditions);
        QFETCH(QString, text);
        test::TestEnv env;
        DbEngine db("search-text");
        QVERIFY(env.openFresh(db, "sqlite"));
        const SearchStatement s = buildSearchStatement(db, RightsMap::build({{1, kViewPage}}, ":0001:"),
                                                       SearchTarget::Pages, conditions);
        QVERIFY2(s.ok(), qPrintable(s.error));
        QCOMPARE(s.conditionText, text);
        // The value is bound, so it never appears in the SQL text.
        QVERIFY(!s.sql.contains("O'Brien"));
    }

    void refusedConditions_data() {
        QTest::addColumn<QList<SearchCondition>>("conditions");
        // A search with no conditions is refused.
        QTest::newRow("none") << QList<SearchCondition>{};
        // A date that cannot be read is refused rather than matching nothing.
        QTest::newRow("a date that is no date") << QList{cond(SearchField::Date, SearchOp::Equal, "soon")};
        // Pattern operators do not apply to dates.
        QTest::newRow("a date by pattern")
            << QList{cond(SearchField::Date, SearchOp::StartingWith, "1/1/00")};
    }
    void refusedConditions() {
        QFETCH(QList<SearchCondition>, conditions);
        test::TestEnv env;
        DbEngine db("search-refused");
        QVERIFY(env.openFresh(db, "sqlite"));
        const SearchStatement s = buildSearchStatement(db, RightsMap(), SearchTarget::Pages, conditions);
        QVERIFY(!s.ok());
        QVERIFY(!s.error.isEmpty());
        // A refused statement carries an error message and no SQL to run.
        QVERIFY(s.sql.isEmpty());
    }
};

ORVO_TEST_GUILESS_MAIN(TstSearchQuery, TstSearchConditions)
#include "tst_search_query.moc"
