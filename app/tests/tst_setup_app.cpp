#include "all_n_one_dlg.h"
#include "app_context.h"
#include "app_main.h"
#include "ini_file.h"
#include "main_window_fixture.h"
#include "message_box.h"
#include "message_catalog.h"
#include "modal_driver.h"
#include "ocr_engine.h"
#include "orvo_config.h"
#include "setup_app_checks.h"
#include "setup_app_dlg.h"
#include "test_env.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

using namespace orvo;

namespace {

// Runs the dialog's OK once; the boxes it shows are recorded.
QStringList pressOk(TSetupAppDlg& dlg) {
    test::ModalDriver driver;
    dlg.findChild<QPushButton*>("btnOk")->click();
    return driver.messages;
}

void setBox(QWidget& dlg, const char* name, const QString& text) {
    dlg.findChild<QLineEdit*>(name)->setText(text);
}

int rowsIn(const QString& file) {
    int rows = -1;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "count");
        d.setDatabaseName(file);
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
    void initTestCase() { qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES); }
    void init() {
        m_env = std::make_unique<test::TestEnv>();
        m_ctx = std::make_unique<AppContext>();
        m_ctx->workspace = Workspace::at(m_env->path("data"));
        QVERIFY(m_ctx->workspace.ensure());
        QVERIFY(createSettingsTable(m_ctx->workspace.configTablePath(), AppSettings()));
    }
    void cleanup() {
        m_main.reset();
        m_ctx.reset();
        m_env.reset();
    }

    void checks_data() {
        QTest::addColumn<QStringList>("zooms");
        QTest::addColumn<QStringList>("spacings");
        QTest::addColumn<int>("problem");
        const QStringList good{"64", "64", "8", "128"};
        const int none = int(SetupProblem::None), zoom = int(SetupProblem::Zoom),
                  spacing = int(SetupProblem::Spacing);
        QTest::newRow("widest range") << QStringList{"5", "1000", "5"} << good << none;
        QTest::newRow("default at the maximum") << QStringList{"5", "1000", "1000"} << good << none;
        QTest::newRow("minimum 4") << QStringList{"4", "1000", "100"} << good << zoom;
        QTest::newRow("maximum 1001") << QStringList{"5", "1001", "100"} << good << zoom;
        QTest::newRow("default above the maximum") << QStringList{"5", "400", "401"} << good << zoom;
        QTest::newRow("default below the minimum") << QStringList{"50", "400", "49"} << good << zoom;
        QTest::newRow("minimum equals maximum") << QStringList{"100", "100", "100"} << good << zoom;
        QTest::newRow("letters in a zoom") << QStringList{"5", "abc", "100"} << good << zoom;
        QTest::newRow("empty zoom") << QStringList{"5", "1000", ""} << good << zoom;
        QTest::newRow("spacing 7") << QStringList{"5", "1000", "100"} << QStringList{"7", "64", "64", "64"}
                                   << spacing;
        QTest::newRow("spacing 129") << QStringList{"5", "1000", "100"}
                                     << QStringList{"64", "64", "64", "129"} << spacing;
        QTest::newRow("letters in a spacing")
            << QStringList{"5", "1000", "100"} << QStringList{"64", "x", "64", "64"} << spacing;
        QTest::newRow("zoom checked first")
            << QStringList{"4", "1000", "100"} << QStringList{"7", "64", "64", "64"} << zoom;
    }
    void checks() {
        QFETCH(QStringList, zooms);
        QFETCH(QStringList, spacings);
        QFETCH(int, problem);
        QCOMPARE(int(checkSetupBoxes(zooms, spacings)), problem);
    }

    // A refused OK shows its message and keeps the dialog; only the language options are saved.
    void refusedOkSavesOnlyTheLanguage_data() {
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
    void refusedOkSavesOnlyTheLanguage() {
        QFETCH(QString, box);
        QFETCH(QString, value);
        QFETCH(int, message);
        TSetupAppDlg dlg(*m_ctx, {});
        dlg.show();
        setBox(dlg, qPrintable(box), value);
        dlg.findChild<QCheckBox*>("cbStartLocal")->setChecked(true);
        dlg.findChild<QCheckBox*>("cbFlip")->setChecked(false);
        dlg.findChild<QCheckBox*>("cbConfirmDelete")->setChecked(false);
        QCOMPARE(pressOk(dlg), QStringList{resourceString(message)});
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(dlg.isVisible());
        QCOMPARE(configIni().readBool("LOCAL", "START", false), true);
        QCOMPARE(configIni().readBool("LOCAL", "FLIP", true), false);
        QCOMPARE(GetSetupParameters(m_ctx->workspace.configTablePath())->ConfDelF, 1);
    }

    // Spacings stored outside 8 to 128 make every OK fail, though their tab is hidden.
    void storedBadSpacingRefusesEveryOk() {
        AppSettings s;
        s.IVS2 = 200;
        QVERIFY(SetSetupParameters(m_ctx->workspace.configTablePath(), s));
        TSetupAppDlg dlg(*m_ctx, {});
        QCOMPARE(pressOk(dlg), QStringList{resourceString(7)});
        QCOMPARE(pressOk(dlg), QStringList{resourceString(7)});
    }

    // On an empty settings table the first OK adds the row. The table reads as zeros, which the
    // checks refuse and whose spacings the user cannot reach: the dialog offers a new
    // installation's values instead.
    void firstOkOnAnEmptyTableAddsTheRow() {
        {
            QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "empty");
            d.setDatabaseName(m_ctx->workspace.configTablePath());
            QVERIFY(d.open());
            QSqlQuery q(d);
            QVERIFY(q.exec("DELETE FROM Config3"));
        }
        QSqlDatabase::removeDatabase("empty");
        QCOMPARE(rowsIn(m_ctx->workspace.configTablePath()), 0);
        TSetupAppDlg dlg(*m_ctx, {});
        setBox(dlg, "edtMaxZoom", "800");
        QCOMPARE(pressOk(dlg), QStringList());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(rowsIn(m_ctx->workspace.configTablePath()), 1);
        const AppSettings saved = *GetSetupParameters(m_ctx->workspace.configTablePath());
        QCOMPARE(saved.VMinZoom, AppSettings().VMinZoom);
        QCOMPARE(saved.VMaxZoom, 800);
        QCOMPARE(saved.IHS2, AppSettings().IHS2);
        QCOMPARE(m_ctx->settings, saved);
    }

    // Every setting read from the table comes back unchanged through an OK that changes nothing.
    void untouchedOkKeepsEverySetting() {
        AppSettings s;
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
        QVERIFY(SetSetupParameters(m_ctx->workspace.configTablePath(), s));
        TSetupAppDlg dlg(*m_ctx, {});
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
        if (!installed.contains("eng") || !installed.contains("ara"))
            QSKIP("tesseract with English and Arabic is not installed");
        QVERIFY(ocr::setConfiguredLanguages("eng"));
        TSetupAppDlg dlg(*m_ctx, {});
        dlg.show();
        QCOMPARE(dlg.findChild<QLineEdit*>("edtOcrLanguages")->text(), QString("eng"));
        setBox(dlg, "edtOcrLanguages", typed);
        dlg.findChild<QCheckBox*>("cbConfirmDelete")->setChecked(false);
        const QStringList shown = pressOk(dlg);
        if (!accepted) {
            QCOMPARE(shown, QStringList{GetResString(156) + "\n\n" + installed.join("  ")});
            QVERIFY(dlg.isVisible());
            QCOMPARE(ocr::configuredLanguages(), QString("eng"));
            QCOMPARE(GetSetupParameters(m_ctx->workspace.configTablePath())->ConfDelF, 1);
            return;
        }
        QCOMPARE(shown, QStringList());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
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
        QTest::newRow("an existing directory") << "plugins" << true;
        QTest::newRow("none") << "" << true;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("relative") << "relative" << false;
    }
    void pluginDirectory() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QVERIFY(QDir().mkpath(m_env->path("plugins")));
        configIni().writeString("Plugins", "Directory", m_env->path("before"));
        // Names are made absolute inside the test's own directory, except the relative one.
        const QString path = typed.isEmpty() || typed == "relative" ? typed : m_env->path(typed);
        TSetupAppDlg dlg(*m_ctx, {});
        dlg.show();
        QCOMPARE(dlg.findChild<QLineEdit*>("edtPluginDir")->text(), m_env->path("before"));
        QVERIFY(!dlg.findChild<QPushButton*>("btnPluginDir")->isHidden());
        setBox(dlg, "edtPluginDir", path);
        const QStringList shown = pressOk(dlg);
        if (!accepted) {
            QCOMPARE(shown, QStringList{GetResString(265) + "\n\n" + path});
            QVERIFY(dlg.isVisible());
            QCOMPARE(configIni().readString("Plugins", "Directory"), m_env->path("before"));
            return;
        }
        QCOMPARE(shown, QStringList());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(configIni().readString("Plugins", "Directory"), path);
        TSetupAppDlg again(*m_ctx, {});
        QCOMPARE(again.findChild<QLineEdit*>("edtPluginDir")->text(), path);
    }

    void dumpButtonOnlyInDebugMode() {
        TSetupAppDlg plain(*m_ctx, [] {});
        QVERIFY(plain.findChild<QPushButton*>("btnDumpGUI")->isHidden());
        configIni().writeInteger("DEBUG", "DEBUG", 1);
        int dumps = 0;
        TSetupAppDlg debug(*m_ctx, [&] { ++dumps; });
        QVERIFY(!debug.findChild<QPushButton*>("btnDumpGUI")->isHidden());
        debug.findChild<QPushButton*>("btnDumpGUI")->click();
        QCOMPARE(dumps, 1);
    }

    // A new font and colours for the files panel reach the page list at OK; so do the folder
    // tree's colours and the viewer's zoom range.
    void okAppliesToTheExplorerAtOnce() {
        DbEngine db;
        QVERIFY(test::prepareEmbeddedDatabase(*m_env, db));
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, "admin", "qolst"));
        QFont chosen("DejaVu Serif", 17);
        {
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
            m_main->Application1Click();
        }
        auto* list = m_main->explorer()->findChild<QListView*>("lvDatabase");
        QVERIFY(list);
        QCOMPARE(list->font().family(), chosen.family());
        QCOMPARE(list->font().pointSize(), 17);
        QCOMPARE(list->palette().color(QPalette::Text), QColor(0x11, 0x22, 0x33));
        QCOMPARE(list->palette().color(QPalette::Base), QColor(0xEE, 0xDD, 0xCC));
        QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        auto* tree = m_main->explorer()->findChild<QTreeView*>("tvDatabase");
        QCOMPARE(tree->palette().color(QPalette::Base), QColor(0x01, 0x02, 0x03));
        auto* zoom = m_main->explorer()->findChild<QSlider*>("tbdbZoom");
        QCOMPARE(zoom->minimum(), 20);
        QCOMPARE(zoom->maximum(), 700);
        QCOMPARE(zoom->value(), 150);
        const AppSettings saved = *GetSetupParameters(m_ctx->workspace.configTablePath());
        QCOMPARE(saved.FFontSize, 17);
        QCOMPARE(saved.FFontColor, 0x332211);
        QCOMPARE(saved.FEdit, 0);
    }

private:
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<TAppMain> m_main;
};

QTEST_MAIN(TstSetupApp)
#include "tst_setup_app.moc"
