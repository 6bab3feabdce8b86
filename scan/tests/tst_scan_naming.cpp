/*
 * Tests the helpers that name a scanned file and decide whether scanning may start, along with the
 * running-number arithmetic, file path joining, feeder source detection, the scan list file, the
 * shared scan state and the remembered scanner source. None of these need a scanner. Each `*_data`
 * table pairs with a test slot of the same stem, which fetches the columns in table order and
 * checks them with QTEST against the named expected column. Tests that touch files or remembered
 * settings first create a `test::TestEnv`.
 */
#include "sane_session.h"
#include "scan_list.h"
#include "scan_naming.h"
#include "scan_state.h"
#include "test_env.h"

#include <QFile>
#include <QTest>

using namespace orvo;

// Names of scanned files, the running number, the scan list and the scan state: no scanner needed.
class TestScanNaming : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The columns follow the field order of ScanNaming as built in sample(). With the feeder, the
    // name is the ID followed by the start number, or the number followed by the ID when prefix is
    // set. Without the feeder, the name is the ID alone and the number fields are ignored.
    void sample_data() {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("adf");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("increment");
        QTest::addColumn<bool>("prefix");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        const QString tmp = "/tmp";
        // The sample shows the start number as typed, here "08", not the number after adding the
        // increment, so leading zeros stay in the name.
        QTest::newRow("suffix keeps the zeros") << tmp << "Invoice" << true << "08"
                                                << "2" << false << "Invoice08" << true;
        QTest::newRow("prefix") << tmp << "A" << true << "001"
                                << "1" << true << "001A" << true;
        QTest::newRow("without feeder the ID alone") << tmp << "Invoice" << false << "08"
                                                     << "2" << false << "Invoice" << true;
        QTest::newRow("without feeder bad numbers do not matter") << tmp << "Letter" << false << "x"
                                                                  << "-1" << false << "Letter" << true;
        // An empty ID disables scanning even when the feeder would still give a name made of the
        // number alone, as in the next row.
        QTest::newRow("empty ID") << tmp << "" << false << "01"
                                  << "1" << false << "" << false;
        QTest::newRow("empty ID with feeder") << tmp << "" << true << "01"
                                              << "1" << false << "01" << false;
        // A missing destination disables scanning while the name is still built from the ID.
        QTest::newRow("empty destination") << ""
                                           << "Invoice" << false << "01"
                                           << "1" << false << "Invoice" << false;
        // When the number fields are invalid and the feeder is used, no name is built at all, so
        // name is empty as well as enabled being false.
        QTest::newRow("start not a number") << tmp << "Invoice" << true << "0x"
                                            << "1" << false << "" << false;
        QTest::newRow("empty start") << tmp << "Invoice" << true << ""
                                     << "1" << false << "" << false;
        QTest::newRow("negative increment") << tmp << "Invoice" << true << "01"
                                            << "-1" << false << "" << false;
        // An explicit plus sign is refused, so the increment must be plain digits.
        QTest::newRow("signed increment") << tmp << "Invoice" << true << "01"
                                          << "+1" << false << "" << false;
        QTest::newRow("increment of ten digits") << tmp << "Invoice" << true << "01"
                                                 << "1234567890" << false << "" << false;
        // A zero increment is allowed and the name keeps the single digit as typed.
        QTest::newRow("zero increment") << tmp << "Invoice" << true << "7"
                                        << "0" << false << "Invoice7" << true;
        QTest::newRow("slash") << tmp << "a/b" << false << "01"
                               << "1" << false << "a/b" << false;
        // The check holds on every change, not only while the ID is typed.
        QTest::newRow("slash with feeder") << tmp << "a/b" << true << "01"
                                           << "1" << false << "a/b01" << false;
        // A parent-directory ID is refused although it also contains a slash.
        QTest::newRow("parent directory") << tmp << "../x" << false << "01"
                                          << "1" << false << "../x" << false;
        QTest::newRow("backslash") << tmp << "a\\b" << false << "01"
                                   << "1" << false << "a\\b" << false;
        QTest::newRow("colon") << tmp << "a:b" << false << "01"
                               << "1" << false << "a:b" << false;
        QTest::newRow("bar") << tmp << "a|b" << false << "01"
                             << "1" << false << "a|b" << false;
        QTest::newRow("semicolon") << tmp << "a;b" << false << "01"
                                   << "1" << false << "a;b" << false;
        QTest::newRow("comma") << tmp << "a,b" << false << "01"
                               << "1" << false << "a,b" << false;
        QTest::newRow("star") << tmp << "a*" << false << "01"
                              << "1" << false << "a*" << false;
        QTest::newRow("question mark") << tmp << "a?" << false << "01"
                                       << "1" << false << "a?" << false;
        QTest::newRow("line break would split the scan list") << tmp << "a\nb" << false << "01"
                                                              << "1" << false << "a\nb" << false;
        // Blanks, digits and dots in the ID are accepted.
        QTest::newRow("blank and dot are fine") << tmp << "Tax return 2024.v2" << false << "01"
                                                << "1" << false << "Tax return 2024.v2" << true;
    }
    void sample() {
        QFETCH(QString, destination);
        QFETCH(QString, id);
        QFETCH(bool, adf);
        QFETCH(QString, start);
        QFETCH(QString, increment);
        QFETCH(bool, prefix);
        // The aggregate order is destination, id, adf, start, increment, prefix.
        const ScanSample s = createSample(ScanNaming{destination, id, adf, start, increment, prefix});
        QTEST(s.name, "name");
        QTEST(s.scanEnabled, "enabled");
    }

    void runningNumber_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("increment");
        QTest::addColumn<QString>("next");
        // The result keeps the width of the start, padding with zeros, but grows when the sum
        // needs more digits: "0999"+1 gives "1000", "9999"+1 gives "10000", and "0"+12 gives "12".
        // If either field is not a number, the start is returned unchanged.
        QTest::newRow("08 + 2") << "08"
                                << "2"
                                << "10";
        QTest::newRow("zeros never shorten a number") << "9"
                                                      << "1"
                                                      << "10";
        QTest::newRow("01 + 1") << "01"
                                << "1"
                                << "02";
        QTest::newRow("0999 + 1") << "0999"
                                  << "1"
                                  << "1000";
        QTest::newRow("outgrows four digits") << "9999"
                                              << "1"
                                              << "10000";
        QTest::newRow("zero increment") << "001"
                                        << "0"
                                        << "001";
        QTest::newRow("wider than the start") << "0"
                                              << "12"
                                              << "12";
        QTest::newRow("start not a number stays") << "abc"
                                                  << "1"
                                                  << "abc";
        QTest::newRow("increment not a number") << "5"
                                                << "x"
                                                << "5";
    }
    void runningNumber() {
        QFETCH(QString, start);
        QFETCH(QString, increment);
        QTEST(advanceRunningNumber(start, increment), "next");
    }

    void filePath() {
        // Exactly one slash separates directory and name, whether or not the directory ends in
        // one, and ".TIF" is appended.
        QCOMPARE(scanFilePath("/tmp", "Invoice08"), QString("/tmp/Invoice08.TIF"));
        QCOMPARE(scanFilePath("/tmp/", "Invoice08"), QString("/tmp/Invoice08.TIF"));
    }

    void feederSource_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("feeder");
        // The rows accept several feeder source names, including the test backend's, and reject
        // flatbed, transparency and an empty name.
        QTest::newRow("flatbed") << "Flatbed" << false;
        QTest::newRow("test backend feeder") << "Automatic Document Feeder" << true;
        QTest::newRow("ADF") << "ADF" << true;
        QTest::newRow("ADF front") << "ADF Front" << true;
        QTest::newRow("duplex") << "Duplex" << true;
        QTest::newRow("document feeder") << "Document Feeder" << true;
        QTest::newRow("transparency") << "Transparency Adapter" << false;
        QTest::newRow("none") << "" << false;
    }
    void feederSource() {
        QFETCH(QString, source);
        QTEST(isFeederSource(source), "feeder");
    }

    // Saving a shorter list must truncate the old file, so no tail of the longer content may
    // remain.
    void scanListReplacesTheFile() {
        test::TestEnv env;
        const QString path = env.path("list.txt");
        {
            // The inner block closes the file before ScanList writes the same path.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an older and much longer list\nwith lines\nthat must go\n");
        }
        ScanList list(path);
        list.append("/tmp/Invoice08.TIF");
        list.append("/tmp/Invoice10.TIF");
        QVERIFY(list.save());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Each path ends with a newline, including the last one.
        QCOMPARE(f.readAll(), QByteArray("/tmp/Invoice08.TIF\n/tmp/Invoice10.TIF\n"));
        f.close();
        list.clear();
        QVERIFY(list.save());
        // After clear(), save() still succeeds and leaves the path with size 0.
        QCOMPARE(QFileInfo(path).size(), 0);
    }

    void scanListFailureIsReported() {
        test::TestEnv env;
        // save() reports false when the parent directory does not exist, and also when the path is
        // empty.
        ScanList list(env.path("missing/list.txt"));
        list.append("/tmp/a.TIF");
        QVERIFY(!list.save());
        QVERIFY(!ScanList(QString()).save());
    }

    void scanListDefaultsToTheHomeDirectory() {
        QCOMPARE(ScanList().path(), QDir::home().filePath("ORVO_ScanList.TXT"));
    }

    void state() {
        // scanState() returns an int, so each enum value is compared through int().
        for (ScanState s :
             {ScanState::Idle, ScanState::Scanning, ScanState::ChoosingSource, ScanState::Closed}) {
            setScanState(s);
            QCOMPARE(scanState(), int(s));
        }
    }

    void rememberedSource() {
        test::TestEnv env;
        // A fresh TestEnv has no remembered source, so the getter returns a null QString. The
        // stored source string then comes back unchanged.
        QCOMPARE(rememberedScanSource(), QString());
        rememberScanSource("escl:https://10.0.0.5:443");
        QCOMPARE(rememberedScanSource(), QString("escl:https://10.0.0.5:443"));
    }
};

QTEST_GUILESS_MAIN(TestScanNaming)
#include "tst_scan_naming.moc"
