#include "capture_options.h"
#include "content_hash.h"
#include "document_type.h"
#include "imaging.h"
#include "import_preparation.h"
#include "kill_point.h"
#include "stack_import.h"
#include "tiff_pages.h"
#include "zip_archive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <zip.h>

using namespace orvo;

namespace {

// The method the archive's first entry is kept with.
int entryMethod(const QString& archive) {
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!z)
        return -1;
    zip_stat_t st;
    const int method = zip_stat_index(z, 0, 0, &st) == 0 ? st.comp_method : -1;
    zip_discard(z);
    return method;
}

QImage thumbnailOf(const QByteArray& thumbArchive, const QString& entry) {
    QTemporaryDir dir;
    QFile f(dir.filePath("t.zip"));
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(thumbArchive);
    f.close();
    if (zip::listEntries(f.fileName()) != QStringList{entry})
        return {};
    const QStringList out = zip::extractAll(f.fileName(), dir.path());
    return out.isEmpty() ? QImage() : QImage(out.first(), "BMP");
}

// The picture as a bitmap stored top down: a negative height in the header, the first row first.
QByteArray topDownBitmap(const QImage& image) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    QByteArray bmp = buffer.data();
    const qint32 offset = qFromLittleEndian<qint32>(bmp.constData() + 10);
    const qint32 height = qFromLittleEndian<qint32>(bmp.constData() + 22);
    const int bits = qFromLittleEndian<quint16>(bmp.constData() + 28);
    const qsizetype stride = (qsizetype(image.width()) * bits + 31) / 32 * 4;
    QByteArray rows;
    for (qint32 row = height - 1; row >= 0; --row)
        rows += bmp.mid(offset + row * stride, stride);
    qToLittleEndian<qint32>(-height, bmp.data() + 22);
    return bmp.left(offset) + rows;
}

// What another program does to the file being imported once it has been read.
enum class Change { None, Truncate, Append, Rewrite, Replace };
Change g_change = Change::None;
QString g_changing;
void changeAfterReading(const char* point) {
    if (QLatin1String(point) != QLatin1String("import:file-read"))
        return;
    QFile f(g_changing);
    switch (g_change) {
    case Change::None:
        break;
    case Change::Truncate:
        f.resize(f.size() / 3);
        break;
    case Change::Append:
        f.open(QIODevice::Append);
        f.write("more");
        break;
    case Change::Rewrite: // the same size, other bytes
        f.open(QIODevice::ReadWrite);
        f.write("XXXX");
        break;
    case Change::Replace: {
        QFile other(g_changing + ".new");
        other.open(QIODevice::WriteOnly);
        other.write(QByteArray(int(f.size()), 'r'));
        other.close();
        ::rename(QFile::encodeName(other.fileName()).constData(), QFile::encodeName(g_changing).constData());
        break;
    }
    }
}

} // namespace

// Making files ready for storing: one archive each that any unzip reads, compressed content kept
// as it is, and thumbnails made in memory by the cheapest route.
class TstImportPreparation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QDir().mkpath(m_dir.filePath("temp"));
        QImage photo(1200, 600, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        QVERIFY(photo.save(m_dir.filePath("photo.jpg"), "JPEG", 90));
        QVERIFY(photo.save(m_dir.filePath("photo.png")));
        // A fax page, white, followed by a black second page that the thumbnail must not show.
        QCOMPARE(
            QProcess::execute("convert", {"-size", "1700x2200", "xc:white", "-size", "1700x2200", "xc:black",
                                          "-monochrome", "-compress", "Group4", m_dir.filePath("fax.tif")}),
            0);
        QCOMPARE(QProcess::execute("convert", {"-size", "300x150", "xc:red", "-compress", "None",
                                               m_dir.filePath("plain.tif")}),
                 0);
        QFile text(m_dir.filePath("notes.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write(QByteArray("a line that repeats\n").repeated(2000));
        text.close();
        QFile office(m_dir.filePath("letter.docx"));
        QVERIFY(zip::packFile(text.fileName(), office.fileName()));
        // White above, black below: a bitmap read upside down shows black on top.
        QImage halves(1200, 600, QImage::Format_RGB32);
        halves.fill(Qt::white);
        for (int y = 300; y < 600; ++y)
            std::fill_n(reinterpret_cast<QRgb*>(halves.scanLine(y)), 1200, qRgb(0, 0, 0));
        QFile bitmap(m_dir.filePath("topdown.bmp"));
        QVERIFY(bitmap.open(QIODevice::WriteOnly));
        bitmap.write(topDownBitmap(halves));
        bitmap.close();
        m_types.graphics = " .JPG .PNG .TIF .BMP";
        m_types.ole = " .DOC .XLS .DOCX";
    }

    void cleanup() { setKillHook(nullptr); }

    // The digests an import looks a file up by are SHA-256, of bytes held and of a file read in
    // blocks alike: the known values, and for content across several blocks, what sha256sum says.
    void digestsAreSha256_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << QByteArray()
                               << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
        QTest::newRow("abc") << QByteArray("abc")
                             << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
        QByteArray blocks(3 * 1024 * 1024 + 7, Qt::Uninitialized);
        for (qsizetype i = 0; i < blocks.size(); ++i)
            blocks[i] = char(i * 131 + (i >> 11));
        QTest::newRow("several blocks") << blocks << QString();
    }
    void digestsAreSha256() {
        QFETCH(QByteArray, content);
        QFETCH(QString, digest);
        QTemporaryDir dir;
        const QString path = dir.filePath("content.bin");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        file.close();
        if (digest.isEmpty()) {
            QProcess sum;
            sum.start("sha256sum", {path});
            QVERIFY(sum.waitForFinished() && sum.exitCode() == 0);
            digest = QString::fromLatin1(sum.readAllStandardOutput().split(' ').first());
        }
        QCOMPARE(contentSha256(content), digest);
        QCOMPARE(fileSha256(path), digest);
    }

    void archivesKeepCompressedContentAsItIs_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("method");
        QTest::newRow("JPEG") << "photo.jpg" << int(ZIP_CM_STORE);
        QTest::newRow("PNG") << "photo.png" << int(ZIP_CM_STORE);
        QTest::newRow("Group 4 TIFF") << "fax.tif" << int(ZIP_CM_STORE);
        QTest::newRow("uncompressed TIFF") << "plain.tif" << int(ZIP_CM_DEFLATE);
        QTest::newRow("office document") << "letter.docx" << int(ZIP_CM_STORE);
        QTest::newRow("text") << "notes.txt" << int(ZIP_CM_DEFLATE);
    }
    void archivesKeepCompressedContentAsItIs() {
        QFETCH(QString, name);
        QFETCH(int, method);
        PreparedDocument doc = prepareDocument(m_dir.filePath(name), m_types, 96, m_dir.filePath("temp"));
        QVERIFY2(doc.ok(), qPrintable(doc.error));
        QCOMPARE(entryMethod(doc.content.archive), method);
        // Info-ZIP's unzip gives back the very bytes.
        const QString out = m_dir.filePath("out-" + name);
        QCOMPARE(QProcess::execute("unzip", {"-q", "-o", doc.content.archive, "-d", out}), 0);
        QFile original(m_dir.filePath(name)), extracted(out + '/' + name);
        QVERIFY(original.open(QIODevice::ReadOnly) && extracted.open(QIODevice::ReadOnly));
        QCOMPARE(extracted.readAll(), original.readAll());
        doc.discard();
        QVERIFY(QDir(m_dir.filePath("temp")).isEmpty());
    }

    void thumbnails_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("grey"); // the grey level of the thumbnail's middle, -1: not checked
        QTest::newRow("JPEG") << "photo.jpg" << QSize(96, 48) << -1;
        QTest::newRow("PNG") << "photo.png" << QSize(96, 48) << -1;
        QTest::newRow("fax, first page only") << "fax.tif" << QSize(74, 96) << 255;
        QTest::newRow("uncompressed TIFF") << "plain.tif" << QSize(96, 48) << -1;
        QTest::newRow("bitmap stored top down") << "topdown.bmp" << QSize(96, 48) << -1;
    }
    void thumbnails() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(int, grey);
        PreparedDocument doc = prepareDocument(m_dir.filePath(name), m_types, 96, m_dir.filePath("temp"));
        QVERIFY2(doc.ok(), qPrintable(doc.error));
        QVERIFY(doc.content.image);
        QVERIFY(!doc.noThumbnail);
        const QImage thumb =
            thumbnailOf(doc.content.thumbArchive, QFileInfo(name).completeBaseName() + "_t.BMP");
        QCOMPARE(thumb.size(), size);
        if (grey >= 0)
            QCOMPARE(qGray(thumb.pixel(size.width() / 2, size.height() / 2)), grey);
        doc.discard();
    }

    // A bitmap stored top down gives its height as a negative number; it is as readable as any
    // other, for the thumbnail from memory and for the header that large files and the text
    // reader go by.
    void aTopDownBitmapReadsTheRightWayUp() {
        const QString path = m_dir.filePath("topdown.bmp");
        PreparedDocument doc = prepareDocument(path, m_types, 96, m_dir.filePath("temp"));
        QVERIFY2(doc.ok(), qPrintable(doc.error));
        QVERIFY(!doc.noThumbnail);
        const QImage thumb = thumbnailOf(doc.content.thumbArchive, "topdown_t.BMP");
        QCOMPARE(thumb.size(), QSize(96, 48));
        QCOMPARE(qGray(thumb.pixel(48, 5)), 255);
        QCOMPARE(qGray(thumb.pixel(48, 42)), 0);
        doc.discard();

        const imaging::ImageInfo info = imaging::imageInfo(path);
        QVERIFY2(info.ok, qPrintable(info.error));
        QCOMPARE(info.size, QSize(1200, 600));
        const QImage whole = imaging::loadThumbnail(path, 96);
        QCOMPARE(whole.size(), QSize(96, 48));
        QCOMPARE(qGray(whole.pixel(48, 5)), 255);
    }

    void documentsGetNoThumbnail() {
        PreparedDocument doc =
            prepareDocument(m_dir.filePath("notes.txt"), m_types, 96, m_dir.filePath("temp"));
        QVERIFY(doc.ok());
        QVERIFY(!doc.content.image);
        QVERIFY(doc.content.thumbArchive.isEmpty());
        doc.discard();
    }

    void aDamagedPictureIsKeptWithoutThumbnail() {
        QFile junk(m_dir.filePath("broken.jpg"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("\xff\xd8\xff this is no picture");
        junk.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("broken.jpg gets no thumbnail"));
        PreparedDocument doc = prepareDocument(junk.fileName(), m_types, 96, m_dir.filePath("temp"));
        QVERIFY(doc.ok());
        QVERIFY(doc.noThumbnail);
        QVERIFY(doc.content.thumbArchive.isEmpty());
        doc.discard();
    }

    // With every cleaning step on, what cannot or need not be cleaned is stored byte for byte as
    // it came: a damaged picture, a file of several pages, a page with nothing to mend, no picture.
    void whatIsNotCleanedIsKeptAsItIs_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("damaged") << "broken.jpg";
        QTest::newRow("several pages") << "fax.tif";
        QTest::newRow("nothing to mend") << "photo.png";
        QTest::newRow("no picture") << "notes.txt";
    }
    void whatIsNotCleanedIsKeptAsItIs() {
        QFETCH(QString, name);
        CaptureOptions capture;
        capture.dropBlank = true;
        capture.turnUpright = false; // the orientation detector is tried by the cleaning's own tests
        const QString path = m_dir.filePath(name);
        if (name == "broken.jpg") {
            QFile junk(path);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("\xff\xd8\xff this is no picture");
            junk.close();
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("broken.jpg gets no thumbnail"));
        }
        PreparedDocument doc = prepareDocument(path, m_types, 96, m_dir.filePath("temp"), &capture);
        QVERIFY2(doc.ok(), qPrintable(doc.error));
        QVERIFY(!doc.blank && doc.deskewed == 0 && doc.turned == 0);
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(doc.content.sha256, contentSha256(original.readAll()));
        doc.discard();
    }

    // A scanner's batch with a page that cannot be decoded cannot be cut: it is stored whole, byte
    // for byte, and the note says why.
    void aBatchThatCannotBeCutIsStoredWhole() {
        const QString path = m_dir.filePath("batch.tif");
        QImage page(1240, 1754, QImage::Format_Grayscale8);
        page.fill(200);
        for (int y = 300; y < 1400; y += 40)
            for (int x = 150; x < 1100; ++x)
                page.setPixel(x, y + (x / 7) % 9, qRgb(20, 20, 20));
        imaging::TiffPagesWriter writer;
        QVERIFY(writer.open(path));
        for (int i = 0; i < 3; ++i)
            QVERIFY(writer.append(page));
        QVERIFY(writer.close());
        // The middle of the file is the middle page's compressed rows.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(file.size() / 2));
        file.write(QByteArray(64, '\xff'));
        file.close();
        QVERIFY(imaging::loadImage(path, 1).isNull());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();

        CaptureOptions capture;
        capture.splitByBarcode = capture.dropBlank = true;
        PreparedFile prepared = prepareFile(path, m_types, 96, m_dir.filePath("temp"), &capture);
        QCOMPARE(prepared.documents.size(), 1);
        PreparedDocument& doc = prepared.documents.first();
        QVERIFY2(doc.ok(), qPrintable(doc.error));
        QCOMPARE(doc.content.sha256, contentSha256(bytes));
        QVERIFY2(prepared.note.contains("stored whole") && prepared.note.contains("page 2"),
                 qPrintable(prepared.note));
        doc.discard();
        QCOMPARE(QDir(m_dir.filePath("temp")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    // A file that another program changes while it is read is refused with its reason, never
    // stored torn; small files are read into memory, large ones zipped from the disk.
    void aFileChangedWhileReadIsRefused_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("change");
        const qint64 large = 65 * 1024 * 1024;
        QTest::newRow("unchanged") << qint64(5000) << int(Change::None);
        QTest::newRow("truncated") << qint64(5000) << int(Change::Truncate);
        QTest::newRow("grown") << qint64(5000) << int(Change::Append);
        QTest::newRow("rewritten, the same size") << qint64(5000) << int(Change::Rewrite);
        QTest::newRow("replaced") << qint64(5000) << int(Change::Replace);
        QTest::newRow("large, unchanged") << large << int(Change::None);
        QTest::newRow("large, truncated") << large << int(Change::Truncate);
    }
    void aFileChangedWhileReadIsRefused() {
        QFETCH(qint64, size);
        QFETCH(int, change);
        g_changing = m_dir.filePath("growing.txt");
        QFile f(g_changing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("line of text\n").repeated(300));
        QVERIFY(f.resize(size)); // the rest sparse: large without filling the disk
        f.close();
        g_change = Change(change);
        setKillHook(changeAfterReading);
        PreparedDocument doc = prepareDocument(g_changing, m_types, 96, m_dir.filePath("temp"));
        setKillHook(nullptr);
        QFile::remove(g_changing);
        if (Change(change) == Change::None) {
            QVERIFY2(doc.ok(), qPrintable(doc.error));
            QVERIFY(!doc.changedWhileRead);
            doc.discard();
        } else {
            QCOMPARE(doc.error, QString("growing.txt: the file changed while it was read"));
            QVERIFY(doc.changedWhileRead);
            QVERIFY(doc.content.archive.isEmpty());
        }
        QVERIFY(QDir(m_dir.filePath("temp")).isEmpty());
    }

    void refusedFilesLeaveNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("vanished") << "gone.txt"
                                  << "gone.txt: the file does not exist";
        QTest::newRow("a directory") << "temp"
                                     << "temp: not a regular file";
    }
    void refusedFilesLeaveNothing() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const PreparedDocument doc =
            prepareDocument(m_dir.filePath(name), m_types, 96, m_dir.filePath("temp"));
        QVERIFY(!doc.ok());
        QCOMPARE(doc.error, reason);
        QVERIFY(doc.content.archive.isEmpty());
        QVERIFY(QDir(m_dir.filePath("temp")).isEmpty());
    }

private:
    QTemporaryDir m_dir;
    DocumentTypeLists m_types;
};

QTEST_GUILESS_MAIN(TstImportPreparation)
#include "tst_import_preparation.moc"
