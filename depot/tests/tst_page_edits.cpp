/*
 * Checks copying pages into a folder, moving pages and folders, and renaming a page, once for each
 * database dialect row. Each test calls open() to build a fresh database: six folders, three
 * documents each referenced once, three pages in folder 2, and LASTIMAGE set to 100. It then calls
 * one edit and reads back pages, doc_depot, control and audit_. The helpers refCount, auditRows
 * and parents turn that state into short values that are easy to compare.
 */
#include "audit.h"
#include "depot.h"
#include "folder_ops.h"
#include "logon.h"
#include "page_edits.h"
#include "page_move.h"
#include "schema.h"
#include "test_db.h"
#include "test_env.h"
#include "workspace.h"
#include "world.h"

#include <QDate>
#include <QSqlQuery>
#include <QTest>

using namespace orvo;

// Copying pages onto a folder, moving folders and renaming pages, on SQLite and PostgreSQL.
class TstPageEdits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every test function below runs once per dialect row added here.
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    // The database goes first, while the environment it was opened in still exists.
    void cleanup() {
        m_db.reset();
        m_env.reset();
    }

    void copySharesTheDocument() {
        const QString dialect = test::dialect();
        open(dialect);
        QSqlQuery q = m_db->query();
        // Two highlighted pages are copied whatever their check marks; the third stays.
        const QVector<int> copies =
            copyPages(*m_db, m_audit, {page(11, 10, "a.tif"), page(21, 20, "b.txt")}, 3);
        // LASTIMAGE starts at 100, so the two copies get 100 and 101, and the counter ends at 102.
        QCOMPARE(copies, (QVector<int>{100, 101}));
        QVERIFY(
            q.exec("SELECT FolderID, LinkPageID, OrvName, Ext, Description, SECURITY, Keywords, UserDate1, "
                   "Date1, Locked, LinkPath, FolderName FROM pages WHERE PAGEID = 100") &&
            q.next());
        QCOMPARE(q.value(0).toInt(), 3);
        QCOMPARE(q.value(1).toInt(), 10);
        QCOMPARE(q.value(2).toString().trimmed(), QString("a.tif"));
        QCOMPARE(q.value(3).toString(), QString("tif"));
        QCOMPARE(q.value(4).toString(), QString("first"));
        QCOMPARE(q.value(5).toString().trimmed(), QString(":0001:0005:")); // the source's, not the target's
        QCOMPARE(q.value(6).toString(), QString("kw"));
        // The copy's user date is today, while the source's Date1 timestamp is not carried over.
        QCOMPARE(q.value(7).toDateTime().date(), QDate::currentDate());
        QVERIFY(q.value(8).isNull());
        QCOMPARE(q.value(9).toInt(), 0);
        QCOMPARE(q.value(10).toString(), QString("_"));
        QCOMPARE(q.value(11).toString(), QString("_"));
        // Documents 10 and 20 are now shared by source and copy, 1 + 1 = 2; document 30 belonged
        // to the page left out.
        QCOMPARE(refCount(10), 2);
        QCOMPARE(refCount(20), 2);
        QCOMPARE(refCount(30), 1);
        QVERIFY(q.exec("SELECT COUNT(*) FROM pages WHERE FolderID = 3") && q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        QVERIFY(q.exec("SELECT LASTIMAGE FROM control") && q.next());
        QCOMPARE(q.value(0).toInt(), 102);
        // Each copied page writes a pair of records, first naming the source document and then the
        // new page, in list order.
        QCOMPARE(auditRows(), (QStringList{"11 10 a.tif", "12 100 a.tif", "11 20 b.txt", "12 101 b.txt"}));
    }

    void copyThenDeleteTheSourceKeepsTheDocument() {
        const QString dialect = test::dialect();
        open(dialect);
        QCOMPARE(copyPages(*m_db, m_audit, {page(11, 10, "a.tif")}, 3).size(), 1);
        const LoggedOnUser user{"clerk", 2, ":0001:"};
        Depot depot(*m_db, m_audit, user, Workspace::at(m_env->path("root")));
        // Deleting the source only lowers the shared document's count, from 2 to 1, so the copy
        // still points at document 10.
        QVERIFY(depot.DeletePage(11, 10, "a.tif"));
        QCOMPARE(refCount(10), 1);
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("SELECT LinkPageID FROM pages WHERE PAGEID = 100") && q.next());
        QCOMPARE(q.value(0).toInt(), 10);
    }

    // A move is a copy and a deletion: the page leaves its folder, its document keeps one reference
    // and the audit trail holds both; a page deleted meanwhile is neither copied nor counted; with
    // no page ID to be had the move stops and says why, and nothing is lost.
    void movePagesCopiesThenDeletes_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QVector<int>>("moved");
        QTest::addColumn<int>("left"); // of the two, still in their folder
        QTest::addColumn<QStringList>("audit");
        // Both moved: each page leaves a copy pair and a deletion record for the old page ID.
        QTest::newRow("both") << QString() << QVector<int>{11, 21} << 0
                              << QStringList{"11 10 a.tif", "12 100 a.tif", "8 11 a.tif",
                                             "11 20 b.txt", "12 101 b.txt", "8 21 b.txt"};
        // Page 11 is skipped before any ID is drawn, so b.txt's copy takes 100.
        QTest::newRow("one deleted meanwhile")
            << "DELETE FROM pages WHERE PAGEID = 11" << QVector<int>{21} << 0
            << QStringList{"11 20 b.txt", "12 100 b.txt", "8 21 b.txt"};
        // With the control row gone, no page ID can be drawn; both pages stay in folder 2 and
        // nothing is audited.
        QTest::newRow("no page ID to be had")
            << "DELETE FROM control" << QVector<int>{} << 2 << QStringList{};
    }
    void movePagesCopiesThenDeletes() {
        const QString dialect = test::dialect();
        QFETCH(QString, meanwhile);
        QFETCH(QVector<int>, moved);
        QFETCH(int, left);
        QFETCH(QStringList, audit);
        open(dialect);
        QSqlQuery q = m_db->query();
        // The interfering statement runs before the move, as another workstation's change would.
        if (!meanwhile.isEmpty())
            QVERIFY(q.exec(meanwhile));
        const LoggedOnUser user{"clerk", 2, ":0001:"};
        Depot depot(*m_db, m_audit, user, Workspace::at(m_env->path("root")));
        QString error;
        QVector<int> ids;
        for (const PageRef& p :
             movePages(*m_db, m_audit, depot, {page(11, 10, "a.tif"), page(21, 20, "b.txt")}, 3, &error))
            ids << p.pageId;
        QCOMPARE(ids, moved);
        // An error text is expected exactly when some page was left behind.
        QCOMPARE(error.isEmpty(), left == 0);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages WHERE FolderID = 2 AND PAGEID IN (11, 21)"),
                 left);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages WHERE FolderID = 3"), int(moved.size()));
        // Document 20 ends at 1 in every row: when moved, a copy then a delete, 1 + 1 − 1; when
        // not moved, untouched.
        QCOMPARE(refCount(20), 1);
        QCOMPARE(auditRows(), audit);
    }

    // What another workstation deleted between the drag and the drop.
    void copySkipsWhatWasDeletedMeanwhile_data() {
        QTest::addColumn<QString>("deletion");
        QTest::newRow("page") << "DELETE FROM pages WHERE PAGEID = 11";
        // Its last page is being deleted: the document row has gone before the page row.
        QTest::newRow("document") << "DELETE FROM doc_depot WHERE DD_PAGEID = 10";
    }
    void copySkipsWhatWasDeletedMeanwhile() {
        const QString dialect = test::dialect();
        QFETCH(QString, deletion);
        open(dialect);
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec(deletion));
        const QVector<int> copies =
            copyPages(*m_db, m_audit, {page(11, 10, "a.tif"), page(21, 20, "b.txt")}, 3);
        // Only b.txt is copied, whichever of a.tif's rows was removed.
        QCOMPARE(copies.size(), 1);
        QVERIFY(q.exec("SELECT COUNT(*) FROM pages WHERE LinkPageID = 10 AND FolderID = 3") && q.next());
        QCOMPARE(q.value(0).toInt(), 0); // no copy pointing at a document that is going
        QCOMPARE(refCount(20), 2);
        // One copy means one audit pair.
        QCOMPARE(auditRows().size(), 2);
    }

    void moveFolder_data() {
        QTest::addColumn<int>("folder");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("moved");
        // Folder 3 (under drawer 1) goes under drawer 5; a drawer is a folder with ParentID 0.
        QTest::newRow("onto a drawer") << 3 << 5 << true;
        QTest::newRow("onto another folder") << 4 << 6 << true;
        // Folder 4 is a grandchild of drawer 1 (1 > 2 > 4), so the refusal must look past direct
        // children.
        QTest::newRow("drawer onto its own sub-folder") << 1 << 4 << false;
        QTest::newRow("folder onto its child") << 2 << 4 << false;
        QTest::newRow("onto itself") << 3 << 3 << false;
        // ID 99 names no folder, standing for one deleted by another workstation.
        QTest::newRow("onto a folder deleted meanwhile") << 3 << 99 << false;
        QTest::newRow("a folder deleted meanwhile") << 99 << 5 << false;
    }
    void moveFolder() {
        const QString dialect = test::dialect();
        QFETCH(int, folder);
        QFETCH(int, target);
        QFETCH(bool, moved);
        open(dialect);
        const LoggedOnUser user{"clerk", 2, ":0001:"};
        FolderOps ops(*m_db, m_audit, user);
        // The snapshot shows that a refused move rewrites no ParentID.
        const QString before = parents();
        QCOMPARE(ops.moveFolder(folder, target), moved);
        if (!moved) {
            QCOMPARE(parents(), before);
            QVERIFY(auditRows().isEmpty());
            return;
        }
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec(QStringLiteral("SELECT ParentID, OrvName FROM folders WHERE ID = %1").arg(folder)) &&
                q.next());
        QCOMPARE(q.value(0).toInt(), target);
        const QString name = q.value(1).toString().trimmed();
        // A folder move writes a pair: one record on the folder, one on the target, both with the
        // folder's name.
        QCOMPARE(auditRows(), (QStringList{QStringLiteral("9 %1 %2").arg(folder).arg(name),
                                           QStringLiteral("10 %1 %2").arg(target).arg(name)}));
    }

    void renamePage() {
        const QString dialect = test::dialect();
        open(dialect);
        // The page is renamed by its old name; the stored document's file name stays as it was.
        QVERIFY(orvo::renamePage(*m_db, m_audit, 11, "a.tif", "Invoice"));
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("SELECT OrvName FROM pages WHERE PAGEID = 11") && q.next());
        QCOMPARE(q.value(0).toString().trimmed(), QString("Invoice"));
        QVERIFY(q.exec("SELECT FILE_NAME FROM doc_depot WHERE DD_PAGEID = 10") && q.next());
        QCOMPARE(q.value(0).toString(), QString("a.tif"));
        QVERIFY(q.exec("SELECT OpCode, ObjectID, ObjectName, ObjectNewName FROM audit_") && q.next());
        QCOMPARE(q.value(0).toInt(), 14);
        QCOMPARE(q.value(1).toInt(), 11);
        QCOMPARE(q.value(2).toString(), QString("a.tif"));
        QCOMPARE(q.value(3).toString(), QString("Invoice"));
        QVERIFY(!q.next());

        // A name longer than the column is refused whole, with the reason, and writes no record.
        QString error;
        // The page is now called Invoice, so that is the old name passed; 65 characters is one
        // past the 64 the error names.
        QVERIFY(!orvo::renamePage(*m_db, m_audit, 11, "Invoice", QString(65, 'x'), &error));
        QVERIFY2(error.contains("64"), qPrintable(error));
        QVERIFY(q.exec("SELECT OrvName FROM pages WHERE PAGEID = 11") && q.next());
        QCOMPARE(q.value(0).toString().trimmed(), QString("Invoice"));
        QCOMPARE(auditRows().size(), 1);

        // A page another workstation deleted keeps its row absent and writes no record; it is gone,
        // not refused.
        QVERIFY(q.exec("DELETE FROM pages WHERE PAGEID = 21"));
        // An empty error tells a vanished page apart from a refused name.
        QVERIFY(!orvo::renamePage(*m_db, m_audit, 21, "b.txt", "Other", &error));
        QVERIFY(error.isEmpty());
        QCOMPARE(auditRows().size(), 1);
    }

private:
    void open(const QString& dialect) {
        m_env = std::make_unique<test::TestEnv>();
        m_db = std::make_unique<DbEngine>("page-edits-test");
        QVERIFY(m_env->openFresh(*m_db, dialect));
        QVERIFY(InitDatabase(*m_db, "qolst"));
        // Drawer 1 > 2 > 4 and 1 > 3; drawer 5 > 6.
        QVERIFY(test::World(*m_db).addFolders({{1, 0, "Drawer", ":0001:"},
                                               {2, 1, "Letters", ":0001:"},
                                               {3, 1, "Bills", ":0009:"},
                                               {4, 2, "Old", ":0001:"},
                                               {5, 0, "Archive", ":0001:"},
                                               {6, 5, "Y2000", ":0001:"}}));
        QSqlQuery q = m_db->query();
        // The documents' EXT keeps its leading dot, while pages.Ext below has none; the copy test
        // expects "tif" for pages.
        QVERIFY(q.exec("INSERT INTO doc_depot (DD_PAGEID, REF_COUNT, FILE_NAME, EXT) VALUES "
                       "(10, 1, 'a.tif', '.tif'), (20, 1, 'b.txt', '.txt'), (30, 1, 'c.txt', '.txt')"));
        QVERIFY(
            q.exec("INSERT INTO pages (PAGEID, FolderID, LinkPageID, OrvName, Ext, Description, SECURITY, "
                   "Keywords, Date1) VALUES "
                   "(11, 2, 10, 'a.tif', 'tif', 'first', ':0001:0005:', 'kw', CURRENT_TIMESTAMP), "
                   "(21, 2, 20, 'b.txt', 'txt', 'second', ':0001:', 'kw', CURRENT_TIMESTAMP), "
                   "(31, 2, 30, 'c.txt', 'txt', 'third', ':0001:', 'kw', CURRENT_TIMESTAMP)"));
        // Copies and moves draw new page IDs from here, so the first new page is 100.
        QVERIFY(q.exec("UPDATE control SET LASTIMAGE = 100"));
        // The audit trail is reopened on each new database, so records from an earlier row never
        // show.
        QVERIFY(m_audit.open(m_db.get()));
        m_audit.setUser(2, "clerk");
    }
    static PageRef page(int id, int document, const QString& name) { return PageRef{id, document, name}; }
    // Reads one document's reference count as a single integer.
    int refCount(int document) {
        return test::count(*m_db, "SELECT REF_COUNT FROM doc_depot WHERE DD_PAGEID = ?", {document});
    }
    // Each record becomes "OpCode ObjectID ObjectName", with the padded name trimmed, so a whole
    // trail compares as one list.
    QStringList auditRows() {
        QSqlQuery q = m_db->query();
        QStringList rows;
        if (q.exec("SELECT OpCode, ObjectID, ObjectName FROM audit_"))
            while (q.next())
                rows << QStringLiteral("%1 %2 %3")
                            .arg(q.value(0).toInt())
                            .arg(q.value(1).toInt())
                            .arg(q.value(2).toString().trimmed());
        return rows;
    }
    // Gives the folder tree as "ID>ParentID" pairs ordered by ID; with open()'s folders that is
    // "1>0 2>1 3>1 4>2 5>0 6>5".
    QString parents() {
        QSqlQuery q = m_db->query();
        QStringList rows;
        if (q.exec("SELECT ID, ParentID FROM folders ORDER BY ID"))
            while (q.next())
                rows << q.value(0).toString() + ">" + q.value(1).toString();
        return rows.join(' ');
    }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<DbEngine> m_db;
    AuditTrail m_audit;
};

// Runs the tests without a GUI application; the moc include below is needed because Q_OBJECT is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TstPageEdits)
#include "tst_page_edits.moc"
