/*
 * Drives the scan dialog end to end against SANE's test backend. init builds a fresh environment,
 * database and audit trail for every test, and dialog() opens the dialog on a scratch destination.
 * Tests press buttons while a ModalDriver handles whatever modal windows appear: the source
 * choice, the scanner's settings and message boxes. Results are checked in four places: the files
 * left in the destination, the scan list and its file under the redirected home directory, the
 * audit table read back through SQL, and the process-wide scan state. The member SaneTestConfig is
 * built with the test object, before any slot runs, so SANE only ever sees the two virtual
 * scanners.
 */
#include "app_context.h"
#include "imaging.h"
#include "ini_file.h"
#include "message_catalog.h"
#include "modal_driver.h"
#include "orvo_config.h"
#include "scan_dlg.h"
#include "scan_options_dlg.h"
#include "scan_source_dlg.h"
#include "scan_state.h"
#include "scan_test_device.h"
#include "test_env.h"
#include "test_files.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>

using namespace orvo;
using test::ModalDriver;
using test::SaneTestConfig;

namespace {

// One row of the audit table as audited() reads it; nameless is true only when ObjectName is SQL
// NULL, so an empty string there would count as a name.
struct AuditRow {
    int code;
    QString text, type, path;
    int objectId;
    bool nameless;
};

// The catalog's text of a message box, which must be there in the installed catalog.
QString catalogText(int number) {
    // A GetResString result starting with "ERR:" counts as missing text; the substitute carries
    // the number, so a failed comparison shows which catalog entry was absent instead of matching
    // an error text.
    const QString text = GetResString(number);
    return text.startsWith("ERR:") ? QStringLiteral("(no catalog text %1)").arg(number) : text;
}

// Sets a numeric scanner setting, whichever kind of spin box the scanner's option type gives.
void setNumber(QWidget* dlg, const QString& option, double value) {
    // The double spin box is tried first, then the integer one, which gets the value truncated by
    // int(), so 200.7 would set 200. With neither widget, QFAIL marks the test failed and returns
    // from this helper only, so the caller carries on.
    if (auto* d = dlg->findChild<QDoubleSpinBox*>("opt_" + option))
        d->setValue(value);
    else if (auto* i = dlg->findChild<QSpinBox*>("opt_" + option))
        i->setValue(int(value));
    else
        QFAIL(qPrintable("no setting " + option));
}

// Widgets are found by "opt_" plus the SANE option name; a missing combo box or a text that is not
// among its entries fails the test before anything is changed.
void choose(QWidget* dlg, const QString& option, const QString& text) {
    auto* combo = dlg->findChild<QComboBox*>("opt_" + option);
    QVERIFY2(combo, qPrintable("no setting " + option));
    const int i = combo->findText(text);
    QVERIFY(i >= 0);
    combo->setCurrentIndex(i);
}

// Fails the test when the option has no check box, for example while the scanner reports it
// inactive and the settings dialog leaves it out.
void check(QWidget* dlg, const QString& option, bool on) {
    auto* box = dlg->findChild<QCheckBox*>("opt_" + option);
    QVERIFY2(box, qPrintable("no setting " + option));
    box->setChecked(on);
}

// A page of 200 mm square at 300 dpi sent with a pause after every 64 KB: it would take about
// twenty seconds, far longer than any test waits.
void slowScanner(QWidget* options) {
    setNumber(options, "resolution", 300);
    setNumber(options, "br-x", 200);
    setNumber(options, "br-y", 200);
    // read-delay is switched on before its duration is set, because the settings dialog gives no
    // widget to a setting that does not apply yet, as settingsFollowTheScanner shows for
    // three-pass.
    check(options, "read-delay", true);
    setNumber(options, "read-delay-duration", 200000);
}

} // namespace

// The scan dialog on the SANE test backend: names, running number, feeder batches, the scan list,
// the audit trail and the scan state, with the scanner's own settings dialog in between.
class TestScanDlg : public QObject {
    Q_OBJECT
    SaneTestConfig m_sane;
    // Lives for the whole test class and is set as HOME once in initTestCase, so the default scan
    // list file of every test lands here.
    QTemporaryDir m_home;
    // m_env and m_ctx are recreated by init for each test; cleanup drops the context before the
    // environment, the reverse of the order they are made in.
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<AppContext> m_ctx;
    QString m_dest;

    // The destination is set after the dialog is built, so it overrides the default workspace scan
    // directory that startsEmptyAndIdle checks. The dialog is shown first, as a user would see it.
    std::unique_ptr<TScanDlg> dialog() {
        auto d = std::make_unique<TScanDlg>(*m_ctx);
        d->show();
        d->edtPath->setText(m_dest);
        return d;
    }

    // Presses "Scan", lets settings adjust the scanner's settings dialog and accepts it, then waits
    // until the scan has ended. Returns the texts of the message boxes shown meanwhile.
    QStringList scan(TScanDlg& d, const std::function<void(QWidget*)>& settings = {},
                     QMessageBox::StandardButton answer = QMessageBox::Ok) {
        // The callback gets each modal window in turn: a source dialog is accepted once
        // QTRY_VERIFY sees at least one device listed, and a settings dialog is adjusted and
        // started; message boxes are left to driver.answer.
        ModalDriver driver([&](QWidget* w) {
            if (auto* source = qobject_cast<TScanSourceDlg*>(w)) {
                QTRY_VERIFY(source->lstSources->count() > 0);
                source->btnOK->click();
            } else if (auto* options = qobject_cast<TScanOptionsDlg*>(w)) {
                if (settings)
                    settings(options);
                options->btnStart->click();
            }
        });
        // One answer serves every message box raised during this press, so a test cannot give two
        // boxes different answers in one scan.
        driver.answer = answer;
        d.btnScan->click();
        // A box raised as the scan ends is answered within the same wait, long enough for the
        // scanner on a machine busy with other work.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!d.btnCancelScan->isEnabled(), 60000); }();
        return driver.messages;
    }

    // Reads every audit row in insertion order by rowid. A failed query gives an empty list, which
    // the tests take as nothing audited, not as an error.
    QList<AuditRow> audited() {
        QList<AuditRow> rows;
        QSqlQuery q = m_ctx->db.query();
        if (!q.exec("SELECT OpCode, OpDescription, ObjectType, SourcePath, ObjectID, ObjectName FROM audit_ "
                    "ORDER BY rowid"))
            return rows;
        while (q.next())
            rows << AuditRow{q.value(0).toInt(),    q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString(), q.value(4).toInt(),    q.value(5).isNull()};
        return rows;
    }

    // With HOME redirected, this is where the dialog's default scan list is written.
    QString homeList() const { return QDir(m_home.path()).filePath("ORVO_ScanList.TXT"); }
    QString dest(const QString& name) const { return QDir(m_dest).filePath(name); }

private Q_SLOTS:
    void initTestCase() {
        // The default scan list lives in the home directory: keep it out of the real one.
        qputenv("HOME", QFile::encodeName(m_home.path()));
    }

    // Each test gets a new environment, database and audit trail with user 3 "clerk". Remembering
    // "test:0" makes the first virtual scanner the current source. Removing the home list file
    // matters because m_home outlives single tests.
    void init() {
        m_env = std::make_unique<test::TestEnv>();
        installMessageCatalog();
        m_ctx = std::make_unique<AppContext>();
        // The workspace sits inside the fresh environment, so its scan directory, the dialog's
        // default destination, is new for each test.
        m_ctx->workspace = Workspace::at(m_env->path("data/orvo"));
        QVERIFY(m_env->openFresh(m_ctx->db, "sqlite"));
        QVERIFY(m_ctx->audit.open(&m_ctx->db));
        m_ctx->audit.setUser(3, "clerk");
        rememberScanSource("test:0");
        m_dest = m_env->path("scans");
        QVERIFY(QDir().mkpath(m_dest));
        QFile::remove(homeList());
    }

    void cleanup() {
        m_ctx.reset();
        m_env.reset();
    }

    // The dialog lives in an inner block so its destructor runs before the last check, which
    // expects the scan state Closed once the dialog is gone.
    void startsEmptyAndIdle() {
        {
            TScanDlg d(*m_ctx);
            QCOMPARE(scanState(), int(ScanState::Idle));
            QCOMPARE(d.property("tag").toInt(), 12000);
            QCOMPARE(d.windowTitle(), QString("Scan"));
            QCOMPARE(d.edtPath->text(), QDir::toNativeSeparators(m_ctx->workspace.scanDir()));
            // 0x0077 masks the group and other bits of QFileDevice::Permissions; zero means only
            // the owner has any access to the scan directory.
            QCOMPARE(int(QFile::permissions(m_ctx->workspace.scanDir()) & 0x0077), 0); // owner-only
            QVERIFY(d.edtPath->isReadOnly());
            QCOMPARE(d.edtID->text(), QString());
            QVERIFY(!d.cbUseADF->isChecked());
            QCOMPARE(d.edtStart->text(), QString("01"));
            QCOMPARE(d.edtStart->maxLength(), 4);
            QCOMPARE(d.edtInc->text(), QString("1"));
            QVERIFY(d.rbSuffix->isChecked());
            QCOMPARE(d.lblSample->text(), QString());
            QVERIFY(!d.btnScan->isEnabled());
            // The number fields stay disabled until Use ADF is checked, as sampleFollowsTheFields
            // shows for edtStart.
            for (QWidget* w : std::initializer_list<QWidget*>{d.edtStart, d.edtInc, d.rbSuffix, d.rbPrefix})
                QVERIFY(!w->isEnabled());
            QCOMPARE(d.lblSource->text(), QString("test:0"));
            QVERIFY(!d.btnCancelScan->isEnabled());
            QVERIFY(d.btnSelSource->property("tag").toInt() > 12000);
            QVERIFY(d.btnScan->property("tag").toInt() > 12000);
            QVERIFY(d.cbUseADF->property("tag").toInt() > 12000);
        }
        QCOMPARE(scanState(), int(ScanState::Closed));
    }

    // The sample shows the ID alone without the feeder and adds the number on the chosen side with
    // it: ID "Invoice", start "08" gives "Invoice08" as suffix and "08Invoice" as prefix.
    void sampleFollowsTheFields() {
        auto d = dialog();
        d->edtID->setText("Invoice");
        QCOMPARE(d->lblSample->text(), QString("Invoice"));
        QVERIFY(d->btnScan->isEnabled());
        d->cbUseADF->setChecked(true);
        QVERIFY(d->edtStart->isEnabled());
        d->edtStart->setText("08");
        d->edtInc->setText("2");
        QCOMPARE(d->lblSample->text(), QString("Invoice08"));
        d->rbPrefix->setChecked(true);
        QCOMPARE(d->lblSample->text(), QString("08Invoice"));
        // A negative increment blanks the sample and disables Scan until a valid increment
        // returns.
        d->edtInc->setText("-2");
        QCOMPARE(d->lblSample->text(), QString());
        QVERIFY(!d->btnScan->isEnabled());
        d->edtInc->setText("2");
        QVERIFY(d->btnScan->isEnabled());

        // An ID containing a slash disables Scan, and changes to other fields must not bring the
        // button back while that ID stays.
        d->edtID->setText("a/b");
        QVERIFY(!d->btnScan->isEnabled());
        // Changing another field must not bring the button back for such an ID.
        d->cbUseADF->setChecked(false);
        d->edtStart->setText("09");
        QVERIFY(!d->btnScan->isEnabled());
        d->edtID->setText("");
        QVERIFY(!d->btnScan->isEnabled());
        d->edtID->setText("ab");
        QVERIFY(d->btnScan->isEnabled());
        // An empty destination path disables Scan even with a valid ID.
        d->edtPath->setText("");
        QVERIFY(!d->btnScan->isEnabled());
    }

    // The next start keeps the width of the one typed: "08" plus 2 gives "10", "001" plus 1 gives
    // "002", "9" plus 1 gives "10", and "9999" plus 1 gives "10000", one digit past the field's
    // maxLength of 4.
    void scanNamesTheFile_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("adf");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("increment");
        QTest::addColumn<bool>("prefix");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("nextStart");
        QTest::addColumn<QString>("nextSample");
        QTest::newRow("suffix") << "Invoice" << true << "08"
                                << "2" << false << "Invoice08.TIF"
                                << "10"
                                << "Invoice10";
        QTest::newRow("nine becomes ten") << "Doc" << true << "9"
                                          << "1" << false << "Doc9.TIF"
                                          << "10"
                                          << "Doc10";
        QTest::newRow("prefix") << "A" << true << "001"
                                << "1" << true << "001A.TIF"
                                << "002"
                                << "002A";
        // The number runs on without the feeder too, where the name does not show it.
        QTest::newRow("without feeder") << "Letter" << false << "01"
                                        << "1" << false << "Letter.TIF"
                                        << "02"
                                        << "Letter";
        QTest::newRow("past four digits") << "Big" << true << "9999"
                                          << "1" << false << "Big9999.TIF"
                                          << "10000"
                                          << "Big10000";
    }
    // One press must raise no message box and leave the dialog Idle with exactly one file of the
    // configured page size. The file must be named in the list and in the home list file, and
    // recorded by a single audit row with ObjectID 0 and no object name.
    void scanNamesTheFile() {
        QFETCH(QString, id);
        QFETCH(bool, adf);
        QFETCH(QString, start);
        QFETCH(QString, increment);
        QFETCH(bool, prefix);
        QFETCH(QString, file);
        auto d = dialog();
        d->edtID->setText(id);
        d->cbUseADF->setChecked(adf);
        d->edtStart->setText(start);
        d->edtInc->setText(increment);
        (prefix ? d->rbPrefix : d->rbSuffix)->setChecked(true);
        QCOMPARE(scan(*d), QStringList());
        QCOMPARE(scanState(), int(ScanState::Idle));
        const QString path = dest(file);
        // QImage loads the written file; 39 by 39 pixels is the 20 mm page at 50 dpi from
        // SaneTestConfig.
        QCOMPARE(QImage(path).size(), QSize(SaneTestConfig::kPageSide, SaneTestConfig::kPageSide));
        QCOMPARE(test::strayFiles(m_dest), QStringList{file});
        QTEST(d->edtStart->text(), "nextStart");
        QTEST(d->lblSample->text(), "nextSample");
        QCOMPARE(d->scanList().files(), QStringList{path});
        QCOMPARE(test::readFile(homeList()), (path + "\n").toUtf8());
        const QList<AuditRow> rows = audited();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].code, 29);
        QCOMPARE(rows[0].text, QString("SCAN DOCUMENT"));
        QCOMPARE(rows[0].type, QString("DOCUMENT"));
        QCOMPARE(rows[0].path, path);
        QCOMPARE(rows[0].objectId, 0);
        QVERIFY(rows[0].nameless);
    }

    // The test feeder holds ten sheets; one press takes them all, one file each.
    void feederBatch() {
        // The ten sheets are numbered from 08 in steps of 2, giving Batch08 to Batch26. The loop's
        // bound of 28 yields exactly those ten names, and 28 is the next start left in the field.
        auto d = dialog();
        d->edtID->setText("Batch");
        d->cbUseADF->setChecked(true);
        d->edtStart->setText("08");
        d->edtInc->setText("2");
        QCOMPARE(scan(*d, [](QWidget* o) { choose(o, "source", "Automatic Document Feeder"); }),
                 QStringList());
        QStringList expected;
        for (int n = 8; n < 28; n += 2)
            expected << dest(QString("Batch%1.TIF").arg(n, 2, 10, QLatin1Char('0')));
        QCOMPARE(d->scanList().files(), expected);
        QCOMPARE(QString::fromUtf8(test::readFile(homeList())), expected.join('\n') + '\n');
        QCOMPARE(test::strayFiles(m_dest).size(), 10);
        QCOMPARE(audited().size(), 10);
        QCOMPARE(audited().last().path, expected.last());
        QCOMPARE(d->edtStart->text(), QString("28"));
        // The status line has to mention the ten pages taken.
        QVERIFY(d->lblStatus->text().contains("10"));
    }

    // The switches of a batch start as the configuration file's capture defaults say; cleaning
    // takes the steps chosen there, or all of them when none was chosen.
    void captureSwitchesStartFromTheSettings_data() {
        QTest::addColumn<QStringList>("keys"); // set to 1 in [Capture]
        QTest::addColumn<bool>("clean");
        QTest::addColumn<bool>("split");
        QTest::addColumn<QList<int>>("steps");
        // With no key set, both switches start off and the steps label still lists all four steps,
        // because cleaning then takes every step.
        QTest::newRow("nothing chosen") << QStringList() << false << false << QList<int>{311, 312, 313, 314};
        QTest::newRow("blank pages and splitting")
            << QStringList{"DropBlank", "SplitByBarcode"} << true << true << QList<int>{314};
        QTest::newRow("straighten and turn")
            << QStringList{"Deskew", "TurnUpright"} << true << false << QList<int>{312, 313};
    }
    void captureSwitchesStartFromTheSettings() {
        QFETCH(QStringList, keys);
        QFETCH(QList<int>, steps);
        // The keys are written before dialog() is called, so the new dialog starts from them.
        IniFile ini = configIni();
        for (const QString& key : keys)
            QVERIFY(ini.writeBool("Capture", key, true));
        auto d = dialog();
        QTEST(d->cbCleanPages->isChecked(), "clean");
        QTEST(d->cbSplit->isChecked(), "split");
        QStringList names;
        for (int step : steps)
            names << catalogText(step);
        // The label is catalog text 310 with its %1 filled by the step names, joined by catalog
        // text 324.
        QCOMPARE(d->lblCleanSteps->text(), catalogText(310).arg(names.join(catalogText(324))));
        QCOMPARE(d->cbCleanPages->property("tag").toInt(), 30550);
        QCOMPARE(d->cbSplit->property("tag").toInt(), 30551);
    }

    // Split at separator sheets, a feeder batch without any becomes one document of all its
    // pages, named after its first page; the scan list and the audit trail name that file only.
    void feederBatchBecomesOneDocument() {
        // The solid black test pages carry no separator, so splitting leaves one ten-page document
        // under the first page's name. The running number still moves on by all ten pages, to 28.
        auto d = dialog();
        d->edtID->setText("Batch");
        d->cbUseADF->setChecked(true);
        d->edtStart->setText("08");
        d->edtInc->setText("2");
        d->cbSplit->setChecked(true);
        QCOMPARE(scan(*d, [](QWidget* o) { choose(o, "source", "Automatic Document Feeder"); }),
                 QStringList());
        const QString document = dest("Batch08.TIF");
        QCOMPARE(test::strayFiles(m_dest), QStringList{"Batch08.TIF"});
        // No work directory may be left beside the document, hidden ones included.
        QCOMPARE(QDir(m_dest).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        QCOMPARE(imaging::imageInfo(document).pages, 10);
        QCOMPARE(d->scanList().files(), QStringList{document});
        QCOMPARE(test::readFile(homeList()), (document + "\n").toUtf8());
        QCOMPARE(audited().size(), 1);
        QCOMPARE(audited().first().path, document);
        QCOMPARE(d->edtStart->text(), QString("28"));
        QVERIFY2(d->lblStatus->text().contains(catalogText(318).arg(1).arg(0)),
                 qPrintable(d->lblStatus->text()));
        QVERIFY(d->cbSplit->isEnabled() && d->btnScan->isEnabled());
        QCOMPARE(scanState(), int(ScanState::Idle));
    }

    // Blank sheets are dropped as they come: nothing is written or listed, and the running number
    // stays for the next page that is kept.
    void blankPagesAreDropped() {
        // Setting DropBlank alone is enough to start the dialog with cleaning on, as the next
        // check shows.
        QVERIFY(configIni().writeBool("Capture", "DropBlank", true));
        auto d = dialog();
        QVERIFY(d->cbCleanPages->isChecked());
        d->edtID->setText("Duplex");
        d->cbUseADF->setChecked(true);
        QCOMPARE(scan(*d,
                      [](QWidget* o) {
                          choose(o, "source", "Automatic Document Feeder");
                          choose(o, "test-picture", "Solid white");
                      }),
                 QStringList());
        QCOMPARE(test::strayFiles(m_dest), QStringList());
        QCOMPARE(d->scanList().files(), QStringList());
        QCOMPARE(audited().size(), 0);
        // All ten white sheets were dropped, so nothing used a number and the start stays at "01".
        QCOMPARE(d->edtStart->text(), QString("01"));
        QVERIFY2(d->lblStatus->text().contains(catalogText(315).arg(10)), qPrintable(d->lblStatus->text()));

        // Black sheets are no blank pages: kept, one file each.
        scan(*d, [](QWidget* o) { choose(o, "test-picture", "Solid black"); });
        // This second press keeps every sheet, and numbering begins at the unchanged start, so the
        // first file is Duplex01.TIF.
        QCOMPARE(d->scanList().files().size(), 10);
        QCOMPARE(d->scanList().files().first(), dest("Duplex01.TIF"));
        QVERIFY(!d->lblStatus->text().contains(catalogText(315).arg(10)));
    }

    // Without "Use ADF" a press gives one file, even with the feeder as the scanner's source.
    void onePagePerPressWithoutUseAdf() {
        // Only one file is written although the scanner's source is the feeder; the number still
        // moves on from 01 to 02.
        auto d = dialog();
        d->edtID->setText("Single");
        QCOMPARE(scan(*d, [](QWidget* o) { choose(o, "source", "Automatic Document Feeder"); }),
                 QStringList());
        QCOMPARE(test::strayFiles(m_dest), QStringList{"Single.TIF"});
        QCOMPARE(d->edtStart->text(), QString("02"));
    }

    void existingFileIsReplacedOnlyWhenConfirmed() {
        QVERIFY(test::writeFile(dest("Same.TIF"), "keep"));
        auto d = dialog();
        d->edtID->setText("Same");
        // Answering No keeps the old file's bytes, lists and audits nothing, and leaves the number
        // at 01 for the next try.
        QStringList boxes = scan(*d, {}, QMessageBox::No);
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].startsWith(catalogText(133)));
        QVERIFY(boxes[0].contains("Same.TIF"));
        QCOMPARE(test::readFile(dest("Same.TIF")), QByteArray("keep"));
        QCOMPARE(d->scanList().files(), QStringList());
        QCOMPARE(audited().size(), 0);
        QCOMPARE(d->edtStart->text(), QString("01"));

        // Answering Yes still raises the box once, then replaces the file with a scanned page.
        boxes = scan(*d, {}, QMessageBox::Yes);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(QImage(dest("Same.TIF")).width(), SaneTestConfig::kPageSide);
        QCOMPARE(d->scanList().files(), QStringList{dest("Same.TIF")});
        QCOMPARE(audited().size(), 1);
        QCOMPARE(test::strayFiles(m_dest), QStringList{"Same.TIF"});
    }

    // A taken name in the middle of a batch stops it there when the user keeps the old file.
    void batchStopsAtAKeptFile() {
        // Feed03.TIF already exists. With No as the answer, the batch stops after Feed01 and
        // Feed02, and the start is left at 03, the name that was not written, so the next press
        // asks about it again.
        QVERIFY(test::writeFile(dest("Feed03.TIF"), "keep"));
        auto d = dialog();
        d->edtID->setText("Feed");
        d->cbUseADF->setChecked(true);
        scan(
            *d, [](QWidget* o) { choose(o, "source", "Automatic Document Feeder"); }, QMessageBox::No);
        QCOMPARE(d->scanList().files(), QStringList({dest("Feed01.TIF"), dest("Feed02.TIF")}));
        QCOMPARE(test::readFile(dest("Feed03.TIF")), QByteArray("keep"));
        QCOMPARE(d->edtStart->text(), QString("03"));
        QCOMPARE(audited().size(), 2);
    }

    void cancelledSettingsScanNothing() {
        auto d = dialog();
        d->edtID->setText("Never");
        // Only the settings dialog is handled; it is cancelled, so the scan must end without
        // reading a page or moving the number.
        ModalDriver driver([](QWidget* w) {
            if (auto* o = qobject_cast<TScanOptionsDlg*>(w))
                o->btnCancel->click();
        });
        d->btnScan->click();
        QVERIFY(!d->btnCancelScan->isEnabled());
        QCOMPARE(scanState(), int(ScanState::Idle));
        QCOMPARE(test::strayFiles(m_dest), QStringList());
        QCOMPARE(d->edtStart->text(), QString("01"));
    }

    // The window stays alive while a page is read, and the scan can be stopped.
    void stopWhileScanning() {
        auto d = dialog();
        d->edtID->setText("Slow");
        ModalDriver driver([](QWidget* w) {
            if (auto* o = qobject_cast<TScanOptionsDlg*>(w)) {
                slowScanner(o);
                o->btnStart->click();
            }
        });
        // The click returns while the page is still being read, so the dialog can be checked in
        // the Scanning state with its fields locked.
        d->btnScan->click();
        QCOMPARE(scanState(), int(ScanState::Scanning));
        QVERIFY(d->btnCancelScan->isEnabled());
        QVERIFY(!d->btnScan->isEnabled());
        QVERIFY(!d->edtID->isEnabled());
        // Waiting for progress makes the stop happen in the middle of a page rather than before
        // reading starts.
        QTRY_VERIFY(d->pbScan->value() > 0);
        d->btnCancelScan->click();
        QTRY_VERIFY(!d->btnCancelScan->isEnabled());
        QCOMPARE(scanState(), int(ScanState::Idle));
        QVERIFY(d->lblStatus->text().contains("stopped"));
        QCOMPARE(test::strayFiles(m_dest), QStringList());
        QCOMPARE(d->scanList().files(), QStringList());
        QCOMPARE(audited().size(), 0);
        QCOMPARE(d->edtStart->text(), QString("01"));
        QVERIFY(d->btnScan->isEnabled());
    }

    // The home list is filled in beforehand; after closing, the file is empty, so it holds only
    // this session's list, which had no files.
    void closingWhileScanningStopsFirst() {
        QVERIFY(test::writeFile(homeList(), "an older list\n"));
        auto d = dialog();
        d->edtID->setText("Slow");
        ModalDriver driver([](QWidget* w) {
            if (auto* o = qobject_cast<TScanOptionsDlg*>(w)) {
                slowScanner(o);
                o->btnStart->click();
            }
        });
        d->btnScan->click();
        QTRY_VERIFY(d->pbScan->value() > 0);
        // Close only asks the scan to stop: the dialog stays visible until the scanner has
        // stopped, then hides with Rejected and the state Closed.
        d->btnClose->click();
        QVERIFY(d->isVisible()); // not before the scanner has stopped
        QTRY_VERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QCOMPARE(scanState(), int(ScanState::Closed));
        QCOMPARE(test::strayFiles(m_dest), QStringList());
        QCOMPARE(test::readFile(homeList()), QByteArray()); // the list of this session: nothing
    }

    void scanErrorIsReported() {
        auto d = dialog();
        d->edtID->setText("Jam");
        // read-return-value makes the test backend end the read with SANE_STATUS_JAMMED. The
        // single box starts with catalog text 135 and carries SANE's text for that status.
        const QStringList boxes =
            scan(*d, [](QWidget* o) { choose(o, "read-return-value", "SANE_STATUS_JAMMED"); });
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].startsWith(catalogText(135)));
        QVERIFY(boxes[0].contains("Document feeder jammed"));
        QCOMPARE(test::strayFiles(m_dest), QStringList());
        QCOMPARE(d->scanList().files(), QStringList());
        QCOMPARE(audited().size(), 0);
        QCOMPARE(d->edtStart->text(), QString("01"));
        QCOMPARE(scanState(), int(ScanState::Idle));
    }

    void missingDestinationIsNotScannedInto() {
        auto d = dialog();
        d->edtPath->setText(m_env->path("nowhere"));
        d->edtID->setText("Lost");
        int settingsShown = 0;
        // The callback counts every window handed to it; zero means neither the source nor the
        // settings dialog opened before the missing directory was reported, and the directory is
        // not created either.
        ModalDriver driver([&](QWidget*) { ++settingsShown; });
        d->btnScan->click();
        QCOMPARE(driver.messages.size(), 1);
        QVERIFY(driver.messages[0].startsWith(catalogText(132)));
        QVERIFY(driver.messages[0].contains("nowhere"));
        QCOMPARE(settingsShown, 0);
        QVERIFY(!QFileInfo::exists(m_env->path("nowhere")));
    }

    void unreachableScannerIsReported() {
        // test:7 does not exist, since the configuration offers only two devices.
        rememberScanSource("test:7");
        auto d = dialog();
        d->edtID->setText("Nothing");
        const QStringList boxes = scan(*d);
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].startsWith(catalogText(131)));
        QVERIFY(boxes[0].contains("test:7"));
        QCOMPARE(test::strayFiles(m_dest), QStringList());
        QCOMPARE(scanState(), int(ScanState::Idle));
    }

    void selectSource() {
        auto d = dialog();
        int stateWhileChoosing = -1;
        // While the source dialog is open the state is ChoosingSource. Both virtual scanners must
        // be listed with the current one preselected, and the second row is chosen.
        ModalDriver driver([&](QWidget* w) {
            auto* dlg = qobject_cast<TScanSourceDlg*>(w);
            QVERIFY(dlg);
            stateWhileChoosing = scanState();
            QTRY_COMPARE(dlg->lstSources->count(), 2);
            QCOMPARE(dlg->selectedDevice(), QString("test:0")); // the current one is preselected
            dlg->lstSources->setCurrentRow(1);
            dlg->btnOK->click();
        });
        d->btnSelSource->click();
        QCOMPARE(stateWhileChoosing, int(ScanState::ChoosingSource));
        QCOMPARE(scanState(), int(ScanState::Idle));
        QCOMPARE(d->lblSource->text(), QString("test:1"));
        QCOMPARE(rememberedScanSource(), QString("test:1"));
    }

    // With no scanner chosen yet, the first scan asks for one.
    void firstScanChoosesTheSource() {
        // With the remembered source cleared, scan() answers the source dialog by pressing OK on
        // the preselected first device, which is then remembered.
        rememberScanSource("");
        auto d = dialog();
        d->edtID->setText("First");
        QCOMPARE(scan(*d), QStringList());
        QCOMPARE(rememberedScanSource(), QString("test:0"));
        QCOMPARE(test::strayFiles(m_dest), QStringList{"First.TIF"});
    }

    void pluginListFile() {
        QVERIFY(test::writeFile(homeList(), "left alone\n"));
        const QString own = m_env->path("plugin_list.txt");
        auto d = dialog();
        // A list path given by setScanListPath takes the scanned file's name instead of the home
        // list, which keeps its own text.
        d->setScanListPath(own);
        d->edtID->setText("ForPlugin");
        scan(*d);
        QCOMPARE(test::readFile(own), (dest("ForPlugin.TIF") + "\n").toUtf8());
        QCOMPARE(test::readFile(homeList()), QByteArray("left alone\n"));
    }

    // The settings dialog shows what the scanner describes and follows its changes.
    void settingsFollowTheScanner() {
        // The settings dialog is bound to an open session without the scan dialog, and each change
        // is written to that session at once, as the session.option checks show.
        SaneSession session;
        QVERIFY(session.open("test:0"));
        TScanOptionsDlg o(session);
        QCOMPARE(o.property("tag").toInt(), 12100);
        auto* mode = o.findChild<QComboBox*>("opt_mode");
        QVERIFY(mode);
        QCOMPARE(mode->currentText(), QString("Gray"));
        QVERIFY(o.findChild<QWidget*>("opt_resolution"));
        // Inactive settings are left out until they apply.
        QVERIFY(!o.findChild<QWidget*>("opt_three-pass"));
        // Switching mode to Color makes three-pass active, so its check box appears.
        choose(&o, "mode", "Color");
        QCOMPARE(session.option("mode").value.toString(), QString("Color"));
        QVERIFY(o.findChild<QCheckBox*>("opt_three-pass"));

        // enable-test-options brings the backend's test options into view; advanced ones still
        // stay hidden until cbAdvanced is checked.
        check(&o, "enable-test-options", true);
        QVERIFY(o.findChild<QLineEdit*>("opt_string"));
        QVERIFY(!o.findChild<QWidget*>("opt_bool-soft-select-soft-detect")); // advanced
        o.cbAdvanced->setChecked(true);
        QVERIFY(o.findChild<QWidget*>("opt_bool-soft-select-soft-detect"));
        // A switch on the device is shown, not changed.
        auto* hardware = o.findChild<QWidget*>("opt_bool-hard-select-soft-detect");
        QVERIFY(hardware);
        // A hard-select option is shown disabled: the device sets it, so the dialog may not change
        // it.
        QVERIFY(!hardware->isEnabled());
        auto* button = o.findChild<QPushButton*>("opt_button");
        QVERIFY(button);
        // Pressing the option's button must simply go through without a failure.
        button->click();

        auto* text = o.findChild<QLineEdit*>("opt_string");
        text->setText("typed");
        // QLineEdit::setText does not emit editingFinished, so the signal is emitted by hand; the
        // typed text reaches the session only on that signal.
        Q_EMIT text->editingFinished();
        QCOMPARE(session.option("string").value.toString(), QString("typed"));
    }
};

// QTEST_MAIN creates the application and runs every private slot with init and cleanup around
// each; the .moc include is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestScanDlg)
#include "tst_scan_dlg.moc"
