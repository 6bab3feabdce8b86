/*
 * Stores a 100 MB patterned file through the library for each dialect row, checks the size
 * recorded in doc_depot, then fetches the document back and compares the output file with the
 * input byte for byte.
 */
#include "blob_fixture.h"
#include "orvblobs.h"

#include <QSqlQuery>
#include <QTest>

using namespace orvo;
using namespace orvo::test;

// A document far larger than any piece, on both drivers.
class TstOrvBlobsLarge : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    void hundredMegabyteRoundTrip() {
        const QString dialect = test::dialect();
        TestEnv env;
        DbEngine db("blobs-large");
        QVERIFY(openBlobDatabase(env, db, dialect));
        constexpr qint64 kSize = 100LL * 1024 * 1024;
        QVERIFY(writePatternFile(env.path("in.zip"), kSize, 100));

        const int stored = Orv_SendDocumentToServer(1, QFile::encodeName(env.path("in.zip")));
        QCOMPARE(stored, 0);
        QSqlQuery q = db.query();
        QVERIFY(q.exec("SELECT CONTENT_SIZE FROM doc_depot WHERE DD_PAGEID = 1") && q.next());
        QCOMPARE(q.value(0).toLongLong(), kSize);
        q.finish();

        const int fetched = Orv_GetFileFromServer(1, QFile::encodeName(env.path("out.zip")));
        // Either 0 or 1 is accepted as a successful fetch, as the other tests also do; the content
        // comparison below is what proves the round trip.
        QVERIFY(fetched == 0 || fetched == 1);
        QVERIFY(sameContent(env.path("in.zip"), env.path("out.zip")));
    }
};

QTEST_GUILESS_MAIN(TstOrvBlobsLarge)
#include "tst_orvblobs_large.moc"
