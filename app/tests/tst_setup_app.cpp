/*
 * Drives the application set-up dialog through Qt Test slots and checks what its OK refuses, what
 * it saves and what the main window applies afterwards. Before each case, init builds a fresh
 * TestEnv and a workspace under its "data" directory, then seeds the settings table with one row
 * of default AppSettings. Each case opens a TSetupAppDlg on the shared AppContext, fills its
 * controls by object name and presses OK through pressOk, which records every message box shown
 * during that click. Results are read back from the settings table through GetSetupParameters,
 * from the configuration file through configIni, and from the database for the trash retention.
 * Data-driven slots pair a _data function with the rows that QFETCH reads.
 */
#include "all_n_one_dlg.h"
#include "app_context.h"
#include "app_main.h"
#include "capture_options.h"
#include "ini_file.h"
#include "main_window_fixture.h"
#include "message_box.h"
#include "message_catalog.h"
#include "modal_driver.h"
#include "ocr_engine.h"
#include "orvo_config.h"
#include "setup_app_checks.h"
#include "setup_app_dlg.h"
#include "setup_capture_tab.h"
#include "test_env.h"
#include "trash_purge.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

using namespace orvo;

// Lets QTest::addColumn<CaptureOptions> and QFETCH hold the struct in a row's QVariant;
// captureDefaultsRoundTrip_data depends on it.
Q_DECLARE_METATYPE(orvo::CaptureOptions)

namespace {

// Runs the dialog's OK once; the boxes it shows are recorded.
QStringList pressOk(TSetupAppDlg& dlg) {
    // The driver exists only for this call, so it answers and records just the boxes that this one
    // OK raises.
    test::ModalDriver driver;
    // click() runs the OK handler synchronously, so any modal box opens and is answered before
    // this line returns.
    dlg.findChild<QPushButton*>("btnOk")->click();
    return driver.messages;
}

// findChild returns null when no child has that name, so a misspelt box name crashes here instead
// of failing a comparison.
void setBox(QWidget& dlg, const char* name, const QString& text) {
    dlg.findChild<QLineEdit*>(name)->setText(text);
}

// Sets the capture tab's controls to `o`, with the threshold typed as `threshold`.
void setCaptureTab(QWidget& dlg, const CaptureOptions& o, const QString& threshold) {
    // Captures dlg by reference and ticks or clears one named check box per option flag.
    const auto check = [&](const char* name, bool on) { dlg.findChild<QCheckBox*>(name)->setChecked(on); };
    check("cbDespeckle", o.despeckle);
    check("cbDeskew", o.deskew);
    check("cbTurnUpright", o.turnUpright);
    check("cbDropBlank", o.dropBlank);
    check("cbSplit", o.splitByBarcode);
    setBox(dlg, "edtBlankThreshold", threshold);
    setBox(dlg, "edtSeparatorText", o.split.separatorText);
    setBox(dlg, "edtLabelPrefix", o.split.labelPrefix);
    // Any target other than Keywords or FolderPath selects rbLabelName; for example,
    // LabelTarget::Name picks "rbLabelName".
    const char* target = o.split.labelTarget == LabelTarget::Keywords     ? "rbLabelKeywords"
                         : o.split.labelTarget == LabelTarget::FolderPath ? "rbLabelFolder"
                                                                          : "rbLabelName";
    dlg.findChild<QRadioButton*>(target)->setChecked(true);
    // Any policy other than Share or Refuse selects rbDuplicateWarn, which is the button a default
    // CaptureOptions leads to.
    const char* policy = o.duplicates == DuplicatePolicy::Share    ? "rbDuplicateShare"
                         : o.duplicates == DuplicatePolicy::Refuse ? "rbDuplicateRefuse"
                                                                   : "rbDuplicateWarn";
    dlg.findChild<QRadioButton*>(policy)->setChecked(true);
}

// Counts the Config3 rows in a SQLite file and returns -1 when the query fails, so a missing table
// never reads as zero rows.
int rowsIn(const QString& file) {
    int rows = -1;
    {
        // The inner block destroys d and q before removeDatabase runs; removing a connection that
        // a live handle still uses makes Qt warn that it is in use. The fixed name "count" means
        // calls must not overlap.
        QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "count");
        d.setDatabaseName(file);
        // The result of open is not checked: a failed open shows up as a failed exec, which leaves
        // rows at -1.
        d.open();
        QSqlQuery q(d);
        if (q.exec("SELECT COUNT(*) FROM Config3") && q.next())
            rows = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase("count");
    return rows;
}

} // namespace

// The application set-up dialog: its checks, what OK saves, and what the main window applies.
class TstSetupApp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before any case, so the variable is already set when the first dialog or message
    // text is built.
    void initTestCase() { qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES); }
    // Runs before every case. The workspace must be ensured before the table file can be created,
    // and each case then starts from exactly one row of default settings.
    void init() {
        m_env = std::make_unique<test::TestEnv>();
        m_ctx = std::make_unique<AppContext>();
        m_ctx->workspace = Workspace::at(m_env->path("data"));
        QVERIFY(m_ctx->workspace.ensure());
        QVERIFY(createSettingsTable(m_ctx->workspace.configTablePath(), AppSettings()));
    }
    // Releases in the reverse order of creation: m_main, which logOnMainWindow builds on m_ctx,
    // goes first and the TestEnv goes last.
    void cleanup() {
        m_main.reset();
        m_ctx.reset();
        m_env.reset();
    }

    // Each row gives three zoom strings (minimum, maximum, default), four spacing strings and the
    // expected SetupProblem as an int, so the column needs no metatype.
    void checks_data() {
        QTest::addColumn<QStringList>("zooms");
        QTest::addColumn<QStringList>("spacings");
        QTest::addColumn<int>("problem");
        // Every spacing here lies inside 8 to 128; the rows "spacing 7" and "spacing 129" step one
        // past each end.
        const QStringList good{"64", "64", "8", "128"};
        const int none = int(SetupProblem::None), zoom = int(SetupProblem::Zoom),
                  spacing = int(SetupProblem::Spacing);
        // 5 and 1000 are the accepted limits; "minimum 4" and "maximum 1001" fall one step outside
        // them.
        QTest::newRow("widest range") << QStringList{"5", "1000", "5"} << good << none;
        QTest::newRow("default at the maximum") << QStringList{"5", "1000", "1000"} << good << none;
        QTest::newRow("minimum 4") << QStringList{"4", "1000", "100"} << good << zoom;
        QTest::newRow("maximum 1001") << QStringList{"5", "1001", "100"} << good << zoom;
        QTest::newRow("default above the maximum") << QStringList{"5", "400", "401"} << good << zoom;
        QTest::newRow("default below the minimum") << QStringList{"50", "400", "49"} << good << zoom;
        // Equal minimum and maximum are refused, so the zoom range must be strictly wider than a
        // single value.
        QTest::newRow("minimum equals maximum") << QStringList{"100", "100", "100"} << good << zoom;
        QTest::newRow("letters in a zoom") << QStringList{"5", "abc", "100"} << good << zoom;
        QTest::newRow("empty zoom") << QStringList{"5", "1000", ""} << good << zoom;
        QTest::newRow("spacing 7") << QStringList{"5", "1000", "100"} << QStringList{"7", "64", "64", "64"}
                                   << spacing;
        QTest::newRow("spacing 129") << QStringList{"5", "1000", "100"}
                                     << QStringList{"64", "64", "64", "129"} << spacing;
        QTest::newRow("letters in a spacing")
            << QStringList{"5", "1000", "100"} << QStringList{"64", "x", "64", "64"} << spacing;
        // Both lists are bad here, yet Zoom is reported, so the zooms are checked before the
        // spacings.
        QTest::newRow("zoom checked first")
            << QStringList{"4", "1000", "100"} << QStringList{"7", "64", "64", "64"} << zoom;
    }
    void checks() {
        QFETCH(QStringList, zooms);
        QFETCH(QStringList, spacings);
        QFETCH(int, problem);
        // Calls checkSetupBoxes directly on the strings, with no dialog involved.
        QCOMPARE(int(checkSetupBoxes(zooms, spacings)), problem);
    }

    // A refused OK shows its message and keeps the dialog; only the language options are saved.
    void refusedOkSavesOnlyTheLanguage_data() {
        // The expected message is a number for resourceString: the zoom rows share one number and
        // the spacing rows another.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("message");
        QTest::newRow("minimum zoom 4") << "edtMinZoom"
                                        << "4" << 6;
        QTest::newRow("maximum zoom 1001") << "edtMaxZoom"
                                           << "1001" << 6;
        QTest::newRow("hidden spacing 129") << "edtIHS2"
                                            << "129" << 7;
        QTest::newRow("hidden spacing letters") << "edtIVS1"
                                                << "eight" << 7;
    }
    // Besides the bad box, three options change: cbStartLocal and cbFlip reach the LOCAL section
    // even though OK is refused, while the unticked cbConfirmDelete must not reach the table, so
    // ConfDelF stays 1.
    void refusedOkSavesOnlyTheLanguage() {
        QFETCH(QString, box);
        QFETCH(QString, value);
        QFETCH(int, message);
        TSetupAppDlg dlg(*m_ctx, {});
        // The dialog must be shown, or the isVisible check below would fail whatever OK did.
        dlg.show();
        setBox(dlg, qPrintable(box), value);
        dlg.findChild<QCheckBox*>("cbStartLocal")->setChecked(true);
        dlg.findChild<QCheckBox*>("cbFlip")->setChecked(false);
        dlg.findChild<QCheckBox*>("cbConfirmDelete")->setChecked(false);
        QCOMPARE(pressOk(dlg), QStringList{resourceString(message)});
        // A QDialog that was never accepted keeps the Rejected result.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(dlg.isVisible());
        // Each readBool default is the opposite of the expected value, so a key that was never
        // written fails the comparison.
        QCOMPARE(configIni().readBool("LOCAL", "START", false), true);
        QCOMPARE(configIni().readBool("LOCAL", "FLIP", true), false);
        QCOMPARE(GetSetupParameters(m_ctx->workspace.configTablePath())->ConfDelF, 1);
    }

    // Spacings stored outside 8 to 128 make every OK fail, though their tab is hidden.
    void storedBadSpacingRefusesEveryOk() {
        AppSettings s;
        // 200 lies above the 128 upper limit, and it is stored directly in the table before the
        // dialog loads it.
        s.IVS2 = 200;
        QVERIFY(SetSetupParameters(m_ctx->workspace.configTablePath(), s));
        TSetupAppDlg dlg(*m_ctx, {});
        // The refusal repeats on a second press, so a refused OK never repairs the stored spacing.
        // The dialog is never shown here.
        QCOMPARE(pressOk(dlg), QStringList{resourceString(7)});
        QCOMPARE(pressOk(dlg), QStringList{resourceString(7)});
    }

    // On an empty settings table the first OK adds the row. The table reads as zeros, which the
    // checks refuse and whose spacings the user cannot reach: the dialog offers a new
    // installation's values instead.
    void firstOkOnAnEmptyTableAddsTheRow() {
        {
            // Uses a separately named connection to empty the table; the block closes it before
            // removeDatabase.
            QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "empty");
            d.setDatabaseName(m_ctx->workspace.configTablePath());
            QVERIFY(d.open());
            QSqlQuery q(d);
            QVERIFY(q.exec("DELETE FROM Config3"));
        }
        QSqlDatabase::removeDatabase("empty");
        QCOMPARE(rowsIn(m_ctx->workspace.configTablePath()), 0);
        TSetupAppDlg dlg(*m_ctx, {});
        // Only the maximum zoom is typed; the minimum and IHS2 checked below must therefore come
        // from the default AppSettings.
        setBox(dlg, "edtMaxZoom", "800");
        QCOMPARE(pressOk(dlg), QStringList());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(rowsIn(m_ctx->workspace.configTablePath()), 1);
        const AppSettings saved = *GetSetupParameters(m_ctx->workspace.configTablePath());
        QCOMPARE(saved.VMinZoom, AppSettings().VMinZoom);
        QCOMPARE(saved.VMaxZoom, 800);
        QCOMPARE(saved.IHS2, AppSettings().IHS2);
        // OK also updates the in-memory settings of the context to match the saved row.
        QCOMPARE(m_ctx->settings, saved);
    }

    // Every setting read from the table comes back unchanged through an OK that changes nothing.
    void untouchedOkKeepsEverySetting() {
        AppSettings s;
        // Every value set here differs from what a default AppSettings would hold, so a field the
        // dialog drops or resets shows up in the comparison at the end.
        s.Resolution = 300;
        s.SBLowcase = 1;
        s.WindowSize = 2;
        s.DOpen = 0;
        s.DExpand = 1;
        s.FEdit = 0;
        s.FUseLarge = 3;
        s.DFontColor = 0x0000FF;
        s.FBGColor = 0x00FF00;
        s.VBGColor = 0x102030;
        s.VMinZoom = 20;
        s.VMaxZoom = 900;
        s.VDefZoom = 150;
        s.IVS1 = 40;
        s.ISize = 2;
        s.JQuality = 55;
        // Written before the dialog is built, so the dialog reads these values from the table
        // rather than from defaults.
        QVERIFY(SetSetupParameters(m_ctx->workspace.configTablePath(), s));
        TSetupAppDlg dlg(*m_ctx, {});
        // No control is touched, so whatever differs afterwards was changed by loading and saving
        // alone.
        QCOMPARE(pressOk(dlg), QStringList());
        AppSettings saved = *GetSetupParameters(m_ctx->workspace.configTablePath());
        // The font names are the fonts the system resolved for the names stored.
        saved.DFontName = s.DFontName;
        saved.FFontName = s.FFontName;
        QCOMPARE(saved, s);
    }

    // The OCR languages are stored at OK and shown at the next opening; a value that names no
    // installed language is refused, and then nothing but the interface language options is saved.
    void ocrLanguages_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // "eng+xyz" is accepted, so one installed language is enough; "osd" alone is refused like
        // a list with no installed language.
        QTest::newRow("Arabic alone") << "ara" << true;
        QTest::newRow("both, Arabic first") << "ara+eng" << true;
        QTest::newRow("one of them missing") << "eng+xyz" << true;
        QTest::newRow("none installed") << "xyz+qqq" << false;
        QTest::newRow("the script detector only") << "osd" << false;
        QTest::newRow("empty") << "" << false;
    }
    void ocrLanguages() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        const QStringList installed = ocr::installedLanguages();
        // Every row relies on both eng and ara being installed; without them the case is skipped
        // instead of failing.
        if (!installed.contains("eng") || !installed.contains("ara"))
            QSKIP("tesseract with English and Arabic is not installed");
        // Fixes the starting value so the check at opening can expect "eng".
        QVERIFY(ocr::setConfiguredLanguages("eng"));
        TSetupAppDlg dlg(*m_ctx, {});
        dlg.show();
        QCOMPARE(dlg.findChild<QLineEdit*>("edtOcrLanguages")->text(), QString("eng"));
        setBox(dlg, "edtOcrLanguages", typed);
        // Unticking cbConfirmDelete serves as a marker: ConfDelF reads 1 when OK saved nothing to
        // the table and 0 when it did.
        dlg.findChild<QCheckBox*>("cbConfirmDelete")->setChecked(false);
        const QStringList shown = pressOk(dlg);
        if (!accepted) {
            // The refusal text is catalog string 156, a blank line, then the installed languages
            // joined by two spaces, for example "ara  eng".
            QCOMPARE(shown, QStringList{GetResString(156) + "\n\n" + installed.join("  ")});
            QVERIFY(dlg.isVisible());
            QCOMPARE(ocr::configuredLanguages(), QString("eng"));
            QCOMPARE(GetSetupParameters(m_ctx->workspace.configTablePath())->ConfDelF, 1);
            return;
        }
        QCOMPARE(shown, QStringList());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The typed list is stored exactly as entered, so "eng+xyz" keeps its uninstalled part.
        QCOMPARE(ocr::configuredLanguages(), typed);
        QCOMPARE(GetSetupParameters(m_ctx->workspace.configTablePath())->ConfDelF, 0);
        TSetupAppDlg again(*m_ctx, {});
        QCOMPARE(again.findChild<QLineEdit*>("edtOcrLanguages")->text(), typed);
    }

    // The plug-in directory is kept where the start reads it, shown at the next opening; a
    // directory that does not exist, or is not given with its full path, is refused.
    void pluginDirectory_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // Apart from "relative", these names are turned into absolute paths under the test
        // directory before they are typed.
        QTest::newRow("an existing directory") << "plugins" << true;
        QTest::newRow("none") << "" << true;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("relative") << "relative" << false;
    }
    void pluginDirectory() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        // Creates only "plugins"; "missing" and "before" are never created.
        QVERIFY(QDir().mkpath(m_env->path("plugins")));
        // The stored directory does not exist, yet the box shows it at opening, so the check
        // applies only to what OK saves.
        configIni().writeString("Plugins", "Directory", m_env->path("before"));
        // Names are made absolute inside the test's own directory, except the relative one.
        const QString path = typed.isEmpty() || typed == "relative" ? typed : m_env->path(typed);
        TSetupAppDlg dlg(*m_ctx, {});
        dlg.show();
        QCOMPARE(dlg.findChild<QLineEdit*>("edtPluginDir")->text(), m_env->path("before"));
        // isHidden reflects only the button's own visibility flag, so this works even though the
        // dialog is not yet painted.
        QVERIFY(!dlg.findChild<QPushButton*>("btnPluginDir")->isHidden());
        setBox(dlg, "edtPluginDir", path);
        const QStringList shown = pressOk(dlg);
        if (!accepted) {
            // The refusal text is catalog string 265, a blank line, then the path exactly as
            // typed.
            QCOMPARE(shown, QStringList{GetResString(265) + "\n\n" + path});
            QVERIFY(dlg.isVisible());
            QCOMPARE(configIni().readString("Plugins", "Directory"), m_env->path("before"));
            return;
        }
        QCOMPARE(shown, QStringList());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // An empty box is accepted and stored as an empty string.
        QCOMPARE(configIni().readString("Plugins", "Directory"), path);
        TSetupAppDlg again(*m_ctx, {});
        QCOMPARE(again.findChild<QLineEdit*>("edtPluginDir")->text(), path);
    }

    // How long the trash keeps deletions is one value of the database, which only an administrator
    // sets; what is no whole number from 0 to 3650 is refused and nothing is saved.
    void trashRetention_data() {
        // "stored" is the retention expected after OK. In rows that save nothing it is 30, the
        // value the fresh database holds and the box shows at opening as kDefaultTrashDays.
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a week") << true << "7" << 7 << false;
        QTest::newRow("final deletions") << true << "0" << 0 << false;
        QTest::newRow("the longest") << true << "3650" << 3650 << false;
        QTest::newRow("too long") << true << "3651" << 30 << true;
        QTest::newRow("below 0") << true << "-1" << 30 << true;
        QTest::newRow("no number") << true << "a week" << 30 << true;
        QTest::newRow("not an administrator") << false << "7" << 30 << false;
    }
    void trashRetention() {
        QFETCH(bool, admin);
        QFETCH(QString, typed);
        QFETCH(int, stored);
        QFETCH(bool, refused);
        // Each row prepares its own embedded database in m_ctx->db, since the retention lives
        // there.
        QVERIFY(test::prepareEmbeddedDatabase(*m_env, m_ctx->db));
        // The last field carries the row's administrator flag; the administrator and the clerk get
        // user ids 1 and 2.
        m_ctx->user = LoggedOnUser{admin ? "admin" : "clerk", admin ? 1 : 2, ":0001:", admin};
        TSetupAppDlg dlg(*m_ctx, {});
        dlg.show();
        auto* days = dlg.findChild<QLineEdit*>("edtTrashDays");
        QCOMPARE(days->text(), QString::number(kDefaultTrashDays));
        QCOMPARE(days->isReadOnly(), !admin);
        QCOMPARE(days->toolTip(), admin ? QString() : GetResString(422));
        // Selecting all first makes the typed keys replace the text. A read-only QLineEdit ignores
        // key clicks, so in the non-administrator row "7" never reaches the box.
        days->selectAll();
        QTest::keyClicks(days, typed);
        QCOMPARE(pressOk(dlg), refused ? QStringList{GetResString(421)} : QStringList());
        // The dialog stays open only when OK is refused.
        QCOMPARE(dlg.isVisible(), refused);
        QCOMPARE(trashRetentionDays(m_ctx->db), stored);
        TSetupAppDlg again(*m_ctx, {});
        QCOMPARE(again.findChild<QLineEdit*>("edtTrashDays")->text(), QString::number(stored));
    }

    // The capture defaults are kept in the configuration file at OK, where the scan and Archive
    // dialogs and the command-line import read them, and are shown again at the next opening.
    void captureDefaultsRoundTrip_data() {
        // "typed" is the threshold as entered and "shown" is how it reads at the next opening: "
        // 0.001 " is accepted despite its spaces, and "0.250" comes back as "0.25".
        QTest::addColumn<CaptureOptions>("options");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // the threshold at the next opening
        CaptureOptions all;
        all.despeckle = all.deskew = all.turnUpright = all.dropBlank = all.splitByBarcode = true;
        all.blankThresholdPercent = 0.001;
        // The initializer fills the split options in the order separatorText, labelPrefix,
        // labelTarget, as setCaptureTab reads them.
        all.split = {"SEP-1", "KW:", LabelTarget::Keywords};
        all.duplicates = DuplicatePolicy::Refuse;
        QTest::newRow("everything on, the smallest threshold") << all << " 0.001 " << "0.001";
        CaptureOptions none;
        none.blankThresholdPercent = 5;
        none.split = {"PATCHT", "", LabelTarget::FolderPath};
        none.duplicates = DuplicatePolicy::Share;
        QTest::newRow("everything off, the largest threshold") << none << "5" << "5";
        CaptureOptions some;
        some.deskew = some.splitByBarcode = true;
        some.blankThresholdPercent = 0.25;
        some.split = {"NEXT DOC", "FOLDER=", LabelTarget::Name};
        QTest::newRow("straighten and split, names") << some << "0.250" << "0.25";
    }
    void captureDefaultsRoundTrip() {
        QFETCH(CaptureOptions, options);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        TSetupAppDlg dlg(*m_ctx, {});
        dlg.show();
        // A new installation's defaults first: nothing is cleaned, duplicates warn.
        QCOMPARE(dlg.findChild<SetupCaptureTab*>("TabSheetCapture")->chosenOptions(), CaptureOptions());
        CaptureOptions spaced = options;
        // The separator is padded with spaces, yet the stored options must equal the unpadded
        // ones, so OK trims the text before saving.
        spaced.split.separatorText = ' ' + options.split.separatorText + ' ';
        setCaptureTab(dlg, spaced, typed);
        QCOMPARE(pressOk(dlg), QStringList());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // Reads the options back from the configuration file, not from the dialog.
        QCOMPARE(readCaptureOptions(configIni()), options);
        TSetupAppDlg again(*m_ctx, {});
        QCOMPARE(again.findChild<QLineEdit*>("edtBlankThreshold")->text(), shown);
        QCOMPARE(again.findChild<SetupCaptureTab*>("TabSheetCapture")->chosenOptions(), options);
        // What only counts with its switch on is greyed without it.
        QCOMPARE(again.findChild<QLineEdit*>("edtBlankThreshold")->isEnabled(), options.dropBlank);
        QCOMPARE(again.findChild<QLineEdit*>("edtSeparatorText")->isEnabled(), options.splitByBarcode);
    }

    // A threshold outside 0.001 to 5 per cent or an empty separator text is refused with its
    // message on the capture tab, the box to mend in focus; nothing but the language is saved.
    void captureBoxesRefused_data() {
        QTest::addColumn<QString>("threshold");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("box");
        // Threshold rows keep a valid separator and the separator row keeps a valid threshold, so
        // each row trips exactly one check.
        QTest::newRow("threshold 0") << "0" << "PATCHT" << 293 << "edtBlankThreshold";
        QTest::newRow("just below the smallest") << "0.0009" << "PATCHT" << 293 << "edtBlankThreshold";
        QTest::newRow("above 5") << "5.01" << "PATCHT" << 293 << "edtBlankThreshold";
        QTest::newRow("letters") << "some" << "PATCHT" << 293 << "edtBlankThreshold";
        QTest::newRow("empty threshold") << "" << "PATCHT" << 293 << "edtBlankThreshold";
        // Three spaces count as empty, which matches the trimming seen in
        // captureDefaultsRoundTrip.
        QTest::newRow("blank separator") << "0.02" << "   " << 294 << "edtSeparatorText";
    }
    void captureBoxesRefused() {
        QFETCH(QString, threshold);
        QFETCH(QString, separator);
        QFETCH(int, message);
        QFETCH(QString, box);
        // Only deskew is on. Writing these options first lets the final check prove that a refused
        // OK leaves the file untouched.
        CaptureOptions before;
        before.deskew = true;
        IniFile ini = configIni();
        QVERIFY(writeCaptureOptions(ini, before));
        TSetupAppDlg dlg(*m_ctx, {});
        dlg.show();
        // Switched off, the boxes are greyed and still checked: they are what the next switch-on uses.
        dlg.findChild<QCheckBox*>("cbDropBlank")->setChecked(false);
        dlg.findChild<QCheckBox*>("cbSplit")->setChecked(false);
        // Despeckle changes too, so any save would make the stored options differ from before.
        dlg.findChild<QCheckBox*>("cbDespeckle")->setChecked(true);
        setBox(dlg, "edtBlankThreshold", threshold);
        setBox(dlg, "edtSeparatorText", separator);
        // Markers for what a refused OK still writes: START reaches the configuration file, while
        // ConfDelF in the table keeps 1.
        dlg.findChild<QCheckBox*>("cbStartLocal")->setChecked(true);
        dlg.findChild<QCheckBox*>("cbConfirmDelete")->setChecked(false);
        QCOMPARE(pressOk(dlg), QStringList{GetResString(message)});
        QVERIFY(dlg.isVisible());
        // After the refusal the tab widget shows the capture page, wherever the user was.
        QCOMPARE(dlg.findChild<QTabWidget*>("PageControl1")->currentWidget()->objectName(),
                 QString("TabSheetCapture"));
        auto* wrong = dlg.findChild<QLineEdit*>(box);
        // The faulty box is enabled again even though its switch was turned off, so the user can
        // correct it.
        QVERIFY(wrong->isEnabled());
        QCOMPARE(dlg.focusWidget(), wrong);
        QCOMPARE(readCaptureOptions(configIni()), before);
        QCOMPARE(configIni().readBool("LOCAL", "START", false), true);
        QCOMPARE(GetSetupParameters(m_ctx->workspace.configTablePath())->ConfDelF, 1);
    }

    void dumpButtonOnlyInDebugMode() {
        // Without the DEBUG key the dump button stays hidden; the second constructor argument is
        // the action that the button runs.
        TSetupAppDlg plain(*m_ctx, [] {});
        QVERIFY(plain.findChild<QPushButton*>("btnDumpGUI")->isHidden());
        // Written after the first dialog is built, so only the second dialog sees the key.
        configIni().writeInteger("DEBUG", "DEBUG", 1);
        int dumps = 0;
        TSetupAppDlg debug(*m_ctx, [&] { ++dumps; });
        QVERIFY(!debug.findChild<QPushButton*>("btnDumpGUI")->isHidden());
        debug.findChild<QPushButton*>("btnDumpGUI")->click();
        // One click runs the supplied action exactly once.
        QCOMPARE(dumps, 1);
    }

    // A new font and colours for the files panel reach the page list at OK; so do the folder
    // tree's colours and the viewer's zoom range.
    void okAppliesToTheExplorerAtOnce() {
        DbEngine db;
        // Prepares the embedded database through a local DbEngine; logOnMainWindow then builds
        // m_main on m_ctx and logs on.
        QVERIFY(test::prepareEmbeddedDatabase(*m_env, db));
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, "admin", "qolst"));
        QFont chosen("DejaVu Serif", 17);
        {
            // The driver's callback receives the set-up dialog when it opens modally. It changes
            // the sample list's font and colours, clears cbFEdit, recolours the sample tree and
            // sets a zoom range, then clicks OK from inside.
            test::ModalDriver driver([&](QWidget* w) {
                auto* sample = w->findChild<QListWidget*>("lvSample");
                sample->setFont(chosen);
                QPalette p = sample->palette();
                p.setColor(QPalette::Text, QColor(0x11, 0x22, 0x33));
                p.setColor(QPalette::Base, QColor(0xEE, 0xDD, 0xCC));
                sample->setPalette(p);
                w->findChild<QCheckBox*>("cbFEdit")->setChecked(false);
                auto* tree = w->findChild<QTreeWidget*>("tvSample");
                QPalette tp = tree->palette();
                tp.setColor(QPalette::Base, QColor(0x01, 0x02, 0x03));
                tree->setPalette(tp);
                w->findChild<QLineEdit*>("edtMinZoom")->setText("20");
                w->findChild<QLineEdit*>("edtMaxZoom")->setText("700");
                w->findChild<QLineEdit*>("edtDefZoom")->setText("150");
                w->findChild<QPushButton*>("btnOk")->click();
            });
            // Opens the set-up dialog and returns after the callback's OK. The driver's block ends
            // here, so it handles no later box.
            m_main->Application1Click();
        }
        auto* list = m_main->explorer()->findChild<QListView*>("lvDatabase");
        QVERIFY(list);
        QCOMPARE(list->font().family(), chosen.family());
        QCOMPARE(list->font().pointSize(), 17);
        QCOMPARE(list->palette().color(QPalette::Text), QColor(0x11, 0x22, 0x33));
        QCOMPARE(list->palette().color(QPalette::Base), QColor(0xEE, 0xDD, 0xCC));
        // With cbFEdit cleared, the page list allows no editing at all.
        QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        auto* tree = m_main->explorer()->findChild<QTreeView*>("tvDatabase");
        QCOMPARE(tree->palette().color(QPalette::Base), QColor(0x01, 0x02, 0x03));
        auto* zoom = m_main->explorer()->findChild<QSlider*>("tbdbZoom");
        QCOMPARE(zoom->minimum(), 20);
        QCOMPARE(zoom->maximum(), 700);
        QCOMPARE(zoom->value(), 150);
        const AppSettings saved = *GetSetupParameters(m_ctx->workspace.configTablePath());
        QCOMPARE(saved.FFontSize, 17);
        // The colour (0x11, 0x22, 0x33) is stored as 0x332211, with red in the lowest byte and
        // blue in the highest.
        QCOMPARE(saved.FFontColor, 0x332211);
        QCOMPARE(saved.FEdit, 0);
    }

private:
    // Owns the temporary directories that each case uses; it is rebuilt in init and released last.
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<AppContext> m_ctx;
    // Set only by okAppliesToTheExplorerAtOnce; for every other case it stays empty.
    std::unique_ptr<TAppMain> m_main;
};

// Creates the application object and runs every private slot in turn. The moc include supplies the
// meta-object for the class declared in this file.
QTEST_MAIN(TstSetupApp)
#include "tst_setup_app.moc"
