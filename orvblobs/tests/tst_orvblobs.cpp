/*
 * Exercises the library's C interface for storing and fetching documents, once for each dialect
 * row added by initTestCase_data. Each test builds its own TestEnv and a fresh database through
 * openBlobDatabase, then calls the library through store and fetch, which pick the depot call
 * (keyed by id) or the history call (keyed by signature). Results are checked against the
 * return-code constants, against the output files, and against the database as the main program's
 * own connection sees it, through storedDocument and rowCount.
 */
#include "blob_fixture.h"
#include "orvblobs.h"
#include "schema_upgrade.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>
#include <sys/stat.h>

using namespace orvo;
using namespace orvo::test;

namespace {

// These match the ODBC return codes SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_NO_DATA and SQL_ERROR.
constexpr int kSuccess = 0;
constexpr int kSuccessWithInfo = 1;
constexpr int kNoData = 100;
constexpr int kError = -1;

// Fetches are checked with this and may return with-info; stores are mostly compared with kSuccess
// exactly.
bool succeeded(int rc) {
    return rc == kSuccess || rc == kSuccessWithInfo;
}

// Stores a file under a key of the target table ("depot" or "history") and fetches it back.
int store(const QString& target, int id, const QString& signature, const QString& file) {
    const QByteArray path = QFile::encodeName(file);
    // The depot store ignores the signature, and the history store needs both the id and the
    // signature.
    return target == "depot" ? Orv_SendDocumentToServer(id, path)
                             : Orv_SendDocumentToServerHistory(id, signature.toUtf8(), path);
}
int fetch(const QString& target, int id, const QString& signature, const QString& file) {
    const QByteArray path = QFile::encodeName(file);
    // The history fetch ignores the id, because a signature alone names a version.
    return target == "depot" ? Orv_GetFileFromServer(id, path)
                             : Orv_GetFileFromServerHistory(signature.toUtf8(), path);
}

void addTargetRows() {
    // Gives a test one row per target, for the _data functions that share it.
    QTest::addColumn<QString>("target");
    for (const char* t : {"depot", "history"})
        QTest::newRow(t) << QString(t);
}

// A depot row as the main program leaves it after completing a store.
bool insertDepotRow(const DbEngine& db, int id, int refCount, const QByteArray& document) {
    QSqlQuery q = db.query();
    return execBound(q,
                     "INSERT INTO " + db.table("doc_depot") +
                         " (DD_PAGEID, REF_COUNT, FILE_NAME, DOCUMENT) VALUES (?, ?, 'old.tif', ?)",
                     {id, refCount, document});
}

} // namespace

// Storing and fetching documents through the library's C interface, on SQLite and PostgreSQL.
class TstOrvBlobs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every test runs once per dialect row; test::dialect() reads the row that is current.
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    void roundTrip_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<qint64>("size");
        // Around the 16 KB pieces a file is read in and the 1 MB pieces a content is stored in;
        // 40000 bytes are read in three pieces.
        const qint64 sizes[] = {1, 16383, 16384, 16385, 40000, 1024 * 1024, 1024 * 1024 + 1, 2 * 4 * 1024 * 1024 + 5};
        for (const QString& t : {QStringLiteral("depot"), QStringLiteral("history")})
            for (qint64 s : sizes)
                QTest::addRow("%s/%lld", qPrintable(t), s) << t << s;
    }
    void roundTrip() {
        const QString dialect = test::dialect();
        QFETCH(QString, target);
        QFETCH(qint64, size);
        TestEnv env;
        DbEngine db("blobs-test");
        QVERIFY(openBlobDatabase(env, db, dialect));
        // Seeding with the size gives each row different content.
        const QByteArray content = patternBytes(size, quint32(size));
        QVERIFY(writeFile(env.path("in.zip"), content));

        // Both targets use key 17 and the same signature; the depot call drops the signature.
        QCOMPARE(store(target, 17, "20240101120000_17_99", env.path("in.zip")), kSuccess);
        // The main program reads the very bytes: a bytea holding them, not a large-object number.
        const QString table = target == "depot" ? "doc_depot" : "history";
        const QString key = target == "depot" ? "DD_PAGEID" : "SIGNATURE";
        const QVariant keyValue = target == "depot" ? QVariant(17) : QVariant("20240101120000_17_99");
        QVERIFY(storedDocument(db, table, key, keyValue) == content);
        if (target == "history")
            QCOMPARE(rowCount(db, "history", "DOCID = ?", {17}), 1);
        else
            QCOMPARE(rowCount(db, "doc_depot", "DD_PAGEID = 17 AND REF_COUNT = 1"), 1);

        QVERIFY(succeeded(fetch(target, 17, "20240101120000_17_99", env.path("out.zip"))));
        QVERIFY(readFile(env.path("out.zip")) == content);
    }

    void emptyDocumentCreatesNoFile_data() { addTargetRows(); }
    void emptyDocumentCreatesNoFile() {
        const QString dialect = test::dialect();
        QFETCH(QString, target);
        TestEnv env;
        DbEngine db("blobs-test");
        QVERIFY(openBlobDatabase(env, db, dialect));
        // A zero-length input file.
        QVERIFY(writeFile(env.path("empty.zip"), {}));

        QCOMPARE(store(target, 5, "sig-empty", env.path("empty.zip")), kSuccess);
        // The row exists even though its content is empty.
        QCOMPARE(rowCount(db, target == "depot" ? "doc_depot" : "history"), 1);
        QCOMPARE(fetch(target, 5, "sig-empty", env.path("out.zip")), kSuccess);
        // An empty document returns kSuccess and still creates no output file.
        QVERIFY(!QFileInfo::exists(env.path("out.zip")));
        // A file already there is emptied: its old content is not the document's.
        QVERIFY(writeFile(env.path("old.zip"), "old content"));
        QCOMPARE(fetch(target, 5, "sig-empty", env.path("old.zip")), kSuccess);
        QVERIFY(QFileInfo::exists(env.path("old.zip")));
        QCOMPARE(QFileInfo(env.path("old.zip")).size(), 0);
    }

    // The main program appends the depot row of a non-image document itself, with no DOCUMENT.
    void nullDocumentCreatesNoFile() {
        const QString dialect = test::dialect();
        TestEnv env;
        DbEngine db("blobs-test");
        QVERIFY(openBlobDatabase(env, db, dialect));
        QSqlQuery q = db.query();
        // Plain SQL on the bare table name works here because openBlobDatabase was given no owner.
        QVERIFY(q.exec("INSERT INTO doc_depot (DD_PAGEID, REF_COUNT) VALUES (8, 1)"));
        QVERIFY(succeeded(Orv_GetFileFromServer(8, QFile::encodeName(env.path("out.zip")))));
        QVERIFY(!QFileInfo::exists(env.path("out.zip")));
        QVERIFY(writeFile(env.path("old.zip"), "old content"));
        QVERIFY(succeeded(Orv_GetFileFromServer(8, QFile::encodeName(env.path("old.zip")))));
        QCOMPARE(QFileInfo(env.path("old.zip")).size(), 0);
    }

    void missingRowGives100AndNoFile_data() { addTargetRows(); }
    void missingRowGives100AndNoFile() {
        const QString dialect = test::dialect();
        QFETCH(QString, target);
        TestEnv env;
        DbEngine db("blobs-test");
        QVERIFY(openBlobDatabase(env, db, dialect));
        QVERIFY(writeFile(env.path("in.zip"), "stored"));
        // The row has key 1 (or sig-1), so keys 2 and sig-2 match nothing and give kNoData.
        QVERIFY(succeeded(store(target, 1, "sig-1", env.path("in.zip"))));

        QCOMPARE(fetch(target, 2, "sig-2", env.path("out.zip")), kNoData);
        QVERIFY(!QFileInfo::exists(env.path("out.zip")));
        // A file that is already there is left as it was.
        QVERIFY(writeFile(env.path("kept.zip"), "previous"));
        QCOMPARE(fetch(target, 2, "sig-2", env.path("kept.zip")), kNoData);
        QCOMPARE(readFile(env.path("kept.zip")), QByteArray("previous"));
    }

    void replacingStoreLeavesOneFreshRow() {
        const QString dialect = test::dialect();
        TestEnv env;
        DbEngine db("blobs-test");
        QVERIFY(openBlobDatabase(env, db, dialect));
        // Row 8 shows that a store of 7 touches no other key; REF_COUNT 3 and 'old.tif' show
        // whether row 7 was replaced.
        QVERIFY(insertDepotRow(db, 7, 3, "old content"));
        QVERIFY(insertDepotRow(db, 8, 2, "neighbour"));
        const QByteArray content = patternBytes(40000, 7);
        QVERIFY(writeFile(env.path("new.zip"), content));

        QCOMPARE(Orv_SendDocumentToServer(7, QFile::encodeName(env.path("new.zip"))), kSuccess);

        QCOMPARE(rowCount(db, "doc_depot", "DD_PAGEID = 7"), 1);
        QSqlQuery q = db.query();
        QVERIFY(q.exec("SELECT REF_COUNT, FILE_NAME FROM doc_depot WHERE DD_PAGEID = 7") && q.next());
        // REF_COUNT back at 1 and a null FILE_NAME show a new row in place of the old one, not an
        // updated one.
        QCOMPARE(q.value(0).toInt(), 1);
        QVERIFY(q.value(1).isNull()); // a new row: the caller fills in the rest
        QVERIFY(storedDocument(db, "doc_depot", "DD_PAGEID", 7) == content);
        QCOMPARE(storedDocument(db, "doc_depot", "DD_PAGEID", 8), QByteArray("neighbour"));
        QVERIFY(succeeded(Orv_GetFileFromServer(7, QFile::encodeName(env.path("out.zip")))));
        QVERIFY(readFile(env.path("out.zip")) == content);
    }

    // A replacing store that fails after the old row was deleted must bring it back.
    void failedReplaceKeepsPreviousDocument() {
        const QString dialect = test::dialect();
        TestEnv env;
        DbEngine db("blobs-test");
        QVERIFY(openBlobDatabase(env, db, dialect));
        QVERIFY(insertDepotRow(db, 7, 3, "old content"));
        // The insert of the new row fails inside the database, after the delete went through.
        QSqlQuery q = db.query();
        // Both triggers refuse only DD_PAGEID 7. PostgreSQL needs a trigger function, while SQLite
        // raises the error in the trigger body.
        if (dialect == "sqlite") {
            QVERIFY(q.exec("CREATE TRIGGER refuse_new BEFORE INSERT ON doc_depot WHEN NEW.DD_PAGEID = 7 "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        } else {
            QVERIFY(q.exec("CREATE FUNCTION refuse_new() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$BEGIN RAISE EXCEPTION 'refused'; END$$"));
            QVERIFY(q.exec("CREATE TRIGGER refuse_new BEFORE INSERT ON doc_depot FOR EACH ROW "
                           "WHEN (NEW.DD_PAGEID = 7) EXECUTE FUNCTION refuse_new()"));
        }
        QVERIFY(writeFile(env.path("new.zip"), patternBytes(40000, 1)));

        // The refused insert must fail the whole store. The checks below expect the old REF_COUNT,
        // FILE_NAME and content, not a fresh row.
        QCOMPARE(Orv_SendDocumentToServer(7, QFile::encodeName(env.path("new.zip"))), kError);

        QVERIFY(q.exec("SELECT REF_COUNT, FILE_NAME FROM doc_depot WHERE DD_PAGEID = 7") && q.next());
        QCOMPARE(q.value(0).toInt(), 3);
        QCOMPARE(q.value(1).toString(), QString("old.tif"));
        QCOMPARE(storedDocument(db, "doc_depot", "DD_PAGEID", 7), QByteArray("old content"));
    }

    // A file that cannot be read leaves no row behind, neither a new one nor a replaced one.
    void unreadableFileChangesNothing_data() { addTargetRows(); }
    void unreadableFileChangesNothing() {
        const QString dialect = test::dialect();
        QFETCH(QString, target);
        TestEnv env;
        DbEngine db("blobs-test");
        QVERIFY(openBlobDatabase(env, db, dialect));
        // A depot store of 7 would replace this row, so the counts below show that nothing was
        // deleted.
        QVERIFY(insertDepotRow(db, 7, 3, "old content"));

        QCOMPARE(store(target, 7, "sig-7", env.path("missing.zip")), kError);
        // A directory given as the input file.
        QCOMPARE(store(target, 9, "sig-9", env.dir()), kError); // a directory
        // A FIFO with no writer would block the call for good.
        QCOMPARE(mkfifo(QFile::encodeName(env.path("fifo")).constData(), 0600), 0);
        // Afterwards doc_depot holds only the row inserted above and history holds nothing,
        // whichever target was used.
        QCOMPARE(store(target, 10, "sig-10", env.path("fifo")), kError);
        QCOMPARE(rowCount(db, "doc_depot"), 1);
        QCOMPARE(rowCount(db, "history"), 0);
        QCOMPARE(storedDocument(db, "doc_depot", "DD_PAGEID", 7), QByteArray("old content"));
    }

    void historyVersionsKeepTheirOwnContent() {
        const QString dialect = test::dialect();
        TestEnv env;
        DbEngine db("blobs-test");
        QVERIFY(openBlobDatabase(env, db, dialect));
        // Different sizes and seeds, so a swapped or shared content would fail the comparisons.
        const QByteArray first = patternBytes(20000, 1), second = patternBytes(30000, 2);
        QVERIFY(writeFile(env.path("v1.zip"), first));
        QVERIFY(writeFile(env.path("v2.zip"), second));

        QCOMPARE(
            Orv_SendDocumentToServerHistory(42, "20240101_42_1000", QFile::encodeName(env.path("v1.zip"))),
            kSuccess);
        QCOMPARE(
            Orv_SendDocumentToServerHistory(42, "20240102_42_2000", QFile::encodeName(env.path("v2.zip"))),
            kSuccess);
        QCOMPARE(rowCount(db, "history", "DOCID = ?", {42}), 2);

        QVERIFY(succeeded(
            Orv_GetFileFromServerHistory("20240101_42_1000", QFile::encodeName(env.path("o1.zip")))));
        QVERIFY(succeeded(
            Orv_GetFileFromServerHistory("20240102_42_2000", QFile::encodeName(env.path("o2.zip")))));
        QVERIFY(readFile(env.path("o1.zip")) == first);
        QVERIFY(readFile(env.path("o2.zip")) == second);

        // A signature names one version only: storing it again fails and keeps the first content.
        QCOMPARE(
            Orv_SendDocumentToServerHistory(42, "20240101_42_1000", QFile::encodeName(env.path("v2.zip"))),
            kError);
        // The refused duplicate added no third row.
        QCOMPARE(rowCount(db, "history"), 2);
        QVERIFY(storedDocument(db, "history", "SIGNATURE", "20240101_42_1000") == first);
    }

    // Signatures are values, never SQL.
    void signaturesAreBoundAsValues() {
        const QString dialect = test::dialect();
        TestEnv env;
        DbEngine db("blobs-test");
        QVERIFY(openBlobDatabase(env, db, dialect));
        QVERIFY(writeFile(env.path("a.zip"), "a"));
        QVERIFY(writeFile(env.path("b.zip"), "b"));
        // Spliced into SQL, this text would make a WHERE clause match every row. Bound as a value,
        // the count below is 1 and the fetch gives "b", not "a".
        const char* quoted = "x' OR '1'='1";
        QCOMPARE(Orv_SendDocumentToServerHistory(1, "plain", QFile::encodeName(env.path("a.zip"))), kSuccess);
        QCOMPARE(Orv_SendDocumentToServerHistory(2, quoted, QFile::encodeName(env.path("b.zip"))), kSuccess);
        QCOMPARE(rowCount(db, "history", "SIGNATURE = ?", {QString(quoted)}), 1);
        QVERIFY(succeeded(Orv_GetFileFromServerHistory(quoted, QFile::encodeName(env.path("out.zip")))));
        QCOMPARE(readFile(env.path("out.zip")), QByteArray("b"));
    }

    // Contents that a version-1 database held whole in its DOCUMENT columns open after the upgrade,
    // and a new store beside them goes into pieces.
    void versionOneContentsOpenAfterUpgrade() {
        const QString dialect = test::dialect();
        TestEnv env;
        DbEngine db("blobs-v1");
        const QString alias = env.createAlias(dialect, uniqueAliasName());
        QString error;
        // Upgrading with only the first schema step leaves the database at version 1. The rows are
        // inserted in that layout, with content kept whole in DOCUMENT, and ensureSchema then runs
        // the remaining steps.
        QVERIFY2(db.open(alias, testDbUser(), "KQZT", QString(), &error) &&
                     upgradeSchema(db, {schemaSteps().first()}, &error),
                 qPrintable(error));
        QCOMPARE(db.schemaVersion(), 1);
        // A depot content of 5242883 bytes, well over one 1 MB piece, is read from the
        // whole-column layout.
        const QByteArray depot = patternBytes(5 * 1024 * 1024 + 3, 7), version = patternBytes(70000, 8);
        QVERIFY(insertDepotRow(db, 1, 1, depot));
        QSqlQuery q = db.query();
        QVERIFY(execBound(q, "INSERT INTO history (Signature, DOCID, Document) VALUES ('v1', 1, ?)", {version}));
        QVERIFY2(db.ensureSchema(&error), qPrintable(error));
        // Written after the upgrade, so the library sees the current schema.
        writeBlobSettings(alias, QString());

        QCOMPARE(Orv_GetFileFromServer(1, QFile::encodeName(env.path("depot.zip"))), kSuccess);
        QVERIFY(readFile(env.path("depot.zip")) == depot);
        QCOMPARE(Orv_GetFileFromServerHistory("v1", QFile::encodeName(env.path("v1.zip"))), kSuccess);
        QVERIFY(readFile(env.path("v1.zip")) == version);
        QVERIFY(writeFile(env.path("v2.zip"), "second version"));
        QCOMPARE(Orv_SendDocumentToServerHistory(1, "v2", QFile::encodeName(env.path("v2.zip"))), kSuccess);
        // The 14-byte content makes exactly one piece row.
        QCOMPARE(rowCount(db, "history_pieces", "Signature = 'v2'"), 1);
        QCOMPARE(Orv_GetFileFromServerHistory("v2", QFile::encodeName(env.path("v2.out"))), kSuccess);
        QCOMPARE(readFile(env.path("v2.out")), QByteArray("second version"));
    }

    // Paths have no length limit of their own.
    void longPaths_data() { addTargetRows(); }
    void longPaths() {
        const QString dialect = test::dialect();
        QFETCH(QString, target);
        TestEnv env;
        DbEngine db("blobs-test");
        QVERIFY(openBlobDatabase(env, db, dialect));
        QString dir = env.dir();
        // Five nested directories of 60 characters each, plus a file name of 204 characters, push
        // the path past the 500 bytes checked below.
        for (int i = 0; i < 5; ++i)
            dir += '/' + QString(60, QChar('a' + i));
        QVERIFY(QDir().mkpath(dir));
        const QString in = dir + "/" + QString(200, 'n') + ".zip";
        const QString out = dir + "/" + QString(200, 'o') + ".zip";
        QVERIFY(QFile::encodeName(out).size() > 500);
        const QByteArray content = patternBytes(50000, 3);
        QVERIFY(writeFile(in, content));

        QCOMPARE(store(target, 3, "sig-3", in), kSuccess);
        QVERIFY(succeeded(fetch(target, 3, "sig-3", out)));
        QVERIFY(readFile(out) == content);
    }

    void fetchIntoMissingDirectoryFails_data() { addTargetRows(); }
    void fetchIntoMissingDirectoryFails() {
        const QString dialect = test::dialect();
        QFETCH(QString, target);
        TestEnv env;
        DbEngine db("blobs-test");
        QVERIFY(openBlobDatabase(env, db, dialect));
        QVERIFY(writeFile(env.path("in.zip"), "content"));
        QVERIFY(succeeded(store(target, 4, "sig-4", env.path("in.zip"))));

        QCOMPARE(fetch(target, 4, "sig-4", env.path("no/such/dir/out.zip")), kError);
        // A failed fetch creates none of the missing directories.
        QVERIFY(!QFileInfo::exists(env.path("no")));
    }

    void fetchReplacesAnExistingFile_data() { addTargetRows(); }
    void fetchReplacesAnExistingFile() {
        const QString dialect = test::dialect();
        QFETCH(QString, target);
        TestEnv env;
        DbEngine db("blobs-test");
        QVERIFY(openBlobDatabase(env, db, dialect));
        QVERIFY(writeFile(env.path("in.zip"), "short"));
        // 100000 bytes against the 5-byte "short": reading back exactly "short" shows the old file
        // was replaced, not overwritten in place.
        QVERIFY(writeFile(env.path("out.zip"), patternBytes(100000, 9))); // longer than the document
        QVERIFY(succeeded(store(target, 4, "sig-4", env.path("in.zip"))));

        QVERIFY(succeeded(fetch(target, 4, "sig-4", env.path("out.zip"))));
        QCOMPARE(readFile(env.path("out.zip")), QByteArray("short"));
        // Read and write permission for everyone the process's umask lets through, like any new file.
        QFile probe(env.path("probe"));
        // An empty file created with Qt's defaults serves as the reference for permissions under
        // the current umask.
        QVERIFY(probe.open(QIODevice::WriteOnly));
        probe.close();
        // Removed first, so the next fetch creates the file rather than replacing one.
        QVERIFY(QFile::remove(env.path("out.zip")));
        QVERIFY(succeeded(fetch(target, 4, "sig-4", env.path("out.zip"))));
        QCOMPARE(QFileInfo(env.path("out.zip")).permissions(), QFileInfo(env.path("probe")).permissions());
        // No working file is left beside the target.
        QCOMPARE(QDir(env.dir()).entryList({"out.zip*"}, QDir::Files | QDir::Hidden), QStringList{"out.zip"});
    }
};

// QCoreApplication only: the tests need no GUI.
QTEST_GUILESS_MAIN(TstOrvBlobs)
#include "tst_orvblobs.moc"
