/*
 * Checks the trash against a real database for each dialect row: moving folders and pages to the
 * trash, listing entries, restoring them, refusing deletions, and purging expired or chosen
 * entries. init builds the same small repository and a TrashBin for the clerk before every test,
 * and cleanup tears it down in reverse order. Most tests compare a snapshot of every table a
 * deletion may touch, or count rows with SQL, because the checks read the tables directly. The
 * purge tests also use the kill hook to stop a purge partway and check what a later run finishes.
 */
#include "audit.h"
#include "folder_tree.h"
#include "kill_point.h"
#include "logon.h"
#include "page_listing.h"
#include "rights.h"
#include "test_db.h"
#include "test_env.h"
#include "test_main.h"
#include "trash_bin.h"
#include "trash_purge.h"
#include "world.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace orvo;

namespace {

// Thrown by the kill hook to stop a purge in the middle, the way a crash would.
struct Killed {};
// Throws at the "trash-purge:pages" kill point. The test that uses it checks that some pages, but
// not all, are gone afterwards, so this point must come after a step of pages has committed.
void killAfterFirstPurgeStep(const char* point) {
    if (QLatin1String(point) == QLatin1String("trash-purge:pages"))
        throw Killed{};
}

// Sets bits 0 to 30, so clearing one right's bit, as the folder-right test does, still leaves
// every other right granted.
constexpr int kAllRights = 0x7FFFFFFF;

} // namespace

// Deleting to the trash, restoring and deleting for good, on both databases. The repository:
//   Archive (1) ─ Invoices (2) ─ 2024 (3)
//             └─ Letters (4)
// with documents 100 (a page in Invoices, and a copy in Letters), 200 (a page in 2024) and
// 300 (a page in Letters), each with a version, text and a thumbnail.
class TstTrash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Global data rows make every test run once for each database dialect.
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    // Runs before each test, so every test starts from a fresh database with the same folders,
    // documents and counters.
    void init() {
        m_env = std::make_unique<test::TestEnv>();
        m_db = std::make_unique<DbEngine>("trash-test");
        QVERIFY(m_env->openFresh(*m_db, test::dialect()));
        test::World w(*m_db);
        QVERIFY(w.addGroup(1, "Clerks", kAllRights));
        // Each folder is id, parent, name and security string; Archive is the only folder with
        // parent 0.
        QVERIFY(w.addFolders({{1, 0, "Archive", ":0001:"},
                              {2, 1, "Invoices", ":0001:"},
                              {3, 2, "2024", ":0001:"},
                              {4, 1, "Letters", ":0001:"}}));
        QSqlQuery q = m_db->query();
        // LASTFOLDER is the counter that restore draws on for a folder it has to make again, which
        // is why that test expects folder id 10.
        QVERIFY(q.exec("INSERT INTO control (CTRL_KEY, LASTFOLDER, LASTIMAGE) VALUES (1, 10, 5000)"));
        // The second value is the reference count: 100 is used by pages 101 and 102, while 200 and
        // 300 have one page each.
        addDocument(100, 2);
        addDocument(200, 1);
        addDocument(300, 1);
        QVERIFY(w.addPage(101, 2, 100, "memo.txt", "TXT", ":0001:"));
        QVERIFY(w.addPage(102, 4, 100, "memo copy.txt", "TXT", ":0001:"));
        QVERIFY(w.addPage(201, 3, 200, "scan.tif", "TIF", ":0001:"));
        QVERIFY(w.addPage(301, 4, 300, "letter.txt", "TXT", ":0001:"));
        QVERIFY(m_audit.open(m_db.get()));
        m_rights = RightsMap::build({{1, kAllRights}}, ":0001:");
        // The bin acts for m_user, the clerk, whose name appears as deletedBy in the listed
        // entries.
        m_bin = std::make_unique<TrashBin>(*m_db, m_audit, m_user);
    }
    // The hook is cleared here as well because a failing check in the purge test returns before it
    // is unset. The bin goes before the engine it was built on, and the engine before the
    // environment that opened it.
    void cleanup() {
        setKillHook(nullptr);
        m_bin.reset();
        m_db.reset();
        m_env.reset();
    }

    void folderComesBackAsItWas() {
        const QStringList before = snapshot();
        // Trashing Invoices takes 2024 with it: two folders, and their pages 101 and 201.
        const TrashResult r = m_bin->trashFolder(2, m_rights);
        QCOMPARE(r.refusal, TrashResult::Refusal::None);
        QCOMPARE(r.folders, 2);
        QCOMPARE(r.pages, 2);
        // Gone from everything that lists, at once, and nothing of the documents touched.
        QCOMPARE(count("SELECT COUNT(*) FROM live_folders WHERE ID IN (2, 3)"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM live_pages WHERE PAGEID IN (101, 201)"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM page_groups WHERE PAGEID IN (101, 201)"), 0);
        // The reference count stays at 2, set when document 100 was added, because trashing does
        // not release the document.
        QCOMPARE(count("SELECT REF_COUNT FROM doc_depot WHERE DD_PAGEID = 100"), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM audit_ WHERE OpCode = 7"), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM audit_ WHERE OpCode = 8"), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM audit_ WHERE OpCode = 40"), 1);
        const QVector<TrashEntry> listed = m_bin->entries();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().name, QString("Invoices"));
        QCOMPARE(listed.first().placeText(), QString("Archive"));
        QCOMPARE(listed.first().deletedBy, QString("clerk"));

        const RestoreResult back = m_bin->restore(r.entryId);
        QCOMPARE(back.failure, RestoreResult::Failure::None);
        QVERIFY(back.foldersMade.isEmpty());
        QVERIFY(back.renamed.isEmpty());
        // An identical snapshot shows that restore put back every row, including the page_groups
        // rows that trashing removed.
        QCOMPARE(snapshot(), before);
        QCOMPARE(count("SELECT COUNT(*) FROM trash"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM audit_ WHERE OpCode = 41"), 1);
    }

    void restoreFindsItsPlace_data() {
        QTest::addColumn<bool>("purgeParent");
        QTest::newRow("parent in the trash") << false;
        QTest::newRow("parent deleted for good") << true;
    }
    void restoreFindsItsPlace() {
        QFETCH(bool, purgeParent);
        // 2024 is trashed first as its own entry, so when it is restored its parent is missing,
        // whether still in the trash or purged.
        const int sub = m_bin->trashFolder(3, m_rights).entryId;
        const int parent = m_bin->trashFolder(2, m_rights).entryId;
        QVERIFY(sub > 0 && parent > 0);
        if (purgeParent)
            QCOMPARE(m_bin->purge(parent, m_rights), PurgeOutcome::Done);
        const RestoreResult back = m_bin->restore(sub);
        QCOMPARE(back.failure, RestoreResult::Failure::None);
        QCOMPARE(back.foldersMade, QStringList{"Archive/Invoices"});
        // 2024 sits in a new Invoices below Archive, with the old one's access list, and its page
        // is back.
        const int made = count("SELECT ParentID FROM live_folders WHERE ID = 3");
        QCOMPARE(made, 10); // the next of the counter
        QCOMPARE(count("SELECT ParentID FROM live_folders WHERE ID = ? AND OrvName = 'Invoices'", {made}), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM live_folders WHERE ID = ? AND SECURITY = ':0001:'", {made}), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM live_pages WHERE PAGEID = 201 AND FolderID = 3"), 1);
        // Restoring the parent now gives it a number: its name is taken.
        if (!purgeParent) {
            // The folder made for 2024 now holds the name Invoices below Archive, so the original
            // keeps id 2 but gets a number.
            const RestoreResult second = m_bin->restore(parent);
            QCOMPARE(second.failure, RestoreResult::Failure::None);
            QCOMPARE(count("SELECT COUNT(*) FROM live_folders WHERE ID = 2 AND OrvName = 'Invoices (2)'"), 1);
        }
    }

    void takenNamesGetANumber() {
        // Trashes Letters and then page 101 alone. Then a new Letters under Archive and a new
        // memo.txt in Invoices take both names before either is restored.
        const int folder = m_bin->trashFolder(4, m_rights).entryId;
        const int pages = m_bin->trashPages(2, {{101, 100, "memo.txt", "TXT", ":0001:"}}).entryId;
        QVERIFY(folder > 0 && pages > 0);
        test::World w(*m_db);
        QVERIFY(w.addFolder(11, 1, "Letters", ":0001:"));
        QVERIFY(w.addPage(111, 2, 300, "memo.txt", "TXT", ":0001:"));
        QCOMPARE(m_bin->restore(folder).renamed, QStringList{"Letters → Letters (2)"});
        // The number goes before the extension, so memo.txt becomes memo (2).txt.
        QCOMPARE(m_bin->restore(pages).renamed, QStringList{"memo.txt → memo (2).txt"});
        QCOMPARE(count("SELECT COUNT(*) FROM live_folders WHERE ID = 4 AND OrvName = 'Letters (2)'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM live_pages WHERE PAGEID = 101 AND OrvName = 'memo (2).txt'"), 1);
    }

    void purgeKeepsWhatOthersStillUse() {
        const int entry = m_bin->trashFolder(2, m_rights).entryId;
        QVERIFY(entry > 0);
        // Not yet due: stays.
        QCOMPARE(purgeExpiredTrash(*m_db, m_audit, QDateTime::currentDateTime()).entries, 0);
        QSqlQuery q = m_db->query();
        // Moving DELETED_AT 31 days back puts the entry past the default retention, which this
        // test never changes.
        QVERIFY(execBound(q, "UPDATE trash SET DELETED_AT = ?", {QDateTime::currentDateTime().addDays(-31)}));
        const PurgeReport report = purgeExpiredTrash(*m_db, m_audit, QDateTime::currentDateTime());
        QCOMPARE(report.entries, 1);
        QVERIFY(report.completed);
        // Document 100 still has its copy in Letters; 200 had only the page in 2024.
        QCOMPARE(count("SELECT REF_COUNT FROM doc_depot WHERE DD_PAGEID = 100"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM history WHERE DOCID = 100"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM content_text WHERE DOCID = 100"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM doc_depot WHERE DD_PAGEID = 200"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM history WHERE DOCID = 200"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM content_text WHERE DOCID = 200"), 0);
        // These read the base tables, not the live_ views, so the rows are really gone and not
        // just hidden.
        QCOMPARE(count("SELECT COUNT(*) FROM folders WHERE ID IN (2, 3)"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM pages WHERE PAGEID IN (101, 201)"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM trash"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM audit_ WHERE OpCode = 42"), 1);
    }

    void killedPurgeGoesOnAtTheNextStart() {
        // Enough pages on one document for several steps.
        test::World w(*m_db);
        QVERIFY(w.addFolder(12, 1, "Bulk", ":0001:"));
        QSqlQuery q = m_db->query();
        for (int i = 0; i < 120; ++i)
            QVERIFY(w.addPage(1000 + i, 12, 300, QString("p%1.txt").arg(i), "TXT", ":0001:"));
        // Raises document 300 from 1 to 121 references, so the count covers page 301 plus the 120
        // new pages.
        QVERIFY(execBound(q, "UPDATE doc_depot SET REF_COUNT = REF_COUNT + 120 WHERE DD_PAGEID = 300"));
        const int entry = m_bin->trashFolder(12, m_rights).entryId;
        QVERIFY(entry > 0);
        setKillHook(killAfterFirstPurgeStep);
        QVERIFY_THROWS_EXCEPTION(Killed, purgeTrashEntry(*m_db, m_audit, entry));
        setKillHook(nullptr);
        // The step that was committed counted down with its pages; the rest waits in the trash.
        const int left = count("SELECT COUNT(*) FROM pages WHERE TRASHID = ?", {entry});
        QVERIFY(left > 0 && left < 120);
        // Each committed step counts down by the pages it removed, so the count left is 1 for page
        // 301 plus the pages still waiting; with 40 left it reads 41.
        QCOMPARE(count("SELECT REF_COUNT FROM doc_depot WHERE DD_PAGEID = 300"), 1 + left);
        QCOMPARE(count("SELECT COUNT(*) FROM trash WHERE ID = ?", {entry}), 1);
        // The second call picks up the same entry and finishes it, leaving only page 301's
        // reference.
        QVERIFY(purgeTrashEntry(*m_db, m_audit, entry));
        QCOMPARE(count("SELECT REF_COUNT FROM doc_depot WHERE DD_PAGEID = 300"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM folders WHERE ID = 12"), 0);
    }

    void refusals_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("folder");
        QTest::addColumn<int>("refusal");
        // Each row gives an SQL change to apply, the folder to trash and the refusal expected.
        QTest::newRow("locked sub-folder")
            << "UPDATE folders SET Locked = 1 WHERE ID = 3" << 2 << int(TrashResult::Refusal::Locked);
        QTest::newRow("a page not the user's to delete")
            << "UPDATE pages SET SECURITY = ':0002:' WHERE PAGEID = 201" << 2
            << int(TrashResult::Refusal::NotAllowed);
        QTest::newRow("a document checked out")
            << "UPDATE doc_depot SET CHECK_BY = 'other' WHERE DD_PAGEID = 200" << 2
            << int(TrashResult::Refusal::Held);
        // This row needs no change, so it runs a statement that does nothing; Archive is the only
        // top-level folder.
        QTest::newRow("the only drawer") << "SELECT 1" << 1 << int(TrashResult::Refusal::LastFolder);
    }
    void refusals() {
        QFETCH(QString, change);
        QFETCH(int, folder);
        QFETCH(int, refusal);
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec(change));
        const QStringList before = snapshot();
        QCOMPARE(int(m_bin->trashFolder(folder, m_rights).refusal), refusal);
        // A refused deletion must leave every row and the trash as they were, with nothing half
        // done.
        QCOMPARE(snapshot(), before);
        QCOMPARE(count("SELECT COUNT(*) FROM trash"), 0);
    }

    void heldPagesStay() {
        QSqlQuery q = m_db->query();
        // Document 300 is checked out by the clerk, the same user who deletes, and its page is
        // still held back.
        QVERIFY(q.exec("UPDATE doc_depot SET CHECK_BY = 'clerk' WHERE DD_PAGEID = 300"));
        const TrashResult r = m_bin->trashPages(
            4, {{102, 100, "memo copy.txt", "TXT", ":0001:"}, {301, 300, "letter.txt", "TXT", ":0001:"}});
        // Only page 102 is trashed; 301 is reported as held and stays live in Letters.
        QCOMPARE(r.pages, 1);
        QCOMPARE(r.held.size(), 1);
        QCOMPARE(r.held.first().pageId, 301);
        QCOMPARE(count("SELECT COUNT(*) FROM live_pages WHERE FolderID = 4"), 1);
    }

    void onlyTheDeleterOrAnAdministrator() {
        const int entry = m_bin->trashFolder(4, m_rights).entryId;
        // A different, non-administrator user sees none of the clerk's entries and may neither
        // restore nor purge them.
        LoggedOnUser other{"typist", 4, ":0001:"};
        TrashBin theirs(*m_db, m_audit, other);
        QVERIFY(theirs.entries().isEmpty());
        QCOMPARE(theirs.restore(entry).failure, RestoreResult::Failure::NotYours);
        QCOMPARE(theirs.purge(entry, m_rights), PurgeOutcome::NotYours);
        // Deleting a folder for good needs the right to delete folders now.
        const RightsMap noFolderRight =
            RightsMap::build({{1, kAllRights & ~(1 << right::DeleteFolder)}}, ":0001:");
        QCOMPARE(m_bin->purge(entry, noFolderRight), PurgeOutcome::NoRight);
        // The fourth field marks an administrator, who sees and restores every user's entries.
        LoggedOnUser admin{"boss", 5, ":0001:", true};
        TrashBin all(*m_db, m_audit, admin);
        QCOMPARE(all.entries().size(), 1);
        QCOMPARE(all.restore(entry).failure, RestoreResult::Failure::None);
    }

    // Another workstation lists Letters while this one deletes it: what it holds in its list is
    // gone when it acts on it, and its tree loses the folder when read again.
    void anotherWorkstationListing() {
        // A second engine has its own connection, so it reads only what the first has committed.
        DbEngine other("trash-other");
        QString error;
        QVERIFY2(other.open(m_db->alias().name, qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"), "KQZT",
                            QString(), &error),
                 qPrintable(error));
        std::optional<FolderListing> listed = listViewablePages(other, m_rights, 4);
        QVERIFY(listed && listed->pages.size() == 2);
        QVERIFY(m_bin->trashFolder(4, m_rights).entryId > 0);
        QCOMPARE(refreshSecurity(other, listed->pages).size(), 2);
        QVERIFY(listViewablePages(other, m_rights, 4)->pages.isEmpty());
        bool ok = false;
        const QVector<FolderRow> folders = FolderTree::loadFolders(other, &ok);
        QVERIFY(ok);
        QVERIFY(std::none_of(folders.cbegin(), folders.cend(), [](const FolderRow& f) { return f.id == 4; }));
    }

    void retentionIsOneValueForAll() {
        QCOMPARE(trashRetentionDays(*m_db), kDefaultTrashDays);
        QVERIFY(m_bin->enabled());
        // Zero turns the trash off for the whole database, and the bin reports that at once.
        QVERIFY(setTrashRetentionDays(*m_db, 0));
        QVERIFY(!m_bin->enabled());
        // A negative value is refused and the stored value stays 0.
        QVERIFY(!setTrashRetentionDays(*m_db, -1));
        QCOMPARE(trashRetentionDays(*m_db), 0);
    }

private:
    // Counts via test::count, binding values to the ? placeholders in order; the tests pass it
    // SELECT COUNT(*) queries and single-column value reads alike.
    int count(const QString& sql, const QVariantList& values = {}) { return test::count(*m_db, sql, values); }

    // Adds the three rows a document owns, which a purge removes only once its reference count
    // reaches zero.
    void addDocument(int id, int refs) {
        QSqlQuery q = m_db->query();
        QVERIFY(execBound(
            q, "INSERT INTO doc_depot (DD_PAGEID, REF_COUNT, THUMB, FILE_NAME, EXT) VALUES (?, ?, ?, ?, ?)",
            {id, refs, QByteArray("thumb") + QByteArray::number(id), QString("doc%1").arg(id), "TXT"}));
        QVERIFY(execBound(q, "INSERT INTO history (Signature, DOCID, OrvDate) VALUES (?, ?, ?)",
                          {QString("sig%1").arg(id), id, QDateTime::currentDateTime()}));
        QVERIFY(execBound(q, "INSERT INTO content_text (DOCID, PAGENO, BODY) VALUES (?, 1, ?)",
                          {id, QString("words of %1").arg(id)}));
    }

    // Every row of the tables a deletion may touch, in key order, as text.
    QStringList snapshot() {
        // ORDER BY on each query keeps the order the same between calls, so two snapshots can be
        // compared line for line.
        QStringList out;
        const QStringList tables{
            "SELECT * FROM folders ORDER BY ID",
            "SELECT * FROM pages ORDER BY PAGEID",
            "SELECT DD_PAGEID, REF_COUNT, THUMB, FILE_NAME, CHECK_BY FROM doc_depot ORDER BY 1",
            "SELECT Signature, DOCID FROM history ORDER BY 1",
            "SELECT DOCID, PAGENO, BODY FROM content_text ORDER BY 1, 2",
            "SELECT GROUPID, PAGEID FROM page_groups ORDER BY 1, 2"};
        QSqlQuery q = m_db->query();
        for (const QString& sql : tables) {
            if (!q.exec(sql))
                return {"failed: " + sql};
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row << q.value(i).toString();
                out << row.join('|');
            }
        }
        return out;
    }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<DbEngine> m_db;
    std::unique_ptr<TrashBin> m_bin;
    AuditTrail m_audit;
    LoggedOnUser m_user{"clerk", 3, ":0001:"};
    RightsMap m_rights;
};

ORVO_TEST_GUILESS_MAIN(TstTrash)
#include "tst_trash.moc"
