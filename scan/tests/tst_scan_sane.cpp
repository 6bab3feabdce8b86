/*
 * Drives SaneSession and ScanBatch against the virtual scanners of the SANE test backend, test:0
 * and test:1. The behaviour under test (picture, depth, padding, hand scanner, read delay, forced
 * read status, feeder source) is chosen by setting backend options through the set() helper. Each
 * test opens its own session and scans into the class's QTemporaryDir. It checks the written TIFF
 * through QImage, and with test::strayFiles that no unexpected file remains. Single pages go
 * through scanPage and are closed with endScan. Batch tests call ScanBatch::start with a callback
 * that supplies each page path and returns false to stop, then watch the progress, pageScanned and
 * finished signals with QSignalSpy.
 */
#include "sane_session.h"
#include "scan_batch.h"
#include "scan_test_device.h"
#include "test_files.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orvo;
using test::SaneTestConfig;

namespace {

// Option 0 in SANE is the option-count descriptor, never a named option, and option() returns
// index 0 for unknown names. A failed OptionChange carrying a message is therefore returned
// instead of calling setOption on index 0.
OptionChange set(SaneSession& s, const QString& name, const QVariant& value) {
    const ScanOption o = s.option(name);
    if (o.index == 0)
        return OptionChange{false, false, false, "no option " + name};
    return s.setOption(o.index, value);
}

} // namespace

// The SANE session and page batches on the test backend's virtual scanners, writing real TIFF files.
class TestScanSane : public QObject {
    Q_OBJECT
    SaneTestConfig m_config;
    // Shared by every test. cleanup() empties it after each one, so the stray-file checks start
    // from an empty directory.
    QTemporaryDir m_dir;

    // Each test opens its own session: the backend starts again from its configured defaults.
    bool openTestScanner(SaneSession& s) {
        QString error;
        // On failure the reason is logged, because the test itself only sees false.
        const bool ok = s.open("test:0", &error);
        if (!ok)
            qWarning() << error;
        return ok;
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // A large page (200 mm square at 300 dpi) sent with a pause after every 64 KB: about twenty
    // seconds, far longer than any test waits.
    static bool makeSlow(SaneSession& s) {
        // The && chain stops at the first option the backend refuses and then returns false.
        return set(s, "resolution", 300).ok && set(s, "br-x", 200).ok && set(s, "br-y", 200).ok &&
               set(s, "read-delay", true).ok && set(s, "read-delay-duration", 200000).ok;
    }

private Q_SLOTS:
    void cleanup() {
        // Hidden files are removed too, so nothing left by one test counts as a stray file in the
        // next.
        for (const QString& f : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(path(f));
    }

    void listsTheTestScanners() {
        SaneSession s;
        QVERIFY(s.initialised());
        QString error;
        QStringList names;
        for (const ScannerDevice& d : s.devices(&error))
            names << d.name;
        // The backend configuration gives exactly these two devices, in this order.
        QCOMPARE(names, QStringList({"test:0", "test:1"}));
        // A failed open must fill the error and leave the session closed.
        QVERIFY(!s.open("nosuch:0", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!s.isOpen());
    }

    void optionsComeFromTheDescriptors() {
        SaneSession s;
        QVERIFY(openTestScanner(s));
        const QList<ScanOption> all = s.options();
        QVERIFY(std::any_of(all.begin(), all.end(),
                            [](const ScanOption& o) { return o.type == ScanOption::Group; }));
        const ScanOption mode = s.option("mode");
        QCOMPARE(mode.type, ScanOption::String);
        QCOMPARE(mode.constraint, ScanOption::StringList);
        QVERIFY(mode.strings.contains("Color"));
        // Gray and 50 dpi are the backend's configured defaults, which a freshly opened session
        // must report.
        QCOMPARE(mode.value.toString(), QString("Gray"));
        const ScanOption resolution = s.option("resolution");
        QCOMPARE(resolution.unit, ScanOption::Dpi);
        QCOMPARE(resolution.constraint, ScanOption::Range);
        QCOMPARE(resolution.max, 1200.0);
        QCOMPARE(resolution.value.toDouble(), 50.0);
        QVERIFY(s.option("source").strings.contains("Automatic Document Feeder"));
        QCOMPARE(s.option("no-such-option").index, 0);

        // Colour makes the three-pass option apply: the scanner asks for its options to be read again.
        QVERIFY(!s.option("three-pass").active);
        const OptionChange change = set(s, "mode", "Color");
        QVERIFY(change.ok);
        // reload tells the caller that other options changed. three-pass only becomes active after
        // the descriptors are read again.
        QVERIFY(change.reload);
        QVERIFY(s.option("three-pass").active);
        QCOMPARE(s.option("mode").value.toString(), QString("Color"));

        // A value outside the mode's string list is refused with a message, and the previous value
        // stays.
        const OptionChange refused = set(s, "mode", "Sepia");
        QVERIFY(!refused.ok);
        QVERIFY(!refused.error.isEmpty());

        // feederSelected() follows the current value of the source option.
        QVERIFY(!s.feederSelected());
        QVERIFY(set(s, "source", "Automatic Document Feeder").ok);
        QVERIFY(s.feederSelected());
    }

    void pageFormats_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("look"); // "black", "white" or "colour"
        // Each row scans one solid or patterned picture in a given mode and depth. It states
        // whether the saved image must be solid black, solid white, or contain colour.
        QTest::newRow("grey") << "Gray" << 8 << "Solid black"
                              << "black";
        QTest::newRow("grey white") << "Gray" << 8 << "Solid white"
                                    << "white";
        // Bilevel data has 1 for black: a swapped polarity would turn these around.
        QTest::newRow("lineart black") << "Gray" << 1 << "Solid black"
                                       << "black";
        QTest::newRow("lineart white") << "Gray" << 1 << "Solid white"
                                       << "white";
        QTest::newRow("grey 16 bit") << "Gray" << 16 << "Solid white"
                                     << "white";
        QTest::newRow("colour") << "Color" << 8 << "Color pattern"
                                << "colour";
        QTest::newRow("colour white") << "Color" << 8 << "Solid white"
                                      << "white";
        // Colour bits are intensities, unlike bilevel grey.
        QTest::newRow("colour 1 bit black") << "Color" << 1 << "Solid black"
                                            << "black";
        QTest::newRow("colour 1 bit white") << "Color" << 1 << "Solid white"
                                            << "white";
        QTest::newRow("colour 1 bit") << "Color" << 1 << "Color pattern"
                                      << "colour";
        QTest::newRow("colour 16 bit") << "Color" << 16 << "Color pattern"
                                       << "colour";
    }
    void pageFormats() {
        QFETCH(QString, mode);
        QFETCH(int, depth);
        QFETCH(QString, picture);
        QFETCH(QString, look);
        SaneSession s;
        QVERIFY(openTestScanner(s));
        QVERIFY(set(s, "mode", mode).ok);
        QVERIFY(set(s, "depth", depth).ok);
        QVERIFY(set(s, "test-picture", picture).ok);
        QList<int> progress;
        // The false argument is the replace flag of scanPage. The callback collects every progress
        // value reported for the page.
        const PageResult r = s.scanPage(path("page.TIF"), false, [&](int p) { progress << p; });
        QCOMPARE(r.status, PageStatus::Scanned);
        // endScan closes the page on the scanner before the file is read back.
        s.endScan();
        QImage image(path("page.TIF"));
        QVERIFY(!image.isNull());
        // The page keeps the same square size for every mode and depth.
        QCOMPARE(image.size(), QSize(SaneTestConfig::kPageSide, SaneTestConfig::kPageSide));
        if (look == "colour") {
            QVERIFY(!image.allGray());
        } else {
            const QRgb expected = look == "black" ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            for (const QPoint p : {QPoint(0, 0), QPoint(5, 7), QPoint(38, 38)})
                QCOMPARE(image.pixelColor(p).rgb(), expected);
        }
        // 50 dpi is 1969 dots per metre (50 × 39.37, rounded), and one dot of slack allows for
        // rounding.
        QVERIFY(qAbs(image.dotsPerMeterX() - 1969) <= 1); // 50 dpi
        QCOMPARE(progress.last(), 100);
        // Progress never decreases and ends at 100 for a page of known length.
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        // Only the page itself may exist, with nothing left from writing it.
        QCOMPARE(test::strayFiles(m_dir.path(), {"page.TIF"}), QStringList());
    }

    // Three frames, one per colour and in the scanner's order, must give the picture of one pass.
    void threePassMatchesOnePass() {
        SaneSession s;
        QVERIFY(openTestScanner(s));
        QVERIFY(set(s, "mode", "Color").ok);
        QVERIFY(set(s, "test-picture", "Color pattern").ok);
        // The single-pass scan is the reference that the three-pass image must equal pixel for
        // pixel.
        QCOMPARE(s.scanPage(path("one.TIF"), false).status, PageStatus::Scanned);
        QVERIFY(set(s, "three-pass", true).ok);
        // The GBR order makes frames arrive in a different order from RGB. Each frame must be
        // placed by its own colour, not by its arrival order.
        QVERIFY(set(s, "three-pass-order", "GBR").ok);
        QCOMPARE(s.scanPage(path("three.TIF"), false).status, PageStatus::Scanned);
        s.endScan();
        const QImage one = QImage(path("one.TIF")).convertToFormat(QImage::Format_RGB32);
        const QImage three = QImage(path("three.TIF")).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!one.isNull());
        // The corners differ, so the picture is not uniform and the equality below can catch
        // misplaced channels.
        QVERIFY(one.pixel(0, 0) != one.pixel(one.width() - 1, one.height() - 1));
        QCOMPARE(three, one);
    }

    // Padding after each line's pixels is dropped, not shifted into the next line.
    void paddedLines() {
        SaneSession s;
        QVERIFY(openTestScanner(s));
        QVERIFY(set(s, "test-picture", "Grid").ok);
        QCOMPARE(s.scanPage(path("plain.TIF"), false).status, PageStatus::Scanned);
        QVERIFY(set(s, "ppl-loss", 7).ok);
        // With seven pixels lost per line, the padded page is seven pixels narrower. If padding
        // were carried into the next line, the grid rows would drift sideways and the crop
        // comparison would fail.
        QCOMPARE(s.scanPage(path("padded.TIF"), false).status, PageStatus::Scanned);
        s.endScan();
        const QImage plain = QImage(path("plain.TIF")).convertToFormat(QImage::Format_Grayscale8);
        const QImage padded = QImage(path("padded.TIF")).convertToFormat(QImage::Format_Grayscale8);
        QCOMPARE(padded.width(), plain.width() - 7);
        QCOMPARE(padded, plain.copy(0, 0, padded.width(), padded.height()));
    }

    // A hand scanner does not know the page length before the end.
    void unknownLength() {
        SaneSession s;
        QVERIFY(openTestScanner(s));
        // In hand-scanner mode the backend reports an unknown number of lines.
        QVERIFY(set(s, "hand-scanner", true).ok);
        QList<int> progress;
        QCOMPARE(s.scanPage(path("hand.TIF"), false, [&](int p) { progress << p; }).status,
                 PageStatus::Scanned);
        s.endScan();
        const QImage image(path("hand.TIF"));
        QVERIFY(image.width() > 0 && image.height() > 0);
        // With no known length, progress is reported once as -1 and never as a percentage.
        QCOMPARE(progress, QList<int>{-1});
    }

    void higherResolution() {
        SaneSession s;
        QVERIFY(openTestScanner(s));
        QVERIFY(set(s, "resolution", 100).ok);
        QCOMPARE(s.scanPage(path("fine.TIF"), false).status, PageStatus::Scanned);
        s.endScan();
        const QImage image(path("fine.TIF"));
        QCOMPARE(image.width(), 78);
        // 100 dpi is 3937 dots per metre (100 × 39.37).
        QVERIFY(qAbs(image.dotsPerMeterY() - 3937) <= 1);
    }

    void existingFileIsKeptUnlessReplaced() {
        const QString target = path("Same.TIF");
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep");
        }
        SaneSession s;
        QVERIFY(openTestScanner(s));
        // With replace false and the target present, the scan fails with an error naming the file.
        // The old contents stay, and no extra file is left beside it.
        const PageResult kept = s.scanPage(target, false);
        QCOMPARE(kept.status, PageStatus::Failed);
        QVERIFY(kept.error.contains("Same.TIF"));
        QCOMPARE(test::readFile(target), QByteArray("keep"));
        QCOMPARE(test::strayFiles(m_dir.path(), {"Same.TIF"}), QStringList());
        // With replace true the same target is overwritten by the new page.
        QCOMPARE(s.scanPage(target, true).status, PageStatus::Scanned);
        s.endScan();
        QCOMPARE(QImage(target).width(), SaneTestConfig::kPageSide);
        QCOMPARE(test::strayFiles(m_dir.path(), {"Same.TIF"}), QStringList());
    }

    void failuresLeaveNoFile() {
        SaneSession s;
        QVERIFY(openTestScanner(s));
        // A missing directory makes the page fail with an error that names the missing part.
        const PageResult noDir = s.scanPage(path("missing/page.TIF"), false);
        QCOMPARE(noDir.status, PageStatus::Failed);
        QVERIFY(noDir.error.contains("missing"));

        // The backend now returns this status from its reads. The error text expected below is
        // SANE's own status message for it.
        QVERIFY(set(s, "read-return-value", "SANE_STATUS_JAMMED").ok);
        const PageResult jammed = s.scanPage(path("jammed.TIF"), false);
        QCOMPARE(jammed.status, PageStatus::Failed);
        QCOMPARE(jammed.error, QString("Document feeder jammed"));
        // Neither failed page leaves any file, partial or finished.
        QCOMPARE(test::strayFiles(m_dir.path()), QStringList());

        // The scanner is usable again afterwards.
        QVERIFY(set(s, "read-return-value", "Default").ok);
        QCOMPARE(s.scanPage(path("after.TIF"), false).status, PageStatus::Scanned);
        s.endScan();
    }

    void cancelStopsThePage() {
        SaneSession s;
        QVERIFY(openTestScanner(s));
        QVERIFY(makeSlow(s));
        ScanBatch batch(s);
        QSignalSpy progress(&batch, &ScanBatch::progress);
        QSignalSpy finished(&batch, &ScanBatch::finished);
        // The first argument chooses a feeder batch. The callback names each page and returns true
        // to let it be scanned.
        batch.start(false, [&](QString* p, bool*) {
            *p = path("slow.TIF");
            return true;
        });
        QVERIFY(batch.isRunning());
        // Waiting for the first progress signal makes the cancel land while the slow page is being
        // read.
        QVERIFY(progress.wait());
        batch.cancel();
        QVERIFY(finished.wait());
        // The first argument of finished carries the batch Outcome.
        QCOMPARE(finished.first().at(0).value<ScanBatch::Outcome>(), ScanBatch::Outcome::Cancelled);
        // The cancelled page is neither counted nor kept on disk.
        QCOMPARE(batch.pagesScanned(), 0);
        QVERIFY(!batch.isRunning());
        QCOMPARE(test::strayFiles(m_dir.path()), QStringList());

        // The delay is turned off so the follow-up page is quick, which shows the session still
        // works after a cancel.
        QVERIFY(set(s, "read-delay", false).ok);
        QCOMPARE(s.scanPage(path("after.TIF"), false).status, PageStatus::Scanned);
        s.endScan();
    }

    // A batch destroyed while a page is read stops the scanner and waits for its worker.
    void destroyingARunningBatch() {
        SaneSession s;
        QVERIFY(openTestScanner(s));
        QVERIFY(makeSlow(s));
        {
            // Leaving this block destroys the batch while its slow page is still being read.
            ScanBatch batch(s);
            QSignalSpy progress(&batch, &ScanBatch::progress);
            batch.start(false, [&](QString* p, bool*) {
                *p = path("gone.TIF");
                return true;
            });
            QVERIFY(progress.wait());
        }
        // The page that was being read when the batch was destroyed leaves no file.
        QCOMPARE(test::strayFiles(m_dir.path()), QStringList());
    }

    // The test feeder holds ten sheets: a feeder batch gives ten files, then the feeder is empty.
    void feederBatch() {
        SaneSession s;
        QVERIFY(openTestScanner(s));
        QVERIFY(set(s, "source", "Automatic Document Feeder").ok);
        ScanBatch batch(s);
        QSignalSpy scanned(&batch, &ScanBatch::pageScanned);
        QSignalSpy finished(&batch, &ScanBatch::finished);
        int n = 0;
        QStringList expected;
        batch.start(true, [&](QString* p, bool*) {
            *p = path(QString("page%1.TIF").arg(++n, 2, 10, QLatin1Char('0')));
            expected << *p;
            return true;
        });
        QVERIFY(finished.wait());
        QCOMPARE(finished.first().at(0).value<ScanBatch::Outcome>(), ScanBatch::Outcome::Done);
        QCOMPARE(batch.pagesScanned(), 10);
        // The eleventh name never became a file, so it is dropped before comparing with
        // pageScanned.
        expected.removeLast(); // named, then found no sheet
        QStringList got;
        for (const QList<QVariant>& args : scanned)
            got << args.at(0).toString();
        QCOMPARE(got, expected);
        for (const QString& f : got)
            QCOMPARE(QImage(f).width(), SaneTestConfig::kPageSide);
        // Exactly ten files exist, one per sheet.
        QCOMPARE(test::strayFiles(m_dir.path()).size(), 10);
    }

    // One page per press without a feeder batch; pages taken one at a time still empty the feeder.
    void singlePagesFromTheFeeder() {
        SaneSession s;
        QVERIFY(openTestScanner(s));
        QVERIFY(set(s, "source", "Automatic Document Feeder").ok);
        ScanBatch batch(s);
        QSignalSpy finished(&batch, &ScanBatch::finished);
        // Eleven presses against a ten-sheet feeder: presses 1 to 10 each give Done with one page,
        // and press 11 gives NoDocuments with zero pages.
        for (int i = 1; i <= 11; ++i) {
            batch.start(false, [&](QString* p, bool*) {
                *p = path(QString("single%1.TIF").arg(i));
                return true;
            });
            QVERIFY(finished.wait());
            // takeFirst keeps the spy at one entry, so each wait sees only this press's finished
            // signal.
            const auto outcome = finished.takeFirst().at(0).value<ScanBatch::Outcome>();
            QCOMPARE(outcome, i <= 10 ? ScanBatch::Outcome::Done : ScanBatch::Outcome::NoDocuments);
            // pagesScanned counts only the pages of the latest start, not a running total.
            QCOMPARE(batch.pagesScanned(), i <= 10 ? 1 : 0);
        }
        QCOMPARE(test::strayFiles(m_dir.path()).size(), 10);
    }

    void callerStopsTheBatch() {
        SaneSession s;
        QVERIFY(openTestScanner(s));
        QVERIFY(set(s, "source", "Automatic Document Feeder").ok);
        ScanBatch batch(s);
        QSignalSpy finished(&batch, &ScanBatch::finished);
        int n = 0;
        batch.start(true, [&](QString* p, bool*) {
            *p = path(QString("p%1.TIF").arg(n));
            // The callback returns true on its first three calls, for pages p0 to p2, and false on
            // the fourth. The batch ends as Done with three pages.
            return ++n <= 3;
        });
        QVERIFY(finished.wait());
        QCOMPARE(finished.first().at(0).value<ScanBatch::Outcome>(), ScanBatch::Outcome::Done);
        QCOMPARE(batch.pagesScanned(), 3);

        // A callback that refuses the very first page ends the batch as Stopped.
        batch.start(true, [](QString*, bool*) { return false; });
        // No wait is needed here: finished has already been emitted by the time start returns.
        QCOMPARE(finished.size(), 2);
        QCOMPARE(finished.last().at(0).value<ScanBatch::Outcome>(), ScanBatch::Outcome::Stopped);
    }

    void failedPageEndsTheBatch() {
        SaneSession s;
        QVERIFY(openTestScanner(s));
        QVERIFY(set(s, "source", "Automatic Document Feeder").ok);
        QVERIFY(set(s, "read-return-value", "SANE_STATUS_IO_ERROR").ok);
        ScanBatch batch(s);
        QSignalSpy finished(&batch, &ScanBatch::finished);
        batch.start(true, [&](QString* p, bool*) {
            *p = path("broken.TIF");
            return true;
        });
        QVERIFY(finished.wait());
        QCOMPARE(finished.first().at(0).value<ScanBatch::Outcome>(), ScanBatch::Outcome::Failed);
        // The second argument of finished is the error text, here SANE's message for an I/O error.
        // The failed page leaves no file.
        QCOMPARE(finished.first().at(1).toString(), QString("Error during device I/O"));
        QCOMPARE(test::strayFiles(m_dir.path()), QStringList());
    }
};

// The tests need no GUI, so a core application is enough to run them.
QTEST_GUILESS_MAIN(TestScanSane)
#include "tst_scan_sane.moc"
