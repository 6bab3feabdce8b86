#include "annotation_store.h"
#include "audit.h"
#include "db_engine.h"
#include "depot.h"
#include "fixtures.h"
#include "folder_tree.h"
#include "kill_point.h"
#include "orvblobs.h"
#include "publication_format.h"
#include "publisher.h"
#include "store_file.h"
#include "test_db.h"
#include "test_env.h"
#include "test_files.h"
#include "workspace.h"
#include "world.h"
#include "zip_archive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QSqlQuery>
#include <QTest>

using namespace orvo;
namespace pub = orvo::publication;

namespace {
// Ends a publication at a kill point as a crash would.
struct Killed {};
void killAfterFirstPage(const char* point) {
    if (QLatin1String(point) == QLatin1String("publish:page-recorded"))
        throw Killed{};
}
} // namespace

// Publishing from real databases of both dialects through the transfer library: the folders a
// publication describes, the files of its pages, exclusions, a second publication into the same
// directory, cancelling, and stored names that try to leave the publication.
class TstPublisher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    void init() {
        m_env = std::make_unique<test::TestEnv>();
        m_ws = Workspace::at(m_env->path("root"));
        QVERIFY(m_ws.ensure());
        m_target = m_env->path("cd");
    }
    void cleanup() {
        setKillHook(nullptr);
        m_depot.reset();
        m_db.reset();
        m_env.reset();
    }

    // A folder two levels deep: three folder records and directories, documents only for it;
    // the image as JPEG with its marks, the Word file as its latest version byte for byte, a name
    // with two dots, and an excluded page that leaves no trace.
    void publishesTheSelection() {
        const QString dialect = test::dialect();
        prepare(dialect);
        if (QTest::currentTestFailed())
            return;
        PublicationSelection s = leafSelection();
        QVERIFY(s.setConditions({"KEYW:confidential"}));
        const PublishResult r = publish(s);
        QVERIFY2(r.ok && r.failed.isEmpty(), qPrintable(r.error + r.failed.join('\n')));
        QVERIFY(!r.cancelled);

        QCOMPARE(dirsOf(m_target), (QStringList{"D00000001", "D00000002", "D00000003"}));
        QCOMPARE(filesBelow(m_target + "/D00000001") + filesBelow(m_target + "/D00000002"), QStringList());
        QCOMPARE(filesBelow(m_target + "/D00000003"),
                 (QStringList{name("my.scan", m_myScan, ".JPG"), name("offer", m_offer, ".doc"),
                              name("scan", m_scan, ".JPG")}));
        const QImage scan(leafFile(name("scan", m_scan, ".JPG")));
        QCOMPARE(scan.size(), QSize(120, 90));
        QVERIFY2(isRed(scan.pixelColor(30, 30)), qPrintable(scan.pixelColor(30, 30).name())); // the mark
        QVERIFY(!isRed(scan.pixelColor(100, 80)));
        QVERIFY(!isRed(QImage(leafFile(name("my.scan", m_myScan, ".JPG"))).pixelColor(30, 30)));
        QCOMPARE(test::readFile(leafFile(name("offer", m_offer, ".doc"))), m_offerLatest);

        pub::Publication p;
        QString error;
        QVERIFY2(p.openReadOnly(m_target, &error), qPrintable(error));
        QList<pub::FolderRecord> folders;
        QVERIFY(p.readFolders(&folders));
        QCOMPARE(folders.size(), 3);
        QCOMPARE((QList<int>{folders[0].id, folders[1].id, folders[2].id}), (QList<int>{3, 2, 1}));
        QCOMPARE(folders[0].parentId, 2);
        QCOMPARE(folders[0].name, QStringLiteral("Leaf"));
        QCOMPARE(folders[0].description, QStringLiteral("the leaf"));
        QCOMPARE(folders[2].parentId, 0);
        QList<pub::PageRecord> pages;
        QVERIFY(p.readPages(3, &pages));
        QCOMPARE(pageIds(pages), (QList<int>{m_scan, m_offer, m_myScan}));
        QCOMPARE(pages[1].fileName, QStringLiteral("offer.doc"));
        QCOMPARE(pages[1].linkPageId, m_offer - 1);
        QCOMPARE(pages[0].keywords, QStringLiteral("scanned"));
        // The viewer finds each page's file from its record.
        for (const pub::PageRecord& page : pages) {
            const bool image = page.fileName.endsWith(".tif");
            QVERIFY(QFile::exists(pub::publishedFilePath(m_target, 3, page.fileName, page.pageId, image)));
        }
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 48"), 3);
        QCOMPARE(
            test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 48 AND ObjectID = ?", {m_secret}),
            0);
        QCOMPARE(
            test::count(*m_db,
                        "SELECT COUNT(*) FROM audit_ WHERE OpCode = 48 AND ObjectID = ? AND ObjectName = "
                        "'offer.doc'",
                        {m_offer}),
            1);
        // Nothing of the documents stays in the working directory.
        QCOMPARE(filesBelow(m_ws.temp), QStringList());
    }

    // The second publication's tables hold only its own records; files already there stay and
    // files of the same name are replaced (here at a lower quality).
    void publishingTwice() {
        const QString dialect = test::dialect();
        prepare(dialect);
        if (QTest::currentTestFailed())
            return;
        PublicationSelection s = leafSelection();
        s.setQuality(90);
        QVERIFY(publish(s).ok);
        const QString scanFile = leafFile(name("scan", m_scan, ".JPG"));
        const qint64 sizeAt90 = QFileInfo(scanFile).size();
        s.setQuality(10);
        QVERIFY(s.setConditions({"DESC:offer"}));
        const PublishResult r = publish(s);
        QVERIFY(r.ok);
        QCOMPARE(r.pageRecords, 3); // scan, my.scan, secret
        QVERIFY(QFileInfo(scanFile).size() < sizeAt90);
        QVERIFY(QFile::exists(leafFile(name("offer", m_offer, ".doc"))));
        pub::Publication p;
        QVERIFY(p.openReadOnly(m_target, nullptr));
        QList<pub::FolderRecord> folders;
        QVERIFY(p.readFolders(&folders));
        QCOMPARE(folders.size(), 3);
        QList<pub::PageRecord> pages;
        QVERIFY(p.readPages(3, &pages));
        QCOMPARE(pageIds(pages), (QList<int>{m_scan, m_myScan, m_secret}));
    }

    // A trashed page, and a trashed folder with its pages, leave no trace in the publication, even
    // when chosen before they went; their marks cleared, they are published again.
    void trashedFoldersAndPagesAreNotPublished() {
        prepare(test::dialect());
        if (QTest::currentTestFailed())
            return;
        const PublicationSelection s = leafSelection();
        test::World world(*m_db);
        QVERIFY(world.setTrashed({}, {m_secret}));
        PublishResult r = publish(s);
        QVERIFY2(r.ok && r.failed.isEmpty(), qPrintable(r.error + r.failed.join('\n')));
        QCOMPARE(r.pageRecords, 3);
        QVERIFY(!QFile::exists(leafFile(name("secret", m_secret, ".doc"))));
        {
            pub::Publication p;
            QVERIFY(p.openReadOnly(m_target, nullptr));
            QList<pub::PageRecord> pages;
            QVERIFY(p.readPages(3, &pages));
            QCOMPARE(pageIds(pages), (QList<int>{m_scan, m_offer, m_myScan}));
        }

        QVERIFY(world.setTrashed({3}, {m_scan, m_offer, m_myScan}));
        r = publish(s);
        QVERIFY(r.ok);
        QCOMPARE(r.folderRecords, 0); // as for a chosen folder deleted meanwhile: nor its parents
        QCOMPARE(r.pageRecords, 0);

        QVERIFY(world.setTrashed({3}, {m_scan, m_offer, m_myScan, m_secret}, false));
        r = publish(s);
        QVERIFY(r.ok);
        QCOMPARE(r.folderRecords, 3);
        QCOMPARE(r.pageRecords, 4);
    }

    // Cancelling stops the files only: the tables are complete, the files stop where it was seen.
    void cancelling() {
        const QString dialect = test::dialect();
        prepare(dialect);
        if (QTest::currentTestFailed())
            return;
        std::atomic_bool cancel = false;
        Publisher publisher(*m_db, m_audit, m_user, m_ws);
        const PublishResult r =
            publisher.publish(leafSelection(), m_target, cancel, [&](const PublishProgress& p) {
                if (p.document == 2)
                    cancel = true;
            });
        QVERIFY(r.ok);
        QVERIFY(r.cancelled);
        QCOMPARE(filesBelow(m_target + "/D00000003"), QStringList{name("scan", m_scan, ".JPG")});
        QCOMPARE(r.written.size(), 1);
        QCOMPARE(r.pageRecords, 4);
        QCOMPARE(publicationSummary(r, m_target),
                 QStringLiteral("Publication written to %1 with 1 file(s); cancelled, later documents were "
                                "not written")
                     .arg(QDir::toNativeSeparators(m_target)));
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 48"), 1);
    }

    // A stored name with directory parts or unsafe characters writes inside its folder's
    // directory under a cleaned name, and the record keeps the name as stored.
    void hostileStoredNames_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("published");
        QTest::newRow("climbing") << "../../x.doc"
                                  << "x~%1.doc";
        QTest::newRow("absolute") << "/tmp/y.doc"
                                  << "y~%1.doc";
        QTest::newRow("backslashes") << "..\\..\\z.doc"
                                     << "z~%1.doc";
    }
    void hostileStoredNames() {
        const QString dialect = test::dialect();
        QFETCH(QString, stored);
        QFETCH(QString, published);
        prepare(dialect);
        if (QTest::currentTestFailed())
            return;
        QSqlQuery q = m_db->query();
        QVERIFY(
            execBound(q, "UPDATE doc_depot SET FILE_NAME = ? WHERE DD_PAGEID = ?", {stored, m_offer - 1}));
        const QString outside = QFileInfo(m_target).absolutePath();
        const QStringList before = filesBelow(outside);
        PublicationSelection s = leafSelection();
        const PublishResult r = publish(s);
        QVERIFY2(r.ok && r.failed.isEmpty(), qPrintable(r.failed.join('\n')));
        QVERIFY(QFile::exists(leafFile(published.arg(m_offer))));
        QCOMPARE(test::readFile(leafFile(published.arg(m_offer))), m_offerLatest);
        for (const QString& f : filesBelow(outside))
            QVERIFY2(before.contains(f) || f.startsWith("cd/") || f.startsWith("root/"), qPrintable(f));
        pub::Publication p;
        QVERIFY(p.openReadOnly(m_target, nullptr));
        QList<pub::PageRecord> pages;
        QVERIFY(p.readPages(3, &pages));
        QCOMPARE(pages[1].fileName, stored);
    }

    // A document without content and an image whose marks cannot be read get no file and are
    // named; their records are written and the other documents are published.
    void failuresAreNamed() {
        const QString dialect = test::dialect();
        prepare(dialect);
        if (QTest::currentTestFailed())
            return;
        QSqlQuery q = m_db->query();
        QVERIFY(execBound(q, "DELETE FROM history WHERE DOCID = ?", {m_offer - 1}));
        QVERIFY(execBound(q, "UPDATE history SET Document = ?, CONTENT_SIZE = NULL WHERE DOCID = ?",
                          {QByteArray("not an archive"), m_scan - 1}));
        const PublishResult r = publish(leafSelection());
        QVERIFY(r.ok);
        QCOMPARE(r.failed.size(), 2);
        QVERIFY2(r.failed[0].startsWith(QStringLiteral("scan.tif (page %1): ").arg(m_scan)),
                 qPrintable(r.failed[0]));
        QVERIFY2(r.failed[1].startsWith(QStringLiteral("offer.doc (page %1): ").arg(m_offer)),
                 qPrintable(r.failed[1]));
        QCOMPARE(filesBelow(m_target + "/D00000003"),
                 (QStringList{name("my.scan", m_myScan, ".JPG"), name("secret", m_secret, ".doc")}));
        QCOMPARE(r.pageRecords, 4);
    }

    // An image never leaves without its marks: one with a picture mark too large to decode, or
    // one that cannot be decoded, is not published and is named with the reason; its record and
    // the other documents are written.
    void anImageWhosePictureMarkCannotBeDrawnIsNotPublished_data() {
        QTest::addColumn<QSize>("declared");
        QTest::addColumn<QString>("reason");
        QTest::newRow("20000 x 20000 picture")
            << QSize(20000, 20000) << "a picture mark of 20000 x 20000 pixels is larger than 50 megapixels";
        QTest::newRow("damaged picture") << QSize(10, 10) << "a picture mark cannot be drawn";
    }
    void anImageWhosePictureMarkCannotBeDrawnIsNotPublished() {
        const QString dialect = test::dialect();
        QFETCH(QSize, declared);
        QFETCH(QString, reason);
        prepare(dialect);
        if (QTest::currentTestFailed())
            return;
        AnnotationMark picture;
        picture.type = AnnotationMark::Type::Picture;
        picture.rect = QRectF(60, 10, 40, 40);
        picture.picture = test::pngHeaderOnly(declared);
        AnnotationStore marks(*m_db, m_audit, m_user, m_ws);
        QVERIFY(marks.save(m_scan - 1, {m_redBox, picture}, "scan.tif", true));
        const PublishResult r = publish(leafSelection());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.failed.size(), 1);
        QVERIFY2(r.failed[0].startsWith(QStringLiteral("scan.tif (page %1): ").arg(m_scan)),
                 qPrintable(r.failed[0]));
        QVERIFY2(r.failed[0].contains(reason), qPrintable(r.failed[0]));
        QCOMPARE(filesBelow(m_target + "/D00000003"),
                 (QStringList{name("my.scan", m_myScan, ".JPG"), name("offer", m_offer, ".doc"),
                              name("secret", m_secret, ".doc")}));
        QCOMPARE(r.pageRecords, 4);
    }

    // A run that ends half way, as a crash would, leaves the tables of the publication before it
    // as they were: the viewer still shows that one whole.
    void aRunEndedHalfWayLeavesTheOldTables() {
        const QString dialect = test::dialect();
        prepare(dialect);
        if (QTest::currentTestFailed())
            return;
        PublicationSelection middle;
        middle.addFolder(FolderTree::build(FolderTree::loadFolders(*m_db)), 2);
        QVERIFY(publish(middle).ok);
        const auto tables = [this] {
            QMap<QString, QByteArray> bytes;
            for (const char* file : {pub::kFoldersFile, pub::kPagesFile})
                bytes.insert(file, test::readFile(QDir(m_target).filePath(file)));
            return bytes;
        };
        const QMap<QString, QByteArray> before = tables();
        setKillHook(killAfterFirstPage);
        bool killed = false;
        try {
            publish(leafSelection());
        } catch (const Killed&) {
            killed = true;
        }
        setKillHook(nullptr);
        QVERIFY(killed);
        QCOMPARE(tables(), before);
        pub::Publication p;
        QString error;
        QVERIFY2(p.openReadOnly(m_target, &error), qPrintable(error));
        QList<pub::FolderRecord> folders;
        QVERIFY(p.readFolders(&folders));
        QCOMPARE(folders.size(), 2); // Middle and its drawer
        QList<pub::PageRecord> pages;
        QVERIFY(p.readPages(2, &pages));
        QCOMPARE(pages.size(), 1); // memo.txt
    }

private:
    static QString name(const QString& stem, int pageId, const QString& ext) {
        return stem + '~' + QString::number(pageId) + ext;
    }
    QString leafFile(const QString& fileName) const { return m_target + "/D00000003/" + fileName; }
    static bool isRed(const QColor& c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; }
    static QList<int> pageIds(const QList<pub::PageRecord>& pages) {
        QList<int> ids;
        for (const pub::PageRecord& p : pages)
            ids << p.pageId;
        return ids;
    }
    static QStringList dirsOf(const QString& dir) {
        return QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
    // Files below a directory, relative to it, sorted.
    static QStringList filesBelow(const QString& dir) {
        QStringList out;
        QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(dir).relativeFilePath(it.next());
        out.sort();
        return out;
    }
    QString image(const QString& relative) {
        const QString path = m_env->path(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage picture(120, 90, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(255 - x, 255 - (x * y) % 60, 255 - y)); // detail for the JPEG
        picture.save(path, "TIFF");
        return path;
    }
    PublicationSelection leafSelection() {
        PublicationSelection s;
        s.addFolder(FolderTree::build(FolderTree::loadFolders(*m_db)), 3);
        return s;
    }
    PublishResult publish(const PublicationSelection& s) {
        std::atomic_bool cancel = false;
        return Publisher(*m_db, m_audit, m_user, m_ws).publish(s, m_target, cancel);
    }

    // Drawer (1) > Middle (2) > Leaf (3) and a drawer Other (4). Leaf holds scan.tif with a red
    // mark, offer.doc with a second version, my.scan.tif without marks and secret.doc, kept
    // "confidential"; Middle holds memo.txt.
    void prepare(const QString& dialect) {
        m_db = std::make_unique<DbEngine>("publisher-test");
        QVERIFY(m_env->openForTransfers(*m_db, dialect));
        QVERIFY(m_audit.open(m_db.get()));
        m_audit.setUser(1, "admin");
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("INSERT INTO folders (ID, ParentID, OrvName, Description, SECURITY) VALUES "
                       "(1, 0, 'Drawer', '', ':0001:'), (2, 1, 'Middle', '', ':0001:'), "
                       "(3, 2, 'Leaf', 'the leaf', ':0001:'), (4, 0, 'Other', '', ':0001:')"));
        m_depot = std::make_unique<Depot>(*m_db, m_audit, m_user, m_ws);
        AnnotationStore marks(*m_db, m_audit, m_user, m_ws);
        m_scan = test::storeFile(*m_depot, *m_db, image("in/scan.tif"), QString(), 3, "s");
        m_redBox.type = AnnotationMark::Type::Rectangle;
        m_redBox.rect = QRectF(10, 10, 40, 40);
        m_redBox.fill = Qt::red;
        m_redBox.penWidth = 0;
        QVERIFY(marks.save(m_scan - 1, {m_redBox}, "scan.tif", true));
        m_offer =
            test::storeFile(*m_depot, *m_db, m_env->file("in/offer.doc", "first version"), QString(), 3, "s");
        m_offerLatest = QByteArray("latest\0version\xff", 15);
        QVERIFY(zip::packFile(m_env->file("v2/offer.doc", m_offerLatest), m_env->path("v2.zip")));
        const QString signature = Depot::makeSignature(m_offer - 1) + "b";
        QCOMPARE(Orv_SendDocumentToServerHistory(m_offer - 1, signature.toUtf8().constData(),
                                                 QFile::encodeName(m_env->path("v2.zip")).constData()),
                 0);
        QVERIFY(execBound(q, "UPDATE history SET OrvDate = ? WHERE Signature = ?",
                          {QDateTime::currentDateTime().addSecs(60), signature}));
        m_myScan = test::storeFile(*m_depot, *m_db, image("in/my.scan.tif"), QString(), 3, "s");
        m_secret =
            test::storeFile(*m_depot, *m_db, m_env->file("in/secret.doc", "secret"), QString(), 3, "s");
        test::storeFile(*m_depot, *m_db, m_env->file("in/memo.txt", "memo"), QString(), 2, "s");
        QVERIFY(m_scan > 0 && m_offer > 0 && m_myScan > 0 && m_secret > 0);
        QVERIFY(execBound(q, "UPDATE pages SET Keywords = ? WHERE PAGEID = ?", {"scanned", m_scan}));
        QVERIFY(
            execBound(q, "UPDATE pages SET Keywords = ? WHERE PAGEID = ?", {"top confidential", m_secret}));
        QVERIFY(execBound(q, "UPDATE pages SET Description = ? WHERE PAGEID = ?", {"the offer", m_offer}));
        QVERIFY(q.exec("DELETE FROM audit_"));
    }

    std::unique_ptr<test::TestEnv> m_env;
    Workspace m_ws;
    QString m_target;
    std::unique_ptr<DbEngine> m_db;
    AuditTrail m_audit;
    LoggedOnUser m_user{"admin", 1, ":0001:"};
    std::unique_ptr<Depot> m_depot;
    int m_scan = 0, m_offer = 0, m_myScan = 0, m_secret = 0;
    QByteArray m_offerLatest;
    AnnotationMark m_redBox;
};

QTEST_MAIN(TstPublisher)
#include "tst_publisher.moc"
