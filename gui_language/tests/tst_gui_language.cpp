/*
 * Tests the title-list helpers, the translated tag range, the file order of GuiTexts, and the
 * installing of the shipped text file. It then runs XltGUI2's translate and restore passes over a
 * small dialog, and checks collectGuiRows and DumpGUI. Fixture builds one tagged element of each
 * kind the walk handles. writeTexts puts entries into an ORVO_GUI.INI inside the test environment.
 * TstGuiDump repeats a two-language dump for each row its initTestCase_data adds.
 */
#include "config_paths.h"
#include "gui_dump.h"
#include "gui_texts.h"
#include "gui_walk.h"
#include "ini_file.h"
#include "test_env.h"
#include "test_main.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace orvo;

namespace {

// A small window with one element of each kind the walk knows, all tagged.
struct Fixture {
    QDialog window;
    QLabel* label;
    QPushButton* button;
    QGroupBox* group;
    QCheckBox* check;
    QTabWidget* tabs;
    QWidget* page;
    QTableWidget* grid;
    QAction* item;
    QAction* pluginItem;
    QAction* pluginItem2;

    Fixture() {
        window.setWindowTitle("Window");
        window.setProperty("tag", 1000);
        auto* layout = new QVBoxLayout(&window);
        label = new QLabel("Label", &window);
        label->setProperty("tag", 1002);
        button = new QPushButton("&Button", &window);
        button->setToolTip("Button hint");
        button->setProperty("tag", 1003);
        group = new QGroupBox("Group", &window);
        group->setProperty("tag", 1004);
        // The check box's parent is the group box, so the walk must reach grandchildren too.
        check = new QCheckBox("Check", group);
        check->setProperty("tag", 1005);
        tabs = new QTabWidget(&window);
        // The page starts without a parent; addTab places it inside the tab widget's stack, which
        // is the parentage tabWidgetOf looks for.
        page = new QWidget;
        page->setProperty("tag", 1006);
        tabs->addTab(page, "Page");
        grid = new QTableWidget(0, 2, &window);
        grid->setHorizontalHeaderLabels({"Name", "Date"});
        grid->setProperty("tag", 1007);
        for (QWidget* w :
             {(QWidget*)label, (QWidget*)button, (QWidget*)group, (QWidget*)tabs, (QWidget*)grid})
            layout->addWidget(w);
        // The menu is a child of the window, so findChildren on the window also reaches its
        // actions.
        auto* menu = new QMenu(&window);
        item = menu->addAction("&Item");
        item->setProperty("tag", 1008);
        pluginItem = menu->addAction("Plug-in");
        // 40000 is the first tag outside the translated range.
        pluginItem->setProperty("tag", 40000);
        pluginItem2 = menu->addAction("Plug-in 2");
        // 3 * 65536 + 1 is 196609, far above 40000, so this item must also keep its text.
        pluginItem2->setProperty("tag", 3 * 65536 + 1);
    }
    QStringList titles() const {
        // setHorizontalHeaderLabels created both header items, so neither pointer is null here.
        return {grid->horizontalHeaderItem(0)->text(), grid->horizontalHeaderItem(1)->text()};
    }
};

// Each entry is a section, a tag and a text; the returned path is passed straight to GuiTexts.
QString writeTexts(const test::TestEnv& env, const QList<std::tuple<const char*, int, QString>>& entries) {
    const QString file = env.path("ORVO_GUI.INI");
    IniFile ini(file);
    for (const auto& [section, tag, text] : entries)
        ini.writeString(section, QString::number(tag), text);
    return file;
}

} // namespace

// Texts by tag from the GUI text file, the walk over a window, and the dump into the GUI table.
class TstGuiLanguage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void titleLists_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("colon") << ":From:Received:Subject" << QStringList{"From", "Received", "Subject"};
        QTest::newRow("other separator") << "|a:b|c" << QStringList{"a:b", "c"};
        // Two separators in a row give an empty title before "x".
        QTest::newRow("empty title") << "::x" << QStringList{"", "x"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void titleLists() {
        QFETCH(QString, text);
        QFETCH(QStringList, titles);
        QCOMPARE(titleList(text), titles);
        // makeTitleList always writes ':', so only colon-led rows can round-trip. "::x" comes back
        // as ":" + "" + ":" + "x".
        if (text.startsWith(':'))
            QCOMPARE(makeTitleList(titles), text);
    }

    void tagsBelow40000AreTranslated_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("translated");
        QTest::newRow("0") << 0 << false;
        QTest::newRow("1") << 1 << true;
        QTest::newRow("39999") << 39999 << true;
        QTest::newRow("40000") << 40000 << false;
        // 7 * 65536 + 2 is 458754, a plug-in tag above the range.
        QTest::newRow("plug-in") << 7 * 65536 + 2 << false;
    }
    void tagsBelow40000AreTranslated() {
        QFETCH(int, tag);
        QFETCH(bool, translated);
        QCOMPARE(isTranslatedTag(tag), translated);
    }

    // The user's copy wins; a key it lacks comes from the next file; absent files are empty.
    void userCopyFirstThenShipped() {
        test::TestEnv env;
        IniFile mine(env.path("mine.ini"));
        mine.writeString("CAPTION_LOCAL", "5", "mine");
        IniFile shipped(env.path("shipped.ini"));
        // The shipped file spells the section in lower case and also holds tag 5; the lookup below
        // must still prefer mine.ini.
        shipped.writeString("caption_local", "5", "shipped");
        shipped.writeString("CAPTION_LOCAL", "6", "shipped six");
        // The absent file sits between the two, so an unreadable file in the middle must not stop
        // the search.
        const GuiTexts texts({env.path("mine.ini"), env.path("absent.ini"), env.path("shipped.ini")});
        QCOMPARE(texts.text("CAPTION_LOCAL", 5), QString("mine"));
        QCOMPARE(texts.text("CAPTION_LOCAL", 6), QString("shipped six"));
        QCOMPARE(texts.text("CAPTION_LOCAL", 7), std::nullopt);
        // Tag 5 exists in CAPTION_LOCAL only; a section no file has gives nothing.
        QCOMPARE(texts.text("HINT_LOCAL", 5), std::nullopt);
    }

    // The shipped file is copied for translators once; an edited copy wins and is never replaced.
    void installedCopyIsKeptAndWins() {
        // The shipped file is taken from the source tree's resources, named through the
        // environment.
        qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES);
        test::TestEnv env;
        const QString copy = paths::configFile("ORVO_GUI.INI");
        QVERIFY(!QFile::exists(copy));
        installGuiTexts();
        QVERIFY(QFile::exists(copy));
        // At this point the user's copy and the shipped file hold the same text, which must not be
        // empty.
        const std::optional<QString> shippedFile = GuiTexts::installed().text("CAPTION_LOCAL", 1003);
        QVERIFY(shippedFile && !shippedFile->isEmpty());
        IniFile(copy).writeString("CAPTION_LOCAL", "1003", "ملفي");
        // A second install finds the edited copy and leaves it alone.
        installGuiTexts();
        QCOMPARE(GuiTexts::installed().text("CAPTION_LOCAL", 1003), QString("ملفي"));
        QFile::remove(copy);
        // Each installed() call builds a new instance, so the removal is seen and the shipped text
        // comes back.
        QCOMPARE(GuiTexts::installed().text("CAPTION_LOCAL", 1003), shippedFile);
    }

    // A label with a key shows its text; elements without keys, or with tags of 40000 and
    // above, keep theirs; switching back restores every designed text.
    void translateAndRestore() {
        test::TestEnv env;
        // Tag 1003 has only a hint, so the button's caption must stay. Tag 1007 holds a colon-led
        // title list for the grid's two columns.
        const QString file = writeTexts(env, {{"CAPTION_LOCAL", 1000, "نافذة"},
                                              {"CAPTION_LOCAL", 1002, "تسمية"},
                                              {"HINT_LOCAL", 1003, "تلميح"},
                                              {"CAPTION_LOCAL", 1004, "مجموعة"},
                                              {"CAPTION_LOCAL", 1005, "اختيار"},
                                              {"CAPTION_LOCAL", 1006, "صفحة"},
                                              {"CAPTION_LOCAL", 1007, ":الاسم:التاريخ"},
                                              {"CAPTION_LOCAL", 1008, "&بند"},
                                              {"CAPTION_LOCAL", 40000, "ملحق"},
                                              {"CAPTION_LOCAL", 3 * 65536 + 1, "ملحق 2"}});
        const GuiTexts texts({file});
        Fixture f;
        // Forward pass: every designed text that gets replaced is saved on its element first.
        XltGUI2(&f.window, texts, LanguageSections::second());
        QCOMPARE(f.window.windowTitle(), QString("نافذة"));
        QCOMPARE(f.label->text(), QString("تسمية"));
        QCOMPARE(f.button->text(), QString("&Button")); // no caption key
        QCOMPARE(f.button->toolTip(), QString("تلميح"));
        QCOMPARE(f.group->title(), QString("مجموعة"));
        QCOMPARE(f.check->text(), QString("اختيار"));
        QCOMPARE(f.tabs->tabText(0), QString("صفحة"));
        QCOMPARE(f.titles(), QStringList({"الاسم", "التاريخ"}));
        QCOMPARE(f.item->text(), QString("&بند"));
        QCOMPARE(f.pluginItem->text(), QString("Plug-in"));
        QCOMPARE(f.pluginItem2->text(), QString("Plug-in 2"));

        // Restore pass into the first language: the file holds no CAPTION_E or HINT_E section, so
        // only the saved designed texts come back.
        XltGUI2(&f.window, texts, LanguageSections::first(), true);
        QCOMPARE(f.window.windowTitle(), QString("Window"));
        QCOMPARE(f.label->text(), QString("Label"));
        QCOMPARE(f.button->toolTip(), QString("Button hint"));
        QCOMPARE(f.group->title(), QString("Group"));
        QCOMPARE(f.check->text(), QString("Check"));
        QCOMPARE(f.tabs->tabText(0), QString("Page"));
        QCOMPARE(f.titles(), QStringList({"Name", "Date"}));
        QCOMPARE(f.item->text(), QString("&Item"));

        // A text the program changed in the first language is what the next way back gives.
        f.label->setText("Changed at run time");
        XltGUI2(&f.window, texts, LanguageSections::second());
        QCOMPARE(f.label->text(), QString("تسمية"));
        // Translating again in the second language (a window shown twice) keeps what comes back.
        XltGUI2(&f.window, texts, LanguageSections::second());
        XltGUI2(&f.window, texts, LanguageSections::first(), true);
        QCOMPARE(f.label->text(), QString("Changed at run time"));
        QCOMPARE(f.titles(), QStringList({"Name", "Date"}));
    }

    // Without its key a label keeps the caption it has.
    void missingKeyKeepsCaption() {
        test::TestEnv env;
        // Only the button has a key here; the label's run-time text must survive the pass.
        const GuiTexts texts({writeTexts(env, {{"CAPTION_LOCAL", 1003, "زر"}})});
        Fixture f;
        f.label->setText("Changed at run time");
        XltGUI2(&f.window, texts, LanguageSections::second());
        QCOMPARE(f.label->text(), QString("Changed at run time"));
        QCOMPARE(f.button->text(), QString("زر"));
    }

    // Titles beyond the last column are dropped, the ones before are set.
    void moreTitlesThanColumns() {
        Fixture f;
        // The grid has two columns, so "c" is dropped.
        XltColumns(f.grid, ":a:b:c");
        QCOMPARE(f.titles(), QStringList({"a", "b"}));
        // A shorter list sets only column 0; column 1 keeps "b".
        XltColumns(f.grid, ":x");
        QCOMPARE(f.titles(), QStringList({"x", "b"}));
    }

    void collectsEveryTaggedText() {
        Fixture f;
        // The window comes first because collectGuiRows lists it ahead of its children.
        const QList<GuiRow> rows = collectGuiRows(&f.window);
        // A window row has no hint, so a dump leaves its hint column untouched.
        QCOMPARE(rows.first(), (GuiRow{1000, "Window", std::nullopt}));
        QVERIFY(rows.contains((GuiRow{1002, "Label", QString()})));
        QVERIFY(rows.contains((GuiRow{1003, "&Button", QString("Button hint")})));
        QVERIFY(rows.contains((GuiRow{1006, "Page", QString()})));
        // A grid's row carries the title list as both caption and hint.
        QVERIFY(rows.contains((GuiRow{1007, ":Name:Date", QString(":Name:Date")})));
        // The action's tooltip defaults to its text without the '&', so "Item" is its hint.
        QVERIFY(rows.contains((GuiRow{1008, "&Item", QString("Item")})));
        // Tag 40000 is dumped even though translation skips it.
        QVERIFY(rows.contains((GuiRow{40000, "Plug-in", QString("Plug-in")})));
    }
    // A row that cannot be written is named by its tag and the others are still written.
    void failedRowIsReportedAndTheRestGoOn() {
        test::TestEnv env;
        DbEngine db;
        QVERIFY(env.openFresh(db, "sqlite"));
        QSqlQuery q = db.query();
        // The trigger makes the insert of ID 2 fail, standing in for any row the database refuses.
        QVERIFY(q.exec("CREATE TRIGGER refuse BEFORE INSERT ON gui WHEN NEW.ID = 2 "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        QList<int> failed;
        // Row 3 has no hint, so only the ID and caption columns are inserted for it.
        const int written = DumpGUI(db, {{1, "a", QString()}, {2, "b", QString()}, {3, "c", std::nullopt}},
                                    LanguageSections::first(), [&](int tag) { failed << tag; });
        QCOMPARE(written, 2);
        // Rows 1 and 3 are written; only tag 2 is reported.
        QCOMPARE(failed, QList<int>{2});
    }
};

// The dump of both languages' texts into the GUI table, on both databases.
class TstGuiDump : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    void dumpWritesBothLanguagesIntoOneRow() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db;
        QVERIFY(env.openFresh(db, dialect));
        Fixture f;
        const QList<GuiRow> rows = collectGuiRows(&f.window);
        // The first dump inserts every tag's row with the CAPTION_E and HINT_E columns.
        QCOMPARE(DumpGUI(db, rows, LanguageSections::first()), int(rows.size()));
        const GuiTexts none({});
        const GuiTexts texts({writeTexts(env, {{"CAPTION_LOCAL", 1002, "تسمية"}})});
        XltGUI2(&f.window, texts, LanguageSections::second());
        // The second dump finds each row by ID and updates only the LOCAL columns.
        QCOMPARE(DumpGUI(db, collectGuiRows(&f.window), LanguageSections::second()), int(rows.size()));

        QSqlQuery q = db.query();
        QVERIFY(q.exec("SELECT ID, CAPTION_E, HINT_E, CAPTION_LOCAL, HINT_LOCAL FROM gui ORDER BY ID"));
        QHash<int, QStringList> table;
        while (q.next())
            table.insert(q.value(0).toInt(), {q.value(1).toString(), q.value(2).toString(),
                                              q.value(3).toString(), q.value(4).toString()});
        // One row per tag shows that the second dump updated rows rather than adding them.
        QCOMPARE(table.size(), int(rows.size()));
        // The label's empty tooltip was written as "" in both hint columns; only its
        // second-language caption differs.
        QCOMPARE(table.value(1002), QStringList({"Label", "", "تسمية", ""}));
        // Tag 1003 has no key in the file, so the button's second-language columns hold its
        // designed texts.
        QCOMPARE(table.value(1003), QStringList({"&Button", "Button hint", "&Button", "Button hint"}));
        QCOMPARE(table.value(1007).value(0), QString(":Name:Date"));
        QCOMPARE(table.value(1000).value(0), QString("Window"));
    }
};

ORVO_TEST_MAIN(TstGuiLanguage, TstGuiDump)
#include "tst_gui_language.moc"
