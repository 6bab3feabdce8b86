/*
 * Checks the publication format in temporary directories: the names of folder directories and
 * published files, a write-then-read round trip, how create() replaces an earlier publication, and
 * how openReadOnly() and the read methods refuse crafted, oversized, damaged or slow tables.
 * Helpers write a small publication through create, appendFolder, appendPage and commit, then
 * alter its SQLite files directly over a separate connection named raw before reading them back.
 * Directory listings and byte comparisons show which runs leave the directory untouched.
 */
#include "publication_format.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace orvo::publication;

class TstPublicationFormat : public QObject {
    Q_OBJECT

private:
    // A folder with only its ID and name set; the other fields keep the record's defaults, parent
    // 0 making it a drawer.
    static FolderRecord folder(int id, const QString& name) {
        FolderRecord f;
        f.id = id;
        f.name = name;
        return f;
    }

    // Hidden files and directories are listed too, so a leftover journal, lock or temporary file
    // shows up in a comparison.
    static QStringList listing(const QString& dir) {
        return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // The connection and query live in an inner block so both are destroyed before removeDatabase,
    // which Qt otherwise warns about as a connection still in use; the fixed name raw must be
    // removed so the next call can add it again.
    static void runSql(const QString& file, const QString& sql) {
        {
            QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "raw");
            d.setDatabaseName(file);
            QVERIFY(d.open());
            QSqlQuery q(d);
            QVERIFY2(q.exec(sql), qPrintable(sql + ": " + q.lastError().text()));
        }
        QSqlDatabase::removeDatabase("raw");
    }

    // One drawer (1) with one page.
    static void writeSmallPublication(const QString& dir) {
        Publication pub;
        QString error;
        QVERIFY2(pub.create(dir, &error), qPrintable(error));
        QVERIFY(pub.appendFolder(folder(1, "Drawer")));
        // Page 7 in folder 1 with link page 6; craftedTablesRefused reads this folder's pages.
        QVERIFY(pub.appendPage({7, 1, 6, "Page", "page.doc", "", "", {}, {}}));
        QVERIFY2(pub.commit(&error), qPrintable(error));
    }

    static QStringList folderNames(const QString& dir) {
        Publication pub;
        QList<FolderRecord> folders;
        // Any failure gives one entry that no test uses as a folder name, so a comparison fails
        // visibly instead of matching an empty list.
        if (!pub.openReadOnly(dir, nullptr) || !pub.readFolders(&folders))
            return {"<unreadable>"};
        QStringList names;
        for (const FolderRecord& f : folders)
            names << f.name;
        return names;
    }

private Q_SLOTS:
    void folderDirectory() {
        // The ID is zero-padded to eight digits after the D; 98765432 already has eight.
        QCOMPARE(folderDirName(123), QStringLiteral("D00000123"));
        QCOMPARE(folderDirName(98765432), QStringLiteral("D98765432"));
    }

    void fileNames_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("pageId");
        QTest::addColumn<bool>("image");
        QTest::addColumn<QString>("published");
        // Traced cases: my.scan.tif drops only .tif, keeping my.scan, then adds ~79 and .JPG; ..
        // has the base . and an empty extension, giving .~9.; .profile has an empty base and the
        // extension profile, giving ~11.profile.
        QTest::newRow("image") << "scan.tif" << 77 << true << "scan~77.JPG";
        QTest::newRow("document") << "offer.doc" << 78 << false << "offer~78.doc";
        QTest::newRow("two dots") << "my.scan.tif" << 79 << true << "my.scan~79.JPG";
        QTest::newRow("no extension") << "README" << 5 << false << "README~5";
        QTest::newRow("climbing out") << "../../x.doc" << 6 << false << "x~6.doc";
        QTest::newRow("absolute") << "/etc/passwd" << 7 << false << "passwd~7";
        // Backslashes count as separators as well as slashes, so only y.txt remains of the stored
        // path.
        QTest::newRow("backslashes") << "..\\..\\win\\y.txt" << 8 << false << "y~8.txt";
        QTest::newRow("only dots") << ".." << 9 << false << ".~9.";
        // The colon, asterisk, question mark, double quote, angle brackets, bar and tab are all
        // removed.
        QTest::newRow("unsafe characters") << "a:b*c?\"d<e>f|g\th.pdf" << 10 << false << "abcdefgh~10.pdf";
        QTest::newRow("dot file") << ".profile" << 11 << false << "~11.profile";
    }

    // Whatever was stored, the result is one plain name inside the folder's directory.
    void fileNames() {
        QFETCH(QString, stored);
        QFETCH(int, pageId);
        QFETCH(bool, image);
        QFETCH(QString, published);
        QCOMPARE(publishedFileName(stored, pageId, image), published);
        // cleanPath would fold any remaining .. into the path, so equality with /pub/D00000123/
        // plus the name shows the file lands inside folder 123's directory.
        const QString path = publishedFilePath("/pub", 123, stored, pageId, image);
        QCOMPARE(QDir::cleanPath(path), "/pub/D00000123/" + published);
    }

    void roundTripInTableOrder() {
        QTemporaryDir dir;
        const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
        // IDs are out of order (30 before 10, 79 before 77) so reading in table order is told
        // apart from reading in ID order; dates are set in some records and null in others so both
        // kinds must survive the round trip.
        const QList<FolderRecord> folders{{30, 0, "Drawer", "k", "d", when, QDateTime()},
                                          {10, 30, "Folder", "", "", QDateTime(), when}};
        const QList<PageRecord> pages{{79, 10, 78, "Second", "my.scan.tif", "kw", "desc", when, when},
                                      {77, 10, 76, "First", "scan.tif", "", "", QDateTime(), QDateTime()},
                                      {90, 30, 89, "Other", "offer.doc", "", "", QDateTime(), QDateTime()}};
        {
            // The writer lives in its own block, so its connections close before the reader opens
            // the same files.
            Publication pub;
            QString error;
            QVERIFY2(pub.create(dir.path(), &error), qPrintable(error));
            for (const FolderRecord& f : folders)
                QVERIFY(pub.appendFolder(f));
            for (const PageRecord& p : pages)
                QVERIFY(pub.appendPage(p));
            QVERIFY2(pub.commit(&error), qPrintable(error));
        }
        Publication pub;
        QString error;
        QVERIFY2(pub.openReadOnly(dir.path(), &error), qPrintable(error));
        QList<FolderRecord> readFolders;
        QVERIFY(pub.readFolders(&readFolders));
        QCOMPARE(readFolders, folders);
        QList<PageRecord> readPages;
        QVERIFY(pub.readPages(10, &readPages));
        // Folder 10 owns the first two pages, which come back in the order they were appended.
        QCOMPARE(readPages, pages.mid(0, 2));
        // A folder with no pages still succeeds and empties the list, which held folder 10's two
        // pages before.
        QVERIFY(pub.readPages(99, &readPages));
        QVERIFY(readPages.isEmpty());
        // Column names as the viewer and other readers expect them.
        QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "names");
        // A plain connection selects every column by name, so a renamed column would make the exec
        // below fail.
        d.setDatabaseName(dir.filePath(kPagesFile));
        QVERIFY(d.open());
        QSqlQuery q(d);
        QVERIFY(
            q.exec("SELECT PageID, FolderID, LinkPageID, OrvName, FileName, Keywords, Description, Date1, "
                   "UserDate1 FROM pages"));
        // The query and the handle are released before removeDatabase so the connection is no
        // longer in use.
        q = QSqlQuery();
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase("names");
    }

    // A second publication into the same directory starts from empty tables.
    void createReplacesOldTables() {
        QTemporaryDir dir;
        {
            Publication pub;
            QVERIFY(pub.create(dir.path(), nullptr));
            QVERIFY(pub.appendFolder(folder(1, "Old")));
            QVERIFY(pub.commit(nullptr));
        }
        {
            Publication pub;
            // The second create() starts from empty tables, so only New is read back.
            QVERIFY(pub.create(dir.path(), nullptr));
            QVERIFY(pub.appendFolder(folder(2, "New")));
            QVERIFY(pub.commit(nullptr));
        }
        Publication pub;
        QVERIFY(pub.openReadOnly(dir.path(), nullptr));
        QList<FolderRecord> folders;
        QVERIFY(pub.readFolders(&folders));
        QCOMPARE(folders.size(), 1);
        QCOMPARE(folders.first().name, QStringLiteral("New"));
    }

    // The tables there stay until the new ones are complete: readers meanwhile see the old
    // publication, and a run that ends without completing its tables leaves no part of them.
    void oldTablesStayUntilTheNewAreComplete() {
        QTemporaryDir dir;
        {
            Publication pub;
            QVERIFY(pub.create(dir.path(), nullptr));
            QVERIFY(pub.appendFolder(folder(1, "Old")));
            QVERIFY(pub.commit(nullptr));
        }
        // The directory's entries after a committed publication, compared with the states that
        // follow.
        const QStringList before = listing(dir.path());
        {
            Publication pub;
            QVERIFY(pub.create(dir.path(), nullptr));
            QVERIFY(pub.appendFolder(folder(2, "New")));
            QVERIFY(pub.appendPage({7, 2, 6, "Page", "page.doc", "", "", {}, {}}));
            // While the new tables are still being written, a reader sees only the old
            // publication.
            QCOMPARE(folderNames(dir.path()), QStringList{"Old"});
        }
        // The block ended without commit; the directory holds exactly the old entries, with
        // nothing left of the abandoned tables.
        QCOMPARE(listing(dir.path()), before);
        QCOMPARE(folderNames(dir.path()), QStringList{"Old"});
        {
            Publication pub;
            QVERIFY(pub.create(dir.path(), nullptr));
            QVERIFY(pub.appendFolder(folder(2, "New")));
            QCOMPARE(folderNames(dir.path()), QStringList{"Old"});
            QString error;
            // commit() completes the new tables and closes the publication.
            QVERIFY2(pub.commit(&error), qPrintable(error));
            QVERIFY(!pub.isOpen());
        }
        // After commit the same entries remain, now holding New, so the new tables took the old
        // files' places without leaving anything behind.
        QCOMPARE(listing(dir.path()), before);
        QCOMPARE(folderNames(dir.path()), QStringList{"New"});
    }

    // Publications come from anyone: tables that are more than plain tables, or hold more than
    // a viewer can take, are refused with the file and the reason named, and nothing of them
    // is run (the endless view would otherwise sort for ever while its temporary file grows).
    void craftedTablesRefused_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QString>("message");
        // Renames the real table to plain and puts in its place a view over an endless recursive
        // query; openReadOnly must name the view without selecting from it.
        QTest::newRow("folders a view over an endless query")
            << kFoldersFile
            << QStringList{"ALTER TABLE folders RENAME TO plain",
                           "CREATE VIEW folders AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                           "FROM r) SELECT n AS rowid, n AS ID, n - 1 AS ParentID, 'F' AS OrvName, '' AS "
                           "Keywords, '' AS Description, NULL AS Date1, NULL AS UserDate1 FROM r"}
            << "folders.db holds the view \"folders\": a publication holds plain tables only";
        QTest::newRow("a view beside the tables")
            << kFoldersFile << QStringList{"CREATE VIEW v AS SELECT 1"} << "folders.db holds the view \"v\"";
        QTest::newRow("a trigger") << kPagesFile
                                   << QStringList{"CREATE TRIGGER t AFTER INSERT ON pages BEGIN "
                                                  "DELETE FROM pages; END"}
                                   << "pages.db holds the trigger \"t\"";
        // An fts4 virtual table with the right column names is still not a plain table.
        QTest::newRow("a virtual table")
            << kFoldersFile
            << QStringList{"DROP TABLE folders", "CREATE VIRTUAL TABLE folders USING fts4(ID, ParentID, "
                                                 "OrvName, Keywords, Description, Date1, UserDate1)"}
            << "folders.db holds the virtual table \"folders\"";
        // FileName becomes a computed column whose printf would build a string of 900000000
        // characters on each read.
        QTest::newRow("a computed column")
            << kPagesFile
            << QStringList{"DROP TABLE pages",
                           "CREATE TABLE pages (PageID INTEGER, FolderID INTEGER, LinkPageID INTEGER, "
                           "OrvName TEXT, FileName TEXT AS (printf('%.*c', 900000000, 'x')), Keywords TEXT, "
                           "Description TEXT, Date1 TIMESTAMP, UserDate1 TIMESTAMP)"}
            << "pages.db holds the computed column \"FileName\"";
        // n runs from 2 to kMaxFolders + 1, inserting kMaxFolders rows beside drawer 1:
        // kMaxFolders + 1 folders, one past the limit.
        QTest::newRow("too many folders")
            << kFoldersFile
            << QStringList{QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 2 UNION ALL SELECT n + 1 FROM r "
                                          "WHERE n <= %1) INSERT INTO folders (ID, ParentID, OrvName) "
                                          "SELECT n, 1, 'F' FROM r")
                               .arg(kMaxFolders)}
            << QStringLiteral("folders.db holds more than %1 folders").arg(kMaxFolders);
        // n runs from 8 to kMaxPagesPerFolder + 8, adding kMaxPagesPerFolder + 1 pages to folder 1
        // beside page 7, which is more than one folder may hold.
        QTest::newRow("too many pages in a folder")
            << kPagesFile
            << QStringList{QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 8 UNION ALL SELECT n + 1 FROM r "
                                          "WHERE n <= %1) INSERT INTO pages (PageID, FolderID, OrvName) "
                                          "SELECT n, 1, 'P' FROM r")
                               .arg(kMaxPagesPerFolder + 7)}
            << QStringLiteral("pages.db holds more than %1 pages in one folder").arg(kMaxPagesPerFolder);
        // A folder name of 2000000 characters must be refused with an error containing too big.
        QTest::newRow("a name of two megabytes")
            << kFoldersFile << QStringList{"UPDATE folders SET OrvName = printf('%.*c', 2000000, 'x')"}
            << "too big";
    }
    void craftedTablesRefused() {
        QFETCH(QString, file);
        QFETCH(QStringList, sql);
        QFETCH(QString, message);
        QTemporaryDir dir;
        writeSmallPublication(dir.path());
        // runSql's QVERIFY returns only from runSql, so a failed setup is caught by the check
        // after this loop, before anything is read.
        for (const QString& statement : sql)
            runSql(dir.filePath(file), statement);
        if (QTest::currentTestFailed())
            return;
        Publication pub;
        QString error;
        QList<FolderRecord> folders;
        QList<PageRecord> pages;
        // Opening and both reads are chained, so the refusal may come from any of them, and error
        // holds the message of the first that fails.
        const bool read = pub.openReadOnly(dir.path(), &error) && pub.readFolders(&folders, &error) &&
                          pub.readPages(1, &pages, &error);
        QVERIFY(!read);
        QVERIFY2(error.contains(message), qPrintable(error));
    }

    // However a publication is made, reading it stops when its time is up, and says so.
    void aReadPastItsTimeIsStopped() {
        QTemporaryDir dir;
        {
            Publication pub;
            QVERIFY(pub.create(dir.path(), nullptr));
            // 1000 pages with 100-character names give the checks on opening real work to do.
            for (int i = 1; i <= 1000; ++i)
                QVERIFY(pub.appendPage({i, 1, i, QString(100, 'n'), "file.doc", "", "", {}, {}}));
            QVERIFY(pub.commit(nullptr));
        }
        // A zero-millisecond limit leaves no time for those checks, so opening must fail with the
        // limit named in seconds and leave the publication closed.
        Publication pub(std::chrono::milliseconds(0));
        QString error;
        QVERIFY(!pub.openReadOnly(dir.path(), &error));
        QVERIFY2(error.contains("takes longer than 0 seconds to read"), qPrintable(error));
        QVERIFY(!pub.isOpen());
    }

    // Reading leaves the directory exactly as it was: no journal or lock files.
    void readingWritesNothing() {
        QTemporaryDir dir;
        {
            Publication pub;
            QVERIFY(pub.create(dir.path(), nullptr));
            QVERIFY(pub.appendFolder(folder(1, "Drawer")));
            QVERIFY(pub.commit(nullptr));
        }
        const QStringList before = listing(dir.path());
        // The file's bytes are kept to show that reading changes not even its content.
        const QByteArray bytes = orvo::test::readFile(dir.filePath(kFoldersFile));
        {
            Publication pub;
            QVERIFY(pub.openReadOnly(dir.path(), nullptr));
            QList<FolderRecord> folders;
            QVERIFY(pub.readFolders(&folders));
            // Appending through a read-only publication fails and creates nothing.
            QVERIFY(!pub.appendFolder(folder(2, "Sneaked in")));
            QCOMPARE(listing(dir.path()), before);
        }
        QCOMPARE(listing(dir.path()), before);
        QCOMPARE(orvo::test::readFile(dir.filePath(kFoldersFile)), bytes);
    }

    void damagedTablesRefused_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("pages.db missing") << "remove pages"
                                          << "pages.db is missing";
        QTest::newRow("folders.db not a database") << "garbage folders"
                                                   << "folders.db is not a readable";
        QTest::newRow("pages.db truncated") << "truncate pages"
                                            << "pages.db";
        QTest::newRow("column missing") << "drop column"
                                        << "lacks the column(s) FileName";
        QTest::newRow("table missing") << "rename table"
                                       << "holds no table \"folders\"";
    }

    void damagedTablesRefused() {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        QTemporaryDir dir;
        {
            Publication pub;
            QVERIFY(pub.create(dir.path(), nullptr));
            // 200 pages make pages.db large enough that halving it cuts into its data.
            for (int i = 1; i <= 200; ++i)
                QVERIFY(pub.appendPage({i, 1, i, QString(100, 'n'), "file.doc", "", "", {}, {}}));
            QVERIFY(pub.commit(nullptr));
        }
        const QString pages = dir.filePath(kPagesFile), folders = dir.filePath(kFoldersFile);
        if (damage == "remove pages") {
            QVERIFY(QFile::remove(pages));
        } else if (damage == "garbage folders") {
            QFile f(folders);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // 4096 bytes of x replace the file, so it no longer starts with an SQLite header.
            f.write(QByteArray(4096, 'x'));
        } else if (damage == "truncate pages") {
            QFile f(pages);
            // Halves pages.db; the expected message only has to name that file.
            QVERIFY(f.resize(f.size() / 2));
        } else if (damage == "drop column") {
            // Dropping FileName must be reported as a missing column.
            runSql(pages, "ALTER TABLE pages DROP COLUMN FileName");
        } else {
            // Renaming folders leaves folders.db with no table of that name.
            runSql(folders, "ALTER TABLE folders RENAME TO other");
        }
        Publication pub;
        QString error;
        QVERIFY(!pub.openReadOnly(dir.path(), &error));
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(!pub.isOpen());
    }
};

QTEST_GUILESS_MAIN(TstPublicationFormat)
#include "tst_publication_format.moc"
