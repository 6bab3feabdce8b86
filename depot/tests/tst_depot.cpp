/*
 * Tests the Depot on a fresh database of each dialect: storing files as documents, fetching them
 * back, keeping versions, deleting pages against reference counts, and removing what interrupted
 * stores leave behind. TstDepotOnSqlite adds cases run on SQLite only. DepotFixture gives each
 * test function a new environment and workspace in setUp. open() then builds the database with
 * folder 1, the audit trail and the Depot, and tearDown resets them in reverse order.
 * Interruptions go through setKillHook: killAtNamedPoint throws Killed at the point named in
 * g_killAt, so crashAt can drop the connection with its uncommitted work. deleteFolderMeanwhile
 * instead removes folder 1 at "store:content-sent". The globals are shared between these hooks and
 * the tests, and tearDown disarms the hook before the next test.
 */
#include "audit.h"
#include "consistency.h"
#include "depot.h"
#include "document_type.h"
#include "importer.h"
#include "kill_point.h"
#include "logon.h"
#include "orvblobs.h"
#include "orvo_config.h"
#include "schema.h"
#include "store_file.h"
#include "store_mark.h"
#include "test_db.h"
#include "test_env.h"
#include "test_files.h"
#include "test_main.h"
#include "workspace.h"
#include "world.h"
#include "zip_archive.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

using namespace orvo;

namespace {

// Ends the work at a kill point as a crash would; the test then drops the connection unfinished.
struct Killed {
    // The point that was reached. It is always the value of g_killAt at the moment of the throw.
    QString point;
};
// Only the point with this name throws. crashAt sets it before arming the hook, and every other
// point passes through.
QString g_killAt;
// Called at each named point while armed. It throws only on a match, so the work runs normally up
// to that point and stops there with whatever it had not yet committed.
void killAtNamedPoint(const char* point) {
    if (g_killAt == QLatin1String(point))
        throw Killed{g_killAt};
}

// Deletes the folder the running import goes into, or puts it in the trash, as another
// workstation could at that moment.
DbEngine* g_otherWorkstation = nullptr;
// Chooses how removeFolder makes folder 1 vanish: put in the trash, or its row deleted. It is set
// for each data row of importIntoVanishedFolderStoresNothing.
bool g_trashInstead = false;
// Always acts on folder 1, the folder open() creates, and returns whether the trash update or the
// delete succeeded.
bool removeFolder(const DbEngine& db) {
    QSqlQuery q = db.query();
    return g_trashInstead ? test::World(db).setTrashed({1}, {}) : q.exec("DELETE FROM folders WHERE ID = 1");
}
// A hook that ignores every point except "store:content-sent". The folder therefore disappears
// after the content has been sent but before the store's own commit. Its result is not checked.
void deleteFolderMeanwhile(const char* point) {
    if (QLatin1String(point) == QLatin1String("store:content-sent"))
        removeFolder(*g_otherWorkstation);
}

} // namespace

// A fresh database of one dialect with a folder, the transfer library pointed at it, and the
// depot of one user.
class DepotFixture : public QObject {
protected:
    // Runs before each test function and each data row, so every case starts in a new environment
    // with its own workspace under "root".
    void setUp() {
        m_env = std::make_unique<test::TestEnv>();
        m_ws = Workspace::at(m_env->path("root"));
        QVERIFY(m_ws.ensure());
    }
    // The hook is cleared first so that none is left armed for a later test. The Depot, which was
    // built on *m_db, is released before the database, and the environment is released last.
    void tearDown() {
        setKillHook(nullptr);
        m_depot.reset();
        m_db.reset();
        m_env.reset();
    }
    // Runs `work` with the kill point armed, then drops the connection with whatever it left
    // uncommitted, as a killed program would, and opens the database again.
    template <typename Work> void crashAt(const QString& point, Work work) {
        // The name is set before the hook is armed, so the hook never compares against a stale
        // point.
        g_killAt = point;
        setKillHook(killAtNamedPoint);
        bool killed = false;
        try {
            work();
        } catch (const Killed&) {
            // Any exception other than Killed is not caught here and propagates out of crashAt.
            killed = true;
        }
        // The hook is disarmed before reopening, so neither the reopen nor the checks that follow
        // can hit the point again.
        setKillHook(nullptr);
        // A point that was never reached would make the checks after crashAt prove nothing, so it
        // fails the test.
        QVERIFY2(killed, qPrintable(point + " was never reached"));
        // The alias name is taken before close, so the same database is opened again under it.
        const QString alias = m_db->alias().name;
        // Closing drops the connection with its transaction still open, so whatever was not
        // committed must not survive in the database.
        m_db->close();
        QString error;
        QVERIFY2(
            m_db->open(alias, qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"), "KQZT", QString(), &error),
            qPrintable(error));
    }
    // Makes the rows of a document look as if they were written `by` ago.
    void age(int depotId, std::chrono::seconds by) {
        // Example: with by set to 72 hours, then is three days before now.
        const QDateTime then = QDateTime::currentDateTime().addSecs(-by.count());
        QSqlQuery q = m_db->query();
        QVERIFY(execBound(q, "UPDATE doc_depot SET DATE_TIME = ? WHERE DD_PAGEID = ?", {then, depotId}));
        // History signatures begin with a 19-character timestamp in "yyyy-MM-dd hh:mm:ss" form,
        // and the loop below replaces that prefix with then. They are gathered into a list first
        // because q is reused for the updates, which would discard the select's results.
        QVERIFY(execBound(q, "SELECT Signature FROM history WHERE DOCID = ?", {depotId}));
        QStringList signatures;
        while (q.next())
            signatures << q.value(0).toString();
        for (const QString& s : signatures)
            QVERIFY(execBound(q, "UPDATE history SET Signature = ? WHERE Signature = ?",
                              {then.toString("yyyy-MM-dd hh:mm:ss") + s.mid(19), s}));
    }
    // A second page on a stored document, as copying a page makes it.
    void addCopy(int depotId, int pageId) {
        // The new page refers to depotId, and the count goes up by one so that it still equals the
        // number of pages, as after a real copy.
        QVERIFY(test::World(*m_db).addPage(pageId, 1, depotId, "copy"));
        QSqlQuery q = m_db->query();
        QVERIFY(
            execBound(q, "UPDATE doc_depot SET REF_COUNT = REF_COUNT + 1 WHERE DD_PAGEID = ?", {depotId}));
    }
    int refCount(int depotId) {
        return test::count(*m_db, "SELECT REF_COUNT FROM doc_depot WHERE DD_PAGEID = ?", {depotId});
    }
    void open(const QString& dialect) {
        m_db = std::make_unique<DbEngine>("depot-test");
        QVERIFY(m_env->openForTransfers(*m_db, dialect));
        QVERIFY(test::World(*m_db).addFolder(1, 0, "In", ":0001:0002:"));
        QVERIFY(m_audit.open(m_db.get()));
        m_depot = std::make_unique<Depot>(*m_db, m_audit, m_user, m_ws);
    }
    // Deterministic bytes: each one is the top 8 bits of the 32-bit value i times the constant
    // plus seed. Different seeds give different contents, so a mix-up between stored documents
    // shows in the comparisons.
    static QByteArray bytes(int n, int seed) {
        QByteArray b(n, Qt::Uninitialized);
        for (int i = 0; i < n; ++i)
            b[i] = char((unsigned(i) * 2654435761u + unsigned(seed)) >> 24);
        return b;
    }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<DbEngine> m_db;
    std::unique_ptr<Depot> m_depot;
    AuditTrail m_audit;
    LoggedOnUser m_user{"clerk", 3, ":0001:"};
    Workspace m_ws;
};

// Storing files as documents, fetching them back and counting their references, on both databases.
class TstDepot : public DepotFixture {
    Q_OBJECT
private Q_SLOTS:
    // Every test function of this class runs once for each dialect row.
    void initTestCase_data() { test::TestEnv::addDialectRows(); }
    // Paired with cleanup, so every data row of every test starts from an empty database.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void nonImageDocumentLivesInHistory() {
        const QString dialect = test::dialect();
        open(dialect);
        const QByteArray content = bytes(70000, 3);
        const int page = test::storeFile(*m_depot, *m_db, m_env->file("in/report.doc", content), QString(), 1,
                                         "Imported by:clerk");
        QCOMPARE(page, 2); // depot 1, page 2 on a new database
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("SELECT REF_COUNT, DOCUMENT, EXT, FILE_NAME, SOURCE, USER_ID FROM doc_depot WHERE "
                       "DD_PAGEID = 1") &&
                q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QVERIFY(q.value(1).isNull());
        QCOMPARE(q.value(2).toString(), QString(".doc"));
        QCOMPARE(q.value(3).toString(), QString("report.doc"));
        QCOMPARE(q.value(4).toString(), QString("Imported by:clerk"));
        QCOMPARE(q.value(5).toString(), QString("clerk"));
        QVERIFY(q.exec("SELECT COUNT(*), MAX(OrvUser), MAX(Subject) FROM history WHERE DOCID = 1") &&
                q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QString("clerk"));
        QVERIFY(q.exec("SELECT FolderID, LinkPageID, OrvName, Ext, SECURITY, LinkPath FROM pages WHERE "
                       "PAGEID = 2") &&
                q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toInt(), 1);
        QCOMPARE(q.value(2).toString(), QString("report.doc"));
        QCOMPARE(q.value(3).toString(), QString("doc"));
        QCOMPARE(q.value(4).toString(), QString(":0001:0002:"));
        QCOMPARE(q.value(5).toString(), QString("_"));
        // OpCode 32 is the store's audit record, naming depot 1 and the original file name.
        QVERIFY(q.exec("SELECT ObjectID, ObjectName, SourcePath FROM audit_ WHERE OpCode = 32") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QString("report.doc"));

        // The document is fetched into the workspace's temp directory under its own file name.
        const QString fetched = m_depot->GetDocumentFromServer(1, m_ws.temp);
        QVERIFY(fetched.endsWith("/report.doc"));
        QCOMPARE(test::readFile(fetched), content);
    }

    void imageDocumentLivesInTheDepot() {
        const QString dialect = test::dialect();
        open(dialect);
        const QByteArray content = bytes(120000, 5);
        const QString thumb = m_env->file("in/scan_t.BMP", bytes(900, 9));
        QCOMPARE(test::storeFile(*m_depot, *m_db, m_env->file("in/scan.tif", content), thumb, 1, "scan"), 2);
        QSqlQuery q = m_db->query();
        // A non-null CONTENT_SIZE shows that an image's content lives in doc_depot itself.
        QVERIFY(q.exec("SELECT CONTENT_SIZE IS NULL, THUMB FROM doc_depot WHERE DD_PAGEID = 1") && q.next());
        QVERIFY(!q.value(0).toBool());
        const QByteArray thumbArchive = q.value(1).toByteArray();
        // No version: only the first annotation set, empty, in the same commit.
        QVERIFY(q.exec("SELECT COUNT(*), MAX(TYPE_), MAX(DOCID) FROM history") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        // Trimmed, so that padding in the stored value does not affect the comparison.
        QCOMPARE(q.value(1).toString().trimmed(), QString("SAF"));
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(test::readFile(m_depot->GetDocumentFromServer(1, m_ws.temp)), content);

        QFile archive(m_env->path("thumb.zip"));
        QVERIFY(archive.open(QIODevice::WriteOnly));
        archive.write(thumbArchive);
        archive.close();
        QDir().mkpath(m_env->path("thumbs"));
        const QString bitmap = Depot::UnzipThumbnail(archive.fileName(), m_env->path("thumbs"));
        // The bitmap comes back under the thumbnail file's original name.
        QCOMPARE(bitmap, m_env->path("thumbs/scan_t.BMP"));
        QCOMPARE(test::readFile(bitmap), bytes(900, 9));
    }

    void latestVersionIsFetched() {
        const QString dialect = test::dialect();
        open(dialect);
        test::storeFile(*m_depot, *m_db, m_env->file("in/notes.txt", "version one"), QString(), 1, "s");
        QVERIFY(zip::packFile(m_env->file("v2/notes.txt", "version two"), m_env->path("v2.zip")));
        // The suffix makes this signature differ from the first version's signature for the same
        // document.
        const QString signature = Depot::makeSignature(1) + "b";
        // The transfer library reports success with 0.
        QCOMPARE(Orv_SendDocumentToServerHistory(1, signature.toUtf8().constData(),
                                                 QFile::encodeName(m_env->path("v2.zip")).constData()),
                 0);
        QSqlQuery q = m_db->query();
        // The new version is dated a minute ahead, so it is the newest by date whatever the
        // clock's resolution.
        QVERIFY(execBound(q, "UPDATE history SET OrvDate = ? WHERE Signature = ?",
                          {QDateTime::currentDateTime().addSecs(60), signature}));
        QCOMPARE(test::readFile(m_depot->GetDocumentFromServer(1, m_ws.temp)), QByteArray("version two"));
    }

    // The stored name keeps its extension, and the document comes back under its full name.
    void longNamesKeepTheirExtension_data() {
        QTest::addColumn<QString>("name");
        // An 84-character name with a 4-character extension.
        QTest::newRow("image") << QString(80, 'p') + ".tif";
        QTest::newRow("text") << QString(70, 'q') + ".txt";
        // A 76-character name whose extension, with its dot, is 71 characters long: longer than
        // the stored name can hold.
        QTest::newRow("long extension") << "notes." + QString(70, 'x');
    }
    void longNamesKeepTheirExtension() {
        const QString dialect = test::dialect();
        QFETCH(QString, name);
        open(dialect);
        const QByteArray content = bytes(30000, 4);
        QCOMPARE(test::storeFile(*m_depot, *m_db, m_env->file("in/" + name, content), QString(), 1, "s"), 2);
        const QString stored = Depot::storedFileName(name);
        // Every row's name is longer than 64 characters, so each stored name is cut to exactly 64.
        QCOMPARE(stored.size(), 64);
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("SELECT FILE_NAME FROM doc_depot WHERE DD_PAGEID = 1") && q.next());
        QCOMPARE(q.value(0).toString(), stored);
        QVERIFY(q.exec("SELECT OrvName FROM pages WHERE PAGEID = 2") && q.next());
        QCOMPARE(q.value(0).toString(), stored);
        // Example: "notes." plus 70 characters gives 76 minus 5, which is 71, so the check is
        // skipped; 84 minus 80 gives 4, so it is made.
        if (name.size() - name.lastIndexOf('.') < 64)
            QVERIFY(stored.endsWith(name.mid(name.lastIndexOf('.'))));
        const QString fetched = m_depot->GetDocumentFromServer(1, m_ws.temp);
        // The full name comes back even though FILE_NAME and OrvName both hold the cut one.
        QVERIFY2(fetched.endsWith('/' + name), qPrintable(fetched));
        QCOMPARE(test::readFile(fetched), content);
    }

    // Editing the type lists after a store must not strand the document either way.
    void typeListChangesKeepDocumentsReachable_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("graphicsBefore");
        QTest::addColumn<QString>("graphicsAfter");
        // The file is stored while only .TIF is listed, and its spelling is listed afterwards.
        QTest::newRow("spelling added") << "scan.tiff"
                                        << " .TIF"
                                        << " .TIF .TIFF";
        // The file is stored under a listed spelling, and that spelling is then taken off the
        // list.
        QTest::newRow("spelling removed") << "scan.tif"
                                          << " .TIF"
                                          << " .BMP";
    }
    void typeListChangesKeepDocumentsReachable() {
        const QString dialect = test::dialect();
        QFETCH(QString, name);
        QFETCH(QString, graphicsBefore);
        QFETCH(QString, graphicsAfter);
        open(dialect);
        QSqlQuery q = m_db->query();
        // The list is set before the store and changed after it, so the store and the fetch see
        // different lists.
        QVERIFY(execBound(q, "UPDATE control SET TYPE_GRAPHICS = ?", {graphicsBefore}));
        const QByteArray content = bytes(5000, 8);
        QCOMPARE(test::storeFile(*m_depot, *m_db, m_env->file("in/" + name, content), QString(), 1, "s"), 2);
        QVERIFY(execBound(q, "UPDATE control SET TYPE_GRAPHICS = ?", {graphicsAfter}));
        QString error;
        QCOMPARE(test::readFile(m_depot->GetDocumentFromServer(1, m_ws.temp, &error)), content);
        // An empty error shows the fetch found the content without any failure along the way.
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    // A folder deleted or put in the trash on another workstation, before the import or while it
    // runs, gets no page and nothing is stored; restored from the trash, it takes the document.
    void importIntoVanishedFolderStoresNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("whileStoring");
        QTest::addColumn<bool>("trashed");
        // Two names, each either before or while storing, each either trashed or deleted: eight
        // rows.
        for (const char* name : {"memo.txt", "scan.tif"})
            for (bool whileStoring : {false, true})
                for (bool trashed : {false, true})
                    QTest::addRow("%s/%s/%s", name, whileStoring ? "while storing" : "before",
                                  trashed ? "trashed" : "deleted")
                        << QString(name) << whileStoring << trashed;
    }
    void importIntoVanishedFolderStoresNothing() {
        const QString dialect = test::dialect();
        QFETCH(QString, name);
        QFETCH(bool, whileStoring);
        QFETCH(bool, trashed);
        open(dialect);
        // The flag is read by removeFolder on both paths below.
        g_trashInstead = trashed;
        if (whileStoring) {
            // Through the hook, the folder vanishes through m_db during the store itself.
            g_otherWorkstation = m_db.get();
            setKillHook(deleteFolderMeanwhile);
        } else {
            QVERIFY(removeFolder(*m_db));
        }
        QString error;
        // The warning is expected; without this line QTest would report it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("folder no longer exists"));
        QCOMPARE(
            test::storeFile(*m_depot, *m_db, m_env->file("in/" + name, "content"), QString(), 1, "s", &error),
            0);
        QVERIFY2(error.contains("folder no longer exists"), qPrintable(error));
        // The sum covers pages, depot rows, versions and store audit records, so even content
        // already sent when the folder vanished must be gone.
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages") +
                     test::count(*m_db, "SELECT COUNT(*) FROM doc_depot") +
                     test::count(*m_db, "SELECT COUNT(*) FROM history") +
                     test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 32"),
                 0);
        // A deleted folder cannot be restored, so only a trashed one goes on to the second store.
        if (!trashed)
            return;
        // Disarmed first; otherwise the second store would remove the restored folder again.
        setKillHook(nullptr);
        // The final false takes folder 1 back out of the trash.
        QVERIFY(test::World(*m_db).setTrashed({1}, {}, false));
        QVERIFY(test::storeFile(*m_depot, *m_db, m_env->file("in/" + name, "content"), QString(), 1, "s") >
                0);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages WHERE FolderID = 1"), 1);
    }

    // A message folder has no FOLDERS row; its thread's messages stand for it.
    void messageFolderTakesAttachments() {
        const QString dialect = test::dialect();
        open(dialect);
        QSqlQuery q = m_db->query();
        // A routing row with FOLDERID 500 is all that exists for that folder; there is no folders
        // row.
        QVERIFY(execBound(q,
                          "INSERT INTO routing (ID, FOLDERID, OrvFrom, OrvTo, OrvDate, R, D1, D2) "
                          "VALUES (1, 500, 'clerk', 'boss', ?, '0', '0', '0')",
                          {QDateTime::currentDateTime()}));
        QCOMPARE(test::storeFile(*m_depot, *m_db, m_env->file("in/memo.txt", "memo"), QString(), 500, "s"),
                 2);
        QVERIFY(q.exec("SELECT FolderID, SECURITY FROM pages WHERE PAGEID = 2") && q.next());
        QCOMPARE(q.value(0).toInt(), 500);
        // With no folders row there is no security to copy, so the page's SECURITY is empty.
        QCOMPARE(q.value(1).toString(), QString());
        QCOMPARE(test::readFile(m_depot->GetDocumentFromServer(1, m_ws.temp)), QByteArray("memo"));
    }

    // A failed transfer is not "no stored content", and the text says which it was.
    void fetchFailuresAreNamed_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"memo.txt", "scan.tif"})
            QTest::newRow(name) << QString(name);
    }
    void fetchFailuresAreNamed() {
        const QString dialect = test::dialect();
        QFETCH(QString, name);
        open(dialect);
        QCOMPARE(test::storeFile(*m_depot, *m_db, m_env->file("in/" + name, "content"), QString(), 1, "s"),
                 2);
        // The connection of the transfer library fails: its data source is gone.
        IniFile ini = configIni();
        // The data source name in DBASE is replaced, so the transfer library's connection fails
        // while the test's own connection still works.
        ini.writeString("DBASE", "ODBC", "ORVO_NO_SUCH_SOURCE");
        QString error;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be fetched"));
        QVERIFY(m_depot->GetDocumentFromServer(1, m_ws.temp, &error).isEmpty());
        QVERIFY2(error.contains("could not be fetched") && !error.contains("no stored content"),
                 qPrintable(error));

        // Content that is really not there says so.
        ini.writeString("DBASE", "ODBC", m_db->alias().name);
        QSqlQuery q = m_db->query();
        // Content is cleared from every place it can live: versions, the depot row's own columns,
        // and doc_depot_pieces.
        QVERIFY(q.exec("DELETE FROM history") && q.exec("UPDATE doc_depot SET DOCUMENT = NULL, CONTENT_SIZE = NULL") &&
                q.exec("DELETE FROM doc_depot_pieces"));
        error.clear();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no stored content"));
        QVERIFY(m_depot->GetDocumentFromServer(1, m_ws.temp, &error).isEmpty());
        QVERIFY2(error.contains("no stored content"), qPrintable(error));
    }

    void pageDeletedTwiceTakesOneReference() {
        const QString dialect = test::dialect();
        open(dialect);
        QCOMPARE(test::storeFile(*m_depot, *m_db, m_env->file("in/memo.txt", "memo"), QString(), 1, "s"), 2);
        // Page 3 becomes a second reference, so the count is 2.
        addCopy(1, 3);
        QVERIFY(m_depot->DeletePage(2, 1, "memo.txt"));
        // A second deletion of the same page fails and takes no second reference.
        QVERIFY(!m_depot->DeletePage(2, 1, "memo.txt"));
        QCOMPARE(refCount(1), 1);
        QCOMPARE(test::readFile(m_depot->GetDocumentFromServer(1, m_ws.temp)), QByteArray("memo"));
        // Deleting the last page removes the document, its versions and its pages.
        QVERIFY(m_depot->DeletePage(3, 1, "memo.txt"));
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM doc_depot") +
                     test::count(*m_db, "SELECT COUNT(*) FROM history") +
                     test::count(*m_db, "SELECT COUNT(*) FROM pages"),
                 0);
    }

    // Killed anywhere inside, a page deletion leaves everything as it was; done again, it completes.
    void crashDuringPageDeletionChangesNothing_data() {
        QTest::addColumn<QString>("point");
        QTest::addColumn<bool>("lastPage");
        // Both points are tried with one page and with a copy left, giving four rows.
        for (const char* point : {"delete-page:page-deleted", "delete-page:reference-taken"})
            for (bool lastPage : {false, true})
                QTest::addRow("%s/%s", point, lastPage ? "last page" : "a copy left")
                    << QString(point) << lastPage;
        // A fifth row, with lastPage set, since this point is only tried after deleting the last
        // page.
        QTest::newRow("document deleted") << "delete-page:document-deleted" << true;
    }
    void crashDuringPageDeletionChangesNothing() {
        const QString dialect = test::dialect();
        QFETCH(QString, point);
        QFETCH(bool, lastPage);
        open(dialect);
        QCOMPARE(test::storeFile(*m_depot, *m_db, m_env->file("in/memo.txt", "memo"), QString(), 1, "s"), 2);
        if (!lastPage)
            addCopy(1, 3);
        const int pagesBefore = test::count(*m_db, "SELECT COUNT(*) FROM pages");
        crashAt(point, [&] { m_depot->DeletePage(2, 1, "memo.txt"); });
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages"), pagesBefore);
        QCOMPARE(refCount(1), pagesBefore);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM history"), 1);
        QCOMPARE(test::readFile(m_depot->GetDocumentFromServer(1, m_ws.temp)), QByteArray("memo"));

        // The same deletion, done again on the reopened connection, now completes.
        QVERIFY(m_depot->DeletePage(2, 1, "memo.txt"));
        // With the last page gone the document row is gone too, so refCount gives -1.
        QCOMPARE(refCount(1), lastPage ? -1 : 1);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM doc_depot"), lastPage ? 0 : 1);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM history"), lastPage ? 0 : 1);
    }

    // The deletion's audit record is committed with it: a program killed before the commit has
    // recorded nothing, one killed as soon as the deletion is committed has recorded it.
    void deletionIsAuditedInItsOwnCommit() {
        const QString dialect = test::dialect();
        open(dialect);
        QCOMPARE(test::storeFile(*m_depot, *m_db, m_env->file("in/memo.txt", "memo"), QString(), 1, "s"), 2);
        // Killed before the commit: the page is still there and no OpCode 8 record exists.
        crashAt("delete-page:reference-taken", [&] { m_depot->DeletePage(2, 1, "memo.txt"); });
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages"), 1);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 8"), 0);
        // Killed just after the commit: the page is gone and exactly one audit record names page 2
        // and its file.
        crashAt("delete-page:committed", [&] { m_depot->DeletePage(2, 1, "memo.txt"); });
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages"), 0);
        QCOMPARE(
            test::count(
                *m_db,
                "SELECT COUNT(*) FROM audit_ WHERE OpCode = 8 AND ObjectID = 2 AND ObjectName = 'memo.txt'"),
            1);
    }

    // Killed between the transfer library's commit and the main transaction, a store leaves rows
    // that no page refers to. The check leaves them while the store could still be running and
    // removes them, logged, once they are old; complete documents are never touched.
    void crashAfterContentSentLeavesOrphansTheCheckRemoves_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"memo.txt", "scan.tif"})
            QTest::newRow(name) << QString(name);
    }
    void crashAfterContentSentLeavesOrphansTheCheckRemoves() {
        const QString dialect = test::dialect();
        QFETCH(QString, name);
        open(dialect);
        const bool image = name.endsWith(".tif");
        // The kept image is depot 1, page 2; the kept text below is depot 3, page 4; the lost
        // store takes depot 5.
        QCOMPARE(
            test::storeFile(*m_depot, *m_db, m_env->file("in/kept.tif", "kept image"), QString(), 1, "s"), 2);
        QCOMPARE(test::storeFile(*m_depot, *m_db, m_env->file("in/kept.txt", "kept text"), QString(), 1, "s"),
                 4);
        crashAt("store:content-sent", [&] {
            test::storeFile(*m_depot, *m_db, m_env->file("in/" + name, "lost"), QString(), 1, "s");
        });
        // The lost image leaves a depot row, while the lost text leaves a history version instead.
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM doc_depot"), image ? 3 : 2);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM history"),
                 image ? 2 : 3); // the kept image's first annotation set counts too

        // Just stored: another workstation could be completing it right now.
        ConsistencyReport report = removeOrphanDocuments(*m_db);
        QVERIFY(report.completed);
        QVERIFY(report.documentsRemoved.isEmpty() && report.versionsRemoved.isEmpty());

        // Three days old, the lost store's rows now count as orphans.
        age(5, std::chrono::hours(72));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(image ? "removed stored document 5 "
                                                                    : "removed stored version .*_5_"));
        report = removeOrphanDocuments(*m_db);
        QVERIFY(report.completed);
        // An image's orphan is a document row, and a text's orphan is a version.
        QCOMPARE(report.documentsRemoved, image ? QList<int>{5} : QList<int>{});
        QCOMPARE(report.versionsRemoved.size(), image ? 0 : 1);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM doc_depot"), 2);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM history"), 2);
        // The complete documents still come back.
        QCOMPARE(test::readFile(m_depot->GetDocumentFromServer(1, m_ws.temp)), QByteArray("kept image"));
        QCOMPARE(test::readFile(m_depot->GetDocumentFromServer(3, m_ws.temp)), QByteArray("kept text"));
    }

    // A store killed between the transfer library's commit and its own leaves its mark, which no
    // process holds any more: the next start removes what it left at once. A store of this data
    // root still running holds its mark, and another workstation marks its stores in its own
    // data root: neither is touched. A finished store leaves no mark.
    void killedStoreIsRemovedAtTheNextStart_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("imported"); // through the import's two steps, else in one
        // Two names, each stored directly or through the importer: four rows.
        for (const char* name : {"memo.txt", "scan.tif"})
            for (bool imported : {false, true})
                QTest::addRow("%s/%s", name, imported ? "import" : "store") << QString(name) << imported;
    }
    void killedStoreIsRemovedAtTheNextStart() {
        const QString dialect = test::dialect();
        QFETCH(QString, name);
        QFETCH(bool, imported);
        open(dialect);
        QCOMPARE(
            test::storeFile(*m_depot, *m_db, m_env->file("in/kept.tif", "kept image"), QString(), 1, "s"), 2);
        QCOMPARE(test::storeFile(*m_depot, *m_db, m_env->file("in/kept.txt", "kept text"), QString(), 1, "s"),
                 4);
        const auto types = readDocumentTypeLists(*m_db);
        QVERIFY(types);
        Importer importer(*m_depot, m_ws, *types, 1, "s");
        const QString file = m_env->file("in/" + name, "lost");
        crashAt("store:content-sent", [&] {
            if (imported) {
                // The importer's two steps are prepareAndSend and then store. The kill point stops
                // the second one after the content is sent.
                PreparedFile prepared = importer.prepareAndSend(file, importer.takeId(1));
                importer.store(prepared.documents.first(), 1);
            } else {
                test::storeFile(*m_depot, *m_db, file, QString(), 1, "s");
            }
        });
        // Exactly one row is left for depot 5, either a document row or a version.
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM doc_depot WHERE DD_PAGEID = 5") +
                     test::count(*m_db, "SELECT COUNT(*) FROM history WHERE DOCID = 5"),
                 1);
        // Sent just now by another workstation, and by a store of this data root still running.
        QVERIFY(zip::packFile(m_env->file("in/other.tif", "other"), m_env->path("other.zip")));
        const QByteArray other = QFile::encodeName(m_env->path("other.zip"));
        // Sent with no mark in this data root, as another workstation's store would be.
        QCOMPARE(Orv_SendDocumentToServer(100, other.constData()), 0);
        const std::shared_ptr<StoreMark> running = StoreMark::place(m_ws.root, 200);
        QVERIFY(running);
        QCOMPARE(Orv_SendDocumentToServer(200, other.constData()), 0);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("removed what the store of document 5 left"));
        // Only document 5 is removed, at once and with no ageing, because its mark is no longer
        // held.
        QCOMPARE(Depot::removeInterruptedStores(*m_db, m_ws.root), QList<int>{5});
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM doc_depot WHERE DD_PAGEID = 5") +
                     test::count(*m_db, "SELECT COUNT(*) FROM history WHERE DOCID = 5"),
                 0);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM doc_depot WHERE DD_PAGEID IN (100, 200)"), 2);
        QCOMPARE(test::readFile(m_depot->GetDocumentFromServer(1, m_ws.temp)), QByteArray("kept image"));
        QCOMPARE(test::readFile(m_depot->GetDocumentFromServer(3, m_ws.temp)), QByteArray("kept text"));
        // A second run finds nothing left to remove.
        QVERIFY(Depot::removeInterruptedStores(*m_db, m_ws.root).isEmpty());
        QCOMPARE(QDir(m_ws.root + "/Storing").entryList(QDir::Files | QDir::Hidden), QStringList{"200"});
        running->finish();
        // Finishing removes the mark, which leaves the directory empty.
        QVERIFY(QDir(m_ws.root + "/Storing").isEmpty());
    }

    // The full check also sets reference counts to the pages there are and names pages without
    // their document; documents older than stores that dated their rows count as old.
    void fullCheckRepairsCountsAndReportsPages() {
        const QString dialect = test::dialect();
        open(dialect);
        QCOMPARE(test::storeFile(*m_depot, *m_db, m_env->file("in/a.txt", "a"), QString(), 1, "s"), 2);
        addCopy(1, 3);
        QSqlQuery q = m_db->query();
        // Two pages now refer to depot 1 but the count says 1.
        QVERIFY(q.exec("UPDATE doc_depot SET REF_COUNT = 1 WHERE DD_PAGEID = 1")); // one reference short
        // Left behind by a deletion killed half-way before deletions were one transaction.
        QVERIFY(q.exec("INSERT INTO doc_depot (DD_PAGEID, REF_COUNT, FILE_NAME) VALUES (20, 1, 'leak.txt')"));
        // A version of a document 30 that does not exist, dated long ago so that it counts as old.
        QVERIFY(
            q.exec("INSERT INTO history (Signature, DOCID, OrvDate) VALUES ('legacy-1', 30, '2001-01-01')"));
        // Page 40 refers to depot 41, which does not exist.
        QVERIFY(test::World(*m_db).addPage(40, 1, 41, "x.txt"));
        QList<int> steps;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("removed stored document 20 "));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("removed stored version legacy-1"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("stored document 1: reference count 1 set to its 2 pages"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("page 40 has no stored document"));
        const ConsistencyReport report = checkConsistency(*m_db, [&](int done, int) { steps << done; });
        QVERIFY(report.completed);
        QCOMPARE(report.documentsRemoved, QList<int>{20});
        QCOMPARE(report.versionsRemoved, QStringList{"legacy-1"});
        QCOMPARE(report.countsRepaired, QList<int>{1});
        QCOMPARE(report.pagesWithoutDocument, QList<int>{40});
        QCOMPARE(steps, (QList<int>{1, 2, 3, 4, 5}));
        QCOMPARE(refCount(1), 2);
        // After the repair one page is deleted and the document is still fetched, which shows the
        // repaired count of 2 was right.
        QVERIFY(m_depot->DeletePage(2, 1, "a.txt"));
        QCOMPARE(test::readFile(m_depot->GetDocumentFromServer(1, m_ws.temp)), QByteArray("a"));
    }
};

// What is tried on SQLite only.
class TstDepotOnSqlite : public DepotFixture {
    Q_OBJECT
private Q_SLOTS:
    // Each test function starts from an empty SQLite database.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void documentsSharingAFileNameKeepTheirOwnBytes() {
        open("sqlite");
        // The two files share a name, and they are stored as depot 1 and depot 3.
        test::storeFile(*m_depot, *m_db, m_env->file("a/same.txt", "first"), QString(), 1, "s");
        test::storeFile(*m_depot, *m_db, m_env->file("b/same.txt", "second"), QString(), 1, "s");
        const QString one = m_depot->GetDocumentFromServer(1, m_ws.temp);
        const QString two = m_depot->GetDocumentFromServer(3, m_ws.temp);
        // The same name still gives two distinct fetched paths.
        QVERIFY(one != two);
        QVERIFY(one.endsWith("/same.txt") && two.endsWith("/same.txt"));
        QCOMPARE(test::readFile(one), QByteArray("first"));
        QCOMPARE(test::readFile(two), QByteArray("second"));
    }

    // The working archive never shares a path with the document, whatever its name.
    void zipDocumentsComeBack_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("upper case") << "BUNDLE.ZIP";
        QTest::newRow("lower case") << "bundle.zip";
        // A document name of the same form as the working archive's name.
        QTest::newRow("named like the archive") << "D000000000001.ZIP";
    }
    void zipDocumentsComeBack() {
        QFETCH(QString, name);
        open("sqlite");
        const QString archive = m_env->path("made.zip");
        QVERIFY(zip::packFile(m_env->file("inner/letter.txt", "inner letter"), archive));
        // The archive is given the row's name by renaming it into in/.
        QVERIFY(QDir().mkpath(m_env->path("in")) && QFile::rename(archive, m_env->path("in/" + name)));
        // The bytes are read before storing so the fetched copy can be compared with them.
        const QByteArray content = test::readFile(m_env->path("in/" + name));
        QCOMPARE(test::storeFile(*m_depot, *m_db, m_env->path("in/" + name), QString(), 1, "s"), 2);
        const QString fetched = m_depot->GetDocumentFromServer(1, m_ws.temp);
        QVERIFY2(fetched.endsWith('/' + name), qPrintable(fetched));
        QCOMPARE(test::readFile(fetched), content);
        // The working archive is gone once the document is out.
        QVERIFY(!QFile::exists(Depot::archivePath(m_ws.temp, 1)));
    }

    void failuresStoreNothing() {
        open("sqlite");
        QString error;
        // A file that does not exist stores nothing, returns 0 and sets an error.
        QCOMPARE(test::storeFile(*m_depot, *m_db, m_env->path("nowhere.doc"), QString(), 1, "s", &error), 0);
        QVERIFY(!error.isEmpty());
        // An unknown depot id gives an empty path.
        QVERIFY(m_depot->GetDocumentFromServer(77, m_ws.temp).isEmpty());
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("SELECT (SELECT COUNT(*) FROM doc_depot) + (SELECT COUNT(*) FROM pages)") && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }
};

// Runs both test classes in one program.
ORVO_TEST_GUILESS_MAIN(TstDepot, TstDepotOnSqlite)
#include "tst_depot.moc"
