/*
 * Exercises the plug-in host's row reads, row writes and custom searches against a freshly built
 * database for each dialect, then the text helpers that build a search statement, check extra
 * column names and copy strings into bounded buffers. TstPluginQueries seeds four pages in one
 * folder through openWithPages. Page 13 carries a security mark that group 2 lacks, so the rights
 * map built for group 2 must keep that page out of every search. Each test reopens its own
 * environment and cleanup releases it, so no test sees another's rows. TstPluginRequestTexts keeps
 * no shared state: each data row builds its own SQLite database or buffer.
 */
#include "db_engine.h"
#include "plugin_host_records.h"
#include "plugin_host_search.h"
#include "rights.h"
#include "test_db.h"
#include "test_env.h"
#include "test_main.h"
#include "world.h"

#include <QSqlQuery>
#include <QTest>

using namespace orvo;

// What the plug-ins' requests read, write and search, without widgets, on both databases.
class TstPluginQueries : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Adds one data row per database dialect, so every test in this class runs once for each
    // dialect, and test::dialect() tells the running test which one it has.
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    void customSearchKeepsToTheFilter() {
        const QString dialect = test::dialect();
        openWithPages(dialect);
        const RightsMap rights = RightsMap::build({{2, 1 << right::ViewPage}}, ":0002:");
        // The sentinels are distinct so a failed comparison shows the stage that went wrong: -2
        // means the statement was refused, -1 means the query failed, and -3 means a row came from
        // outside folder 1.
        const auto run = [&](const QString& condition) {
            const auto s = customSearchStatement(*m_db, rights, SearchTarget::Pages, condition);
            if (!s)
                return QVector<int>{-2};
            const auto rows = customSearchRows(*m_db, *s);
            if (!rows)
                return QVector<int>{-1};
            QVector<int> ids;
            for (const CustomSearchRow& row : *rows) {
                if (row.folderId != 1)
                    return QVector<int>{-3};
                ids << row.id;
            }
            return ids;
        };
        // Page 13 also satisfies PAGEID < 14 but is missing from both results because group 2
        // cannot view it; descending by name gives a_2 (12) before a_1 (11).
        QCOMPARE(run("PAGEID < 14 ORDER BY OrvName DESC"), QVector<int>({12, 11}));
        QCOMPARE(run("PAGEID < 14 ORDER BY OrvName"), QVector<int>({11, 12}));
        // An OR reaches only as far as its parentheses.
        QCOMPARE(run("OrvName = 'hidden' OR 1 = 1 ORDER BY PAGEID"), QVector<int>({11, 12, 14}));
        // The doubled quote is an escaped quote inside the text, not the end of the text; no page
        // is named it's, so only the PAGEID = 11 side matches.
        QCOMPARE(run("OrvName = 'it''s' OR PAGEID = 11"), QVector<int>{11});
        // Nothing but the row's own columns: the text of the hidden page cannot be probed through
        // the visible ones, and what the table lacks is refused before it reaches the database.
        QSqlQuery q = m_db->query();
        // Gives hidden page 13 some body text, so a subquery that got through could reveal it by
        // matching on 'sec%'.
        QVERIFY(q.exec("INSERT INTO content_text (DOCID, PAGENO, BODY) VALUES (13, 1, 'secret')"));
        QCOMPARE(run("LinkPageID IN (SELECT DOCID FROM content_text WHERE BODY LIKE 'sec%')"),
                 QVector<int>{-2});
        QCOMPARE(run("EXISTS (SELECT 1 FROM content_text WHERE DOCID = 13 AND BODY LIKE 's%')"),
                 QVector<int>{-2});
        QCOMPARE(run("NoSuchColumn = 1"), QVector<int>{-2});
    }

    void rowsWithExtraColumns() {
        const QString dialect = test::dialect();
        openWithPages(dialect);
        // Extras come back as text, in the order asked for and matched in any case, so the NLinks
        // value 3 reads back as "3".
        const auto row = readRowInfo(*m_db, PropsKind::Page, 11, {"LinkPath", "nlinks"});
        QVERIFY(row);
        QCOMPARE(row->folderId, 1);
        QCOMPARE(row->props.name, QString("a_1"));
        QCOMPARE(row->extras, QStringList({"/somewhere", "3"}));
        // An unknown column makes the whole read fail rather than returning a partial row; so does
        // a page id with no row.
        QVERIFY(!readRowInfo(*m_db, PropsKind::Page, 11, {"NoSuchColumn"}));
        QVERIFY(!readRowInfo(*m_db, PropsKind::Page, 99, {}));

        // A column the site added for its own use is the plug-ins' to write.
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("ALTER TABLE pages ADD COLUMN InvoiceNo VARCHAR(20)"));
        // Fields in order: date, name, description, keywords. The test reads back the name, the
        // keywords and the date.
        const ObjectProps props{QDate(2026, 3, 4), "renamed", "described", "keyed"};
        QVERIFY(writeRowInfo(*m_db, PropsKind::Page, 11, props, {"InvoiceNo"}, {"R-17"}));
        const auto back = readRowInfo(*m_db, PropsKind::Page, 11, {"InvoiceNo"});
        QCOMPARE(back->props.name, QString("renamed"));
        QCOMPARE(back->props.keywords, QString("keyed"));
        QCOMPARE(back->props.date, QDate(2026, 3, 4));
        QCOMPARE(back->extras, QStringList({"R-17"}));
        // The key is not the plug-ins' to change, nor a column the table lacks; nothing is written then.
        QVERIFY(!writeRowInfo(*m_db, PropsKind::Page, 11, {QDate(), "again", "", ""}, {"pageid"}, {"5"}));
        QVERIFY(!writeRowInfo(*m_db, PropsKind::Page, 11, {QDate(), "again", "", ""}, {"Nope"}, {"5"}));
        QCOMPARE(readRowInfo(*m_db, PropsKind::Page, 11, {})->props.name, QString("renamed"));
        // A page id with no row makes the write fail.
        QVERIFY(!writeRowInfo(*m_db, PropsKind::Page, 99, props, {}, {}));
    }

    // The columns that place, link or guard a row are read but never written, in any spelling, and
    // a write naming one writes nothing at all.
    void guardedColumnsAreNotWritten_data() {
        // The names use mixed spellings (PAGEID, NLinks, security) to show that the guard ignores
        // case.
        QTest::addColumn<QString>("column");
        for (const char* column :
             {"LinkPageID", "security", "FolderID", "PAGEID", "Ext", "Locked", "NLinks", "Linked", "Imported",
              "LinkPath", "LinkFolderID", "Deleted", "FolderName", "TrashID"})
            QTest::newRow(column) << QString(column);
    }
    void guardedColumnsAreNotWritten() {
        const QString dialect = test::dialect();
        QFETCH(QString, column);
        openWithPages(dialect);
        // Reading the guarded column has to succeed, so the failure below comes from the write
        // rule and not from an unknown column.
        const auto before = readRowInfo(*m_db, PropsKind::Page, 11, {column});
        QVERIFY(before);
        QVERIFY(!writeRowInfo(*m_db, PropsKind::Page, 11, {QDate(), "again", "", ""}, {"Keywords", column},
                              {"keyed", "7"}));
        const auto after = readRowInfo(*m_db, PropsKind::Page, 11, {column, "Keywords"});
        QVERIFY(after);
        // The guarded column keeps its old value, and Keywords, which is allowed and was sent as
        // "keyed", stays empty: the whole write was dropped, not just the guarded part.
        QCOMPARE(after->extras, QStringList({before->extras.first(), QString()}));
        QCOMPARE(after->props.name, QString("a_1"));
    }

    // A trashed page or folder is absent to the plug-ins: not read, not found by a search of their
    // own (here on a column the site added); their marks cleared, they are there again. No plug-in
    // writes a folder's trash mark.
    void trashedRowsAreAbsent() {
        openWithPages(test::dialect());
        test::World world(*m_db);
        // A second folder, visible to group 2, so trashing it can be seen apart from folder 1.
        QVERIFY(world.addFolder(2, 0, "Second", ":0002:"));
        QSqlQuery q = m_db->query();
        // The new column is NULL on every page, so the page search below matches every row that
        // the trash and rights filters let through.
        QVERIFY(q.exec("ALTER TABLE pages ADD COLUMN InvoiceNo VARCHAR(20)"));
        // Both bits are needed: ViewPage for the page search, ViewFolder for the folder search.
        const RightsMap rights =
            RightsMap::build({{2, (1 << right::ViewPage) | (1 << right::ViewFolder)}}, ":0002:");
        const auto found = [&](SearchTarget target) {
            const auto s = customSearchStatement(
                *m_db, rights, target,
                target == SearchTarget::Pages ? "InvoiceNo IS NULL ORDER BY 1" : "1 = 1 ORDER BY 1");
            // A refused statement or a failed query yields the single id -1 from the fallback row,
            // so either failure shows up as a mismatch in the comparisons below.
            const auto rows = s ? customSearchRows(*m_db, *s) : std::nullopt;
            QVector<int> ids;
            for (const CustomSearchRow& row : rows.value_or(QVector<CustomSearchRow>{{-1, -1}}))
                ids << row.id;
            return ids;
        };
        // Trashes folder 2 and page 11. Page 13 stays hidden by rights, so the pages found drop to
        // 12 and 14.
        QVERIFY(world.setTrashed({2}, {11}));
        QVERIFY(!readRowInfo(*m_db, PropsKind::Page, 11, {}));
        QVERIFY(!readRowInfo(*m_db, PropsKind::Folder, 2, {}));
        QCOMPARE(found(SearchTarget::Pages), (QVector<int>{12, 14}));
        QCOMPARE(found(SearchTarget::Folders), QVector<int>{1});
        QVERIFY(!writeRowInfo(*m_db, PropsKind::Folder, 1, {QDate(), "Drawer", "", ""}, {"trashid"}, {"1"}));

        QVERIFY(world.setTrashed({2}, {11}, false));
        QCOMPARE(readRowInfo(*m_db, PropsKind::Page, 11, {})->props.name, QString("a_1"));
        QCOMPARE(readRowInfo(*m_db, PropsKind::Folder, 2, {})->props.name, QString("Second"));
        QCOMPARE(found(SearchTarget::Pages), (QVector<int>{11, 12, 14}));
        QCOMPARE(found(SearchTarget::Folders), (QVector<int>{1, 2}));
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM folders WHERE TRASHID IS NULL"), 2);
    }

    void cleanup() {
        // The database is released before the environment it was opened through, the reverse of
        // the order in openWithPages.
        m_db.reset();
        m_env.reset();
    }

private:
    // Builds a fresh environment and database for the given dialect, then seeds two groups, folder
    // 1 and four pages: 11 and 14 visible to group 2 only, 12 to groups 1 and 2, and 13 to group 1
    // only. Extras are set on page 11 alone.
    void openWithPages(const QString& dialect) {
        m_env = std::make_unique<test::TestEnv>();
        m_db = std::make_unique<DbEngine>();
        QVERIFY(m_env->openFresh(*m_db, dialect));
        test::World world(*m_db);
        QVERIFY(world.addGroup(1, "One", 0) && world.addGroup(2, "Two", 256));
        QVERIFY(world.addFolder(1, 0, "Drawer", ":0002:"));
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec(
            "INSERT INTO pages (PAGEID, FolderID, LinkPageID, OrvName, SECURITY, LinkPath, NLinks) VALUES "
            "(11, 1, 10, 'a_1', ':0002:', '/somewhere', 3), (12, 1, 10, 'a_2', ':0001:0002:', '', 0), "
            "(13, 1, 10, 'hidden', ':0001:', '', 0), (14, 1, 10, 'ab', ':0002:', '', 0)"));
    }

    // Set by openWithPages and released in cleanup.
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<DbEngine> m_db;
};

// What the requests' texts and buffers come to: a custom search's statement (on SQLite), extra column names,
// bounded copies.
class TstPluginRequestTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statementOfACustomSearch_data() {
        QTest::addColumn<QString>("condition");
        // %1 in the expected text stands for the rights filter, which the test fills in with
        // GetViewFilter before comparing.
        QTest::addColumn<QString>("statement"); // empty: refused
        const QString f = "%1";
        QTest::newRow("plain") << "OrvName = 'a'"
                               << "SELECT * FROM folders WHERE TRASHID IS NULL AND (OrvName = 'a') AND " + f;
        // The clause stays at the end; the text before it keeps its blank.
        QTest::newRow("order by kept at the end")
            << "OrvName LIKE 'a%' ORDER BY OrvName"
            << "SELECT * FROM folders WHERE TRASHID IS NULL AND (OrvName LIKE 'a%' ) AND " + f +
                   " ORDER BY OrvName";
        // The clause is found in lower case and with a doubled blank, and it is moved as written,
        // without being rewritten.
        QTest::newRow("order by in any case")
            << "ID > 1 order  by ID desc"
            << "SELECT * FROM folders WHERE TRASHID IS NULL AND (ID > 1 ) AND " + f + " order  by ID desc";
        QTest::newRow("order by inside a text is no clause")
            << "OrvName = 'order by'"
            << "SELECT * FROM folders WHERE TRASHID IS NULL AND (OrvName = 'order by') AND " + f;
        // Refused rather than cut in the wrong place.
        QTest::newRow("order by in capitals inside a text") << "OrvName = 'ORDER BY'"
                                                            << "";
        // A subquery is refused in any case, so its inner ORDER BY is never taken for the outer
        // clause.
        QTest::newRow("order by of a subquery is no clause")
            << "ID IN (SELECT FolderID FROM pages ORDER BY PAGEID)"
            << "";
        QTest::newRow("a parenthesis inside a text")
            << "OrvName = ')'"
            << "SELECT * FROM folders WHERE TRASHID IS NULL AND (OrvName = ')') AND " + f;
        // This input would close the wrapping parentheses early and let the OR escape the filter;
        // the parenthesis count rejects it.
        QTest::newRow("escaping the parentheses") << "1 = 1) OR (1 = 1"
                                                  << "";
        QTest::newRow("unclosed parenthesis") << "(1 = 1"
                                              << "";
        QTest::newRow("second statement") << "1 = 1; DELETE FROM pages"
                                          << "";
        QTest::newRow("line comment") << "1 = 1 --"
                                      << "";
        QTest::newRow("block comment") << "1 = 1 /*"
                                       << "";
        QTest::newRow("unclosed text") << "OrvName = 'a"
                                       << "";
        QTest::newRow("empty") << "  "
                               << "";
        // Once the clause is moved out, no condition is left, so the input is refused as if it
        // were empty.
        QTest::newRow("only an order") << "ORDER BY OrvName"
                                       << "";
        // Only the table's own columns: nothing of another table, no subquery, no way around the filter.
        QTest::newRow("functions, lists and operators of the row")
            << "UPPER(OrvName) LIKE 'A%' ESCAPE '!' AND ID NOT IN (1, 2) OR NPages * 2 >= 0x10 OR Remarks IS "
               "NULL"
            << "SELECT * FROM folders WHERE TRASHID IS NULL AND (UPPER(OrvName) LIKE 'A%' ESCAPE '!' AND ID "
               "NOT IN (1, 2) OR "
               "NPages * 2 >= 0x10 OR Remarks IS NULL) AND " +
                   f;
        QTest::newRow("columns in any case")
            << "orvname = 'a' OR parentid BETWEEN 1 AND 2.5"
            << "SELECT * FROM folders WHERE TRASHID IS NULL AND (orvname = 'a' OR parentid BETWEEN 1 "
               "AND 2.5) AND " +
                   f;
        // The columns of content_text are not the folder table's own, so a subquery on them is
        // refused, with or without EXISTS.
        QTest::newRow("a subquery") << "EXISTS (SELECT 1 FROM content_text WHERE BODY LIKE 'a%')"
                                    << "";
        QTest::newRow("a subquery without EXISTS") << "ID IN (SELECT FolderID FROM pages)"
                                                   << "";
        QTest::newRow("a union") << "ID = 1 UNION SELECT ID FROM users"
                                 << "";
        QTest::newRow("a join") << "ID = 1 JOIN users"
                                << "";
        QTest::newRow("an unknown column") << "NoSuchColumn = 1"
                                           << "";
        QTest::newRow("another table's column") << "BODY LIKE 'a%'"
                                                << "";
        QTest::newRow("a qualified name") << "pages.OrvName = 'a'"
                                          << "";
        QTest::newRow("a column taken for a table") << "OrvName.x = 'a'"
                                                    << "";
        QTest::newRow("a quoted name") << "\"OrvName\" = 'a'"
                                       << "";
        QTest::newRow("a function not offered") << "load_extension('x') = 1"
                                                << "";
        QTest::newRow("a column called as a function") << "OrvName('x') = 1"
                                                       << "";
        QTest::newRow("a bound parameter") << "ID = ?"
                                           << "";
        QTest::newRow("a cast") << "ID::text = '1'"
                                << "";
        QTest::newRow("a text of another kind") << "OrvName = E'a'"
                                                << "";
    }
    // Builds the statement on SQLite for folders, with group 2 allowed to view folders. A refused
    // condition gives QString(), which matches an expected value left empty.
    void statementOfACustomSearch() {
        QFETCH(QString, condition);
        QFETCH(QString, statement);
        test::TestEnv env;
        DbEngine db;
        QVERIFY(env.openFresh(db, "sqlite"));
        const RightsMap rights = RightsMap::build({{2, 1 << right::ViewFolder}}, ":0002:");
        const auto s = customSearchStatement(db, rights, SearchTarget::Folders, condition);
        QCOMPARE(s ? s->sql : QString(),
                 statement.arg(rights.GetViewFilter(" SECURITY ", right::ViewFolder)));
    }

    // taken is how many names extraColumns accepted; -1 means it returned nothing at all.
    void extraColumnNames_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("taken"); // -1: refused
        QTest::newRow("none") << 0 << "Remarks" << 0;
        QTest::newRow("one") << 1 << "Remarks" << 1;
        QTest::newRow("31") << 31 << "Remarks" << 31;
        // Counts of 0 to 31 are taken as given; 32 and any negative count give an empty list
        // rather than a refusal.
        QTest::newRow("32 means none") << 32 << "Remarks" << 0;
        QTest::newRow("negative") << -1 << "Remarks" << 0;
        // The whole name must be one plain identifier, so a comma-separated list, a quote or a
        // leading digit refuses the entire set.
        QTest::newRow("not an identifier") << 2 << "Remarks, SECURITY" << -1;
        QTest::newRow("a quote") << 1 << "x'" << -1;
        QTest::newRow("leading digit") << 1 << "1x" << -1;
    }
    void extraColumnNames() {
        QFETCH(int, count);
        QFETCH(QString, name);
        QFETCH(int, taken);
        const QByteArray bytes = name.toUtf8();
        // Every slot points at the same bytes, so a count of 31 passes 31 copies of one name, and
        // repeats are still accepted.
        std::array<const char*, VTX_COLUMN_SLOTS> names;
        names.fill(bytes.constData());
        const auto columns = extraColumns(count, names.data());
        QCOMPARE(columns ? int(columns->size()) : -1, taken);
    }

    // size is the room copyOut may use, terminator included.
    void boundedCopies_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("copied");
        QTest::newRow("fits") << 8 << "abc" << QByteArray("abc");
        // With 4 bytes of room, three characters fit plus the terminating zero.
        QTest::newRow("cut") << 4 << "abcdef" << QByteArray("abc");
        // Two-byte characters are never split.
        QTest::newRow("cut before a character") << 4 << QString::fromUtf8("aéé") << QByteArray("a\xc3\xa9");
        // With 1 byte of room only the terminator is written.
        QTest::newRow("no room") << 1 << "abc" << QByteArray("");
    }
    void boundedCopies() {
        QFETCH(int, size);
        QFETCH(QString, text);
        QFETCH(QByteArray, copied);
        // The x filler makes any byte written past the bound show up in the check below.
        QByteArray buffer(16, 'x');
        copyOut(buffer.data(), size, text);
        QCOMPARE(QByteArray(buffer.constData()), copied);
        // Nothing past the bound.
        QVERIFY(buffer.mid(size).count('x') == 16 - size);
    }
};

ORVO_TEST_GUILESS_MAIN(TstPluginQueries, TstPluginRequestTexts)
#include "tst_plugin_queries.moc"
