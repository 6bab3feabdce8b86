#include "db_engine.h"
#include "schema_upgrade.h"
#include "test_db.h"
#include "test_env.h"
#include "test_files.h"
#include "test_main.h"

#include <QSqlQuery>
#include <QTest>

using namespace orvo;

// Schema versions: a database made by the first release is brought up to this one step by step,
// each step whole or not at all; a database of a newer release is refused.
class TstSchemaUpgrade : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    void versionOneDatabaseIsBroughtUpToDate() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine old("upgrade-old");
        QVERIFY(openVersionOne(env, old, dialect));
        QSqlQuery q = old.query();
        QVERIFY(q.exec("INSERT INTO folders (ID, ParentID, OrvName) VALUES (5, 0, 'Kept')"));

        QString error;
        QVERIFY2(old.ensureSchema(&error), qPrintable(error));
        QCOMPARE(old.schemaVersion(), DbEngine::kSchemaVersion);
        QVERIFY(q.exec("SELECT OrvName FROM folders WHERE ID = 5") && q.next());
        QCOMPARE(q.value(0).toString(), QString("Kept"));

        // Upgraded, it has exactly what a new database of this release has.
        DbEngine fresh("upgrade-fresh");
        QVERIFY(env.openFresh(fresh, dialect));
        QCOMPARE(structure(old), structure(fresh));
    }

    void stepsRunInOrderEachWholeOrNotAtAll() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("upgrade-steps");
        QVERIFY(openVersionOne(env, db, dialect));
        const SchemaStep two =
            same(2, "CREATE TABLE notes (ID INTEGER NOT NULL PRIMARY KEY, Body VARCHAR(200));\n"
                    "ALTER TABLE pages ADD COLUMN Note VARCHAR(40);\n"
                    "CREATE INDEX ix_pages_note ON pages (Note)");
        const SchemaStep brokenThree =
            same(3, "CREATE TABLE tags (ID INTEGER);\nINSERT INTO nowhere VALUES (1)");
        QString error;
        QVERIFY(!upgradeSchema(db, {versionOne(), two, brokenThree}, &error));
        QVERIFY2(error.contains("version 3"), qPrintable(error));
        QCOMPARE(db.schemaVersion(), 2);
        QSqlQuery q = db.query();
        QVERIFY(q.exec("SELECT Note FROM pages"));
        QVERIFY(q.exec("SELECT Body FROM notes"));
        QVERIFY(!q.exec("SELECT ID FROM tags")); // the failed step left nothing behind

        const SchemaStep three = same(3, "CREATE TABLE tags (ID INTEGER)");
        QVERIFY2(upgradeSchema(db, {versionOne(), two, three}, &error), qPrintable(error));
        QCOMPARE(db.schemaVersion(), 3);
        QVERIFY(q.exec("SELECT ID FROM tags"));
        // Steps already made are not made again.
        QVERIFY(upgradeSchema(db, {versionOne(), two, three}, &error));
        QVERIFY(q.exec("SELECT COUNT(*) FROM orvo_schema") && q.next());
        QCOMPARE(q.value(0).toInt(), 3);
    }

    void newerDatabaseIsRefused() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("upgrade-newer");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(!db.isFromNewerRelease());
        QSqlQuery q = db.query();
        QVERIFY(q.exec(QStringLiteral("INSERT INTO orvo_schema (VERSION) VALUES (%1)")
                           .arg(DbEngine::kSchemaVersion + 1)));
        QString error;
        QVERIFY(!db.ensureSchema(&error));
        QVERIFY2(error.contains("newer release"), qPrintable(error));
        QVERIFY(db.isFromNewerRelease());
    }

    // The search step lists the groups of the pages already there, as the triggers keep them from
    // then on: group 10 is "000A", never "000a", and a group named twice counts once.
    void searchStepListsTheGroupsOfExistingPages() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("upgrade-search");
        QVERIFY(openVersionOne(env, db, dialect));
        QSqlQuery q = db.query();
        QVERIFY(q.exec("INSERT INTO groups (ID, OrvName, ACL) VALUES (1, 'one', 256), (2, 'two', 256), "
                       "(10, 'ten', 256)"));
        QVERIFY(
            q.exec("INSERT INTO pages (PAGEID, FolderID, OrvName, SECURITY) VALUES (1, 1, 'a', ':0001:'), "
                   "(2, 1, 'b', ':0002:000A:'), (3, 1, 'c', NULL), (4, 1, 'd', ':000a:'), "
                   "(5, 1, 'e', ':0001:0001:'), (6, 1, 'f', ':0007:')"));
        QString error;
        QVERIFY2(db.ensureSchema(&error), qPrintable(error));
        QCOMPARE(db.schemaVersion(), DbEngine::kSchemaVersion);
        QVERIFY(q.exec("SELECT PAGEID, GROUPID FROM page_groups ORDER BY PAGEID, GROUPID"));
        QStringList pairs;
        while (q.next())
            pairs << q.value(0).toString() + ':' + q.value(1).toString();
        QCOMPARE(pairs, (QStringList{"1:1", "2:2", "2:10", "5:1"}));
    }

    // The content step: documents already stored wait for their text; a page's text is found by
    // its words at once, in either language; a deleted document takes its text and its place in
    // the queue with it.
    void contentStepIndexesTextAndFollowsDeletions() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("upgrade-content");
        QVERIFY(openVersionOne(env, db, dialect));
        QSqlQuery q = db.query();
        QVERIFY(q.exec("INSERT INTO doc_depot (DD_PAGEID, REF_COUNT) VALUES (30, 1)"));
        QString error;
        QVERIFY2(db.ensureSchema(&error), qPrintable(error));
        QVERIFY(q.exec("INSERT INTO doc_depot (DD_PAGEID, REF_COUNT) VALUES (10, 1), (20, 1)"));
        QVERIFY(q.exec("INSERT INTO content_queue (DOCID, STATE, ATTEMPTS) VALUES (10, 0, 0), (20, 0, 0)"));
        QVERIFY(execBound(q, "INSERT INTO content_text (DOCID, PAGENO, BODY) VALUES (?, 1, ?), (?, 1, ?)",
                          {10, QString::fromUtf8("Invoice for the harbour crane, مرحبا بالعالم"), 20,
                           QString("Minutes of the board")}));
        const QString match =
            dialect == "sqlite"
                ? "SELECT t.DOCID FROM content_fts JOIN content_text t ON t.ID = "
                  "content_fts.rowid WHERE content_fts MATCH ? ORDER BY t.DOCID"
                : "SELECT DOCID FROM content_text WHERE BODY_TSV @@ plainto_tsquery('simple', "
                  "?) ORDER BY DOCID";
        const auto found = [&](const QString& words) {
            QStringList ids;
            if (execBound(q, match, {words}))
                while (q.next())
                    ids << q.value(0).toString();
            return ids;
        };
        QCOMPARE(found("crane"), QStringList{"10"});
        QCOMPARE(found(QString::fromUtf8("بالعالم")), QStringList{"10"});
        QCOMPARE(found("board"), QStringList{"20"});

        QVERIFY(q.exec("DELETE FROM doc_depot WHERE DD_PAGEID = 10"));
        QCOMPARE(found("crane"), QStringList{});
        // Left: the other queued document and the one stored before the step, waiting.
        QVERIFY(q.exec("SELECT DOCID, STATE FROM content_queue ORDER BY DOCID"));
        QStringList queued;
        while (q.next())
            queued << q.value(0).toString() + ':' + q.value(1).toString();
        QCOMPARE(queued, (QStringList{"20:0", "30:0"}));
    }

    // The content-hash step: documents and versions stored before it keep their rows and have no
    // hash; a hash written after it is found through the depot's index.
    void hashStepLeavesEarlierContentUnhashed() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("upgrade-hash");
        QVERIFY(openVersionOne(env, db, dialect));
        QSqlQuery q = db.query();
        QVERIFY(q.exec("INSERT INTO doc_depot (DD_PAGEID, REF_COUNT, FILE_NAME) VALUES (30, 1, 'old.txt')"));
        QVERIFY(q.exec("INSERT INTO history (Signature, DOCID, TYPE_) VALUES ('s30', 30, 'SAF')"));
        QString error;
        QVERIFY2(db.ensureSchema(&error), qPrintable(error));
        QCOMPARE(test::count(db,
                             "SELECT COUNT(*) FROM doc_depot WHERE DD_PAGEID = 30 AND CONTENT_SHA256 IS NULL "
                             "AND FILE_NAME = 'old.txt'"),
                 1);
        QCOMPARE(test::count(
                     db, "SELECT COUNT(*) FROM history WHERE Signature = 's30' AND CONTENT_SHA256 IS NULL"),
                 1);
        const QString hash(64, 'a');
        QVERIFY(execBound(q, "INSERT INTO doc_depot (DD_PAGEID, REF_COUNT, CONTENT_SHA256) VALUES (40, 1, ?)",
                          {hash}));
        QVERIFY(execBound(q, "SELECT DD_PAGEID FROM doc_depot WHERE CONTENT_SHA256 = ?", {hash}) && q.next());
        QCOMPARE(q.value(0).toInt(), 40);
        QVERIFY(!q.next());
    }

    // The trash step: what was there stays live, with its groups; a page marked as trashed leaves
    // the groups' table and comes back with its mark cleared, and a new group finds live pages only.
    void trashStepKeepsEverythingLive() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("upgrade-trash");
        QVERIFY(openVersionOne(env, db, dialect));
        QSqlQuery q = db.query();
        QVERIFY(q.exec("INSERT INTO control (CTRL_KEY, LASTFOLDER) VALUES (1, 5)"));
        QVERIFY(q.exec("INSERT INTO groups (ID, OrvName, ACL) VALUES (1, 'one', 256)"));
        QVERIFY(q.exec("INSERT INTO folders (ID, ParentID, OrvName) VALUES (1, 0, 'In')"));
        QVERIFY(q.exec(
            "INSERT INTO pages (PAGEID, FolderID, OrvName, SECURITY) VALUES (1, 1, 'a', ':0001:0002:'), "
            "(2, 1, 'b', ':0001:0002:')"));
        QString error;
        QVERIFY2(db.ensureSchema(&error), qPrintable(error));
        QCOMPARE(test::count(db, "SELECT COUNT(*) FROM live_pages"), 2);
        QCOMPARE(test::count(db, "SELECT COUNT(*) FROM live_folders"), 1);
        QCOMPARE(test::count(db, "SELECT TRASHDAYS FROM control"), 30);
        QCOMPARE(test::count(db, "SELECT COUNT(*) FROM page_groups"), 2);
        QVERIFY(q.exec("INSERT INTO trash (KIND, FOLDERID, OrvName) VALUES (1, 1, 'a')"));
        QVERIFY(q.exec("UPDATE pages SET TRASHID = (SELECT MAX(ID) FROM trash) WHERE PAGEID = 1"));
        QCOMPARE(test::count(db, "SELECT COUNT(*) FROM page_groups WHERE PAGEID = 1"), 0);
        QVERIFY(q.exec("INSERT INTO groups (ID, OrvName, ACL) VALUES (2, 'two', 256)"));
        QCOMPARE(test::count(db, "SELECT COUNT(*) FROM page_groups WHERE GROUPID = 2"), 1);
        QVERIFY(q.exec("UPDATE pages SET TRASHID = NULL WHERE PAGEID = 1"));
        QCOMPARE(test::count(db, "SELECT COUNT(*) FROM page_groups WHERE PAGEID = 1"), 2);
        QCOMPARE(test::count(db, "SELECT COUNT(*) FROM live_pages"), 2);
    }

private:
    friend class TstSchemaUpgradeOnPostgresql;

    static int trigramIndexes(DbEngine& db) {
        return test::count(db, "SELECT COUNT(*) FROM pg_indexes WHERE indexdef LIKE '%gin_trgm_ops%'");
    }

    static QString fixture(const QString& dialect) {
        return QString::fromUtf8(
            test::readFile(QStringLiteral(ORVO_SHELL_FIXTURES "/schema_v1_%1.sql").arg(dialect)));
    }
    // The schema as the first release made it; kept here so that every later step is tried on it.
    static SchemaStep versionOne() { return {1, fixture("sqlite"), fixture("postgresql")}; }
    static SchemaStep same(int version, const QString& sql) { return {version, sql, sql}; }

    static bool openVersionOne(test::TestEnv& env, DbEngine& db, const QString& dialect) {
        const QString alias = env.createAlias(dialect);
        QString error;
        if (alias.isEmpty() ||
            !db.open(alias, qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"), "KQZT", QString(), &error) ||
            !upgradeSchema(db, {versionOne()}, &error)) {
            qWarning() << "cannot make a version-1 database:" << error;
            return false;
        }
        return db.schemaVersion() == 1;
    }

    // Tables with their columns, and indexes, as the database describes them.
    static QStringList structure(DbEngine& db) {
        QStringList out;
        QSqlQuery q = db.query();
        if (db.dialect() == Dialect::Sqlite) {
            QStringList tables;
            q.exec("SELECT type, name, tbl_name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY "
                   "name");
            while (q.next()) {
                out << q.value(0).toString() + ' ' + q.value(1).toString() + " on " + q.value(2).toString();
                if (q.value(0).toString() == "table")
                    tables << q.value(1).toString();
            }
            for (const QString& t : tables) {
                q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(t));
                while (q.next())
                    out << QStringLiteral("%1.%2 %3 notnull=%4 default=%5 pk=%6")
                               .arg(t, q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                    q.value(4).toString(), q.value(5).toString());
            }
        } else {
            q.exec("SELECT table_name, column_name, data_type, character_maximum_length, is_nullable, "
                   "column_default FROM information_schema.columns WHERE table_schema = current_schema() "
                   "ORDER BY table_name, column_name");
            while (q.next()) {
                QStringList row;
                for (int c = 0; c < 6; ++c)
                    row << q.value(c).toString();
                out << row.join(' ');
            }
            q.exec("SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema() ORDER BY indexname");
            while (q.next())
                out << q.value(0).toString();
        }
        return out;
    }
};

// What only PostgreSQL has: the trigram extension the search step asks for.
class TstSchemaUpgradeOnPostgresql : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Where the trigram extension cannot be created the step still goes through, without those
    // indexes; where it can, they are made.
    void searchStepGoesOnWithoutTrigrams() {
        ORVO_REQUIRE_DIALECT(QStringLiteral("postgresql"));
        test::TestEnv env;
        DbEngine blocked("upgrade-no-trgm");
        QVERIFY(TstSchemaUpgrade::openVersionOne(env, blocked, "postgresql"));
        QSqlQuery q = blocked.query();
        // One of the extension's functions already taken: creating the extension fails.
        QVERIFY(q.exec("CREATE FUNCTION public.similarity(text, text) RETURNS real LANGUAGE sql AS "
                       "'SELECT 0::real'"));
        QString error;
        QVERIFY2(blocked.ensureSchema(&error), qPrintable(error));
        QCOMPARE(blocked.schemaVersion(), DbEngine::kSchemaVersion);
        QCOMPARE(TstSchemaUpgrade::trigramIndexes(blocked), 0);

        DbEngine fresh("upgrade-trgm");
        QVERIFY(env.openFresh(fresh, "postgresql"));
        QCOMPARE(TstSchemaUpgrade::trigramIndexes(fresh), 4);
    }
};

ORVO_TEST_GUILESS_MAIN(TstSchemaUpgrade, TstSchemaUpgradeOnPostgresql)
#include "tst_schema_upgrade.moc"
