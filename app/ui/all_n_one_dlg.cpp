/*
 * Builds the explorer widget: a splitter with a stack of three pages (a database page with the
 * folder tree and the page list, a desktop file pane, and a slot for the workflow pane) beside a
 * viewer pane. The constructor wires the panes, the properties dialog and the viewer to the
 * handlers here and keeps splitter widths in the config under "LayOut", which readLayout reads
 * back. FillUserGroupsACLMap must run before FilterTree, because the tree is narrowed with the
 * m_rights it builds. Command states come from ApplySecurityOnMenus using the security as listed,
 * while recheckPage reloads it and drops pages that are gone.
 */
#include "all_n_one_dlg.h"

#include "annotation_tools.h"
#include "app_context.h"
#include "check_selection.h"
#include "command_rights.h"
#include "desktop_pane.h"
#include "folder_pane.h"
#include "folder_tree_model.h"
#include "form_helpers.h"
#include "image_page.h"
#include "message_catalog.h"
#include "page_listing.h"
#include "pages_pane.h"
#include "properties_dlg.h"
#include "viewer_pane.h"

#include <QActionGroup>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>

namespace orvo {

namespace {
// Width in pixels of the page stack when no width is saved, both for the first layout and in
// readLayout.
constexpr int kDefaultLeftPanel = 520;
// Width of the folder tree inside the database page when no width is saved.
constexpr int kDefaultFolderPane = 220;
} // namespace

TAllNOneDlg::TAllNOneDlg(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
    setObjectName("TAllNOneDlg");
    setTag(this, 2000);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName("Splitter1");
    m_pages = new QTabWidget(m_splitter);
    m_pages->setObjectName("PageControl1");
    // The view commands choose the page; the tabs themselves are not for clicking.
    m_pages->tabBar()->hide();
    // The order of this table fixes the page indices used below: 0 is the database page, 1 the
    // desktop page and 2 the workflow page that setWorkflowPane fills.
    const struct {
        const char* name;
        const char* caption;
        int tag;
    } pages[] = {{"TabSheetDB", "Database", 2001},
                 {"TabSheetDesktop", "Desktop Folders", 2002},
                 {"TabSheetWorkflow", "Workflow", 2003}};
    for (const auto& p : pages) {
        auto* page = new QWidget(m_pages);
        page->setObjectName(p.name);
        setTag(page, p.tag);
        auto* layout = new QHBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        m_pages->addTab(page, tr(p.caption));
    }
    // The tree comes first and the list second; the stretch factor on index 1 gives any extra
    // width to the list.
    m_dbSplitter = new QSplitter(Qt::Horizontal, m_pages->widget(0));
    m_dbSplitter->setObjectName("Splitter2");
    m_pages->widget(0)->layout()->addWidget(m_dbSplitter);
    m_tree = new FolderPane(m_dbSplitter);
    m_list = new PagesPane(m_dbSplitter);
    m_dbSplitter->addWidget(m_tree);
    m_dbSplitter->addWidget(m_list);
    m_dbSplitter->setStretchFactor(1, 1);
    connect(m_tree, &FolderPane::folderActivated, this, &TAllNOneDlg::tvDatabaseClick);
    connect(m_tree, &FolderPane::folderRenamed, this, &TAllNOneDlg::tvDatabaseEdited);
    connect(m_list, &PagesPane::pageActivated, this, &TAllNOneDlg::lvDatabaseClick);
    connect(m_list, &PagesPane::mouseReleased, this, &TAllNOneDlg::lvDatabaseMouseUp);
    // Saved on every drag, so the last width survives a restart through readLayout.
    connect(m_dbSplitter, &QSplitter::splitterMoved, this,
            [this] { configIni().writeInteger("LayOut", "dbFolders", m_dbSplitter->sizes().value(0)); });
    m_props = new TPropDlg(m_ctx.db, this);
    connect(m_props, &TPropDlg::folderRenamed, this, [this](int id, const QString& name) {
        // A model of another type is left as it is, and the name shows only after the tree is
        // filled again.
        if (auto* model = qobject_cast<FolderTreeModel*>(m_tree->model()))
            model->setFolderName(id, name);
    });
    // New names show in the list of the open folder; the page on screen stays.
    const auto relist = [this] {
        // -1 means no folder is open (forgetCurrent sets it), so there is nothing to list again.
        if (m_currentFolderId >= 0)
            listFolder(m_currentFolderId);
    };
    connect(m_props, &TPropDlg::pageRenamed, this, relist);
    connect(m_props, &TPropDlg::pageGone, this, [this](int pageId) {
        // A page that is not in the current list gives a negative row and nothing is dropped.
        if (const int row = m_list->entries()->rowOf(pageId); row >= 0)
            dropGonePages({m_list->entries()->page(row)});
    });
    connect(m_props, &TPropDlg::groupChanged, this, relist);
    connect(m_props, &TPropDlg::closed, this, [this] { Q_EMIT propertiesShown(false); });
    // While the dialog is open its commands are off.
    connect(this, &TAllNOneDlg::propertiesShown, this, [this](bool shown) {
        // Properties2 is in the tree menu and Properties3 in the list menu; a name that is not
        // found is skipped.
        for (const char* name : {"Properties2", "Properties3"})
            if (auto* a = findChild<QAction*>(name))
                a->setEnabled(!shown);
    });
    // The tree menu must exist before UpdateAppConfig and ApplySecurityOnMenus, which look up its
    // actions by name.
    createTreeMenu();
    createListMenu();
    connectDragAndDrop();
    installUndoKey();

    // zipFiles1 is the folder that CleanDir empties whenever a folder or a non-archive file is
    // clicked on the desktop page.
    m_desktop = new DesktopPane(QDir::homePath(), m_ctx.workspace.zipFiles1, m_pages->widget(1));
    m_pages->widget(1)->layout()->addWidget(m_desktop);
    connect(m_desktop, &DesktopPane::folderClicked, this, [this] { CleanDir(m_ctx.workspace.zipFiles1); });
    connect(m_desktop, &DesktopPane::fileClicked, this, &TAllNOneDlg::PTxShList1Click);
    // Files inside an archive get the light viewer: no status texts, no conversion copies.
    connect(m_desktop, &DesktopPane::zipEntryClicked, this, [this](const QString& path) {
        // m_viewer is assigned only further down this constructor; the lambda reads it when an
        // entry is clicked, after construction is done.
        if (const auto lists = readDocumentTypeLists(m_ctx.db))
            m_viewer->setTypeLists(*lists);
        m_viewer->viewFile(path);
    });

    m_viewer = new ViewerPane(m_splitter);
    m_viewer->setWorkspace(m_ctx.workspace);
    connect(m_viewer, &ViewerPane::panelText, this, &TAllNOneDlg::panelText);
    connect(m_viewer, &ViewerPane::statusMessage, this, &TAllNOneDlg::statusMessage);
    AnnotationTools* annotations = m_viewer->imagePage()->annotations();
    connect(annotations, &AnnotationTools::saveRequested, this, &TAllNOneDlg::Save1Click);
    connect(annotations, &AnnotationTools::historyRequested, this, &TAllNOneDlg::annotationHistoryRequested);
    m_splitter->addWidget(m_pages);
    m_splitter->addWidget(m_viewer);
    m_splitter->setStretchFactor(1, 1);
    // A first split of 520 to 700 holds until readLayout applies the saved widths.
    m_splitter->setSizes({kDefaultLeftPanel, 700});
    connect(m_splitter, &QSplitter::splitterMoved, this,
            [this] { configIni().writeInteger("LayOut", "LeftPanel", m_splitter->sizes().value(0)); });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
}

void TAllNOneDlg::changeEvent(QEvent* event) {
    // A splitter places its panes anew only when it is resized: after the reading direction
    // changed, the panes change places at once, the folder tree and the page list as well as the
    // viewer beside them.
    if (event->type() == QEvent::LayoutDirectionChange)
        for (QSplitter* splitter : findChildren<QSplitter*>())
            splitter->refresh();
    QWidget::changeEvent(event);
}

void TAllNOneDlg::createTreeMenu() {
    m_treeMenu = new QMenu(this);
    m_treeMenu->setObjectName("tvDBMenu");
    // Adds a named, tagged action to the tree menu and returns it, so a caller can chain more on
    // it, such as the F2 shortcut.
    auto add = [this](const char* name, const QString& text, int tag, auto slot) {
        QAction* a = m_treeMenu->addAction(text, this, slot);
        a->setObjectName(name);
        setTag(a, tag);
        return a;
    };
    add("AddDrawer1", tr("Add &Drawer"), 2010, [this] { CreateNewDrawer(); });
    add("AddFolder1", tr("Add &Folder"), 2011, &TAllNOneDlg::CreateNewFolder);
    // Whether Rename is enabled is set later by UpdateAppConfig from DEdit.
    add("Rename1", tr("&Rename"), 30004, &TAllNOneDlg::RenameFolder1Click)
        ->setShortcut(QKeySequence(Qt::Key_F2));
    m_treeMenu->addSeparator();
    add("ExpandTree1", tr("&Expand Tree"), 2012, &TAllNOneDlg::ExpandTree1Click);
    add("CollapseTree1", tr("&Collapse Tree"), 2013, &TAllNOneDlg::CollapseTree1Click);
    m_treeMenu->addSeparator();
    add("Properties2", tr("&Properties ..."), 2014, &TAllNOneDlg::Properties1Click);
    m_tree->setFolderContextMenu(m_treeMenu);
}

void TAllNOneDlg::createListMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName("lvDBMenu");
    QMenu* style = menu->addMenu(tr("&View Style"));
    style->setObjectName("ViewStyle2");
    auto* group = new QActionGroup(this);
    QVector<QAction*> styles;
    // Report (icons false) starts checked; the flag also indexes styles, so
    // listStyleChanged(false) checks Report at index 0 and true checks Icons at index 1.
    for (const auto& [name, text, tag, icons] : {std::tuple{"Details1", tr("&Report"), 2020, false},
                                                 std::tuple{"Icons1", tr("&Icons"), 2021, true}}) {
        QAction* a = style->addAction(text, this, [this, icons = icons] { Details1Click(icons); });
        a->setObjectName(name);
        setTag(a, tag);
        a->setCheckable(true);
        a->setChecked(!icons);
        group->addAction(a);
        styles.append(a);
    }
    // The View menu and the toolbar choose the style too: the checks follow whichever did.
    connect(this, &TAllNOneDlg::listStyleChanged, this,
            [styles](bool icons) { styles.value(icons)->setChecked(true); });
    menu->addSeparator();
    // The check-box commands are the main window's; the list offers the same ones.
    for (const auto& [name, text, tag, op] :
         {std::tuple{"SelectAll2", tr("&Select All"), 2022, CheckOp::All},
          std::tuple{"DeselectAll2", tr("&Deselect All"), 2023, CheckOp::None},
          std::tuple{"InvertSelection2", tr("&Invert Selection"), 2024, CheckOp::Invert}}) {
        QAction* a = menu->addAction(text, this, [this, op = op] {
            // applyCheckOp returns how many entries the operation touched; panel 3 shows that
            // number followed by resource string 20.
            const int n = applyCheckOp(m_list->entries(), op);
            Q_EMIT panelText(3, QString::number(n) + ' ' + GetResString(20));
        });
        a->setObjectName(name);
        setTag(a, tag);
    }
    menu->addSeparator();
    QAction* props = menu->addAction(tr("&Properties ..."), this, &TAllNOneDlg::Properties1Click);
    props->setObjectName("Properties3");
    setTag(props, 2025);
    // With the custom policy a right click emits customContextMenuRequested; the position is
    // relative to the viewport and is mapped to global coordinates for exec.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& pos) { menu->exec(m_list->viewport()->mapToGlobal(pos)); });
}

void TAllNOneDlg::PTxShList1Click(const QString& path) {
    // An empty green message first clears whatever the status showed before.
    Q_EMIT statusMessage(QString(), Indicator::Green);
    // The comparison ignores case, so "A.ZIP" takes the archive path too.
    if (!path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) {
        CleanDir(m_ctx.workspace.zipFiles1);
        if (const auto lists = readDocumentTypeLists(m_ctx.db))
            m_viewer->setTypeLists(*lists);
        m_viewer->showDocument(path);
        Q_EMIT archiveEnabled(true);
        return;
    }
    // A failed unpack shows resource string 58 in red; the archive command is turned off whether
    // or not the unpack worked.
    if (!m_desktop->UnZip(path))
        Q_EMIT statusMessage(GetResString(58), Indicator::Red);
    Q_EMIT archiveEnabled(false);
}

QStringList TAllNOneDlg::desktopSelection() const {
    return m_desktop->selectedFiles();
}

void TAllNOneDlg::setFileMask(const QString& mask) {
    m_desktop->setFileMask(mask);
}

void TAllNOneDlg::readLayout() {
    const IniFile ini = configIni();
    const int left = ini.readInteger("LayOut", "LeftPanel", kDefaultLeftPanel);
    // The viewer gets at least 400: at a width of 1000 with a saved 520 the sizes are {520, 480},
    // at 800 they are {520, 400}.
    m_splitter->setSizes({left, qMax(400, width() - left)});
    const int folders = ini.readInteger("LayOut", "dbFolders", kDefaultFolderPane);
    // The list gets at least 100: with a left panel of 520 and a saved tree width of 220 the list
    // gets 300, and with a saved width of 500 it gets 100.
    m_dbSplitter->setSizes({folders, qMax(100, left - folders)});
}

void TAllNOneDlg::showExplorer() {
    showTab("TabSheetDB");
    m_viewer->showEmpty();
    // The thumbnail size is read once, at start-up; the other settings again at every change.
    m_list->setTileSize(thumbnailSize(m_ctx.settings.FUseLarge));
    restoreListStyle();
    UpdateAppConfig();
    if (const auto lists = readDocumentTypeLists(m_ctx.db))
        m_viewer->setTypeLists(*lists);
    // The tree itself is filled by the folder filter that the logon applies next.
    m_mode = ExplorerMode::None;
    // The mode is reset before the layout is read and commandsChanged is emitted, so the commands
    // are worked out against an explorer with nothing open.
    readLayout();
    Q_EMIT commandsChanged();
}

void TAllNOneDlg::UpdateAppConfig() {
    // Each of these settings turns its behaviour on only at the value 1; any other value turns it
    // off.
    m_tree->setOpenOnSingleClick(m_ctx.settings.DOpen == 1);
    m_tree->setEditable(m_ctx.settings.DEdit == 1);
    m_treeMenu->findChild<QAction*>("Rename1")->setEnabled(m_ctx.settings.DEdit == 1);
    m_list->setOpenOnSingleClick(m_ctx.settings.FOpen == 1);
    m_list->setEditTriggers(m_ctx.settings.FEdit == 1
                                ? QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked
                                : QAbstractItemView::NoEditTriggers);
    m_list->setTileBackground(settingColor(m_ctx.settings.FBGColor));
    const AppSettings& s = m_ctx.settings;
    // A font is set only when both a name and a positive size are given; otherwise the pane keeps
    // its font. The colours are always applied.
    if (!s.DFontName.isEmpty() && s.DFontSize > 0)
        m_tree->setFont(QFont(s.DFontName, s.DFontSize));
    QPalette palette = m_tree->palette();
    palette.setColor(QPalette::Text, settingColor(s.DFontColor));
    palette.setColor(QPalette::Base, settingColor(s.DBGColor));
    m_tree->setPalette(palette);
    if (!s.FFontName.isEmpty() && s.FFontSize > 0)
        m_list->setFont(QFont(s.FFontName, s.FFontSize));
    QPalette listPalette = m_list->palette();
    listPalette.setColor(QPalette::Text, settingColor(s.FFontColor));
    listPalette.setColor(QPalette::Base, settingColor(s.FBGColor));
    m_list->setPalette(listPalette);
    m_viewer->applySettings(ViewerSettings::from(s));
    // Only expands; a DExpand other than 1 does not collapse a tree that is already open.
    if (s.DExpand == 1)
        m_tree->expandAll();
}

void TAllNOneDlg::FillUserGroupsACLMap() {
    // The rights are rebuilt from the user's groups first, because enableDrags works from them.
    m_rights = RightsMap::FillUserGroupsACLMap(m_ctx.db, m_ctx.user.groups);
    enableDrags();
}

void TAllNOneDlg::FilterTree(int bit) {
    // One query for the group lists of all folders, then the tree is narrowed in memory.
    m_tree->fill(foldersWithRight(m_ctx.db, m_rights, bit));
    if (m_ctx.settings.DExpand == 1)
        m_tree->expandAll();
}

void TAllNOneDlg::RefreshFoldersTree() {
    FilterTree(right::ViewFolder);
}

void TAllNOneDlg::showTab(const QString& name) {
    // When no page has the name the current page stays, but tabShown is still emitted with that
    // name.
    for (int i = 0; i < m_pages->count(); ++i)
        if (m_pages->widget(i)->objectName() == name)
            m_pages->setCurrentIndex(i);
    Q_EMIT tabShown(name);
}

void TAllNOneDlg::setWorkflowPane(QWidget* pane) {
    // Index 2 is the workflow page from the table in the constructor.
    m_pages->widget(2)->layout()->addWidget(pane);
}

QString TAllNOneDlg::activeTab() const {
    return m_pages->currentWidget()->objectName();
}

void TAllNOneDlg::forgetCurrent() {
    // -1 means nothing is open: relist then does nothing, and pictureOnScreen finds no document
    // for the database page.
    m_currentFolderId = -1;
    m_shownDocumentId = -1;
}

// Returns the count from the list or the desktop pane, and -1 on the workflow page, where no
// selection command applies.
int TAllNOneDlg::applySelectionCommand(CheckOp op) {
    const QString tab = activeTab();
    if (tab == QLatin1String("TabSheetDB"))
        return applyCheckOp(m_list->entries(), op);
    if (tab == QLatin1String("TabSheetDesktop"))
        return m_desktop->applySelectionCommand(op);
    return -1;
}

void TAllNOneDlg::ApplySecurityOnMenus(CommandStates& states) const {
    // The page's group list as listed: a refresh of the commands costs no query. The handlers
    // check the rights afresh.
    orvo::ApplySecurityOnMenus({m_mode, m_rights.globalRights(), activeTab() == QLatin1String("TabSheetDB"),
                                m_tree->drawerCount() == 0, highlightedPageRights(),
                                m_ctx.settings.DEdit == 1},
                               states);
    // The two add actions in the tree menu follow the states just computed for them.
    for (const char* name : {"AddDrawer1", "AddFolder1"})
        if (QAction* a = m_treeMenu->findChild<QAction*>(name))
            a->setEnabled(states.value(name));
}

std::optional<int> TAllNOneDlg::highlightedPageRights() const {
    const std::optional<PageRef> page = m_list->selectedPage();
    // With no highlighted page there are no rights to report; otherwise they come from the
    // security the list already holds.
    if (!page)
        return std::nullopt;
    return m_rights.objectRights(page->security);
}

std::optional<int> TAllNOneDlg::recheckHighlightedPage() {
    const std::optional<PageRef> page = m_list->selectedPage();
    return page ? recheckPage(*page) : std::nullopt;
}

// The rights are read from pages after the call, so the reloaded security counts; if the page has
// gone, it is dropped from the list and no rights are returned.
std::optional<int> TAllNOneDlg::recheckPage(const PageRef& page) {
    QVector<PageRef> pages{page};
    const QVector<PageRef> gone = refreshSecurity(m_ctx.db, pages);
    if (!gone.isEmpty()) {
        dropGonePages(gone);
        return std::nullopt;
    }
    return m_rights.objectRights(pages.first().security);
}

void TAllNOneDlg::ExpandTree1Click() {
    // Drawing is held off while every node opens, so the tree repaints once at the end instead of
    // once per node.
    m_tree->setUpdatesEnabled(false);
    m_tree->expandAll();
    m_tree->setUpdatesEnabled(true);
}

void TAllNOneDlg::CollapseTree1Click() {
    m_tree->setUpdatesEnabled(false);
    m_tree->collapseAll();
    m_tree->setUpdatesEnabled(true);
}

// show and raise also bring forward a dialog that is already open; propertiesShown(true) turns off
// both Properties actions until the closed signal sends false.
void TAllNOneDlg::Properties1Click() {
    m_props->show();
    m_props->raise();
    Q_EMIT propertiesShown(true);
}

} // namespace orvo
