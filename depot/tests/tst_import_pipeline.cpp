#include "audit.h"
#include "depot.h"
#include "document_type.h"
#include "import_pipeline.h"
#include "import_watch.h"
#include "kill_point.h"
#include "logon.h"
#include "orvo_config.h"
#include "schema.h"
#include "test_db.h"
#include "test_env.h"
#include "test_files.h"
#include "test_main.h"
#include "workspace.h"
#include "world.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace orvo;

namespace {

// A writer that adds to the file being imported once it has been read, `g_changes` times.
QString g_changing;
std::atomic_int g_changes{0};
void appendAfterReading(const char* point) {
    if (QLatin1String(point) != QLatin1String("import:file-read") || g_changes <= 0)
        return;
    --g_changes;
    QFile f(g_changing);
    if (f.open(QIODevice::Append))
        f.write(" and more");
}

} // namespace

// A fresh database of one dialect with a folder, the transfer library pointed at it, and a
// pipeline that imports into the folder.
class ImportPipelineFixture : public QObject {
protected:
    void setUp() {
        m_env = std::make_unique<test::TestEnv>();
        m_ws = Workspace::at(m_env->path("root"));
        QVERIFY(m_ws.ensure());
    }
    void tearDown() {
        setKillHook(nullptr);
        m_pipeline.reset();
        m_importer.reset();
        m_depot.reset();
        m_db.reset();
        m_env.reset();
    }
    ImportSummary run(const QStringList& files) {
        m_progress.clear();
        QSignalSpy finished(m_pipeline.get(), &ImportPipeline::finished);
        if (!m_pipeline->start(files, 1) || !finished.wait(60000))
            return {};
        return finished.first().first().value<ImportSummary>();
    }
    // Text files and pictures by turns: f0.txt, f1.png, ...
    QStringList makeFiles(int n) {
        QDir().mkpath(m_env->path("in"));
        QStringList files;
        for (int i = 0; i < n; ++i) {
            const QString path = m_env->path(QStringLiteral("in/f%1.%2").arg(i).arg(i % 2 ? "png" : "txt"));
            if (i % 2) {
                QImage picture(300 + i, 200, QImage::Format_RGB32);
                picture.fill(QColor(i * 10, 0, 0));
                picture.save(path);
            } else {
                test::writeFile(path, QByteArray("text file ").repeated(100 + i));
            }
            files << path;
        }
        return files;
    }
    static QStringList baseNames(const QStringList& files) {
        QStringList names;
        for (const QString& f : files)
            names << QFileInfo(f).fileName();
        return names;
    }
    // The failed imports audited, as "name|reason|path".
    QStringList failedImports() {
        QStringList out;
        QSqlQuery q = m_db->query();
        if (q.exec("SELECT ObjectName, ObjectNewName, SourcePath, OpDescription, ObjectType FROM audit_ "
                   "WHERE OpCode = 3002 ORDER BY ObjectName")) {
            while (q.next()) {
                if (q.value(3).toString() != "ARCHIVE DOCUMENT FAILED" || q.value(4).toString() != "DOCUMENT")
                    return {"the record's description or type is wrong"};
                out << q.value(0).toString() + '|' + q.value(1).toString() + '|' + q.value(2).toString();
            }
        }
        return out;
    }
    // Marks of stores in progress left in the data root.
    QStringList leftMarks() const {
        return QDir(m_ws.root + "/Storing").entryList(QDir::Files | QDir::Hidden);
    }
    QStringList leftArchives() const { return QDir(m_ws.temp).entryList({"*.ZIP", "*.zip"}, QDir::Files); }
    void open(const QString& dialect) {
        m_db = std::make_unique<DbEngine>("pipeline-test");
        QVERIFY(m_env->openFresh(*m_db, dialect));
        QVERIFY(InitDatabase(*m_db, "qolst"));
        IniFile ini = configIni();
        ini.writeString("DBASE", "ODBC", m_db->alias().name);
        ini.writeString("DBASE", "UserID", qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"));
        ini.writeString("DBASE", "Password", "KQZT");
        QVERIFY(test::World(*m_db).addFolder(1, 0, "In", ":0001:"));
        QVERIFY(m_audit.open(m_db.get()));
        m_depot = std::make_unique<Depot>(*m_db, m_audit, m_user, m_ws);
        const auto types = readDocumentTypeLists(*m_db);
        QVERIFY(types);
        m_importer = std::make_unique<Importer>(*m_depot, m_ws, *types, 1, "test");
        m_pipeline = std::make_unique<ImportPipeline>(*m_importer);
        connect(m_pipeline.get(), &ImportPipeline::progress, this, [this](int done) { m_progress << done; });
    }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<DbEngine> m_db;
    std::unique_ptr<Depot> m_depot;
    std::unique_ptr<Importer> m_importer;
    std::unique_ptr<ImportPipeline> m_pipeline;
    QList<int> m_progress;
    AuditTrail m_audit;
    LoggedOnUser m_user{"clerk", 3, ":0001:"};
    Workspace m_ws;
};

// The import pipeline on both databases: list order, one transaction per document, cancel between
// documents, files that vanish or cannot be read, the same file twice.
class TstImportPipeline : public ImportPipelineFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void storesInListOrder() {
        const QString dialect = test::dialect();
        open(dialect);
        const QStringList files = makeFiles(12);
        const ImportSummary summary = run(files);
        QCOMPARE(summary.stored, files);
        QVERIFY(summary.refused.isEmpty());
        QVERIFY(!summary.cancelled);
        // Depot IDs n and pages n+1 follow the list, whatever order the workers finished in.
        QStringList names;
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("SELECT p.OrvName, p.PAGEID, d.DD_PAGEID FROM pages p JOIN doc_depot d ON "
                       "d.DD_PAGEID = p.LinkPageID ORDER BY p.PAGEID"));
        while (q.next()) {
            names << q.value(0).toString();
            QCOMPARE(q.value(1).toInt(), q.value(2).toInt() + 1);
        }
        QCOMPARE(names, baseNames(files));
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM doc_depot WHERE THUMB IS NOT NULL"),
                 6); // the pictures
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 25"), 12);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 32"), 12);
        QCOMPARE(m_progress, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        QVERIFY(leftArchives().isEmpty());
    }

    void cancelStopsBetweenDocuments() {
        const QString dialect = test::dialect();
        open(dialect);
        const QStringList files = makeFiles(20);
        connect(m_pipeline.get(), &ImportPipeline::progress, this, [this](int done) {
            if (done == 3)
                m_pipeline->cancel();
        });
        const ImportSummary summary = run(files);
        QVERIFY(summary.cancelled);
        QCOMPARE(summary.stored, files.mid(0, 3));
        QCOMPARE(m_progress.size(), 3);
        // Every stored document is whole: its depot row, its page, its audit; nothing else.
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM doc_depot"), 3);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages"), 3);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM doc_depot d WHERE NOT EXISTS (SELECT 1 FROM pages "
                                    "p WHERE p.LinkPageID = d.DD_PAGEID)"),
                 0);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM history h WHERE NOT EXISTS (SELECT 1 FROM "
                                    "doc_depot d WHERE d.DD_PAGEID = h.DOCID)"),
                 0);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 25"), 3);
        QVERIFY(leftArchives().isEmpty());
        QVERIFY(leftMarks().isEmpty()); // what was sent and thrown away is known to be gone
        // The pipeline takes the next run.
        const ImportSummary again = run(files.mid(19));
        QCOMPARE(again.stored, files.mid(19));
    }

    void aFileThatVanishesIsRefused() {
        const QString dialect = test::dialect();
        open(dialect);
        QStringList files = makeFiles(14);
        // Taken away while the first document is stored, long before its turn comes.
        const QString first = files.first(), vanishing = files.at(12);
        connect(m_pipeline.get(), &ImportPipeline::stored, this, [=](const QString& file) {
            if (file == first)
                QFile::remove(vanishing);
        });
        QDir().mkpath(m_env->path("in/folder.txt"));
        files.insert(5, m_env->path("in/folder.txt"));
        QSignalSpy refused(m_pipeline.get(), &ImportPipeline::refused);
        const ImportSummary summary = run(files);
        QCOMPARE(summary.refused,
                 (QStringList{"folder.txt: not a regular file", "f12.txt: the file does not exist"}));
        QCOMPARE(refused.size(), 2);
        QCOMPARE(summary.stored.size(), 13);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages"), 13);
        QCOMPARE(m_progress.last(), 15);
        QVERIFY(leftArchives().isEmpty());
        // Each refusal is audited as a failed import: the file's name, its path and why.
        QCOMPARE(failedImports(),
                 (QStringList{"f12.txt|the file does not exist|" + vanishing,
                              "folder.txt|not a regular file|" + m_env->path("in/folder.txt")}));
    }

    void theSameFileTwiceIsTwoDocuments() {
        const QString dialect = test::dialect();
        open(dialect);
        const QString file = makeFiles(1).first();
        const ImportSummary summary = run({file, file});
        QCOMPARE(summary.stored.size(), 2);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages"), 2);
        QFile original(file);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        for (int depotId : {1, 3}) {
            QFile fetched(m_depot->GetDocumentFromServer(depotId, m_ws.temp));
            QVERIFY(fetched.open(QIODevice::ReadOnly));
            QCOMPARE(fetched.readAll(), bytes);
        }
    }

    // The audit records share the document's transaction; one that cannot be written must not
    // take the document with it.
    void aLostAuditRecordKeepsTheDocument() {
        const QString dialect = test::dialect();
        open(dialect);
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("ALTER TABLE audit_ RENAME TO audit_gone"));
        const QStringList files = makeFiles(2);
        const ImportSummary summary = run(files);
        QCOMPARE(summary.stored, files);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages"), 2);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM doc_depot"), 2);
    }

    // A file written to while it is read is refused, never stored torn; a watched directory
    // leaves it where it is and takes it again, whole, once it has settled anew.
    void aFileChangedWhileReadIsTakenAgainByTheWatch() {
        const QString dialect = test::dialect();
        open(dialect);
        const QString dir = m_env->path("watched");
        QVERIFY(QDir().mkpath(dir));
        g_changing = dir + "/scan.txt";
        QFile f(g_changing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("the first part");
        f.close();
        g_changes = 1;
        setKillHook(appendAfterReading);
        QSignalSpy refused(m_pipeline.get(), &ImportPipeline::refused);
        ImportWatch watch(*m_pipeline, dir, 1, 100);
        QString error;
        QVERIFY2(watch.start(&error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir + "/done/scan.txt"), 20000);
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().at(1).toString(), QString("scan.txt: the file changed while it was read"));
        QVERIFY(refused.first().at(2).toBool());
        QVERIFY(QDir(dir + "/failed").isEmpty());
        QCOMPARE(watch.refusedCount(), 0);
        QCOMPARE(watch.storedCount(), 1);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages"), 1);
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("SELECT LinkPageID FROM pages") && q.next());
        QFile stored(m_depot->GetDocumentFromServer(q.value(0).toInt(), m_ws.temp));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), QByteArray("the first part and more"));
    }

    // Killed after a document was committed and before its file left the watched directory (a
    // move that fails leaves the same), the program finds the file noted at its next start: it
    // moves into done/ and is not stored again. A file whose store never completed is stored.
    void aRestartNeverStoresAWatchedFileTwice() {
        const QString dialect = test::dialect();
        open(dialect);
        const QString dir = m_env->path("watched");
        QVERIFY(QDir().mkpath(dir));
        for (const char* name : {"a.txt", "b.txt"}) {
            QFile f(dir + '/' + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(name);
        }
        QString error;
        {
            ImportWatch watch(*m_pipeline, dir, 1, 50);
            QVERIFY2(watch.start(&error), qPrintable(error));
            // A link to nowhere in its place: nothing moves into done/, and it is no file to take.
            QVERIFY(QDir(dir + "/done").removeRecursively());
            QVERIFY(QFile::link(m_env->path("nowhere"), dir + "/done"));
            QTRY_COMPARE_WITH_TIMEOUT(watch.storedCount(), 2, 20000);
            QTRY_VERIFY(!m_pipeline->running());
        }
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages"), 2);
        QVERIFY(QFile::exists(dir + "/a.txt") && QFile::exists(dir + "/b.txt"));
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("DELETE FROM pages WHERE OrvName = 'b.txt'")); // as if never committed
        QVERIFY(QFile::remove(dir + "/done"));

        ImportWatch again(*m_pipeline, dir, 1, 50);
        QVERIFY2(again.start(&error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir + "/done/a.txt") && QFile::exists(dir + "/done/b.txt"),
                                 20000);
        QTRY_VERIFY(!m_pipeline->running());
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages WHERE OrvName = 'a.txt'"), 1);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages WHERE OrvName = 'b.txt'"), 1);
        QCOMPARE(again.storedCount(), 1);
        QVERIFY(!QFile::exists(dir + "/.orvo_import.journal"));
    }
};

// What is tried on SQLite only.
class TstImportPipelineOnSqlite : public ImportPipelineFixture {
    Q_OBJECT
private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void aVanishedFolderRefusesEveryFile() {
        open("sqlite");
        const QStringList files = makeFiles(4);
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("DELETE FROM folders"));
        const ImportSummary summary = run(files);
        QCOMPARE(summary.refused.size(), 4);
        QVERIFY(summary.refused.first().endsWith(": the folder no longer exists"));
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM doc_depot") +
                     test::count(*m_db, "SELECT COUNT(*) FROM history") +
                     test::count(*m_db, "SELECT COUNT(*) FROM pages"),
                 0);
        QVERIFY(leftArchives().isEmpty());
        QVERIFY(leftMarks().isEmpty());
        // A store that failed is audited as a failed import too, outside the transaction it undid.
        QCOMPARE(failedImports().size(), 4);
        QCOMPARE(failedImports().first(), "f0.txt|the folder no longer exists|" + files.first());
    }
};

ORVO_TEST_GUILESS_MAIN(TstImportPipeline, TstImportPipelineOnSqlite)
#include "tst_import_pipeline.moc"
