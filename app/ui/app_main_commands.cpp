// The main window's menus, toolbars, view switch and the commands it carries out itself.
#include "access_alert.h"
#include "all_n_one_dlg.h"
#include "app_context.h"
#include "app_main.h"
#include "check_selection.h"
#include "cpw_dlg.h"
#include "form_helpers.h"
#include "help_pages.h"
#include "image_page.h"
#include "mailbox_pane.h"
#include "message_catalog.h"
#include "rights.h"
#include "splash_screen.h"
#include "status_line.h"
#include "theme_icons.h"
#include "trash_dlg.h"
#include "viewer_pane.h"

#include <QActionGroup>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QShortcut>
#include <QToolBar>
#include <algorithm>

namespace orvo {

// Creates an action owned by the window, names and tags it, and registers it under its name so
// state updates and check marks can find it later. With Cmd::None the action starts disabled and
// has no trigger connection, so the caller must give it its behaviour, as the mirrored buttons do.
QAction* TAppMain::makeAction(const QString& name, const QString& caption, int tag, Cmd cmd) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    setTag(a, tag);
    if (cmd == Cmd::None)
        a->setEnabled(false);
    else
        connect(a, &QAction::triggered, this, [this, cmd] { run(cmd); });
    // QHash::insert replaces the entry, so a second action with the same name hides the first from
    // every lookup.
    m_actions.insert(name, a);
    return a;
}

// Every command is carried out here; a command left out of the switch does not compile.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
void TAppMain::run(Cmd cmd) {
    switch (cmd) {
    case Cmd::None:
        return;
    // New Drawer goes through Drawer1Click, which checks the command state again first, while
    // AddDrawer calls the explorer directly.
    case Cmd::NewDrawer:
        return Drawer1Click();
    case Cmd::AddDrawer:
        return m_explorer->CreateNewDrawer();
    case Cmd::NewFolder:
        return Folder1Click();
    case Cmd::Open:
        return btnEditClick();
    case Cmd::DeletePages:
        return btnDeleteClick();
    case Cmd::DeleteFolder:
        return m_explorer->mnuDeleteClick();
    case Cmd::Export:
        return btnExportClick();
    case Cmd::Archive:
        return btnArchiveClick();
    case Cmd::Process:
        return btnProcessClick();
    case Cmd::Print:
        return btnPrintClick();
    case Cmd::Properties:
        return Properties1Click();
    case Cmd::Exit:
        return MIExitClick();
    case Cmd::Copy:
        return Copy1Click();
    case Cmd::SelectAll:
        return SelectAll1Click();
    case Cmd::DeselectAll:
        return DeselectAll1Click();
    case Cmd::InvertSelection:
        return InvertSelection1Click();
    case Cmd::ViewDatabase:
        return Database2Click();
    case Cmd::ViewDesktop:
        return DesktopFolders1Click();
    case Cmd::ViewRouting:
        return Routing1Click();
    case Cmd::Search:
        return searchCommand();
    case Cmd::CheckOut:
        return CheckOut2Click();
    case Cmd::UndoCheckOut:
        return UndoCheckout1Click();
    case Cmd::CheckIn:
        return CheckIn1Click();
    case Cmd::CheckedDocuments:
        return CheckedoutList1Click();
    case Cmd::GetLatest:
        return GetLatestversion1Click();
    case Cmd::History:
        return History1Click();
    case Cmd::RoutingNew:
        return New1Click();
    case Cmd::RoutingForward:
        return Forward1Click();
    case Cmd::RoutingArchive:
        return Archive2Click();
    case Cmd::RoutingRefresh:
        return Refresh1Click();
    case Cmd::RoutingDelete:
        return Delete2Click();
    case Cmd::Arabic:
        return Arabic1Click();
    case Cmd::English:
        return English1Click();
    case Cmd::SetupApplication:
        return Application1Click();
    case Cmd::ChangePassword:
        return ChangePassword1Click();
    case Cmd::HelpContents:
        return MIHelpContentsClick();
    case Cmd::About:
        return MIAboutClick();
    case Cmd::Scan:
        return btnScanClick();
    case Cmd::Unzip:
        return btnUnzipClick();
    // Both fit commands go to the image page of the viewer; only the FitMode differs.
    case Cmd::FitPage:
        return m_explorer->viewer()->imagePage()->fitPicture(FitMode::Page);
    case Cmd::FitWidth:
        return m_explorer->viewer()->imagePage()->fitPicture(FitMode::Width);
    case Cmd::RenameFolder:
        return m_explorer->RenameFolder1Click();
    // One handler serves both list styles: true asks for thumbnails, false for details.
    case Cmd::ListThumbnails:
        return m_explorer->Details1Click(true);
    case Cmd::ListDetails:
        return m_explorer->Details1Click(false);
    // Copy and Cut share a handler, and the flag selects cut.
    case Cmd::CopyPages:
        return m_explorer->CopyPages1Click(false);
    case Cmd::CutPages:
        return m_explorer->CopyPages1Click(true);
    case Cmd::PastePages:
        return m_explorer->PastePages1Click();
    case Cmd::Trash:
        return Trash1Click();
    }
}
#pragma GCC diagnostic pop

// Builds the menus in the order menuDefs lists them. A parent is looked up among the menus built
// so far, so it must come before its children; a parent name not yet seen gives null, and that
// menu goes on the menu bar instead.
void TAppMain::createMenus() {
    QHash<QString, QMenu*> menus;
    for (const MenuDef& m : menuDefs()) {
        QMenu* parent = m.parent ? menus.value(m.parent) : nullptr;
        QMenu* menu = parent ? parent->addMenu(tr(m.caption)) : menuBar()->addMenu(tr(m.caption));
        menu->setObjectName(m.name);
        // The menu's own action has the same name and tag, so command states and visibility can
        // switch a whole menu like any single item.
        menu->menuAction()->setObjectName(m.name);
        setTag(menu->menuAction(), m.tag);
        menu->menuAction()->setVisible(!m.hidden);
        menus.insert(m.name, menu);
        m_actions.insert(m.name, menu->menuAction());
        // The Search! item sits on the menu bar between View and Revisions.
        if (QLatin1String(m.name) == QLatin1String("View1")) {
            // Items with no menu go on the bar right after View1 is added, which puts them between
            // View and the menu after it.
            for (const MenuItemDef& item : menuItemDefs())
                if (!item.menu)
                    menuBar()->addAction(makeAction(item.name, tr(item.caption), item.tag, item.cmd));
        }
    }
    // A QActionGroup is exclusive by default, so checking one view or one list style unchecks the
    // others in its group.
    auto* views = new QActionGroup(this);
    auto* listStyles = new QActionGroup(this);
    for (const MenuItemDef& item : menuItemDefs()) {
        // Items with no menu were already placed on the bar above.
        if (!item.menu)
            continue;
        QAction* a = makeAction(item.name, tr(item.caption), item.tag, item.cmd);
        // A hidden item with no command gets no key at all. A visible item keeps its key on the
        // action, so the key works only while the action is enabled.
        if (item.shortcut && item.hidden && item.cmd != Cmd::None) {
            // A hidden action is disabled and deaf to its key and to trigger(); the key goes
            // straight to the command, which checks for itself whether it applies.
            auto* key = new QShortcut(QKeySequence(QLatin1String(item.shortcut)), this);
            connect(key, &QShortcut::activated, this, [this, cmd = item.cmd] { run(cmd); });
        } else if (item.shortcut) {
            a->setShortcut(QKeySequence(QLatin1String(item.shortcut)));
        }
        if (item.cmd == Cmd::Trash)
            a->setIcon(themeIcon("user-trash-full", item.caption));
        // Visibility and the starting enabled state come from the table; updateCommands may change
        // the enabled state later.
        a->setVisible(!item.hidden);
        if (item.startsDisabled)
            a->setEnabled(false);
        if (item.cmd == Cmd::ViewDatabase || item.cmd == Cmd::ViewDesktop || item.cmd == Cmd::ViewRouting) {
            a->setCheckable(true);
            views->addAction(a);
        }
        if (item.cmd == Cmd::ListThumbnails || item.cmd == Cmd::ListDetails) {
            a->setCheckable(true);
            // Details starts checked, matching a page list that opens in detail style.
            a->setChecked(item.cmd == Cmd::ListDetails);
            listStyles->addAction(a);
        }
        // The page list's styles and the page clipboard commands form groups of their own.
        if (item.cmd == Cmd::ListThumbnails || item.cmd == Cmd::SelectAll)
            menus.value(item.menu)->addSeparator();
        menus.value(item.menu)->addAction(a);
    }
}

// Builds two command bars side by side, the normal one and its mirrored twin. A break follows, so
// the two mask bars sit on a row of their own. Only one bar of each pair is meant to show at a
// time: the twin is hidden here and the mask bars when they are created.
void TAppMain::createToolbars() {
    m_toolBar1 = addToolBar(tr("Commands"));
    m_toolBar1->setObjectName("ToolBar1");
    m_toolBar3 = addToolBar(tr("Commands"));
    m_toolBar3->setObjectName("ToolBar3");
    addToolBarBreak();
    m_toolBar2 = createMaskBar("ToolBar2", false);
    m_toolBar4 = createMaskBar("ToolBar4", true);
    for (QToolBar* bar : {m_toolBar1, m_toolBar3}) {
        bar->setIconSize(QSize(24, 24));
        bar->setMinimumHeight(38);
        bar->setMovable(false);
    }
    // The mirrored twin holds the same buttons in reverse order, pushed to the right edge.
    auto* spacer = new QWidget(m_toolBar3);
    spacer->setObjectName("ArabicSep");
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar3->addWidget(spacer);
    auto* views1 = new QActionGroup(this);
    auto* views3 = new QActionGroup(this);
    // The button list is fetched once so that the reverse pass walks the same entries as the
    // forward pass.
    const auto buttons = buttonDefs();
    for (const ButtonDef& b : buttons) {
        QAction* a = makeAction(b.name, tr(b.caption), b.tag, b.cmd);
        a->setIcon(themeIcon(b.icon, b.caption));
        a->setToolTip(tr(b.caption));
        a->setStatusTip(tr(b.caption));
        a->setVisible(!b.hidden);
        a->setCheckable(b.checkable);
        // Checkable buttons are the view switches, and they are made exclusive among themselves.
        if (b.checkable)
            views1->addAction(a);
        m_toolBar1->addAction(a);
    }
    // This pass runs after the first so that every twin is already in m_actions under the button's
    // name.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        const ButtonDef& b = *it;
        QAction* twin = m_actions.value(b.name);
        // The twin's name with "A" appended, and a mirrored tag. Cmd::None leaves the action
        // unconnected, because its behaviour comes only from the connections below.
        QAction* a = makeAction(QLatin1String(b.name) + 'A', tr(b.caption), mirroredTag(b.tag), Cmd::None);
        // A mirrored button is its twin's command: it triggers the twin (whatever a plug-in routed
        // the twin to) and is enabled exactly when the twin is.
        a->setProperty("mirrors", QString::fromLatin1(b.name));
        // The starting state is copied once, and the connection keeps it in step after that.
        a->setEnabled(twin->isEnabled());
        connect(twin, &QAction::enabledChanged, a, &QAction::setEnabled);
        connect(a, &QAction::triggered, twin, &QAction::trigger);
        a->setIcon(twin->icon());
        a->setToolTip(tr(b.caption));
        a->setVisible(!b.hidden);
        a->setCheckable(b.checkable);
        if (b.checkable)
            views3->addAction(a);
        m_toolBar3->addAction(a);
    }
    // The list-style buttons come last, after both bars hold their spacer and buttons.
    createListStyleButtons();
    // The mirrored bar stays hidden until the second language is switched on.
    m_toolBar3->hide();
}

void TAppMain::createListStyleButtons() {
    // One button on each toolbar, pressed while the page list shows thumbnails; the mirrored
    // twin sits where the mirrored order puts it, first after the spacer.
    for (QToolBar* bar : {m_toolBar1, m_toolBar3}) {
        // The bar being filled decides the name and tag: btnThumbnailsA with tag 30003 on the
        // mirrored bar, btnThumbnails with tag 30002 on the normal one.
        const bool twin = bar == m_toolBar3;
        auto* a = new QAction(themeIcon("view-list-icons", "Thumbnails"), tr("Thumbnails"), this);
        a->setObjectName(twin ? "btnThumbnailsA" : "btnThumbnails");
        setTag(a, twin ? 30003 : 30002);
        a->setToolTip(tr("Thumbnails"));
        a->setStatusTip(tr("Thumbnails"));
        a->setCheckable(true);
        // A click presses or releases the button; the style then sets every check again.
        connect(a, &QAction::triggered, this,
                [this](bool on) { run(on ? Cmd::ListThumbnails : Cmd::ListDetails); });
        m_actions.insert(a->objectName(), a);
        // On the mirrored bar the first action is the spacer, so inserting before the action at
        // index 1 puts the button right after it. If no such action exists, value(1) gives null
        // and insertAction appends.
        if (twin)
            bar->insertAction(bar->actions().value(1), a);
        else
            bar->addAction(a);
    }
}

// Checking the menu item lets its exclusive group uncheck the other style. Both buttons get the
// same state, since they are not in a group. The four names must already be in m_actions, because
// the results are used without a null check.
void TAppMain::showListStyle(bool thumbnails) {
    m_actions.value(thumbnails ? "Thumbnails1" : "Details2")->setChecked(true);
    for (const char* button : {"btnThumbnails", "btnThumbnailsA"})
        m_actions.value(button)->setChecked(thumbnails);
}

// Builds one File Mask and URL bar. The mirrored bar adds "A" to each widget name and 100 to each
// tag, so the labels' tags 1216 and 1217 become 1316 and 1317.
QToolBar* TAppMain::createMaskBar(const QString& name, bool mirrored) {
    QToolBar* bar = addToolBar(tr("File Mask and URL"));
    bar->setObjectName(name);
    bar->setMovable(false);
    const QString suffix = mirrored ? QStringLiteral("A") : QString();
    const int tagOffset = mirrored ? 100 : 0;
    auto* lblMask = new QLabel(tr("File Mask"), bar);
    lblMask->setObjectName("lblFileMask" + suffix);
    setTag(lblMask, 1216 + tagOffset);
    auto* mask = new QLineEdit(QStringLiteral("*.*"), bar);
    mask->setObjectName("edtFileMask" + suffix);
    mask->setMaximumWidth(160);
    auto* lblUrl = new QLabel(tr("URL"), bar);
    lblUrl->setObjectName("lblURL" + suffix);
    setTag(lblUrl, 1217 + tagOffset);
    auto* url = new QLineEdit(bar);
    url->setObjectName("edtURL" + suffix);
    // Pressing Enter in the mask sends the text to the explorer, if one exists yet. The URL field
    // has no handler here.
    connect(mask, &QLineEdit::returnPressed, this, [this, mask] {
        if (m_explorer)
            m_explorer->setFileMask(mask->text());
    });
    QList<QWidget*> widgets{lblMask, mask, lblUrl, url};
    // Mirrored order: spacer, URL field, URL label, mask field, mask label. The spacer pushes the
    // rest to the right edge.
    if (mirrored) {
        std::reverse(widgets.begin(), widgets.end());
        auto* spacer = new QWidget(bar);
        spacer->setObjectName("ArabicSep2");
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        widgets.prepend(spacer);
    }
    for (QWidget* w : widgets)
        bar->addWidget(w);
    // The bar starts hidden; switchView and the language switch decide which mask bar shows.
    bar->hide();
    return bar;
}

// Names with no registered action are skipped. Mirrored buttons are skipped as well, because the
// enabledChanged connection already makes them follow their twins.
void TAppMain::applyCommandStates(const CommandStates& states) {
    for (auto it = states.begin(); it != states.end(); ++it) {
        QAction* a = m_actions.value(it.key());
        // A mirrored button follows its twin by itself.
        if (a && !a->property("mirrors").isValid())
            a->setEnabled(it.value());
    }
}

void TAppMain::switchView(ExplorerMode mode) {
    // The menu bar is out of reach while the view changes.
    menuBar()->setEnabled(false);
    m_status->clearMessage();
    m_explorer->forgetCurrent();
    m_explorer->viewer()->showEmpty();

    m_explorer->setMode(mode);

    // Maps the mode to its menu item and its toolbar button; any mode other than Desktop or
    // Routing counts as the database view.
    const char* item = mode == ExplorerMode::Desktop   ? "DesktopFolders1"
                       : mode == ExplorerMode::Routing ? "Routing1"
                                                       : "Database2";
    const char* button = mode == ExplorerMode::Desktop   ? "btnExplorer"
                         : mode == ExplorerMode::Routing ? "btnRouting"
                                                         : "btnExplorerDB";
    // Sets all three check marks: the menu item, the normal button and its mirrored twin ("A").
    // Their exclusive groups clear the others.
    m_actions.value(item)->setChecked(true);
    m_actions.value(button)->setChecked(true);
    m_actions.value(QLatin1String(button) + 'A')->setChecked(true);

    const ViewLayout layout = viewLayout(mode);
    // The second language has its own bar, mirrored or not.
    const bool second = secondLanguageActive();
    // When the layout asks for a mask bar, only the one for the current language shows; otherwise
    // both are hidden.
    m_toolBar2->setVisible(layout.fileMaskBar && !second);
    m_toolBar4->setVisible(layout.fileMaskBar && second);
    m_explorer->showTab(layout.tab);
    menuBar()->setEnabled(true);
    // The mode's commands and what the page shown switches off; after the menu bar is back, whose
    // return enables every menu again.
    updateCommands();
}

// Takes a snapshot of every registered action's enabled state. EnableToolbarButtons builds the
// states for the current mode from it, and PageControl1Change and ApplySecurityOnMenus then work
// on those states, in that order, before they are applied.
void TAppMain::updateCommands() {
    CommandStates current;
    for (auto it = m_actions.begin(); it != m_actions.end(); ++it)
        current[it.key()] = it.value()->isEnabled();
    CommandStates states = EnableToolbarButtons(m_explorer->mode(), current);
    PageControl1Change(m_explorer->activeTab(), states);
    m_explorer->ApplySecurityOnMenus(states);
    // In the routing view the document selected in the open message decides History, as the
    // highlighted page does in the database view.
    if (m_explorer->mode() == ExplorerMode::Routing && m_mailbox) {
        const std::optional<int> rights = m_mailbox->selectedDocumentRights();
        states["History1"] = rights && IsBitOn(*rights, right::ViewHistory);
    }
    applyCommandStates(states);
}

// The states are refreshed first so that the check below reflects the current view and selection.
// A hidden shortcut reaches this handler directly, without the action's enabled state acting as a
// gate.
void TAppMain::Drawer1Click() {
    updateCommands();
    if (m_actions.value("Drawer1")->isEnabled())
        m_explorer->CreateNewDrawer();
}

void TAppMain::Folder1Click() {
    m_explorer->CreateNewFolder();
}

void TAppMain::Database2Click() {
    switchView(ExplorerMode::Database);
}
void TAppMain::DesktopFolders1Click() {
    switchView(ExplorerMode::Desktop);
}
void TAppMain::Routing1Click() {
    switchView(ExplorerMode::Routing);
}

// Status panel 3 shows the count followed by resource string 20, for example "4 " and then that
// text.
void TAppMain::reportChecked(int count) {
    m_status->setPanelText(3, QString::number(count) + ' ' + GetResString(20));
}

// A negative count means the command did not apply, and the status panel is then left as it was.
void TAppMain::SelectAll1Click() {
    if (const int n = m_explorer->applySelectionCommand(CheckOp::All); n >= 0)
        reportChecked(n);
}

void TAppMain::DeselectAll1Click() {
    // Deselecting always reports zero, whatever the explorer returns.
    m_explorer->applySelectionCommand(CheckOp::None);
    reportChecked(0);
}

void TAppMain::InvertSelection1Click() {
    if (const int n = m_explorer->applySelectionCommand(CheckOp::Invert); n >= 0)
        reportChecked(n);
}

// The help page is generated under the workspace root in the active language and shown in the
// viewer. A failure is only logged, so the command never throws out to the menu.
void TAppMain::OrvoShowHelp(int number) {
    try {
        m_explorer->viewer()->showHtml(
            writeHelpPage(m_ctx.workspace.root, GetResString(number), secondLanguageActive()));
    } catch (const std::exception& e) {
        qCWarning(lcMain) << "help page not shown:" << e.what();
    }
}

// The alert lists the refused entries of the current queue under the two resource messages. As
// with help pages, a failure is logged and swallowed.
void TAppMain::OrvoShowACLAlert(int messageA, int messageB) {
    try {
        m_explorer->viewer()->showHtml(writeAccessAlert(m_ctx.workspace.root, GetResString(messageA),
                                                        GetResString(messageB), m_queue.refused,
                                                        secondLanguageActive()));
    } catch (const std::exception& e) {
        qCWarning(lcMain) << "access alert not shown:" << e.what();
    }
}

void TAppMain::MIHelpContentsClick() {
    m_explorer->viewer()->showHtml(helpContentsFile(secondLanguageActive()));
}

// Modal: the About splash blocks until the user closes it.
void TAppMain::MIAboutClick() {
    TSplashScreen about(TSplashScreen::Mode::About, this);
    about.exec();
}

void TAppMain::MIExitClick() {
    close();
}

// The dialog gets the explorer's current rights. Each restore reports the folders it touched, so
// the tree and the list update while the dialog stays open.
void TAppMain::Trash1Click() {
    TTrashDlg dlg(m_ctx, m_explorer->rights(), this);
    // What came back shows at once in the tree and in the open folder's list.
    connect(&dlg, &TTrashDlg::restored, this, [this](const QVector<int>& folderIds, const QString& report) {
        m_explorer->showRestored(folderIds);
        m_status->showMessage(report, Indicator::Blue);
    });
    dlg.exec();
}

// Only an accepted dialog shows resource message 240; a cancel leaves the status line as it was.
void TAppMain::ChangePassword1Click() {
    TcpwDlg dlg(m_ctx, this);
    if (dlg.exec() == QDialog::Accepted)
        m_status->showMessage(GetResString(240), Indicator::Blue);
}

} // namespace orvo
