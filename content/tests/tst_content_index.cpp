#include "content_index.h"
#include "db_engine.h"
#include "page_visibility.h"
#include "rights.h"
#include "schema_upgrade.h"
#include "test_db.h"
#include "test_env.h"
#include "test_main.h"
#include "text_extractor.h"
#include "world.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace orvo;

namespace {

// Documents 10 and 30 lie on pages of group 1, which the user may view; document 20 and a second
// page of document 30 lie in group 2, which the user is not in.
const QString kHarbour = "The harbour crane was inspected on Monday";
const QString kInvoice = "Invoice for the crane hire";
const QString kSecret = "harbour crane secret minutes";
const QString kReversed = QString::fromUtf8("crane harbour, invoices attached. تقرير الميناء السنوي");

} // namespace

// Content queries: words, phrases and prefixes in both languages, on the pages the user may view
// only, with the matched words marked; a new version's text replaces the old one.
class TstContentIndex : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    void queriesFindVisiblePagesOnly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("hits"); // page:page-of-document
        const QList<std::pair<const char*, QStringList>> cases{
            {"crane", {"11:1", "11:2", "31:1"}},
            {"\"harbour crane\"", {"11:1"}},
            {"harbour crane", {"11:1", "31:1"}},
            {"CRANE Harbour", {"11:1", "31:1"}},
            {"invoice*", {"11:2", "31:1"}},
            {"inv* crane", {"11:2", "31:1"}},
            {"الميناء", {"31:1"}},
            {"المين*", {"31:1"}},
            {"secret", {}},
            {"\"crane secret\"", {}},
            {"harbour -crane", {"11:1", "31:1"}},
        };
        for (const auto& [text, hits] : cases)
            QTest::newRow(text) << QString::fromUtf8(text) << hits;
    }
    void queriesFindVisiblePagesOnly() {
        const QString dialect = test::dialect();
        QFETCH(QString, text);
        QFETCH(QStringList, hits);
        test::TestEnv env;
        DbEngine db("content-index");
        QVERIFY(openWithDocuments(env, db, dialect));
        QString error;
        const auto found = findContent(db, userRights(db), text, 50, &error);
        QVERIFY2(found, qPrintable(error));
        QStringList pages;
        for (const ContentHit& h : *found)
            pages << QStringLiteral("%1:%2").arg(h.pageId).arg(h.pageNo);
        pages.sort();
        QCOMPARE(pages, hits);
    }

    void snippetMarksTheWords() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("content-snippet");
        QVERIFY(openWithDocuments(env, db, dialect));
        QString error;
        const auto found = findContent(db, userRights(db), "\"harbour crane\"", 50, &error);
        QVERIFY2(found && found->size() == 1, qPrintable(error));
        const ContentHit& hit = found->first();
        QCOMPARE(hit.docId, 10);
        QCOMPARE(hit.folderId, 1);
        QCOMPARE(hit.name, QString("report.pdf"));
        // A phrase is marked word by word or whole, as the database marks it.
        QString marked;
        for (qsizetype start = hit.snippet.indexOf(kMarkStart); start >= 0;
             start = hit.snippet.indexOf(kMarkStart, start + 1))
            marked += hit.snippet.mid(start + 1, hit.snippet.indexOf(kMarkEnd, start) - start - 1) + ' ';
        QCOMPARE(marked.simplified(), QString("harbour crane"));
        QVERIFY2(hit.snippet.contains("Monday"), qPrintable(hit.snippet));
    }

    // A new version's text takes the old one's place; the condition for a combined search sees it.
    void newTextReplacesTheOld() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("content-replace");
        QVERIFY(openWithDocuments(env, db, dialect));
        QVERIFY(replaceDocumentText(db, 10, {"", "the rewritten\x02 version"}));
        QString error;
        const auto gone = findContent(db, userRights(db), "inspected", 50, &error);
        QVERIFY2(gone && gone->isEmpty(), qPrintable(error));
        const auto found = findContent(db, userRights(db), "rewritten", 50, &error);
        QVERIFY2(found && found->size() == 1, qPrintable(error));
        QCOMPARE(found->first().pageNo, 2);
        QCOMPARE(found->first().snippet.count(kMarkStart), 1); // the control in the text is gone

        QVariantList values;
        const QString condition = contentCondition(db, userRights(db), parseContentQuery("crane"), &values);
        QSqlQuery q = db.query();
        QVERIFY(execBound(q, "SELECT PAGEID FROM pages WHERE " + condition + " ORDER BY PAGEID", values));
        QStringList pages;
        while (q.next())
            pages << q.value(0).toString();
        // Document 20 is shown on no page of the user's groups; document 30's page 32 is, as the
        // caller's visibility filter then tells.
        QCOMPARE(pages, (QStringList{"31", "32"}));
    }

    // The text index keeps each document under the groups of the pages that show it. A page made,
    // re-secured or linked to another document that brings a group puts its document on the list
    // due for new tokens; a search finds its text meanwhile, and through its tokens afterwards.
    void textFollowsItsPagesGroups() {
        test::TestEnv env;
        DbEngine db("content-groups");
        const QString dialect = test::dialect();
        QVERIFY(openWithDocuments(env, db, dialect));
        test::World world(db);
        QSqlQuery q = db.query();
        const RightsMap rights = userRights(db);
        const auto found = [&](const QString& text) {
            QVariantList values;
            const QString condition = contentCondition(db, rights, parseContentQuery(text), &values);
            const QString visible = pageVisibilityFilter(db, rights, &values);
            QStringList pages;
            QSqlQuery s = db.query();
            if (!execBound(s, "SELECT PAGEID FROM live_pages WHERE " + condition + " AND " + visible, values))
                return QStringList{s.lastError().text()};
            while (s.next())
                pages << s.value(0).toString();
            pages.sort();
            return pages;
        };
        const auto due = [&] {
            QSqlQuery s = db.query();
            QStringList docs;
            if (s.exec("SELECT DOCID FROM content_tokens_due ORDER BY DOCID"))
                while (s.next())
                    docs << s.value(0).toString();
            return docs;
        };
        QCOMPARE(found("secret"), QStringList());
        QVERIFY(q.exec("UPDATE pages SET SECURITY = ':0002:0001:' WHERE PAGEID = 21"));
        QCOMPARE(due(), QStringList{"20"});
        QCOMPARE(found("secret"), QStringList{"21"});
        QCOMPARE(refreshContentTokens(db, 10), 1);
        QCOMPARE(due(), QStringList());
        QCOMPARE(found("secret"), QStringList{"21"});
        QVERIFY(q.exec("UPDATE pages SET SECURITY = ':0002:' WHERE PAGEID = 21"));
        QCOMPARE(due(), QStringList()); // a group taken away makes no haste
        QCOMPARE(found("secret"), QStringList());

        // A text whose document had no page yet, then a page of the user's group.
        QVERIFY(replaceDocumentText(db, 50, {"the ledger"}));
        QVERIFY(world.addPage(41, 1, 50, "ledger.pdf", {}, ":0001:"));
        QCOMPARE(due(), QStringList{"50"});
        QCOMPARE(found("ledger"), QStringList{"41"});
        QCOMPARE(refreshContentTokens(db, 10), 1);
        QCOMPARE(found("ledger"), QStringList{"41"});
        QVERIFY(q.exec("UPDATE pages SET LinkPageID = 10 WHERE PAGEID = 41"));
        QCOMPARE(due(), QStringList()); // document 10's tokens have the group already
        QCOMPARE(found("ledger"), QStringList());
        QCOMPARE(found("inspected"), (QStringList{"11", "41"}));

        // A text stored after its pages gets their groups as it is written.
        QVERIFY(q.exec("UPDATE pages SET SECURITY = ':0001:' WHERE PAGEID = 21"));
        QVERIFY(replaceDocumentText(db, 20, {"new minutes"}));
        QCOMPARE(due(), QStringList());
        QCOMPARE(found("minutes"), QStringList{"21"});
        if (dialect == "sqlite")
            QVERIFY2(q.exec("INSERT INTO content_fts (content_fts) VALUES ('integrity-check')"),
                     qPrintable(q.lastError().text()));
    }

    // Texts stored before the index knew the pages' groups are found after the upgrade.
    void textsOfTheVersionBeforeAreFound() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("content-upgrade");
        const QString alias = env.createAlias(dialect);
        QString error;
        QVERIFY2(
            db.open(alias, qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"), "KQZT", QString(), &error) &&
                upgradeSchema(db, schemaSteps().mid(0, 7), &error),
            qPrintable(error));
        QCOMPARE(db.schemaVersion(), 7);
        test::World world(db);
        QVERIFY(world.addGroup(1, "one", 1 << right::ViewPage) &&
                world.addPage(11, 1, 10, "report.pdf", {}, ":0001:") &&
                replaceDocumentText(db, 10, {kHarbour}));
        QVERIFY2(db.ensureSchema(&error), qPrintable(error));
        const auto found = findContent(db, userRights(db), "inspected", 50, &error);
        QVERIFY2(found && found->size() == 1, qPrintable(error));
        QCOMPARE(found->first().pageId, 11);
        // The visible pages name their documents from then on.
        QCOMPARE(test::count(db, "SELECT LINKPAGEID FROM page_groups WHERE PAGEID = 11"), 10);
    }

    // A text far beyond what PostgreSQL indexes in one row is kept in pieces, every word found.
    void longTextIsIndexedInPieces() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("content-long");
        QVERIFY(openWithDocuments(env, db, dialect));
        QString text;
        for (int i = 0; i < 80000; ++i)
            text += QStringLiteral("entry%1 of the ledger\n").arg(i);
        const QStringList pieces = splitLongText(text);
        QCOMPARE(pieces.join(QString()), text);
        for (const QString& p : pieces)
            QVERIFY(p.size() <= 100000 && p.endsWith('\n'));
        QVERIFY(replaceDocumentText(db, 10, pieces));
        QString error;
        const auto found = findContent(db, userRights(db), "entry79999", 50, &error);
        QVERIFY2(found && found->size() == 1, qPrintable(error));
        QCOMPARE(found->first().pageNo, pieces.size());
    }

    // A trashed page's document keeps its text, but the page is no hit; its mark cleared, it is.
    void trashedPagesAreNotFound() {
        test::TestEnv env;
        DbEngine db("content-trash");
        QVERIFY(openWithDocuments(env, db, test::dialect()));
        test::World world(db);
        QVERIFY(world.setTrashed({}, {11}));
        QString error;
        const auto pagesFound = [&] {
            QStringList pages;
            if (const auto found = findContent(db, userRights(db), "crane", 50, &error))
                for (const ContentHit& h : *found)
                    pages << QStringLiteral("%1:%2").arg(h.pageId).arg(h.pageNo);
            pages.sort();
            return pages;
        };
        QCOMPARE(pagesFound(), QStringList{"31:1"});
        QSqlQuery q = db.query();
        QVERIFY(
            q.exec(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DOCID = 10").arg(db.table("content_text"))) &&
            q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        QVERIFY(world.setTrashed({}, {11}, false));
        QCOMPARE(pagesFound(), (QStringList{"11:1", "11:2", "31:1"}));
    }

    // An owner's tables: the text, its index and the queue all live with the owner's other tables.
    void ownersTables() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("content-owner");
        QVERIFY(openWithDocuments(env, db, dialect, "ADMIN."));
        QString error;
        const auto found = findContent(db, userRights(db), "\"harbour crane\" insp*", 50, &error);
        QVERIFY2(found && found->size() == 1, qPrintable(error));
        QCOMPARE(found->first().pageId, 11);
        QSqlQuery q = db.query();
        QVERIFY(q.exec(QStringLiteral("DELETE FROM %1").arg(db.table("doc_depot"))));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO %1 (DD_PAGEID, REF_COUNT) VALUES (10, 1)")
                           .arg(db.table("doc_depot"))));
        QVERIFY(q.exec(QStringLiteral("DELETE FROM %1 WHERE DD_PAGEID = 10").arg(db.table("doc_depot"))));
        const auto gone = findContent(db, userRights(db), "crane", 50, &error);
        QVERIFY2(gone && gone->size() == 1 && gone->first().pageId == 31, qPrintable(error));
    }

private:
    static RightsMap userRights(DbEngine& db) { return RightsMap::FillUserGroupsACLMap(db, ":0001:"); }

    static bool openWithDocuments(test::TestEnv& env, DbEngine& db, const QString& dialect,
                                  const QString& prefix = QString()) {
        if (!env.openFresh(db, dialect, prefix))
            return false;
        test::World world(db);
        const int view = 1 << right::ViewPage;
        bool ok = world.addGroup(1, "one", view) && world.addGroup(2, "two", view) &&
                  world.addPage(11, 1, 10, "report.pdf", {}, ":0001:") &&
                  world.addPage(21, 1, 20, "minutes.pdf", {}, ":0002:") &&
                  world.addPage(31, 2, 30, "scan.tif", {}, ":0001:") &&
                  world.addPage(32, 2, 30, "scan.tif", {}, ":0002:");
        ok = ok && replaceDocumentText(db, 10, {kHarbour, kInvoice}) &&
             replaceDocumentText(db, 20, {kSecret}) && replaceDocumentText(db, 30, {kReversed});
        return ok;
    }
};

// A typed query without words, refused before any database is asked.
class TstContentQuery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void queryWithoutWordsIsRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("punctuation") << "- , ;";
        QTest::newRow("empty phrase") << "\"\"";
        QTest::newRow("phrase of punctuation") << "\"- ,\" \"";
        QTest::newRow("bare star") << "*";
    }
    void queryWithoutWordsIsRefused() {
        QFETCH(QString, text);
        QVERIFY(parseContentQuery(text).isEmpty());
    }
};

ORVO_TEST_GUILESS_MAIN(TstContentIndex, TstContentQuery)
#include "tst_content_index.moc"
