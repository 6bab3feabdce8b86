/*
 * Checks FolderOps against real SQLite and PostgreSQL databases: creating drawers and sub-folders,
 * renaming, the counts asked before a deletion, deletion itself, and how trashed rows are treated.
 * Each test builds its own environment, database, audit trail and FolderOps, and reads the dialect
 * for the current run. Every change is checked together with its audit record. The failure paths
 * check that nothing was written and nothing was audited. A kill hook raises an exception at a
 * named point, to show that a deletion and its audit record are committed together.
 */
#include "audit.h"
#include "folder_ops.h"
#include "kill_point.h"
#include "logon.h"
#include "schema.h"
#include "test_db.h"
#include "test_env.h"
#include "world.h"

#include <QSqlQuery>
#include <QTest>

using namespace orvo;

namespace {
// Ends the work as a program killed at that point would end.
struct Killed {};
// Throws only at the point named here; every other kill point passes through unharmed.
void killOnceCommitted(const char* point) {
    if (qstrcmp(point, "delete-folder:committed") == 0)
        throw Killed{};
}
} // namespace

// Writing drawers and folders on SQLite and PostgreSQL.
class TstFolderOps : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Giving initTestCase rows makes the whole class run once per dialect; each test reads the
    // current row through test::dialect().
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    void newDrawerAndSubFolder() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("folders-test");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(InitDatabase(db, "qolst"));
        QSqlQuery q = db.query();
        // The next folder takes the counter's value, so the new drawer is 12, and the number is
        // appended to the prefix to give "New Folder #12".
        QVERIFY(q.exec("UPDATE control SET LASTFOLDER = 12"));
        const LoggedOnUser user{"clerk", 4, ":0001:0003:"};
        AuditTrail audit;
        QVERIFY(audit.open(&db));
        audit.setUser(user.id, user.name);
        FolderOps ops(db, audit, user);

        QCOMPARE(ops.CreateNewDrawer(0, "New Folder #"), 12);
        QVERIFY(q.exec("SELECT ParentID, OrvName, SECURITY, Source, Locked, NPages, Description FROM folders "
                       "WHERE ID = 12") &&
                q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QCOMPARE(q.value(1).toString(), QString("New Folder #12"));
        // A top-level drawer takes the creator's group list, and Source records the creator's
        // name.
        QCOMPARE(q.value(2).toString(), QString(":0001:0003:"));
        QCOMPARE(q.value(3).toString(), QString("clerk"));
        QCOMPARE(q.value(4).toInt(), 0);
        QCOMPARE(q.value(5).toInt(), 0);
        QCOMPARE(q.value(6).toString(), QString("Description"));

        // A sub-folder copies its parent's list even when it names none of the creator's groups.
        QVERIFY(q.exec("UPDATE folders SET SECURITY = ':0009:' WHERE ID = 12"));
        QCOMPARE(ops.CreateNewDrawer(12, "New Folder #"), 13);
        QVERIFY(q.exec("SELECT ParentID, SECURITY FROM folders WHERE ID = 13") && q.next());
        QCOMPARE(q.value(0).toInt(), 12);
        QCOMPARE(q.value(1).toString(), QString(":0009:"));

        QVERIFY(q.exec("SELECT OpCode, OpDescription, ObjectID, ObjectName, ObjectType FROM audit_"));
        // Only the operation code and the object type of the four records are checked, in the
        // order the query returns them.
        const QList<int> codes{3, 2, 3, 2}; // CREATE FOLDER, then CREATE DRAWER, for sub-folders too
        for (int expected : codes) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), expected);
            QCOMPARE(q.value(4).toString(), QString("FOLDER"));
        }
    }

    void renameWritesTheRowAndTheAudit() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("folders-test");
        QVERIFY(env.openFresh(db, dialect));
        const LoggedOnUser user{"clerk", 4, ":0001:"};
        AuditTrail audit;
        QVERIFY(audit.open(&db));
        FolderOps ops(db, audit, user);
        QVERIFY(ops.CreateFolder(0, 5, "Old"));
        QVERIFY(ops.renameFolder(5, "Old", "New name"));
        // Renaming a folder that does not exist reports failure.
        QVERIFY(!ops.renameFolder(77, "x", "y"));
        QSqlQuery q = db.query();
        QVERIFY(q.exec("SELECT OrvName FROM folders WHERE ID = 5") && q.next());
        QCOMPARE(q.value(0).toString(), QString("New name"));
        QVERIFY(q.exec("SELECT ObjectName, ObjectNewName FROM audit_ WHERE OpCode = 6") && q.next());
        QCOMPARE(q.value(0).toString(), QString("Old"));
        QCOMPARE(q.value(1).toString(), QString("New name"));
        QVERIFY(!q.next());
        // A name longer than its column is refused with the reason, never cut.
        QString error;
        // 65 characters against a 64-character column: the error quotes both numbers and the
        // stored name is left unchanged. Exactly 64 characters is accepted and clears the error.
        QVERIFY(!ops.renameFolder(5, "New name", QString(65, 'x'), &error));
        QVERIFY2(error.contains("65") && error.contains("64"), qPrintable(error));
        QVERIFY(q.exec("SELECT OrvName FROM folders WHERE ID = 5") && q.next());
        QCOMPARE(q.value(0).toString(), QString("New name"));
        QVERIFY(ops.renameFolder(5, "New name", QString(64, 'x'), &error) && error.isEmpty());
    }

    // A rename the database refuses is not audited: the record follows the change, never precedes it.
    void aRefusedRenameIsNotAudited() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("folders-test");
        QVERIFY(env.openFresh(db, dialect));
        const LoggedOnUser user{"clerk", 4, ":0001:"};
        AuditTrail audit;
        QVERIFY(audit.open(&db));
        FolderOps ops(db, audit, user);
        QVERIFY(ops.CreateFolder(0, 5, "Old"));
        QSqlQuery q = db.query();
        // A trigger that aborts every UPDATE on folders, written once for each dialect, makes the
        // database itself refuse the rename.
        if (dialect == QLatin1String("sqlite")) {
            QVERIFY(q.exec(
                "CREATE TRIGGER no_rename BEFORE UPDATE ON folders BEGIN SELECT RAISE(ABORT, 'no'); END"));
        } else {
            QVERIFY(
                q.exec("CREATE FUNCTION no_rename() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'no'; END $$ "
                       "LANGUAGE plpgsql"));
            QVERIFY(q.exec("CREATE TRIGGER no_rename BEFORE UPDATE ON folders FOR EACH ROW EXECUTE FUNCTION "
                           "no_rename()"));
        }
        QVERIFY(!ops.renameFolder(5, "Old", "New name"));
        QVERIFY(q.exec("SELECT OrvName FROM folders WHERE ID = 5") && q.next());
        QCOMPARE(q.value(0).toString(), QString("Old"));
        QVERIFY(q.exec("SELECT COUNT(*) FROM audit_ WHERE OpCode = 6") && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }

    void deletionKeepsEverythingThatIsStillInside() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("folders-test");
        QVERIFY(env.openFresh(db, dialect));
        const LoggedOnUser user{"clerk", 4, ":0001:"};
        AuditTrail audit;
        QVERIFY(audit.open(&db));
        FolderOps ops(db, audit, user);
        // Folder 1 is top-level and folders 2 to 5 sit under it; folder 5 is then moved below
        // folder 4. That leaves folder 1 with three children (2, 3 and 4), and page 100 is put in
        // folder 3.
        for (int id : {1, 2, 3, 4, 5})
            QVERIFY(ops.CreateFolder(id == 1 ? 0 : 1, id, QStringLiteral("f%1").arg(id)));
        QSqlQuery q = db.query();
        QVERIFY(q.exec("UPDATE folders SET Locked = 1 WHERE ID = 2"));
        QVERIFY(q.exec("UPDATE folders SET ParentID = 4 WHERE ID = 5"));
        QVERIFY(test::World(db).addPage(100, 3, 99, "p"));
        QCOMPARE(ops.folderCount(), 5);
        // What Delete Folder asks before it deletes anything: every sub-folder and page row counts.
        QCOMPARE(ops.childFolderCount(1), 3);
        QCOMPARE(ops.childFolderCount(4), 1);
        QCOMPARE(ops.childFolderCount(5), 0);
        QCOMPARE(ops.pageRowCount(3), 1); // a page without a depot row too
        QCOMPARE(ops.pageRowCount(4), 0);

        QVERIFY(ops.IsFolderLocked(2));
        QVERIFY(ops.IsFolderLocked(42)); // a missing row counts as locked
        QVERIFY(!ops.DeleteFolder(2));   // locked
        QVERIFY(!ops.DeleteFolder(3));   // holds a page
        QVERIFY(!ops.DeleteFolder(4));   // holds a folder
        QVERIFY(!ops.DeleteFolder(42));
        QCOMPARE(ops.folderCount(), 5);
        // OpCode 7 is the deletion record; none of the refused deletions may have written one.
        QVERIFY(q.exec("SELECT COUNT(*) FROM audit_ WHERE OpCode = 7") && q.next());
        QCOMPARE(q.value(0).toInt(), 0);

        QVERIFY(ops.DeleteFolder(5)); // an empty, unlocked leaf
        QCOMPARE(ops.folderCount(), 4);
        QVERIFY(q.exec("SELECT ObjectID, ObjectName FROM audit_ WHERE OpCode = 7") && q.next());
        QCOMPARE(q.value(0).toInt(), 5);
        QCOMPARE(q.value(1).toString(), QString("f5"));
        QVERIFY(!q.next());
    }

    // Trashed pages and folders count as gone for Delete Folder: the counts leave them out and the
    // folder holding only such rows goes. A trashed folder itself is as missing: locked, not
    // renamed, not moved, and no parent to move another below.
    void trashedRowsCountAsGone() {
        test::TestEnv env;
        DbEngine db("folders-test");
        QVERIFY(env.openFresh(db, test::dialect()));
        const LoggedOnUser user{"clerk", 4, ":0001:"};
        AuditTrail audit;
        QVERIFY(audit.open(&db));
        FolderOps ops(db, audit, user);
        test::World world(db);
        // Folder 3 sits under folder 2, and folder 4 under folder 1. Once folders 3 and 4 and
        // their pages are trashed, only folders 1 and 2 count, and folder 1 has the single child
        // 2.
        QVERIFY(world.addFolders({{1, 0, "drawer"}, {2, 1, "emptied"}, {3, 2, "sub"}, {4, 1, "trashed"}}));
        QVERIFY(world.addPage(100, 2, 99, "p") && world.addPage(102, 4, 101, "q"));
        QVERIFY(world.setTrashed({3}, {100}));
        QVERIFY(world.setTrashed({4}, {102}));
        QCOMPARE(ops.folderCount(), 2);
        QCOMPARE(ops.childFolderCount(1), 1);
        QCOMPARE(ops.childFolderCount(2), 0);
        QCOMPARE(ops.pageRowCount(2), 0);
        QVERIFY(ops.IsFolderLocked(4));
        QVERIFY(!ops.renameFolder(4, "trashed", "again"));
        // Both directions are refused: moving the trashed folder, and moving another folder below
        // it.
        QVERIFY(!ops.moveFolder(4, 2));
        QVERIFY(!ops.moveFolder(2, 4));
        QVERIFY(!ops.DeleteFolder(4));
        QSqlQuery q = db.query();
        QVERIFY(q.exec("SELECT ParentID, OrvName FROM folders WHERE ID = 4") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QString("trashed"));
        q.finish();

        // Restored, the page keeps its folder again.
        QVERIFY(world.setTrashed({}, {100}, false));
        QCOMPARE(ops.pageRowCount(2), 1);
        QVERIFY(!ops.DeleteFolder(2));
        QVERIFY(world.setTrashed({}, {100}));
        // With the page trashed again, folder 2 can be deleted even though trashed folder 3 still
        // sits under it.
        QVERIFY(ops.DeleteFolder(2));
        QCOMPARE(test::count(db, "SELECT COUNT(*) FROM folders WHERE ID = 2"), 0);
    }

    // The deletion and its audit record are one commit: a program killed as soon as the folder's
    // deletion is committed has recorded it.
    void deletionIsAuditedInItsOwnCommit() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("folders-test");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(InitDatabase(db, "qolst"));
        const LoggedOnUser user{"clerk", 4, ":0001:"};
        AuditTrail audit;
        QVERIFY(audit.open(&db));
        audit.setUser(user.id, user.name);
        FolderOps ops(db, audit, user);
        QVERIFY(ops.CreateFolder(0, 7, "f7"));
        // The hook is removed before any QVERIFY, because a failing check returns early and would
        // otherwise leave the hook in place for later tests.
        setKillHook(killOnceCommitted);
        bool killed = false;
        try {
            ops.DeleteFolder(7);
        } catch (const Killed&) {
            killed = true;
        }
        setKillHook(nullptr);
        QVERIFY(killed);
        // Although DeleteFolder never returned, the folder is gone and exactly one matching audit
        // record exists.
        QCOMPARE(ops.folderCount(), 0);
        QSqlQuery q = db.query();
        QVERIFY(
            q.exec("SELECT COUNT(*) FROM audit_ WHERE OpCode = 7 AND ObjectID = 7 AND ObjectName = 'f7'") &&
            q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TstFolderOps)
#include "tst_folder_ops.moc"
