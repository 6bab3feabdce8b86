/*
 * Checks the depot on each database dialect: storing a file as a document, fetching it back,
 * versions kept in history, reference counting, and failures that must leave no rows behind. Each
 * test gets a fresh environment and workspace from init. Tests that need a database call open()
 * first, which builds the schema, adds folder 1 as the target of every send, opens the audit trail
 * and creates the Depot over them. cleanup tears these down in reverse order of dependence.
 */
#include "audit.h"
#include "depot.h"
#include "logon.h"
#include "orvblobs.h"
#include "orvo_config.h"
#include "schema.h"
#include "test_env.h"
#include "workspace.h"
#include "zip_archive.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

using namespace orvo;

// Storing files as documents, fetching them back and counting their references, on both databases.
class TstDepot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A new environment for every test, so that no test sees another's database or files.
    void init() {
        m_env = std::make_unique<test::TestEnv>();
        m_ws = Workspace::at(m_env->path("root"));
        QVERIFY(m_ws.ensure());
    }
    void cleanup() {
        // The Depot was built over *m_db, so it goes first, then the database, then the
        // environment whose files both used.
        m_depot.reset();
        m_db.reset();
        m_env.reset();
    }

    void nonImageDocumentLivesInHistory_data() { test::TestEnv::addDialectRows(); }
    void nonImageDocumentLivesInHistory() {
        QFETCH(QString, dialect);
        ORVO_REQUIRE_DIALECT(dialect);
        open(dialect);
        // A non-image file: its depot row keeps DOCUMENT NULL, and its bytes sit in one history
        // row instead, as the next checks show.
        const QByteArray content = bytes(70000, 3);
        const int page =
            m_depot->SendDocumentToServer(write("in/report.doc", content), QString(), 1, "Imported by:clerk");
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
        // Both the user and the source text's suffix read "clerk".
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
        // The page row keeps the extension without the dot, while the depot row keeps ".doc".
        QCOMPARE(q.value(3).toString(), QString("doc"));
        // The page takes the security list of folder 1, as inserted by open().
        QCOMPARE(q.value(4).toString(), QString(":0001:0002:"));
        QCOMPARE(q.value(5).toString(), QString("_"));
        QVERIFY(q.exec("SELECT ObjectID, ObjectName, SourcePath FROM audit_ WHERE OpCode = 32") && q.next());
        // The audit record names the depot row, 1, not the page, 2.
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QString("report.doc"));

        // The fetched copy keeps the stored file name under the workspace's Temp directory.
        const QString fetched = m_depot->GetDocumentFromServer(1, m_ws.temp);
        QVERIFY(fetched.endsWith("/report.doc"));
        QCOMPARE(read(fetched), content);
    }

    void imageDocumentLivesInTheDepot_data() { test::TestEnv::addDialectRows(); }
    void imageDocumentLivesInTheDepot() {
        QFETCH(QString, dialect);
        ORVO_REQUIRE_DIALECT(dialect);
        open(dialect);
        // An image file: its bytes stay in DOCUMENT, no history row is written, and the thumbnail
        // is stored as an archive in THUMB.
        const QByteArray content = bytes(120000, 5);
        const QString thumb = write("in/scan_t.BMP", bytes(900, 9));
        QCOMPARE(m_depot->SendDocumentToServer(write("in/scan.tif", content), thumb, 1, "scan"), 2);
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("SELECT DOCUMENT IS NULL, THUMB FROM doc_depot WHERE DD_PAGEID = 1") && q.next());
        QVERIFY(!q.value(0).toBool());
        const QByteArray thumbArchive = q.value(1).toByteArray();
        QVERIFY(q.exec("SELECT COUNT(*) FROM history") && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QCOMPARE(read(m_depot->GetDocumentFromServer(1, m_ws.temp)), content);

        // THUMB holds a zip archive. Once it is written out and unpacked, the bitmap comes back
        // under its original name with its original 900 bytes.
        QFile archive(m_env->path("thumb.zip"));
        QVERIFY(archive.open(QIODevice::WriteOnly));
        archive.write(thumbArchive);
        archive.close();
        QDir().mkpath(m_env->path("thumbs"));
        const QString bitmap = Depot::UnzipThumbnail(archive.fileName(), m_env->path("thumbs"));
        QCOMPARE(bitmap, m_env->path("thumbs/scan_t.BMP"));
        QCOMPARE(read(bitmap), bytes(900, 9));
    }

    void documentsSharingAFileNameKeepTheirOwnBytes() {
        open("sqlite");
        m_depot->SendDocumentToServer(write("a/same.txt", "first"), QString(), 1, "s");
        m_depot->SendDocumentToServer(write("b/same.txt", "second"), QString(), 1, "s");
        const QString one = m_depot->GetDocumentFromServer(1, m_ws.temp);
        // Depot 3, because the first send took depot 1 and page 2. The two fetches must not land
        // on the same path, or the second would overwrite the first.
        const QString two = m_depot->GetDocumentFromServer(3, m_ws.temp);
        QVERIFY(one != two);
        QVERIFY(one.endsWith("/same.txt") && two.endsWith("/same.txt"));
        QCOMPARE(read(one), QByteArray("first"));
        QCOMPARE(read(two), QByteArray("second"));
    }

    void latestVersionIsFetched_data() { test::TestEnv::addDialectRows(); }
    void latestVersionIsFetched() {
        QFETCH(QString, dialect);
        ORVO_REQUIRE_DIALECT(dialect);
        open(dialect);
        m_depot->SendDocumentToServer(write("in/notes.txt", "version one"), QString(), 1, "s");
        // A second version is packed and sent to history under the document's signature with a "b"
        // appended. A return of 0 is what the test expects as success.
        QVERIFY(zip::packFile(write("v2/notes.txt", "version two"), m_env->path("v2.zip")));
        const QString signature = Depot::makeSignature(1) + "b";
        QCOMPARE(Orv_SendDocumentToServerHistory(1, signature.toUtf8().constData(),
                                                 QFile::encodeName(m_env->path("v2.zip")).constData()),
                 0);
        QSqlQuery q = m_db->query();
        // The new version's date is moved a minute ahead, so it is certainly the newest; the fetch
        // must then return it rather than the first version.
        QVERIFY(execBound(q, "UPDATE history SET OrvDate = ? WHERE Signature = ?",
                          {QDateTime::currentDateTime().addSecs(60), signature}));
        QCOMPARE(read(m_depot->GetDocumentFromServer(1, m_ws.temp)), QByteArray("version two"));
    }

    void referenceCounts_data() { test::TestEnv::addDialectRows(); }
    void referenceCounts() {
        QFETCH(QString, dialect);
        ORVO_REQUIRE_DIALECT(dialect);
        open(dialect);
        m_depot->SendDocumentToServer(write("in/memo.txt", "memo"), QString(), 1, "s");
        // AdjustRefCount returns the new count. After the send it starts at 1, so one +1 gives 2.
        QCOMPARE(m_depot->AdjustRefCount(1, +1), 2); // two copies
        QCOMPARE(m_depot->AdjustRefCount(1, +1), 3);
        QCOMPARE(m_depot->AdjustRefCount(1, -1), 2); // the first page deleted
        // While two references remain, deletion is refused and the content can still be fetched.
        QVERIFY(!m_depot->DeleteDocDepotDcoument(1));
        QCOMPARE(read(m_depot->GetDocumentFromServer(1, m_ws.temp)), QByteArray("memo"));
        QCOMPARE(m_depot->AdjustRefCount(1, -1), 1);
        QCOMPARE(m_depot->AdjustRefCount(1, -1), 0); // the last copy
        // At a count of 0 the depot row can be deleted; its history rows are deleted by a separate
        // call.
        QVERIFY(m_depot->DeleteDocDepotDcoument(1));
        m_depot->DeleteHistoryDcoument(1);
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("SELECT (SELECT COUNT(*) FROM doc_depot) + (SELECT COUNT(*) FROM history)") &&
                q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        // A page whose depot row is already gone changes nothing.
        QCOMPARE(m_depot->AdjustRefCount(1, -1), 1);
        QVERIFY(m_depot->GetDocumentFromServer(1, m_ws.temp).isEmpty());
    }

    void failuresStoreNothing() {
        open("sqlite");
        QString error;
        // A source file that does not exist gives 0 with the reason in error. The count below
        // shows that neither a depot row nor a page row was written.
        QCOMPARE(m_depot->SendDocumentToServer(m_env->path("nowhere.doc"), QString(), 1, "s", &error), 0);
        QVERIFY(!error.isEmpty());
        // An unknown depot ID fetches nothing, giving an empty path.
        QVERIFY(m_depot->GetDocumentFromServer(77, m_ws.temp).isEmpty());
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("SELECT (SELECT COUNT(*) FROM doc_depot) + (SELECT COUNT(*) FROM pages)") && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }

private:
    void open(const QString& dialect) {
        m_db = std::make_unique<DbEngine>("depot-test");
        QVERIFY(m_env->openFresh(*m_db, dialect));
        QVERIFY(InitDatabase(*m_db, "qolst"));
        IniFile ini = configIni();
        // Puts this fresh database's alias and the test login into the DBASE section of the
        // configuration.
        ini.writeString("DBASE", "ODBC", m_db->alias().name);
        ini.writeString("DBASE", "UserID", qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"));
        ini.writeString("DBASE", "Password", "KQZT");
        QSqlQuery q = m_db->query();
        // Folder 1 is where every send stores its page, and its list is what the pages inherit.
        QVERIFY(q.exec(
            "INSERT INTO folders (ID, ParentID, OrvName, SECURITY) VALUES (1, 0, 'In', ':0001:0002:')"));
        QVERIFY(m_audit.open(m_db.get()));
        m_depot = std::make_unique<Depot>(*m_db, m_audit, m_user, m_ws);
    }
    // Deterministic filler of n bytes that depends on the index and the seed, so different seeds
    // give different content and each test can compare exact bytes.
    static QByteArray bytes(int n, int seed) {
        QByteArray b(n, Qt::Uninitialized);
        for (int i = 0; i < n; ++i)
            b[i] = char((unsigned(i) * 2654435761u + unsigned(seed)) >> 24);
        return b;
    }
    QString write(const QString& name, const QByteArray& content) {
        const QString path = m_env->path(name);
        // Parent directories are created, so callers may name files in sub-directories such as
        // "in/" or "v2/".
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        // A file that cannot be read yields "<missing>" rather than empty bytes, so a comparison
        // with empty content cannot pass by accident.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<DbEngine> m_db;
    std::unique_ptr<Depot> m_depot;
    AuditTrail m_audit;
    LoggedOnUser m_user{"clerk", 3, ":0001:"};
    Workspace m_ws;
};

QTEST_GUILESS_MAIN(TstDepot)
#include "tst_depot.moc"
