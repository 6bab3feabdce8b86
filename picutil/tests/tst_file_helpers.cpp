// FMF2TIFF and pcuGetFileSize on real files.
#include "picutil.h"
#include "targa_file.h"

#include <QTemporaryDir>
#include <QtTest>

#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvo::test;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The same n and seed always give the same bytes.
Bytes randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b)
        x = std::uint8_t(rng());
    return b;
}

} // namespace

class TestFileHelpers : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::string path(const char* name) const { return (dir_.path() + "/" + name).toStdString(); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void fmfBecomesTiff_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("oldTargetSize");
        // -1 means no target file exists. The longer old target checks that the output is
        // truncated, and the shorter one that it grows to the full size.
        QTest::newRow("1000 bytes, new file") << 1000 << -1;
        QTest::newRow("1000 bytes over a longer file") << 1000 << 5000;
        QTest::newRow("1000 bytes over a shorter file") << 1000 << 10;
        QTest::newRow("two bytes") << 2 << -1;
    }
    void fmfBecomesTiff() {
        QFETCH(int, size);
        QFETCH(int, oldTargetSize);
        Bytes fmf = randomBytes(std::size_t(size), unsigned(size));
        // The source starts with 'FM'; the expected output has the same bytes with those two
        // changed to 'II', and everything else copied.
        fmf[0] = 'F';
        fmf[1] = 'M';
        writeFile(path("in.fmf"), fmf);
        ::unlink(path("out.tif").c_str());
        if (oldTargetSize >= 0)
            writeFile(path("out.tif"), randomBytes(std::size_t(oldTargetSize), 99));

        QCOMPARE(FMF2TIFF(path("in.fmf").c_str(), path("out.tif").c_str()), 0);
        Bytes expected = fmf;
        expected[0] = expected[1] = 'I';
        QCOMPARE(readFile(path("out.tif")), expected);
        // The source must be left unchanged.
        QCOMPARE(readFile(path("in.fmf")), fmf);
    }

    void fmfFailures() {
        const Bytes fmf = randomBytes(100, 1);
        writeFile(path("src.fmf"), fmf);
        // A missing source, a target in a missing directory and a directory as the source each
        // give -1.
        QCOMPARE(FMF2TIFF(path("missing.fmf").c_str(), path("x.tif").c_str()), -1);
        QCOMPARE(FMF2TIFF(path("src.fmf").c_str(), path("no/such/dir/x.tif").c_str()), -1);
        QCOMPARE(FMF2TIFF(dir_.path().toUtf8().constData(), path("x.tif").c_str()), -1);
        // Copying a file onto itself must neither truncate nor change it.
        QCOMPARE(FMF2TIFF(path("src.fmf").c_str(), path("src.fmf").c_str()), -1);
        QCOMPARE(readFile(path("src.fmf")), fmf);
    }

    void fileSize_data() {
        QTest::addColumn<qint64>("size");
        QTest::newRow("empty") << qint64(0);
        QTest::newRow("1000 bytes") << qint64(1000);
        // 5 << 30 is 5368709120, more than 32 bits hold.
        QTest::newRow("5 GiB, past 32 bits") << (qint64(5) << 30);
    }
    void fileSize() {
        QFETCH(qint64, size);
        const std::string p = path("sized.bin");
        // Creates or empties the file before truncate sets its length.
        writeFile(p, {});
        QCOMPARE(::truncate(p.c_str(), size), 0); // sparse: takes no disk space
        QCOMPARE(pcuGetFileSize(p.c_str()), size);
    }

    void fileSizeOfWhatIsNoFile() {
        // A missing path and a directory both report a size of 0.
        QCOMPARE(pcuGetFileSize(path("missing").c_str()), int64_t(0));
        QCOMPARE(pcuGetFileSize(dir_.path().toUtf8().constData()), int64_t(0));
        // A FIFO without a writer would block a plain open() for ever.
        QCOMPARE(::mkfifo(path("fifo").c_str(), 0600), 0);
        QCOMPARE(pcuGetFileSize(path("fifo").c_str()), int64_t(0));
    }
};

QTEST_GUILESS_MAIN(TestFileHelpers)
#include "tst_file_helpers.moc"
