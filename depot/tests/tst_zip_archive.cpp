/*
 * Checks the zip layer both ways against outside tools: archives it packs are read by Info-ZIP's
 * unzip, and archives made by zip or by libzip directly are read by it. Extraction drops
 * directories and keeps entries inside the target, handles 255-byte names, and leaves no working
 * files when it fails. All tests share one temporary directory that lives as long as the test
 * object, so each test uses names of its own.
 */
#include "test_files.h"
#include "zip_archive.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <zip.h>

using namespace orvo;

// The archive layer against Info-ZIP's zip and unzip, both ways.
class TstZipArchive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); }

    void packedArchivesAreReadByUnzip() {
        // 300000 bytes are enough to make the packer compress something real, not just store a few
        // bytes.
        const QByteArray content = bytes(300000);
        const QString file = write("report.doc", content);
        const QString archive = m_dir.filePath("report.ZIP");
        QVERIFY(zip::packFile(file, archive));
        QCOMPARE(zip::listEntries(archive), QStringList{"report.doc"});
        QDir().mkpath(m_dir.filePath("out"));
        QCOMPARE(run("unzip", {"-q", archive, "-d", m_dir.filePath("out")}), 0);
        QCOMPARE(test::readFile(m_dir.filePath("out/report.doc")), content);
        // Packing again replaces the archive.
        QVERIFY(zip::packFile(write("report.doc", "short"), archive));
        // extractAll does not create its target, so it returns nothing until the directory exists.
        QCOMPARE(zip::extractAll(archive, m_dir.filePath("again")).size(), 0); // no such directory
        QDir().mkpath(m_dir.filePath("again"));
        QCOMPARE(zip::extractAll(archive, m_dir.filePath("again")),
                 QStringList{m_dir.filePath("again/report.doc")});
        QCOMPARE(test::readFile(m_dir.filePath("again/report.doc")), QByteArray("short"));
    }

    void archivesOfZipAreReadWithDirectoriesDropped() {
        QDir().mkpath(m_dir.filePath("src/sub/deeper"));
        write("src/sub/deeper/scan.tif", bytes(5000));
        write("src/a.txt", "first");
        // Runs zip from inside src, so entry names are relative: a.txt, then the sub tree.
        QCOMPARE(run("zip", {"-q", "-r", m_dir.filePath("made.zip"), "a.txt", "sub"}, m_dir.filePath("src")),
                 0);
        const QStringList entries = zip::listEntries(m_dir.filePath("made.zip"));
        QCOMPARE(entries.first(), QString("a.txt"));
        QVERIFY(entries.contains("sub/deeper/scan.tif"));
        QDir().mkpath(m_dir.filePath("flat"));
        const QStringList out = zip::extractAll(m_dir.filePath("made.zip"), m_dir.filePath("flat"));
        // Extraction flattens to bare names, so the nested scan.tif lands straight in flat, last
        // of the files written.
        QCOMPARE(out.last(), m_dir.filePath("flat/scan.tif"));
        QCOMPARE(test::readFile(m_dir.filePath("flat/scan.tif")), bytes(5000));
        QVERIFY(!QFile::exists(m_dir.filePath("flat/sub")));
    }

    void entriesCannotEscapeTheDirectory() {
        // An archive whose entry climbs out of the target lands inside it under its bare name.
        int code = 0;
        zip_t* z = zip_open(QFile::encodeName(m_dir.filePath("evil.zip")).constData(), ZIP_CREATE, &code);
        QVERIFY(z);
        // The last argument 0 tells libzip not to free the literal buffer; on success zip_file_add
        // takes over the source.
        zip_source_t* src = zip_source_buffer(z, "x", 1, 0);
        QVERIFY(zip_file_add(z, "../../payload.txt", src, 0) >= 0);
        QCOMPARE(zip_close(z), 0);
        QDir().mkpath(m_dir.filePath("target"));
        const QStringList out = zip::extractAll(m_dir.filePath("evil.zip"), m_dir.filePath("target"));
        QCOMPARE(out, QStringList{m_dir.filePath("target/payload.txt")});
    }

    // A name as long as the file system allows (255 bytes) is extracted under that name: the
    // working name while it is written is a short one of its own. Nothing else is left behind.
    void longestNamesAreExtracted_data() {
        QTest::addColumn<QString>("name");
        // 251 letters plus ".txt" make 255 bytes.
        QTest::newRow("255 ASCII bytes") << QString(251, 'L') + ".txt";
        // 125 two-byte characters give 250 bytes, and "L.txt" adds 5 more, making 255.
        QTest::newRow("255 UTF-8 bytes") << QString(125, QChar(0x0642)) + "L.txt"; // two bytes each
    }
    void longestNamesAreExtracted() {
        QFETCH(QString, name);
        QCOMPARE(name.toUtf8().size(), 255);
        const QString archive = m_dir.filePath("long.zip");
        QVERIFY(zip::packBytes(bytes(70000), name, archive, zip::Method::Deflate));
        // The data tag names the output directory, so each row extracts into its own.
        const QString out = m_dir.filePath(QTest::currentDataTag());
        QVERIFY(QDir().mkpath(out));
        QString error;
        QCOMPARE(zip::extractAll(archive, out, &error), QStringList{out + '/' + name});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(test::readFile(out + '/' + name), bytes(70000));
        // Hidden entries are listed too, so a leftover working file would show up here.
        QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{name});
    }

    // An entry that cannot take its place says so and leaves no working file behind.
    void failedExtractionLeavesNothing() {
        const QString archive = m_dir.filePath("blocked.zip");
        QVERIFY(zip::packBytes("content", "scan.tif", archive, zip::Method::Store));
        const QString out = m_dir.filePath("blocked");
        // A directory named scan.tif blocks the file, and it has content so it cannot simply be
        // replaced.
        QVERIFY(QDir().mkpath(out + "/scan.tif/inside")); // a directory holds the name
        QString error;
        QVERIFY(zip::extractAll(archive, out, &error).isEmpty());
        QVERIFY(error.contains("scan.tif"));
        QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"scan.tif"});
    }

    void damagedArchivesAreReported() {
        // A few bytes that are no valid archive, to make the reader report an error rather than
        // return entries.
        const QString junk = write("junk.zip", "PK\x03\x04 not really");
        QString error;
        QVERIFY(zip::listEntries(junk, &error).isEmpty());
        QVERIFY(!error.isEmpty());
        QVERIFY(zip::extractAll(m_dir.filePath("missing.zip"), m_dir.path(), &error).isEmpty());
        QVERIFY(!zip::packFile(m_dir.filePath("missing.doc"), m_dir.filePath("m.zip"), &error));
        // Both backslash and slash count as separators, so only the last part of the name is kept.
        QCOMPARE(zip::bareEntryName("a\\b/c.tif"), QString("c.tif"));
    }

private:
    // Gives repeatable content, so extracted files compare byte for byte. Byte i is (i × 7919) mod
    // 251, for example 138 for i = 1. For n up to 300000 the product stays below 2^32, so the
    // unsigned arithmetic does not wrap.
    static QByteArray bytes(int n) {
        QByteArray b(n, Qt::Uninitialized);
        for (int i = 0; i < n; ++i)
            b[i] = char((unsigned(i) * 7919u) % 251u);
        return b;
    }
    QString write(const QString& name, const QByteArray& content) {
        const QString path = m_dir.filePath(name);
        test::writeFile(path, content);
        return path;
    }
    // Returns the exit code, or -1 if the program did not exit normally. An empty cwd runs it in
    // the current directory.
    static int run(const QString& program, const QStringList& args, const QString& cwd = QString()) {
        QProcess p;
        p.setWorkingDirectory(cwd);
        p.start(program, args);
        p.waitForFinished();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TstZipArchive)
#include "tst_zip_archive.moc"
