#include "audit.h"
#include "content_hash.h"
#include "depot.h"
#include "document_type.h"
#include "duplicate_policy.h"
#include "import_pipeline.h"
#include "logon.h"
#include "orvo_config.h"
#include "rights.h"
#include "schema.h"
#include "test_db.h"
#include "test_env.h"
#include "test_files.h"
#include "test_main.h"
#include "workspace.h"
#include "world.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace orvo;

namespace {
// What the clerk's group may do: see folders and pages, archive into folders.
constexpr int kClerkRights =
    (1 << right::ViewFolder) | (1 << right::ViewPage) | (1 << right::ArchiveIntoFolder);
} // namespace

// Files whose content is already stored, on both databases: the clerk (group 1) sees the folder
// "In" (1) and not "Board" (2, group 2), into which another user stored the first copy.
class TstDuplicates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }
    void init() {
        m_env = std::make_unique<test::TestEnv>();
        m_ws = Workspace::at(m_env->path("root"));
        QVERIFY(m_ws.ensure());
        QVERIFY(QDir().mkpath(m_env->path("in")));
    }
    void cleanup() {
        m_pipeline.reset();
        m_importer.reset();
        m_depot.reset();
        m_db.reset();
        m_env.reset();
    }

    // The hash of a file read in blocks is the hash of its bytes, across block boundaries too.
    void fileHashIsTheHashOfItsBytes_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("small") << 1000;
        QTest::newRow("several blocks") << 3 * 1024 * 1024 + 17;
    }
    void fileHashIsTheHashOfItsBytes() {
        QFETCH(int, size);
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = char((i * 7919) >> 3);
        const QString path = m_env->file("in/bytes.bin", bytes);
        QCOMPARE(fileSha256(path), contentSha256(bytes));
        QCOMPARE(contentSha256(bytes).size(), 64);
        QString error;
        QVERIFY(fileSha256(m_env->path("in/none.bin"), &error).isEmpty());
        QVERIFY(error.contains("none.bin"));
    }

    // The same content imported again, by the clerk into his folder, after a first copy stored in
    // his folder or in one he cannot see. Never a second copy; a warning or refusal names only
    // pages he may view, and a copy he cannot see is shared without a word.
    void theSameContentImportedTwice_data() {
        QTest::addColumn<QString>("policy");
        QTest::addColumn<int>("firstFolder");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("named"); // the first copy's page named in the result
        QTest::addColumn<QString>("ext");
        for (const char* policy : {"share", "warn", "refuse"}) {
            const QString p = policy;
            QTest::addRow("%s, first copy seen", policy)
                << p << 1 << (p != "refuse") << (p != "share") << "txt";
            QTest::addRow("%s, first copy unseen", policy) << p << 2 << true << false << "txt";
        }
        // A picture's content is kept in the depot row rather than as a version.
        QTest::newRow("warn, picture seen") << "warn" << 1 << true << true << "png";
        QTest::newRow("refuse, picture unseen") << "refuse" << 2 << true << false << "png";
    }
    void theSameContentImportedTwice() {
        QFETCH(QString, policy);
        QFETCH(int, firstFolder);
        QFETCH(bool, stored);
        QFETCH(bool, named);
        QFETCH(QString, ext);
        open(test::dialect());
        QByteArray bytes = QByteArray("minutes of the board ").repeated(50);
        if (ext == "png") {
            QImage picture(120, 80, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            QBuffer buffer(&bytes);
            bytes.clear();
            QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
        }
        const QString first = m_env->file("in/board-minutes." + ext, bytes);
        const QString again = m_env->file("in/again." + ext, bytes);
        QVERIFY(run({first}, firstFolder).stored.size() == 1);

        m_importer->recogniseDuplicates(*parseDuplicatePolicy(policy), m_rights,
                                        foldersWithRight(*m_db, m_rights, right::ViewFolder));
        QSignalSpy warned(m_pipeline.get(), &ImportPipeline::warned);
        const ImportSummary summary = run({again}, 1);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM doc_depot"), 1);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages"), stored ? 2 : 1);
        QCOMPARE(summary.stored.size(), stored ? 1 : 0);
        QCOMPARE(summary.shared.size(), stored ? 1 : 0);
        QCOMPARE(summary.refused.size(), stored ? 0 : 1);
        QCOMPARE(summary.warned.size(), stored && named ? 1 : 0);
        QCOMPARE(warned.size(), summary.warned.size());
        const QString said = (summary.warned + summary.refused).join('\n');
        QCOMPARE(said.contains("board-minutes." + ext + " (page 2)"), named);
        if (!named)
            QVERIFY2(!said.contains("board"), qPrintable(said));
        // Nothing of the sent content stays behind: one version, or one annotation set.
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM history"), 1);
        QVERIFY(QDir(m_ws.temp).entryList({"*.ZIP", "*.zip"}, QDir::Files).isEmpty());
        if (!stored) {
            QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 3002"), 1);
            return;
        }
        // The new page is the file's, in the clerk's folder with its groups, on the stored document.
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("SELECT OrvName, FolderID, SECURITY, LinkPageID, Description, Keywords FROM pages "
                       "WHERE PAGEID <> 2"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString().trimmed(), "again." + ext);
        QCOMPARE(q.value(1).toInt(), 1);
        QCOMPARE(q.value(2).toString().trimmed(), QString(":0001:"));
        QCOMPARE(q.value(3).toInt(), 1);
        QCOMPARE(q.value(4).toString(), QString("_"));
        QCOMPARE(test::count(*m_db, "SELECT REF_COUNT FROM doc_depot WHERE DD_PAGEID = 1"), 2);
        QCOMPARE(test::readFile(m_depot->GetDocumentFromServer(1, m_ws.temp)), bytes);
    }

    // Content stored before hashes were kept matches nothing: the file becomes a document of its
    // own, under any choice.
    void contentWithoutHashIsNotMatched() {
        open(test::dialect());
        const QString file = m_env->file("in/a.txt", "the same words");
        QCOMPARE(run({file}, 1).stored.size(), 1);
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("UPDATE doc_depot SET CONTENT_SHA256 = NULL"));
        m_importer->recogniseDuplicates(DuplicatePolicy::Refuse, m_rights,
                                        foldersWithRight(*m_db, m_rights, right::ViewFolder));
        const ImportSummary summary = run({file}, 1);
        QCOMPARE(summary.stored.size(), 1);
        QVERIFY(summary.shared.isEmpty());
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM doc_depot WHERE CONTENT_SHA256 = '" +
                                        contentSha256("the same words") + "'"),
                 1);
    }

    // The lookup lists only the pages the user may view: by the page's own groups and by its
    // folder; a document with none of them is still known to be stored.
    void lookupNamesOnlyViewablePages_data() {
        QTest::addColumn<QString>("userGroups");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("clerk") << ":0001:" << QList<int>{12};
        QTest::newRow("clerk and board") << ":0001:0002:" << QList<int>{11, 12, 13};
        QTest::newRow("nobody") << ":0009:" << QList<int>{};
    }
    void lookupNamesOnlyViewablePages() {
        QFETCH(QString, userGroups);
        QFETCH(QList<int>, pages);
        open(test::dialect());
        test::World world(*m_db);
        // Page 11 in the board's folder, 12 in the clerk's, 13 in the clerk's folder with the
        // board's groups; document 20 has another content.
        QVERIFY(world.addPage(11, 2, 10, "a.txt", "txt", ":0002:"));
        QVERIFY(world.addPage(12, 1, 10, "b.txt", "txt", ":0001:"));
        QVERIFY(world.addPage(13, 1, 10, "c.txt", "txt", ":0002:"));
        QVERIFY(world.addPage(21, 1, 20, "d.txt", "txt", ":0001:"));
        QSqlQuery q = m_db->query();
        const QString hash = contentSha256("x");
        QVERIFY(execBound(q,
                          "INSERT INTO doc_depot (DD_PAGEID, REF_COUNT, CONTENT_SHA256) VALUES (10, 3, ?), "
                          "(20, 1, ?)",
                          {hash, contentSha256("y")}));
        const RightsMap rights = RightsMap::build({{1, kClerkRights}, {2, kClerkRights}}, userGroups);
        const StoredContent found =
            findStoredContent(*m_db, rights, foldersWithRight(*m_db, rights, right::ViewFolder), hash);
        QVERIFY(found.ok);
        QCOMPARE(found.depotId, 10);
        QList<int> seen;
        for (const SharedPage& p : found.visiblePages)
            seen << p.pageId;
        QCOMPARE(seen, pages);
        const StoredContent none = findStoredContent(
            *m_db, rights, foldersWithRight(*m_db, rights, right::ViewFolder), contentSha256("z"));
        QVERIFY(none.ok);
        QVERIFY(!none.stored());
    }

    // A document or folder that went between the lookup and the share: nothing is written, and
    // the import then stores the file as a document of its own.
    void sharingWhatWentWritesNothing_data() {
        QTest::addColumn<int>("depotId");
        QTest::addColumn<int>("folderId");
        QTest::addColumn<QString>("reason");
        QTest::newRow("document gone") << 7 << 1 << "could not be stored";
        QTest::newRow("folder gone") << 1 << 9 << "the folder no longer exists";
    }
    void sharingWhatWentWritesNothing() {
        QFETCH(int, depotId);
        QFETCH(int, folderId);
        QFETCH(QString, reason);
        open(test::dialect());
        const QString file = m_env->file("in/a.txt", "words");
        QCOMPARE(run({file}, 1).stored.size(), 1);
        QString error;
        DocumentArchive doc;
        doc.sourcePath = file;
        QCOMPARE(m_depot->storeAsPageOf(depotId, doc, folderId, &error, &audit::ArchiveDocument), 0);
        QVERIFY2(error.startsWith("a.txt: ") && error.contains(reason), qPrintable(error));
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages"), 1);
        QCOMPARE(test::count(*m_db, "SELECT REF_COUNT FROM doc_depot WHERE DD_PAGEID = 1"), 1);
        // With the document and its folder there, the page is made.
        QVERIFY(m_depot->storeAsPageOf(1, doc, 2, &error, &audit::ArchiveDocument) > 2);
        QCOMPARE(test::count(*m_db, "SELECT REF_COUNT FROM doc_depot WHERE DD_PAGEID = 1"), 2);
    }

    // A trashed page is not offered as a copy of the content, though its document is still known
    // as stored and takes the new page of an import that shares it; restored, it is offered again.
    void trashedPagesAreNotOffered() {
        open(test::dialect());
        const QString file = m_env->file("in/a.txt", "words");
        QCOMPARE(run({file}, 1).stored.size(), 1); // page 2 of document 1
        const auto offered = [&] {
            const StoredContent found =
                findStoredContent(*m_db, m_rights, foldersWithRight(*m_db, m_rights, right::ViewFolder),
                                  contentSha256("words"));
            QList<int> pages;
            for (const SharedPage& p : found.visiblePages)
                pages << p.pageId;
            return found.ok && found.depotId == 1 ? pages : QList<int>{-1};
        };
        test::World world(*m_db);
        QVERIFY(world.setTrashed({}, {2}));
        QCOMPARE(offered(), QList<int>{});
        QString error;
        DocumentArchive doc;
        doc.sourcePath = file;
        const int page = m_depot->storeAsPageOf(1, doc, 1, &error, &audit::ArchiveDocument);
        QVERIFY2(page > 2, qPrintable(error));
        QCOMPARE(test::count(*m_db, "SELECT REF_COUNT FROM doc_depot WHERE DD_PAGEID = 1"), 2);
        QCOMPARE(offered(), QList<int>{page});
        QVERIFY(world.setTrashed({}, {2}, false));
        QCOMPARE(offered(), (QList<int>{2, page}));
    }

    // The workstation's choice in the configuration file: warn unless a known word says otherwise.
    void policyIsKeptInTheConfiguration_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("read");
        QTest::newRow("none") << QString() << "warn";
        QTest::newRow("share") << "share"
                               << "share";
        QTest::newRow("refuse in capitals") << "REFUSE"
                                            << "refuse";
        QTest::newRow("unknown") << "delete"
                                 << "warn";
    }
    void policyIsKeptInTheConfiguration() {
        QFETCH(QString, written);
        QFETCH(QString, read);
        IniFile ini(m_env->path("orvo.ini"));
        if (!written.isEmpty())
            QVERIFY(ini.writeString("Import", "Duplicates", written));
        QCOMPARE(duplicatePolicyName(readDuplicatePolicy(ini)), read);
        QVERIFY(writeDuplicatePolicy(ini, DuplicatePolicy::Refuse));
        QCOMPARE(readDuplicatePolicy(IniFile(m_env->path("orvo.ini"))), DuplicatePolicy::Refuse);
    }

private:
    void open(const QString& dialect) {
        m_db = std::make_unique<DbEngine>("duplicates-test");
        QVERIFY(m_env->openFresh(*m_db, dialect));
        QVERIFY(InitDatabase(*m_db, "qolst"));
        IniFile ini = configIni();
        ini.writeString("DBASE", "ODBC", m_db->alias().name);
        ini.writeString("DBASE", "UserID", qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"));
        ini.writeString("DBASE", "Password", "KQZT");
        QVERIFY(test::World(*m_db).addFolder(1, 0, "In", ":0001:"));
        QVERIFY(test::World(*m_db).addFolder(2, 0, "Board", ":0002:"));
        QVERIFY(test::World(*m_db).addGroup(2, "board", kClerkRights));
        QVERIFY(m_audit.open(m_db.get()));
        m_depot = std::make_unique<Depot>(*m_db, m_audit, m_user, m_ws);
        const auto types = readDocumentTypeLists(*m_db);
        QVERIFY(types);
        m_importer = std::make_unique<Importer>(*m_depot, m_ws, *types, 1, "test");
        m_pipeline = std::make_unique<ImportPipeline>(*m_importer);
        m_rights = RightsMap::build({{1, kClerkRights}, {2, kClerkRights}}, m_user.groups);
    }
    ImportSummary run(const QStringList& files, int folderId) {
        QSignalSpy finished(m_pipeline.get(), &ImportPipeline::finished);
        if (!m_pipeline->start(files, folderId) || !finished.wait(60000))
            return {};
        return finished.first().first().value<ImportSummary>();
    }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<DbEngine> m_db;
    std::unique_ptr<Depot> m_depot;
    std::unique_ptr<Importer> m_importer;
    std::unique_ptr<ImportPipeline> m_pipeline;
    AuditTrail m_audit;
    LoggedOnUser m_user{"clerk", 3, ":0001:"};
    RightsMap m_rights;
    Workspace m_ws;
};

ORVO_TEST_GUILESS_MAIN(TstDuplicates)
#include "tst_duplicates.moc"
