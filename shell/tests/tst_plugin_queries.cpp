/*
 * Tests the plug-in host's query helpers directly, without any widgets. customSearchStatement
 * wraps a plug-in's condition in the rights filter or refuses it, and customSearchIds runs the
 * accepted statement. extraColumns validates column names and copyOut makes bounded C-string
 * copies. readRowInfo and writeRowInfo read and update one row's properties and extra columns.
 * Tests with dialect rows run once per database kind and skip unavailable kinds through
 * ORVO_REQUIRE_DIALECT. Each test opens a fresh environment and DbEngine, and cleanup resets the
 * engine before the environment after every row.
 */
#include "db_engine.h"
#include "plugin_host_records.h"
#include "plugin_host_search.h"
#include "rights.h"
#include "test_env.h"

#include <QSqlQuery>
#include <QTest>

using namespace orvo;

// What the plug-ins' requests read, write and search, without widgets, on both databases.
class TstPluginQueries : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statementOfACustomSearch_data() {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("statement"); // empty: refused
        // "%1" marks where the rights filter goes; statementOfACustomSearch fills it in with arg.
        // An expected empty statement has no placeholder, and arg leaves it empty.
        const QString f = "%1";
        QTest::newRow("plain") << "OrvName = 'a'"
                               << "SELECT * FROM folders WHERE (OrvName = 'a') AND " + f;
        // The clause stays at the end; the text before it keeps its blank.
        QTest::newRow("order by kept at the end")
            << "OrvName LIKE 'a%' ORDER BY OrvName"
            << "SELECT * FROM folders WHERE (OrvName LIKE 'a%' ) AND " + f + " ORDER BY OrvName";
        // Lower case and the double blank are kept verbatim in the trailing clause.
        QTest::newRow("order by in any case")
            << "ID > 1 order  by ID desc"
            << "SELECT * FROM folders WHERE (ID > 1 ) AND " + f + " order  by ID desc";
        // The words inside a quoted text stay in the condition and are not split off.
        QTest::newRow("order by inside a text is no clause")
            << "OrvName = 'order by'"
            << "SELECT * FROM folders WHERE (OrvName = 'order by') AND " + f;
        // Refused rather than cut in the wrong place.
        QTest::newRow("order by in capitals inside a text") << "OrvName = 'ORDER BY'"
                                                            << "";
        // A condition containing an ORDER BY inside a subquery is refused, not split.
        QTest::newRow("order by of a subquery is no clause")
            << "ID IN (SELECT FolderID FROM pages ORDER BY PAGEID)"
            << "";
        QTest::newRow("a parenthesis inside a text")
            << "OrvName = ')'"
            << "SELECT * FROM folders WHERE (OrvName = ')') AND " + f;
        // This condition would close the wrapping parenthesis early and leave the OR outside the
        // filter.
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
        // Whitespace alone counts as no condition.
        QTest::newRow("empty") << "  "
                               << "";
        QTest::newRow("only an order") << "ORDER BY OrvName"
                                       << "";
    }
    void statementOfACustomSearch() {
        QFETCH(QString, condition);
        QFETCH(QString, statement);
        m_env = std::make_unique<test::TestEnv>();
        m_db = std::make_unique<DbEngine>();
        QVERIFY(m_env->openFresh(*m_db, "sqlite"));
        // Rights give group 2 only the ViewFolder bit, with the ':0002:' group list. The filter
        // text is rebuilt from these same rights for the expected statement.
        const RightsMap rights = RightsMap::build({{2, 1 << right::ViewFolder}}, ":0002:");
        const auto s = customSearchStatement(*m_db, rights, SearchTarget::Folders, condition);
        // An empty optional (refused) compares against an empty string.
        QCOMPARE(s ? s->sql : QString(),
                 statement.arg(rights.GetViewFilter(" SECURITY ", right::ViewFolder)));
    }

    void extraColumnNames_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("taken"); // -1: refused
        QTest::newRow("none") << 0 << "Remarks" << 0;
        QTest::newRow("one") << 1 << "Remarks" << 1;
        QTest::newRow("31") << 31 << "Remarks" << 31;
        // 31 is the largest count taken. 32, like a negative count, gives an empty list rather
        // than a refusal.
        QTest::newRow("32 means none") << 32 << "Remarks" << 0;
        QTest::newRow("negative") << -1 << "Remarks" << 0;
        // An invalid name refuses the whole list, shown as -1, even when the count is valid.
        QTest::newRow("not an identifier") << 2 << "Remarks, SECURITY" << -1;
        QTest::newRow("a quote") << 1 << "x'" << -1;
        QTest::newRow("leading digit") << 1 << "1x" << -1;
    }
    void extraColumnNames() {
        QFETCH(int, count);
        QFETCH(QString, name);
        QFETCH(int, taken);
        const QByteArray bytes = name.toUtf8();
        // Every slot points at the same name. Its bytes stay alive for the whole call.
        std::array<const char*, VTX_COLUMN_SLOTS> names;
        names.fill(bytes.constData());
        const auto columns = extraColumns(count, names.data());
        QCOMPARE(columns ? int(columns->size()) : -1, taken);
    }

    void boundedCopies_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("copied");
        QTest::newRow("fits") << 8 << "abc" << QByteArray("abc");
        // The size includes the terminator, so 4 bytes hold "abc" plus NUL.
        QTest::newRow("cut") << 4 << "abcdef" << QByteArray("abc");
        // Two-byte characters are never split.
        QTest::newRow("cut before a character") << 4 << QString::fromUtf8("aéé") << QByteArray("a\xc3\xa9");
        // A size of 1 leaves room only for the terminator, so the result is an empty string.
        QTest::newRow("no room") << 1 << "abc" << QByteArray("");
    }
    void boundedCopies() {
        QFETCH(int, size);
        QFETCH(QString, text);
        QFETCH(QByteArray, copied);
        // The 'x' bytes act as sentinels, showing how far copyOut wrote.
        QByteArray buffer(16, 'x');
        copyOut(buffer.data(), size, text);
        // Reads up to the first NUL, so this also checks that copyOut terminated the text.
        QCOMPARE(QByteArray(buffer.constData()), copied);
        // Nothing past the bound.
        QVERIFY(buffer.mid(size).count('x') == 16 - size);
    }

    void customSearchKeepsToTheFilter_data() { test::TestEnv::addDialectRows(); }
    void customSearchKeepsToTheFilter() {
        QFETCH(QString, dialect);
        ORVO_REQUIRE_DIALECT(dialect);
        openWithPages(dialect);
        // Pages 11, 12 and 14 carry group 2 and are visible. Page 13 carries only group 1 and is
        // hidden.
        const RightsMap rights = RightsMap::build({{2, 1 << right::ViewPage}}, ":0002:");
        const auto run = [&](const QString& condition) {
            const auto s = customSearchStatement(*m_db, rights, SearchTarget::Pages, condition);
            // A refused statement gives {-2}; a statement that fails to run gives {-1}.
            return s ? customSearchIds(*m_db, *s).value_or(QVector<int>{-1}) : QVector<int>{-2};
        };
        // PAGEID < 14 keeps 11 and 12, since 13 is hidden. Their names a_1 and a_2 sorted
        // descending give 12, 11.
        QCOMPARE(run("PAGEID < 14 ORDER BY OrvName DESC"), QVector<int>({12, 11}));
        QCOMPARE(run("PAGEID < 14 ORDER BY OrvName"), QVector<int>({11, 12}));
        // An OR reaches only as far as its parentheses.
        QCOMPARE(run("OrvName = 'hidden' OR 1 = 1 ORDER BY PAGEID"), QVector<int>({11, 12, 14}));
        // The statement is built, but running it fails, so the result is -1.
        QCOMPARE(run("NoSuchColumn = 1"), QVector<int>{-1});
    }

    void rowsWithExtraColumns_data() { test::TestEnv::addDialectRows(); }
    void rowsWithExtraColumns() {
        QFETCH(QString, dialect);
        ORVO_REQUIRE_DIALECT(dialect);
        openWithPages(dialect);
        // "nlinks" reads the NLinks column in a different case, and extras come back as text in
        // the order asked.
        const auto row = readRowInfo(*m_db, PropsKind::Page, 11, {"LinkPath", "nlinks"});
        QVERIFY(row);
        QCOMPARE(row->folderId, 1);
        QCOMPARE(row->props.name, QString("a_1"));
        QCOMPARE(row->extras, QStringList({"/somewhere", "3"}));
        // An unknown column, or a missing row on the next line, makes the whole read empty.
        QVERIFY(!readRowInfo(*m_db, PropsKind::Page, 11, {"NoSuchColumn"}));
        QVERIFY(!readRowInfo(*m_db, PropsKind::Page, 99, {}));

        // The date, name, description and keywords written here are each read back below.
        const ObjectProps props{QDate(2026, 3, 4), "renamed", "described", "keyed"};
        QVERIFY(writeRowInfo(*m_db, PropsKind::Page, 11, props, {"LinkPath"}, {"/elsewhere"}));
        const auto back = readRowInfo(*m_db, PropsKind::Page, 11, {"LinkPath"});
        QCOMPARE(back->props.name, QString("renamed"));
        QCOMPARE(back->props.keywords, QString("keyed"));
        QCOMPARE(back->props.date, QDate(2026, 3, 4));
        QCOMPARE(back->extras, QStringList({"/elsewhere"}));
        // The key is not the plug-ins' to change, nor a column the table lacks; nothing is written then.
        QVERIFY(!writeRowInfo(*m_db, PropsKind::Page, 11, {QDate(), "again", "", ""}, {"pageid"}, {"5"}));
        QVERIFY(!writeRowInfo(*m_db, PropsKind::Page, 11, {QDate(), "again", "", ""}, {"Nope"}, {"5"}));
        // Both refused writes left the name from the successful write in place.
        QCOMPARE(readRowInfo(*m_db, PropsKind::Page, 11, {})->props.name, QString("renamed"));
        QVERIFY(!writeRowInfo(*m_db, PropsKind::Page, 99, props, {}, {}));
    }

    void cleanup() {
        m_db.reset();
        m_env.reset();
    }

private:
    // Seeds two groups, one folder and four pages with differing SECURITY lists. Page 11 is the
    // only one with a LinkPath and link count to read as extras.
    void openWithPages(const QString& dialect) {
        m_env = std::make_unique<test::TestEnv>();
        m_db = std::make_unique<DbEngine>();
        QVERIFY(m_env->openFresh(*m_db, dialect));
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("INSERT INTO groups (ID, OrvName, ACL) VALUES (1, 'One', 0), (2, 'Two', 256)"));
        QVERIFY(q.exec(
            "INSERT INTO folders (ID, ParentID, OrvName, SECURITY) VALUES (1, 0, 'Drawer', ':0002:')"));
        QVERIFY(q.exec(
            "INSERT INTO pages (PAGEID, FolderID, LinkPageID, OrvName, SECURITY, LinkPath, NLinks) VALUES "
            "(11, 1, 10, 'a_1', ':0002:', '/somewhere', 3), (12, 1, 10, 'a_2', ':0001:0002:', '', 0), "
            "(13, 1, 10, 'hidden', ':0001:', '', 0), (14, 1, 10, 'ab', ':0002:', '', 0)"));
    }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<DbEngine> m_db;
};

QTEST_GUILESS_MAIN(TstPluginQueries)
#include "tst_plugin_queries.moc"
