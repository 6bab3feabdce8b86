/*
 * Checks the command-state rules as plain functions, with no window. It covers unique names and
 * tags across menus, items and buttons, and the per-mode enable table from EnableToolbarButtons.
 * It then covers what PageControl1Change and ApplySecurityOnMenus switch off on top of that table,
 * plus the view layouts, the check-box operations and the status-panel widths. Most slots build a
 * map with EnableToolbarButtons from an empty current state, then hand that map to the next rule,
 * because the page and security rules only ever turn commands off.
 */
#include "check_selection.h"
#include "command_rights.h"
#include "command_table.h"
#include "rights.h"
#include "status_layout.h"

#include <QSet>
#include <QStandardItemModel>
#include <QTest>

using namespace orvo;

// Registers the enum with Qt's meta-type system; without it ExplorerMode could not be a column
// type for QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(orvo::ExplorerMode)

// The command table by explorer mode, the check-box commands and the status-line layouts.
class TstCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Collects every name and tag once, so a duplicate anywhere fails on the second occurrence,
    // whatever table it comes from.
    void namesAndTagsAreUnique() {
        QSet<QString> names;
        QSet<int> tags;
        auto add = [&](const char* name, int tag) {
            QVERIFY2(!names.contains(name), name);
            QVERIFY2(!tags.contains(tag), name);
            names << name;
            tags << tag;
        };
        for (const MenuDef& m : menuDefs())
            add(m.name, m.tag);
        for (const MenuItemDef& i : menuItemDefs())
            add(i.name, i.tag);
        for (const ButtonDef& b : buttonDefs()) {
            add(b.name, b.tag);
            // A button's mirrored tag must differ from every tag collected so far, including the
            // button's own, which was added just before.
            QVERIFY(!tags.contains(mirroredTag(b.tag)));
        }
    }

    // Each of the 19 elements yields three rows, one per mode, so 57 cases in all; for example
    // btnExport is expected on in Database and Routing and off in Desktop.
    void modeTable_data() {
        QTest::addColumn<ExplorerMode>("mode");
        QTest::addColumn<QString>("element");
        QTest::addColumn<bool>("enabled");
        using M = ExplorerMode;
        const struct {
            const char* element;
            bool db, desk, routing;
        } rows[] = {
            {"sbt1", true, false, false},      {"sbt4", true, false, false},
            {"btnDelete", true, false, false}, {"Delete1", true, false, false},
            {"btnEdit", true, false, false},   {"Open1", true, false, false},
            {"btnPrint", true, false, false},  {"Print1", true, false, false},
            {"btnExport", true, false, true},  {"Export1", true, false, true},
            {"btnUnzip", false, false, false}, {"btnArchive", false, true, false},
            {"Archive1", true, true, false},   {"btnProcess", true, false, false},
            {"Process1", true, false, false},  {"Annotations1", false, false, false},
            {"Routing2", false, false, true},  {"Search1", true, false, false},
            {"Revisions1", true, false, true},
        };
        for (const auto& r : rows) {
            QTest::addRow("%s database", r.element) << M::Database << r.element << r.db;
            QTest::addRow("%s desktop", r.element) << M::Desktop << r.element << r.desk;
            QTest::addRow("%s routing", r.element) << M::Routing << r.element << r.routing;
        }
    }
    void modeTable() {
        QFETCH(ExplorerMode, mode);
        QFETCH(QString, element);
        QFETCH(bool, enabled);
        // Starts from an empty current state, so the result comes from the mode alone.
        const CommandStates s = EnableToolbarButtons(mode, {});
        // Checked first because a missing key would read as false and pass every "off" row
        // silently.
        QVERIFY2(s.contains(element), qPrintable(element));
        QCOMPARE(s.value(element), enabled);
    }

    // Before a view is chosen the buttons and the views' menus are off; the File menu keeps its state.
    void modeNoneSwitchesButtonsAndViewMenusOff() {
        // A mixed starting state: Print1 on and Archive1 off must come through unchanged, while
        // sbt1 on must be forced off.
        const CommandStates current{{"Delete1", true},      {"Archive1", false},  {"Search1", true},
                                    {"sbt1", true},         {"Revisions1", true}, {"Routing2", true},
                                    {"Annotations1", true}, {"Print1", true}};
        const CommandStates s = EnableToolbarButtons(ExplorerMode::None, current);
        QCOMPARE(s.value("sbt1"), false);
        QCOMPARE(s.value("btnArchive"), false);
        QCOMPARE(s.value("Delete1"), true);
        QCOMPARE(s.value("Archive1"), false);
        QCOMPARE(s.value("Print1"), true);
        // The default of true makes a menu that is absent from the result fail, rather than pass
        // as off.
        for (const char* menu : {"Search1", "Revisions1", "Routing2", "Annotations1"})
            QVERIFY2(!s.value(menu, true), menu);
    }

    // The left page switches off what it has no use for, on top of the mode's table.
    void pageChange_data() {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QStringList>("off");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("Database") << "TabSheetDB" << QStringList{"btnArchive", "Archive1"}
                                  << QStringList{"btnPrint",  "btnEdit",    "btnDelete",
                                                 "btnExport", "btnProcess", "Export1"};
        QTest::newRow("Workflow") << "TabSheetWorkflow" << QStringList{"btnPrint",  "btnEdit",   "btnArchive",
                                                                       "btnDelete", "btnExport", "btnProcess"}
                                  << QStringList{"Export1", "Archive1"};
        // An empty off list means the desktop page switches nothing off; the kept entries prove
        // that.
        QTest::newRow("Desktop") << "TabSheetDesktop" << QStringList{}
                                 << QStringList{"btnArchive", "Archive1", "btnExport"};
    }
    void pageChange() {
        QFETCH(QString, tab);
        QFETCH(QStringList, off);
        QFETCH(QStringList, kept);
        CommandStates s;
        // Everything starts on, so any entry found off afterwards was switched off by the page
        // change itself.
        for (const QString& name : off + kept)
            s[name] = true;
        PageControl1Change(tab, s);
        for (const QString& name : off)
            QVERIFY2(!s.value(name), qPrintable(name));
        for (const QString& name : kept)
            QVERIFY2(s.value(name), qPrintable(name));
    }

    void viewLayouts() {
        QCOMPARE(QString(viewLayout(ExplorerMode::Database).tab), QString("TabSheetDB"));
        QVERIFY(!viewLayout(ExplorerMode::Database).fileMaskBar);
        QCOMPARE(QString(viewLayout(ExplorerMode::Desktop).tab), QString("TabSheetDesktop"));
        QVERIFY(viewLayout(ExplorerMode::Desktop).fileMaskBar);
        QVERIFY(!viewLayout(ExplorerMode::Desktop).annotationButton);
        QCOMPARE(QString(viewLayout(ExplorerMode::Routing).tab), QString("TabSheetWorkflow"));
        QVERIFY(viewLayout(ExplorerMode::Routing).refreshMailbox);
    }

    void checkOperations() {
        QStandardItemModel model;
        // Five checkable rows, rows 0 and 1 checked and rows 2 to 4 not.
        for (int i = 0; i < 5; ++i) {
            auto* item = new QStandardItem(QString::number(i));
            item->setCheckable(true);
            item->setCheckState(i < 2 ? Qt::Checked : Qt::Unchecked);
            model.appendRow(item);
        }
        // The return value is the number of rows checked after the operation: inverting leaves
        // rows 2, 3 and 4 checked.
        QCOMPARE(applyCheckOp(&model, CheckOp::Invert), 3); // five with two checked leaves three
        QCOMPARE(model.item(0)->checkState(), Qt::Unchecked);
        QCOMPARE(model.item(4)->checkState(), Qt::Checked);
        QCOMPARE(applyCheckOp(&model, CheckOp::All), 5);
        QCOMPARE(applyCheckOp(&model, CheckOp::None), 0);
        QCOMPARE(model.item(3)->checkState(), Qt::Unchecked);
        // A null model is accepted and reports zero.
        QCOMPARE(applyCheckOp(nullptr, CheckOp::All), 0);
    }

    void statusLayouts() {
        // Green gives the normal layout with visible panels; red zeroes some widths, and blue must
        // match red exactly.
        const auto normal = statusPanelWidths(Indicator::Green);
        const auto error = statusPanelWidths(Indicator::Red);
        QCOMPARE(normal[0], 120);
        QCOMPARE(normal[6], 250);
        QCOMPARE(error[0], 0);
        QCOMPARE(error[3], 0);
        QCOMPARE(statusPanelWidths(Indicator::Blue), error);
        QCOMPARE(indicatorColor(Indicator::Red), QColor(255, 0, 0));
        QCOMPARE(indicatorColor(Indicator::Green), QColor(0, 255, 0));
    }

    void commandsByGlobalRights_data() {
        QTest::addColumn<int>("rights");
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("remove");
        // Bit 1 carries the create right and bit 2 the delete right, so "both" is 2 | 4 = 6.
        QTest::newRow("create only") << (1 << 1) << true << false;
        QTest::newRow("delete only") << (1 << 2) << false << true;
        QTest::newRow("both") << 6 << true << true;
        QTest::newRow("none") << 0 << false << false;
    }
    void commandsByGlobalRights() {
        QFETCH(int, rights);
        QFETCH(bool, create);
        QFETCH(bool, remove);
        CommandStates s = EnableToolbarButtons(ExplorerMode::Database, {});
        ApplySecurityOnMenus(ExplorerMode::Database, rights, s);
        // All five creation commands follow the create bit together, while sbt3 and Delete1 follow
        // the delete bit.
        for (const char* name : {"New1", "Drawer1", "Folder1", "sbt1", "sbt2"})
            QCOMPARE(s.value(name), create);
        QCOMPARE(s.value("sbt3"), remove);
        QCOMPARE(s.value("Delete1"), remove);
        // Outside the database view the mode alone decides.
        CommandStates desk = EnableToolbarButtons(ExplorerMode::Desktop, {});
        ApplySecurityOnMenus(ExplorerMode::Desktop, rights, desk);
        // The whole map is compared, so the Desktop call must change no entry at all.
        QCOMPARE(desk, EnableToolbarButtons(ExplorerMode::Desktop, {}));
    }

    // The highlighted page's own rights decide Open, Edit Files and History; the tree's menu
    // follows the create right in every view; an empty tree offers the first drawer.
    void commandStates_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("global");
        QTest::addColumn<bool>("treeEmpty");
        // Rights arrive as plain ints; commandStates turns -1 into std::nullopt for the page and
        // converts the mode int back to ExplorerMode.
        QTest::addColumn<int>("pageRights"); // -1: no page highlighted
        QTest::addColumn<QStringList>("on");
        QTest::addColumn<QStringList>("off");
        const int create = 1 << right::CreateFolder;
        const int open = 1 << right::OpenPage;
        const int history = 1 << right::ViewHistory;
        const int db = int(ExplorerMode::Database);
        const int desk = int(ExplorerMode::Desktop);
        // A create right with no highlighted page turns the tree's drawer commands on but leaves
        // History1 off.
        QTest::newRow("no page") << db << create << false << -1 << QStringList{"AddDrawer1", "Drawer1"}
                                 << QStringList{"History1"};
        // No global rights but a page granting open and history: the page's commands come on while
        // the tree's creation commands stay off.
        QTest::newRow("page that may be opened")
            << db << 0 << false << (open | history) << QStringList{"Open1", "btnEdit", "History1"}
            << QStringList{"AddDrawer1", "AddFolder1", "Drawer1"};
        QTest::newRow("page that may only be viewed")
            << db << 0 << false << (1 << right::ViewPage) << QStringList{}
            << QStringList{"Open1", "btnEdit", "History1"};
        QTest::newRow("tree menu on the desktop view")
            << desk << create << false << -1 << QStringList{"AddDrawer1", "AddFolder1"} << QStringList{};
        // Mode None with an empty tree still offers New1, Drawer1 and sbt1 when the create right
        // is held.
        QTest::newRow("empty tree offers the first drawer")
            << int(ExplorerMode::None) << create << true << -1 << QStringList{"New1", "Drawer1", "sbt1"}
            << QStringList{};
        QTest::newRow("empty tree, no create right")
            << int(ExplorerMode::None) << 0 << true << -1 << QStringList{}
            << QStringList{"AddDrawer1", "AddFolder1"};
    }
    void commandStates() {
        QFETCH(int, mode);
        QFETCH(int, global);
        QFETCH(bool, treeEmpty);
        QFETCH(int, pageRights);
        QFETCH(QStringList, on);
        QFETCH(QStringList, off);
        const ExplorerMode m = ExplorerMode(mode);
        // Security is applied to the mode's own table, the same order the main window needs.
        CommandStates states = EnableToolbarButtons(m, {});
        ApplySecurityOnMenus(
            {m, global, true, treeEmpty, pageRights < 0 ? std::nullopt : std::optional<int>(pageRights)},
            states);
        for (const QString& name : on)
            QVERIFY2(states.value(name), qPrintable(name));
        for (const QString& name : off)
            QVERIFY2(!states.value(name, true), qPrintable(name));
    }
};

// Runs under a QCoreApplication, so nothing in these tests may create a widget.
QTEST_GUILESS_MAIN(TstCommands)
#include "tst_commands.moc"
