#include "file_access.h"
#include "publication_browser.h"
#include "sample_publication.h"
#include "viewer_types.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace orvo;
using namespace orvo::cdvwr;
using namespace orvo::cdvwr::test;

// Reading a publication without a database: the tree, the pages, their files, the document types.
class TstPublicationBrowser : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_original;

    static void setJournalMode(const QString& file, const char* mode) {
        {
            QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "mode");
            d.setDatabaseName(file);
            QVERIFY(d.open());
            QSqlQuery q(d);
            QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode = %1").arg(mode)));
        }
        QSqlDatabase::removeDatabase("mode");
    }

    static QStringList names(const FolderTree& tree, const QVector<int>& level) {
        QStringList out;
        for (int row : level)
            out << tree.rows()[row].name;
        return out;
    }

private Q_SLOTS:
    void initTestCase() {
        m_original = m_dir.filePath("original");
        QVERIFY(QDir().mkpath(m_original));
        writeSamplePublication(m_original);
    }

    void treeOfThreeLevels() {
        PublicationBrowser browser;
        QString error;
        QVERIFY2(browser.open(m_original, &error), qPrintable(error));
        const FolderTree& tree = browser.tree();
        QCOMPARE(names(tree, tree.roots()), QStringList{"Archive"});
        const int drawer = tree.roots().first();
        QCOMPARE(names(tree, tree.children(drawer)), QStringList{"Letters"});
        const int folder = tree.children(drawer).first();
        QCOMPARE(names(tree, tree.children(folder)), QStringList{"2026"});
        QCOMPARE(tree.path(kSubFolder), QString("Archive/Letters/2026"));
        // A folder whose parent was not published is not shown.
        QVERIFY(!tree.contains(9));
        QCOMPARE(tree.size(), 3);
    }

    void pagesOfAFolderInTheirOrder() {
        PublicationBrowser browser;
        QString error;
        QVERIFY(browser.open(m_original, &error));
        QList<publication::PageRecord> pages;
        QVERIFY2(browser.pages(kSubFolder, &pages, &error), qPrintable(error));
        QStringList expected;
        for (const SamplePage& p : samplePages())
            expected << p.name;
        QStringList got;
        for (const publication::PageRecord& p : std::as_const(pages)) {
            got << p.name;
            QCOMPARE(p.folderId, kSubFolder);
        }
        QCOMPARE(got, expected);
        QVERIFY(browser.pages(kFolder, &pages, &error));
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.first().name, QString("Cover"));
        QVERIFY(browser.pages(kDrawer, &pages, &error));
        QVERIFY(pages.isEmpty());
    }

    // The file of each page: a picture is found as the JPEG file it was published as, a stored name
    // with a directory part names a file in the folder's directory, a page without file names the
    // file it should have.
    void fileOfEachPage() {
        PublicationBrowser browser;
        QString error;
        QVERIFY(browser.open(m_original, &error));
        QList<publication::PageRecord> pages;
        QVERIFY(browser.pages(kSubFolder, &pages, &error));
        const QList<SamplePage> expected = samplePages();
        QCOMPARE(pages.size(), expected.size());
        const QDir folderDir(QDir(m_original).filePath("D00000123"));
        for (int i = 0; i < pages.size(); ++i) {
            const QString file = browser.pageFile(pages[i]);
            if (expected[i].file.isEmpty()) {
                QCOMPARE(file, folderDir.filePath("lost~86.txt"));
                QVERIFY(!QFileInfo::exists(file));
            } else {
                QCOMPARE(file, folderDir.filePath(expected[i].file));
                QVERIFY(QFileInfo(file).isFile());
            }
        }
    }

    // Refused: the directory that was open stays open with its tree.
    void aDamagedPublicationLeavesTheOpenOne() {
        PublicationBrowser browser;
        QString error;
        QVERIFY(browser.open(m_original, &error));
        const QString empty = m_dir.filePath("empty");
        QVERIFY(QDir().mkpath(empty));
        QVERIFY(!browser.open(empty, &error));
        QVERIFY(error.contains("folders.db"));
        QVERIFY(browser.isOpen());
        QCOMPARE(browser.directory(), m_original);
        QCOMPARE(browser.tree().size(), 3);
        QList<publication::PageRecord> pages;
        QVERIFY(browser.pages(kSubFolder, &pages, &error));
        QCOMPARE(pages.size(), samplePages().size());
    }

    // A chain of folders each inside the one before: as deep as the views can draw it is shown,
    // deeper is refused with the reason, and a chain of 300,000 is refused without a crash.
    void deepChainsOfFolders_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("refusal"); // empty: shown
        QTest::newRow("as deep as can be shown") << publication::kMaxFolderDepth << QString();
        QTest::newRow("one level deeper")
            << publication::kMaxFolderDepth + 1
            << QStringLiteral("folders.db nests its folders more than %1 levels deep")
                   .arg(publication::kMaxFolderDepth);
        QTest::newRow("as many folders as may be, in one chain")
            << publication::kMaxFolders
            << QStringLiteral("folders.db nests its folders more than %1 levels deep")
                   .arg(publication::kMaxFolderDepth);
        QTest::newRow("300,000 levels")
            << 300000
            << QStringLiteral("folders.db holds more than %1 folders").arg(publication::kMaxFolders);
    }
    void deepChainsOfFolders() {
        QFETCH(int, depth);
        QFETCH(QString, refusal);
        const QString dir = m_dir.filePath(QStringLiteral("chain%1").arg(depth));
        QVERIFY(QDir().mkpath(dir));
        writeFolderChain(dir, depth);
        PublicationBrowser browser;
        QString error;
        const bool opened = browser.open(dir, &error);
        if (refusal.isEmpty()) {
            QVERIFY2(opened, qPrintable(error));
            QCOMPARE(browser.tree().size(), depth);
        } else {
            QVERIFY(!opened);
            QVERIFY2(error.contains(refusal), qPrintable(error));
            QVERIFY(!browser.isOpen());
        }
    }

    // A copy elsewhere, read-only as on a CD or writable, with tables in either journal mode:
    // everything reads and nothing is written, not even a journal or lock file beside the tables.
    void aCopyIsReadAndLeftAsItWas_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("wal");
        QTest::newRow("read-only copy") << true << false;
        QTest::newRow("writable copy") << false << false;
        QTest::newRow("read-only copy, write-ahead log tables") << true << true;
        QTest::newRow("writable copy, write-ahead log tables") << false << true;
    }
    void aCopyIsReadAndLeftAsItWas() {
        QFETCH(bool, readOnly);
        QFETCH(bool, wal);
        const QString copy = m_dir.filePath(QStringLiteral("copy-%1-%2/publication").arg(readOnly).arg(wal));
        QVERIFY(copyTree(m_original, copy));
        if (wal)
            for (const char* file : {"folders.db", "pages.db"})
                setJournalMode(QDir(copy).filePath(file), "WAL");
        if (readOnly)
            setTreeWritable(copy, false);
        const auto before = snapshot(copy);
        {
            orvo::test::WithoutFileOverride asUser;
            // The copy is as read-only for this process as a CD.
            QCOMPARE(QFile(QDir(copy).filePath("probe")).open(QIODevice::WriteOnly), !readOnly);
            QFile::remove(QDir(copy).filePath("probe"));
            PublicationBrowser browser;
            QString error;
            QVERIFY2(browser.open(copy, &error), qPrintable(error));
            QCOMPARE(browser.tree().size(), 3);
            for (int folder : {kDrawer, kFolder, kSubFolder}) {
                QList<publication::PageRecord> pages;
                QVERIFY2(browser.pages(folder, &pages, &error), qPrintable(error));
                for (const publication::PageRecord& p : std::as_const(pages))
                    QVERIFY(browser.pageFile(p).startsWith(copy + '/'));
            }
            QList<publication::PageRecord> pages;
            QVERIFY(browser.pages(kSubFolder, &pages, &error));
            QCOMPARE(pages.size(), samplePages().size());
        }
        QCOMPARE(snapshot(copy).keys(), before.keys());
        QCOMPARE(snapshot(copy), before);
        setTreeWritable(copy, true);
    }

    void documentTypeByExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        const auto row = [](const char* name, DocumentType type) {
            QTest::newRow(name) << name << int(type);
        };
        row("scan~77.JPG", DocumentType::Graphics);
        row("scan.tif", DocumentType::Graphics);
        row("photo.jpeg", DocumentType::Graphics);
        row("cell.dcx", DocumentType::Graphics);
        // GIF pages are published as JPEG files; a GIF of the Desktop view is a picture too.
        row("anim.gif", DocumentType::Graphics);
        row("offer.doc", DocumentType::Word);
        row("letter.docx", DocumentType::Word);
        row("budget.xls", DocumentType::Excel);
        row("chart.vsd", DocumentType::Ole);
        row("old.wri", DocumentType::Ole);
        row("clip.wav", DocumentType::Multimedia);
        row("tune.midi", DocumentType::Multimedia);
        row("page.htm", DocumentType::Internet);
        row("manual.pdf", DocumentType::Internet);
        row("notes.txt", DocumentType::Text);
        row("main.cpp", DocumentType::Text);
        // One or two letters never match, although ".C" and ".H" stand in the text list.
        row("notes.c", DocumentType::Unknown);
        row("defs.h", DocumentType::Unknown);
        // The viewer has no report page.
        row("invoice.rpt", DocumentType::Unknown);
        row("bundle.zip", DocumentType::Unknown);
        row("README", DocumentType::Unknown);
    }
    void documentTypeByExtension() {
        QFETCH(QString, name);
        QFETCH(int, type);
        QCOMPARE(int(viewerDocumentType(name)), type);
    }
};

QTEST_MAIN(TstPublicationBrowser)
#include "tst_publication_browser.moc"
