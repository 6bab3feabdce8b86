/*
 * Drives DocumentReader directly: open records the file, readPiece fills a caller buffer of
 * kPieceSize bytes and returns the count or -1, allRead ends the loop, and endsHere tells whether
 * the file still ends where it did at open. The cases cover how sizes split into pieces, files
 * that grow, shrink or are rewritten after open, and paths that are not regular files.
 */
#include "blob_fixture.h"
#include "document_reader.h"

#include <QDateTime>
#include <QDir>
#include <QTest>
#include <sys/stat.h>

using namespace orvo;
using namespace orvo::blobs;

// A document is read for storing in pieces of 16 KB and must be exactly the file it was when opened.
class TstOrvBlobsPieces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void piecesOfAFile_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QList<qint64>>("pieces");
        // An empty file still yields one piece of 0 bytes, because the loop reads once before
        // asking allRead.
        QTest::newRow("empty") << qint64(0) << QList<qint64>{0};
        QTest::newRow("one byte") << qint64(1) << QList<qint64>{1};
        QTest::newRow("one piece") << qint64(16384) << QList<qint64>{16384};
        // 40000 splits as 16384 + 16384 = 32768, leaving 40000 - 32768 = 7232 for the last piece.
        QTest::newRow("40000 bytes") << qint64(40000) << QList<qint64>{16384, 16384, 7232};
    }
    void piecesOfAFile() {
        QFETCH(qint64, size);
        QFETCH(QList<qint64>, pieces);
        test::TestEnv env;
        const QByteArray content = test::patternBytes(size, 1);
        QVERIFY(test::writeFile(env.path("doc"), content));

        DocumentReader reader;
        QVERIFY(reader.open(env.path("doc")));
        QCOMPARE(reader.size(), size);
        QList<qint64> got;
        QByteArray read;
        // One buffer of exactly one piece is reused for every read; the returned count says how
        // much of it is valid.
        char piece[DocumentReader::kPieceSize];
        do {
            const qint64 n = reader.readPiece(piece);
            QVERIFY(n >= 0);
            got << n;
            read.append(piece, n);
        } while (!reader.allRead());
        QCOMPARE(got, pieces);
        QVERIFY(read == content);
        // Checked only after every piece has been read, when the reader can compare the file's end
        // with the size seen at open.
        QVERIFY(reader.endsHere());
    }

    void changedFileIsNoticed() {
        test::TestEnv env;
        QVERIFY(test::writeFile(env.path("grows"), test::patternBytes(20000, 2)));
        QVERIFY(test::writeFile(env.path("shrinks"), test::patternBytes(20000, 3)));
        char piece[DocumentReader::kPieceSize];

        DocumentReader grows;
        QVERIFY(grows.open(env.path("grows")));
        QFile g(env.path("grows"));
        QVERIFY(g.open(QIODevice::Append) && g.write("more") == 4);
        g.close();
        // The reader stops at the 20000 bytes seen at open: 16384, then 3616. The four appended
        // bytes are never returned, but endsHere reports the change.
        QCOMPARE(grows.readPiece(piece), qint64(16384));
        QCOMPARE(grows.readPiece(piece), qint64(20000 - 16384));
        QVERIFY(!grows.endsHere());

        DocumentReader shrinks;
        QVERIFY(shrinks.open(env.path("shrinks")));
        QVERIFY(QFile::resize(env.path("shrinks"), 10000));
        // Shrunk to 10000 bytes, the file fails at the very first piece with -1, although 10000
        // bytes could still be read.
        QCOMPARE(shrinks.readPiece(piece), qint64(-1));

        // Overwritten in place with as many bytes: only the modification time tells.
        QVERIFY(test::writeFile(env.path("rewritten"), test::patternBytes(20000, 4)));
        QFile stamp(env.path("rewritten"));
        // The stamp is set back 60 seconds so that the rewrite below, with the same 20000 bytes,
        // gets a different modification time even within the same second.
        QVERIFY(stamp.open(QIODevice::Append) && stamp.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                                                   QFileDevice::FileModificationTime));
        stamp.close();
        DocumentReader rewritten;
        QVERIFY(rewritten.open(env.path("rewritten")));
        QCOMPARE(rewritten.readPiece(piece), qint64(16384));
        QVERIFY(test::writeFile(env.path("rewritten"), test::patternBytes(20000, 5)));
        QCOMPARE(rewritten.readPiece(piece), qint64(20000 - 16384));
        QVERIFY(!rewritten.endsHere());

        DocumentReader missing;
        // A path that does not exist cannot be opened.
        QVERIFY(!missing.open(env.path("missing")));
    }

    // Only regular files are documents: the others are refused at once, never waited on.
    void otherFilesAreRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("directory") << "directory";
        QTest::newRow("device") << "device";
    }
    void otherFilesAreRefused() {
        QFETCH(QString, kind);
        test::TestEnv env;
        QString path = env.path(kind);
        if (kind == "fifo")
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "directory")
            QVERIFY(QDir().mkpath(path));
        else
            path = "/dev/zero";
        DocumentReader reader;
        QVERIFY(!reader.open(path));
    }
};

QTEST_GUILESS_MAIN(TstOrvBlobsPieces)
#include "tst_orvblobs_pieces.moc"
