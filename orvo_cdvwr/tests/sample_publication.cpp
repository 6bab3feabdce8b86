/*
 * Writes the fixture publication through the Publication format library and gives the tests shared
 * helpers for directory trees. writeSamplePublication creates the tables and adds four folders,
 * one whose parent 99 is never added. It appends the sample pages to folder 123 and a JPEG cover
 * to folder 12, writes each page's content file, then commits. writeFolderChain commits an empty
 * publication and fills its folders table with one SQL statement. snapshot, copyTree and
 * setTreeWritable walk a tree recursively, so tests can copy a publication, make it read-only and
 * compare it byte for byte.
 */
#include "sample_publication.h"

#include "fixtures.h"
#include "publication_format.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace orvo::cdvwr::test {

using namespace orvo::publication;

// Each row holds the page id, the page name, the stored file name, the file written in folder
// 123's directory and the object name of the expected viewer page. Row 81's stored name carries a
// Windows directory, and row 86 has no file.
QList<SamplePage> samplePages() {
    return {
        {77, "Scanned invoice", "scan.tif", "scan~77.JPG", "TabViewer"},
        {78, "Offer", "offer.doc", "offer~78.doc", "TabOle"},
        {79, "Budget", "budget.xls", "budget~79.xls", "TabOle"},
        {80, "My scan", "my.scan.tif", "my.scan~80.JPG", "TabViewer"},
        {81, "Notes", "C:\\work\\notes.txt", "notes~81.txt", "TabText"},
        {82, "Web page", "page.htm", "page~82.htm", "TabBrowser"},
        {83, "Manual", "manual.pdf", "manual~83.pdf", "TabBrowser"},
        {84, "Sound", "clip.wav", "clip~84.wav", "TabMM"},
        {85, "Packed", "bundle.zip", "bundle~85.zip", "TabUnknown"},
        {86, "Lost", "lost.txt", QString(), "TabUnknown"},
    };
}

namespace {

FolderRecord folder(int id, int parentId, const QString& name) {
    FolderRecord f;
    f.id = id;
    f.parentId = parentId;
    f.name = name;
    return f;
}

PageRecord page(int folderId, const SamplePage& p) {
    PageRecord r;
    r.pageId = p.pageId;
    r.folderId = folderId;
    // Each page links to the id before it, for example 78 to 77.
    r.linkPageId = p.pageId - 1;
    r.name = p.name;
    // pageFile later builds the published path from this stored name and the page id.
    r.fileName = p.storedName;
    return r;
}

void writeContent(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The lower-cased suffix picks the content, so "scan~77.JPG" becomes a real 60×40 JPEG the
    // image page can decode; wav, pdf and htm get files of their kind, and anything else gets one
    // line naming the file.
    if (suffix == "jpg") {
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter(&image).fillRect(5, 5, 10, 10, Qt::red);
        QVERIFY(image.save(path, "JPEG"));
    } else if (suffix == "wav") {
        orvo::test::writeWav(path, 1200);
    } else if (suffix == "pdf") {
        orvo::test::writePdf(path, 1);
    } else if (suffix == "htm") {
        orvo::test::writeBytes(path, "<html><head><title>Published</title></head><body>page</body></html>");
    } else {
        orvo::test::writeBytes(path, "content of " + QFileInfo(path).fileName().toUtf8() + "\n");
    }
}

} // namespace

void writeSamplePublication(const QString& dir) {
    Publication pub;
    QString error;
    QVERIFY2(pub.create(dir, &error), qPrintable(error));
    // Each folder also gets its own directory, even one without pages; folder 9's parent 99 is
    // never added.
    for (const FolderRecord& f : {folder(kDrawer, 0, "Archive"), folder(kFolder, kDrawer, "Letters"),
                                  folder(kSubFolder, kFolder, "2026"), folder(9, 99, "Stray")}) {
        QVERIFY(pub.appendFolder(f, &error));
        QVERIFY(QDir(dir).mkpath(folderDirName(f.id)));
    }
    const QString sub = QDir(dir).filePath(folderDirName(kSubFolder));
    for (const SamplePage& p : samplePages()) {
        QVERIFY(pub.appendPage(page(kSubFolder, p), &error));
        // Page 86 has no file, so nothing is written for it.
        if (!p.file.isEmpty())
            writeContent(QDir(sub).filePath(p.file));
    }
    // The cover is stored as cover.png but written only as its JPEG file, so finding it needs the
    // JPEG fallback.
    QVERIFY(pub.appendPage(page(kFolder, {90, "Cover", "cover.png", "cover~90.JPG", "TabViewer"}), &error));
    writeContent(QDir(dir).filePath(folderDirName(kFolder) + "/cover~90.JPG"));
    QVERIFY2(pub.commit(&error), qPrintable(error));
}

void writeFolderChain(const QString& dir, int depth) {
    {
        Publication pub;
        QString error;
        QVERIFY2(pub.create(dir, &error), qPrintable(error));
        QVERIFY2(pub.commit(&error), qPrintable(error));
    }
    // One statement writes the whole chain: fast even for hundreds of thousands of folders.
    {
        // The handle lives in the inner block, so it is gone before removeDatabase("chain") runs,
        // as Qt needs to drop a connection cleanly.
        QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "chain");
        d.setDatabaseName(QDir(dir).filePath(kFoldersFile));
        QVERIFY(d.open());
        QSqlQuery q(d);
        QVERIFY(
            q.prepare("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < ?) "
                      "INSERT INTO folders (ID, ParentID, OrvName) SELECT n, n - 1, 'Level ' || n FROM r"));
        q.addBindValue(depth);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase("chain");
}

QMap<QString, QByteArray> snapshot(const QString& dir) {
    QMap<QString, QByteArray> out;
    // Hidden and system entries are included, so a journal or lock file left beside the tables
    // shows up as a new key.
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        const QString relative = QDir(dir).relativeFilePath(path);
        // A directory maps to its path with a trailing slash and no bytes, so an added empty
        // directory changes the map; a file that cannot be opened is recorded as "unreadable"
        // rather than skipped.
        if (it.fileInfo().isDir())
            out.insert(relative + '/', QByteArray());
        else if (f.open(QIODevice::ReadOnly))
            out.insert(relative, f.readAll());
        else
            out.insert(relative, "unreadable");
    }
    return out;
}

bool copyTree(const QString& from, const QString& to) {
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        // The copy stops at the first directory or file that cannot be made; QFile::copy does not
        // overwrite, so an existing target file also returns false.
        if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(path, target))
            return false;
    }
    return true;
}

void setTreeWritable(const QString& dir, bool writable) {
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // The root is listed first so that it, too, gets the new permissions.
    QStringList paths{dir};
    while (it.hasNext())
        paths << it.next();
    for (const QString& path : std::as_const(paths)) {
        const bool isDir = QFileInfo(path).isDir();
        // Everyone may always read, and directories also keep execute so they can still be
        // entered; write goes back to the owner only.
        QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (isDir)
            p |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        if (writable)
            p |= QFileDevice::WriteOwner;
        QFile::setPermissions(path, p);
    }
}

} // namespace orvo::cdvwr::test
