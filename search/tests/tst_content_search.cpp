/*
 * Tests the full-text content condition and the snippets built from its matches. `fill` builds a
 * small world of groups, pages and per-document text. Each database test opens a fresh database in
 * the current dialect, then builds a statement from conditions that include
 * `contentSearchCondition`. It runs the statement and compares the hit ids, and `ids` turns a
 * failed run into {-1} so it never equals an expected list. `TstContentQueryText` calls the pure
 * functions directly: the statements refused on SQLite, `markedSnippet` over `parseContentQuery`,
 * and the HTML and plain-text forms of a marked snippet.
 */
#include "audit.h"
#include "content_index.h"
#include "content_search.h"
#include "db_engine.h"
#include "rights.h"
#include "snippet_delegate.h"
#include "test_env.h"
#include "test_main.h"
#include "world.h"

#include <QSqlQuery>
#include <QTest>

using namespace orvo;

// Lets `addColumn` and `QFETCH` carry these types through `QVariant`.
Q_DECLARE_METATYPE(QList<SearchCondition>)
Q_DECLARE_METATYPE(SearchTarget)

namespace {

// Pages 11 (document 10) and 31 (document 30) lie in group 1, which the user is in; page 21
// (document 20) and page 32, a second page of document 30, lie in group 2, which he is not in.
bool fill(DbEngine& db) {
    // Each step is chained with &&, so the first failing insert makes `fill` return false and the
    // caller's `QVERIFY` stop the test.
    test::World world(db);
    // Both groups get the same view-page bit, so only the user's membership (group 1 in
    // `userRights`) decides which pages are visible.
    const int view = 1 << right::ViewPage;
    // Each string handed to `replaceDocumentText` is searched on its own: "monday hire" finds
    // nothing although document 10 holds both words, one in each string.
    return world.addGroup(1, "one", view) && world.addGroup(2, "two", view) &&
           world.addPage(11, 1, 10, "report.pdf", {}, ":0001:") &&
           world.addPage(21, 1, 20, "minutes.pdf", {}, ":0002:") &&
           world.addPage(31, 2, 30, "scan.tif", {}, ":0001:") &&
           world.addPage(32, 2, 30, "scan.tif", {}, ":0002:") &&
           replaceDocumentText(db, 10,
                               {"The harbour crane was inspected on Monday", "Invoice for the crane hire"}) &&
           replaceDocumentText(db, 20, {"harbour crane secret minutes"}) &&
           replaceDocumentText(db, 30, {"crane harbour, invoices attached"});
}

// Rebuilt on each call from the groups then in the database, so a group added later is seen by the
// next call.
RightsMap userRights(DbEngine& db) {
    return RightsMap::FillUserGroupsACLMap(db, ":0001:");
}

// The joiner belongs to the condition and links it to the condition after it; Or is the default.
SearchCondition byName(SearchOp op, const QString& value, SearchJoiner j = SearchJoiner::Or) {
    return SearchCondition{SearchField::Name, op, value, j};
}

// A failed search (nullopt) becomes {-1}, so a failure can never pass as an empty result.
QList<int> ids(const std::optional<QList<SearchHit>>& hits) {
    if (!hits)
        return {-1};
    QList<int> out;
    for (const SearchHit& h : *hits)
        out << h.id;
    return out;
}

} // namespace

// The pages' text as a search condition: alone, joined to the columns' conditions by AND or OR,
// always within the pages the user may view, with snippets of what matched.
class TstContentSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every database test runs once per dialect row; `test::dialect()` reads the current row's
    // dialect.
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    // The content condition is given by its typed text (null: none), joined to a name condition
    // before it, or after it with contentFirst (name value empty: none).
    void pagesFound_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("andJoin");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QList<int>>("found");
        QTest::addColumn<bool>("contentFirst");
        // crane is in documents 10, 20 and 30; page 21 and page 32 are in group 2, so pages 11 and
        // 31 remain.
        QTest::newRow("a word") << "" << false << "crane" << QList{11, 31} << false;
        // Only document 10 holds the words in this order; document 30 has "crane harbour", and
        // document 20 is not viewed.
        QTest::newRow("a phrase") << "" << false << "\"harbour crane\"" << QList{11} << false;
        QTest::newRow("the same words apart") << "" << false << "harbour crane" << QList{11, 31} << false;
        // Matches "Invoice" in document 10 and "invoices" in document 30.
        QTest::newRow("a prefix") << "" << false << "inv*" << QList{11, 31} << false;
        // Both words are in document 10, but in different strings, and a match needs them in one.
        QTest::newRow("words of one page only") << "" << false << "monday hire" << QList<int>{} << false;
        QTest::newRow("text of a page not viewed only") << "" << false << "secret" << QList<int>{} << false;
        // The name prefix takes pages 31 and 32, page 32 is not viewed, and document 30 holds
        // harbour.
        QTest::newRow("AND a name") << "scan" << true << "harbour" << QList{31} << false;
        QTest::newRow("AND a name, phrase missing") << "scan" << true << "\"harbour crane\"" << QList<int>{} << false;
        // The phrase finds page 11, the name finds page 31, and OR gives both.
        QTest::newRow("OR a name") << "scan" << false << "\"crane hire\"" << QList{11, 31} << false;
        // The name finds only page 21 and the text only document 20, whose page the user may not
        // view.
        QTest::newRow("OR never lets a page not viewed through")
            << "minutes" << false << "secret" << QList<int>{} << false;
        QTest::newRow("OR a name of a page not viewed") << "minutes" << false << "crane" << QList{11, 31} << false;
        // The same rows with the content condition first, carrying the joiner itself; the results
        // must not change.
        QTest::newRow("a name AND after") << "scan" << true << "harbour" << QList{31} << true;
        QTest::newRow("a name OR after") << "scan" << false << "\"crane hire\"" << QList{11, 31} << true;
    }
    void pagesFound() {
        const QString dialect = test::dialect();
        QFETCH(QString, name);
        QFETCH(bool, andJoin);
        QFETCH(QString, content);
        QFETCH(QList<int>, found);
        QFETCH(bool, contentFirst);
        test::TestEnv env;
        DbEngine db("content-search");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(fill(db));
        const SearchJoiner joiner = andJoin ? SearchJoiner::And : SearchJoiner::Or;
        QList<SearchCondition> conditions;
        // An empty name means no name condition, leaving the content condition alone.
        if (!name.isEmpty())
            conditions << byName(SearchOp::StartingWith, name, joiner);
        // Placed first, the content condition carries the joiner to the name condition; placed
        // last, its joiner has no condition after it.
        if (contentFirst)
            conditions.prepend(contentSearchCondition(db, userRights(db), content, joiner));
        else
            conditions << contentSearchCondition(db, userRights(db), content);
        const SearchStatement s = buildSearchStatement(db, userRights(db), SearchTarget::Pages, conditions);
        QVERIFY2(s.ok(), qPrintable(s.error));
        // `ids` maps a failed run to {-1}, so this also catches a statement that was built but
        // would not run.
        QCOMPARE(ids(runSearch(db, s)), found);
    }

    // A page linked to another document is found by that document's text from then on, and a
    // group made after the pages that name it shows them at once.
    void pagesFollowTheirDocuments() {
        test::TestEnv env;
        DbEngine db("content-relink");
        QVERIFY(env.openFresh(db, test::dialect()));
        QVERIFY(fill(db));
        const auto search = [&db](const RightsMap& rights, const QString& typed) {
            return ids(runSearch(db, buildSearchStatement(db, rights, SearchTarget::Pages,
                                                          {contentSearchCondition(db, rights, typed)})));
        };
        QSqlQuery q = db.query();
        // Points page 11 at document 20; the page keeps its own group list, so it stays visible.
        QVERIFY(q.exec("UPDATE pages SET LinkPageID = 20 WHERE PAGEID = 11"));
        // Page 11 is now found by document 20's text, while page 21 stays hidden.
        QCOMPARE(search(userRights(db), "secret"), QList{11});
        // Document 10's words no longer find page 11.
        QCOMPARE(search(userRights(db), "monday"), QList<int>{});
        test::World world(db);
        // Page 41 names group 3 before the group exists.
        QVERIFY(world.addPage(41, 1, 40, "late.pdf", {}, ":0003:") && replaceDocumentText(db, 40, {"crane parts"}));
        QVERIFY(world.addGroup(3, "three", 1 << right::ViewPage));
        // A user in group 3 alone sees page 41 and none of the group 1 pages.
        QCOMPARE(search(RightsMap::FillUserGroupsACLMap(db, ":0003:"), "crane"), QList{41});
    }

    // The condition reads as typed, in the audit record too; its values are bound.
    void auditKeepsTheContentCondition() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("content-audit");
        QVERIFY(env.openFresh(db, dialect));
        AuditTrail trail;
        QVERIFY(trail.open(&db));
        trail.setUser(7, "ann");
        // Rights built from a group and its right bits plus the user's group list, with no
        // database lookup.
        const RightsMap rights = RightsMap::build({{1, 1 << right::ViewPage}}, ":0001:");
        const SearchStatement s =
            buildSearchStatement(db, rights, SearchTarget::Pages,
                                 {byName(SearchOp::Equal, "scan.tif", SearchJoiner::And),
                                  contentSearchCondition(db, rights, "O'Brien \"crane hire\"")});
        QVERIFY2(s.ok(), qPrintable(s.error));
        // The typed value never appears in the SQL text, so it must travel as a bound value.
        QVERIFY(!s.sql.contains("Brien"));
        auditSearch(trail, s);
        QSqlQuery q = db.query();
        QVERIFY(q.exec("SELECT OpCode, SourcePath FROM audit_") && q.next());
        // 30 is the op code recorded for a page search, as the other audit test also expects.
        QCOMPARE(q.value(0).toInt(), 30);
        // The record holds the readable condition: the name condition and its AND, then the
        // content value in quotes exactly as typed, inner quotes unescaped.
        QCOMPARE(q.value(1).toString(),
                 QString("OrvName = 'scan.tif' AND  Content CONTAINS 'O'Brien \"crane hire\"'"));
    }
    // Snippets for the hits whose documents hold the content condition; a hit found by its name
    // alone has none.
    void snippetsOfTheContentHits() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("content-snippets");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(fill(db));
        // Joined by the default OR: the name finds page 31, and the phrase finds page 11.
        const QList<SearchCondition> conditions{byName(SearchOp::Equal, "scan.tif"),
                                                contentSearchCondition(db, userRights(db), "\"crane hire\"")};
        const auto hits =
            runSearch(db, buildSearchStatement(db, userRights(db), SearchTarget::Pages, conditions));
        QCOMPARE(ids(hits), (QList{11, 31}));
        const QHash<int, QString> snippets = contentSnippets(db, conditions, *hits);
        // Only page 11 gets a snippet: document 30 lacks "crane hire" as a phrase, and page 31
        // came by its name.
        QCOMPARE(snippets.keys(), QList{11});
        // The mark sits right before the matched word; the snippet is printed if the check fails.
        QVERIFY2(snippets[11].contains(QString(kMarkStart) + "crane"), qPrintable(snippets[11]));
        // Stripping the marks leaves the matched words readable in a row.
        QVERIFY(snippetPlainText(snippets[11]).contains("crane hire"));
        // Without a content condition there is nothing to mark, so no hit gets a snippet.
        QVERIFY(contentSnippets(db, {byName(SearchOp::Equal, "scan.tif")}, *hits).isEmpty());
    }
};

// What is tried once: the conditions refused (on SQLite), and the snippets' marks and markup.
class TstContentQueryText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refused_data() {
        QTest::addColumn<SearchTarget>("target");
        QTest::addColumn<QString>("content");
        // An empty phrase, a lone star and a lone minus: nothing left to search for.
        QTest::newRow("no word") << SearchTarget::Pages << "\"\" * -";
        // The content condition applies to pages only, so a folder search with it is refused.
        QTest::newRow("folders have no text") << SearchTarget::Folders << "crane";
    }
    void refused() {
        QFETCH(SearchTarget, target);
        QFETCH(QString, content);
        test::TestEnv env;
        DbEngine db("content-refused");
        QVERIFY(env.openFresh(db, "sqlite"));
        const SearchStatement s = buildSearchStatement(
            db, RightsMap(), target,
            {byName(SearchOp::Equal, "scan.tif"), contentSearchCondition(db, RightsMap(), content)});
        // A refused statement has neither SQL nor bound values, so there is nothing a caller could
        // run by mistake.
        QVERIFY(!s.ok());
        QVERIFY(s.sql.isEmpty());
        QVERIFY(s.values.isEmpty());
    }

    // The terms marked where the text holds them, whatever their case; a phrase only where its
    // words stand in a row; a piece around the first one found.
    void snippetMarksTheTerms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("snippet"); // [ and ] for the marks
        QTest::addColumn<int>("terms");
        // Both words are marked whatever their case, and the count of terms found is 2.
        QTest::newRow("words, any case") << "The Harbour crane was inspected"
                                         << "harbour CRANE"
                                         << "The [Harbour] [crane] was inspected" << 2;
        // The first "crane harbour" is out of order and stays unmarked; each word of the phrase is
        // marked alone, yet the phrase counts as one term.
        QTest::newRow("a phrase in a row only") << "crane harbour, harbour crane"
                                                << "\"harbour crane\""
                                                << "crane harbour, [harbour] [crane]" << 1;
        // "reinvoice" stays unmarked because the prefix must begin the word.
        QTest::newRow("a prefix") << "invoices and invoice, not reinvoice"
                                  << "invoice*"
                                  << "[invoices] and [invoice], not reinvoice" << 1;
        QTest::newRow("accents aside")
            << QString::fromUtf8("Café crème") << "cafe CREME" << QString::fromUtf8("[Café] [crème]") << 2;
        // Only crane is found, so one term of the two counts.
        QTest::newRow("one term of two") << "crane hire"
                                         << "crane monday"
                                         << "[crane] hire" << 1;
        // Nothing found: an empty snippet and a count of 0.
        QTest::newRow("none") << "crane hire"
                              << "monday"
                              << "" << 0;
        QTest::newRow("Arabic") << QString::fromUtf8("تقرير الميناء السنوي") << QString::fromUtf8("الميناء")
                                << QString::fromUtf8("تقرير [الميناء] السنوي") << 1;
        // The text is cut around crane, here keeping h to v, with "..." at each cut end.
        QTest::newRow("a piece of a long text") << "a b c d e f g h i j k crane l m n o p q r s t u v w x y z"
                                                << "crane"
                                                << "... h i j k [crane] l m n o p q r s t u v ..." << 1;
    }
    void snippetMarksTheTerms() {
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QFETCH(QString, snippet);
        QFETCH(int, terms);
        // Starts at -1, so a call that never writes the count fails the comparison.
        int found = -1;
        QString marked = markedSnippet(text, parseContentQuery(typed), &found);
        // Brackets stand in for the marks so the expected snippets stay readable.
        marked.replace(kMarkStart, '[').replace(kMarkEnd, ']');
        QCOMPARE(marked, snippet);
        QCOMPARE(found, terms);
    }

    // The document's own text is never taken for markup; only the marks become bold.
    void snippetMarkup_data() {
        QTest::addColumn<QString>("marked");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("plain");
        const QString s(kMarkStart), e(kMarkEnd);
        QTest::newRow("marked words")
            << "the " + s + "crane" + e + " and " + s + "hire" + e << "the <b>crane</b> and <b>hire</b>"
            << "the crane and hire";
        // In the HTML, the text's own angle brackets and ampersand are escaped and only the marks
        // become bold; the plain form keeps them as they are.
        QTest::newRow("markup in the text")
            << "<img src=x> & " + s + "a<b" + e << "&lt;img src=x&gt; &amp; <b>a&lt;b</b>"
            << "<img src=x> & a<b";
        // A start mark with no end still gets its bold closed at the end of the snippet.
        QTest::newRow("a mark left open") << "cut " + s + "cra"
                                          << "cut <b>cra</b>"
                                          << "cut cra";
        QTest::newRow("no marks") << "plain"
                                  << "plain"
                                  << "plain";
    }
    void snippetMarkup() {
        QFETCH(QString, marked);
        QFETCH(QString, html);
        QFETCH(QString, plain);
        QCOMPARE(snippetHtml(marked), html);
        QCOMPARE(snippetPlainText(marked), plain);
    }
};

ORVO_TEST_GUILESS_MAIN(TstContentSearch, TstContentQueryText)
#include "tst_content_search.moc"
