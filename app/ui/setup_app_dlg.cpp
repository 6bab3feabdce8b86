/*
 * Builds the application setup dialog, fills it from stored settings, and saves the user's choices
 * when OK is clicked. The constructor creates eight tabs and then calls showSettings, which reads
 * the configuration file, the settings table, the trash retention and the capture options into the
 * controls. The sample tree, list and frame keep the chosen fonts and colours in their own font
 * and palette, and chosenSettings reads them back from there. btnOkClick runs its checks in a
 * fixed order and stops at the first failure, leaving the dialog open. It writes only once every
 * check has passed, and calls accept only when every write succeeds.
 */
#include "setup_app_dlg.h"

#include "app_context.h"
#include "capture_options.h"
#include "form_helpers.h"
#include "message_box.h"
#include "message_catalog.h"
#include "ocr_engine.h"
#include "orvo_config.h"
#include "setup_app_checks.h"
#include "setup_capture_tab.h"
#include "trash_purge.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Sets the object name and the tag, then returns the same pointer with its concrete type, so a
// caller can create, name and keep a widget in one expression.
template <class W> W* named(W* widget, const char* name, int tag) {
    widget->setObjectName(QLatin1String(name));
    setTag(widget, tag);
    return widget;
}

// The box always gets an empty QVBoxLayout. Callers add widgets through box->layout(), and the
// trash and plug-in groups cast that layout back to QVBoxLayout to nest rows, which depends on
// this.
QGroupBox* group(QWidget* parent, const char* name, const QString& title, int tag) {
    auto* box = named(new QGroupBox(title, parent), name, tag);
    new QVBoxLayout(box);
    return box;
}

// A number box that accepts what is typed: the check comes at OK, as the user expects.
QLineEdit* numberBox(QWidget* parent, const char* name) {
    auto* edit = named(new QLineEdit(parent), name, 0);
    edit->setMaximumWidth(80);
    return edit;
}

// Changes only the Text role. chosenSettings reads that role back, so the sample's palette is
// where the chosen font colour is kept.
void setTextColor(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}

// Sets both Base and Window so one helper serves all three samples: the tree and list are read
// back through Base, the viewer frame through Window. Auto-fill makes a plain QFrame actually
// paint its Window colour.
void setBackground(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Keeps the fallback's value for any part that is unset. For example, an empty name with size 12
// gives the widget's current family at 12 points, and size 0 keeps the current size.
QFont settingFont(const QString& name, int size, const QFont& fallback) {
    QFont f = fallback;
    if (!name.isEmpty())
        f.setFamily(name);
    if (size > 0)
        f.setPointSize(size);
    return f;
}

} // namespace

// The order matters: m_capture must exist before the loop that adds it as the last tab,
// showSettings can run only after every control exists, and the fixed size is set last, once the
// layout is complete.
TSetupAppDlg::TSetupAppDlg(AppContext& ctx, std::function<void()> dumpGui, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_dumpGui(std::move(dumpGui)) {
    setObjectName("TSetupAppDlg");
    setTag(this, 18000);
    setWindowTitle(tr("Application Setup"));
    m_tabs = named(new QTabWidget(this), "PageControl1", 0);
    m_tabs->setUsesScrollButtons(false); // every tab in sight: the dialog grows to show them all
    m_capture = new SetupCaptureTab;
    // Each tab's caption is the windowTitle its create function gave the page.
    for (QWidget* page : {createApplicationTab(), createFoldersTab(), createFilesTab(), createViewerTab(),
                          createIconsTab(), createJpegTab(), createGuiTab(), static_cast<QWidget*>(m_capture)})
        m_tabs->addTab(page, page->windowTitle());
    // The Icons tab is still built and filled, and its spacing boxes are still checked and saved
    // at OK. It is only hidden from the tab bar.
    m_tabs->setTabVisible(m_tabs->indexOf(findChild<QWidget*>("TabSheetIcons")), false);

    auto* buttons = new QDialogButtonBox(this);
    // OK is connected to btnOkClick instead of the box's accepted signal, so the dialog closes
    // only when btnOkClick reaches accept().
    auto* ok = named(buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole), "btnOk", 18090);
    ok->setDefault(true);
    named(buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole), "btnCancel", 18091);
    connect(ok, &QPushButton::clicked, this, &TSetupAppDlg::btnOkClick);
    // Cancel closes the dialog without writing anything. The language options are written only by
    // btnOkClick.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    showSettings();
    // Fixed to what its texts need, also once they are translated.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget* TSetupAppDlg::createApplicationTab() {
    auto* page = named(new QWidget, "TabSheetApplication", 18001);
    page->setWindowTitle(tr("Application"));
    auto* layout = new QVBoxLayout(page);
    QGroupBox* status = group(page, "gbStatusBar", tr("Status Bar"), 18002);
    cbShowStatusBar = named(new QCheckBox(tr("Show &Status Bar"), status), "cbShowStatusBar", 18003);
    cbLowCase = named(new QCheckBox(tr("Show File Path in &Lower Case Letters"), status), "cbLowCase", 18004);
    status->layout()->addWidget(cbShowStatusBar);
    status->layout()->addWidget(cbLowCase);
    QGroupBox* size = group(page, "gbWindowSize", tr("Window Size"), 18005);
    rbMaximize = named(new QRadioButton(tr("Ma&ximize"), size), "rbMaximize", 18006);
    rbSaveOnExit = named(new QRadioButton(tr("Sa&ve On Exit"), size), "rbSaveOnExit", 18007);
    size->layout()->addWidget(rbMaximize);
    size->layout()->addWidget(rbSaveOnExit);
    QGroupBox* confirm = group(page, "gbConfirmation", tr("Confirmation"), 18008);
    cbConfirmDelete = named(new QCheckBox(tr("Confirm &Delete"), confirm), "cbConfirmDelete", 18009);
    cbConfirmDrawerDelete =
        named(new QCheckBox(tr("Confirm Dra&wer Delete"), confirm), "cbConfirmDrawerDelete", 18010);
    // Hidden, but showSettings and chosenSettings still read and write this box, so the stored
    // value is carried through unchanged.
    cbConfirmDrawerDelete->hide();
    confirm->layout()->addWidget(cbConfirmDelete);
    confirm->layout()->addWidget(cbConfirmDrawerDelete);
    QGroupBox* hints = group(page, "gbHints", tr("Hints"), 18011);
    cbShowHints = named(new QCheckBox(tr("Show &Hints"), hints), "cbShowHints", 18012);
    hints->layout()->addWidget(cbShowHints);
    // The hints group is hidden the same way, and ShowHints still round-trips through its check
    // box.
    hints->hide();
    // The groups appear on the page in the order of this list. The trash and plug-in groups come
    // from their own helpers.
    for (QWidget* w : {status, size, confirm, hints, createTrashGroup(page), createPluginsGroup(page)})
        layout->addWidget(w);
    layout->addStretch();
    return page;
}

QGroupBox* TSetupAppDlg::createTrashGroup(QWidget* page) {
    QGroupBox* box = group(page, "gbTrash", tr("Trash"), 31020);
    edtTrashDays = numberBox(box, "edtTrashDays");
    auto* row = new QHBoxLayout;
    row->addWidget(taggedLabel(box, "lblTrashDays", tr("Keep deleted pages and folders for (&days):"), 31021,
                               edtTrashDays));
    row->addWidget(edtTrashDays);
    row->addStretch();
    auto* note = named(new QLabel(tr("0: deletions are final. One value for the whole database."), box),
                       "lblTrashNote", 31022);
    note->setWordWrap(true);
    // This cast depends on group() having given the box a QVBoxLayout.
    static_cast<QVBoxLayout*>(box->layout())->addLayout(row);
    box->layout()->addWidget(note);
    // One value for every workstation and user: only an administrator sets it.
    if (!m_ctx.user.admin) {
        // The box is made read-only rather than disabled, so the value stays visible. btnOkClick
        // checks and writes it only for administrators.
        edtTrashDays->setReadOnly(true);
        edtTrashDays->setToolTip(GetResString(422));
    }
    return box;
}

QGroupBox* TSetupAppDlg::createPluginsGroup(QWidget* page) {
    QGroupBox* box = group(page, "gbPlugins", tr("Plug-ins"), 30330);
    edtPluginDir = named(new QLineEdit(box), "edtPluginDir", 0);
    edtPluginDir->setMinimumWidth(240);
    auto* browse = named(new QPushButton(tr("&Browse ..."), box), "btnPluginDir", 30332);
    auto* row = new QHBoxLayout;
    row->addWidget(taggedLabel(box, "lblPluginDir", tr("Plug-in &directory:"), 30331, edtPluginDir));
    row->addWidget(edtPluginDir, 1);
    row->addWidget(browse);
    auto* note =
        named(new QLabel(tr("Plug-ins (*.vtx) in this directory are loaded at the next start."), box),
              "lblPluginNote", 30333);
    note->setWordWrap(true);
    static_cast<QVBoxLayout*>(box->layout())->addLayout(row);
    box->layout()->addWidget(note);
    // The folder dialog opens at the current text. Cancelling returns an empty string, which
    // leaves the box unchanged. The box shows native separators, while btnOkClick saves the path
    // in cleanPath form.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString dir =
            QFileDialog::getExistingDirectory(this, tr("Plug-in directory"), edtPluginDir->text());
        if (!dir.isEmpty())
            edtPluginDir->setText(QDir::toNativeSeparators(dir));
    });
    return box;
}

// A small sample tree shows the folder panel's font, colours, edit mode and expansion while the
// user changes them.
QWidget* TSetupAppDlg::createFoldersTab() {
    auto* page = named(new QWidget, "TabSheetFolders", 18020);
    page->setWindowTitle(tr("Folders Panel"));
    auto* layout = new QHBoxLayout(page);
    tvSample = named(new QTreeWidget(page), "tvSample", 0);
    tvSample->setHeaderHidden(true);
    auto* drawer = new QTreeWidgetItem(tvSample, {GetResString(34)});
    // Builds a chain three levels deep: the drawer, its child with " 1", and that child's child
    // with " 2".
    new QTreeWidgetItem(new QTreeWidgetItem(drawer, {GetResString(34) + " 1"}), {GetResString(34) + " 2"});
    layout->addWidget(tvSample, 1);
    auto* controls = new QVBoxLayout;
    auto* font = named(new QPushButton(tr("&Font ..."), page), "btnDFont", 18022);
    auto* fontColor = named(new QPushButton(tr("Font &Color ..."), page), "btnDFontColor", 18029);
    auto* bg = named(new QPushButton(tr("&Background Color ..."), page), "btnDBGColor", 18023);
    rbDSingle = named(new QRadioButton(tr("Open Folders With &Single Click"), page), "rbDSingle", 18024);
    rbDDouble = named(new QRadioButton(tr("Open Folders With &Double Click"), page), "rbDDouble", 18025);
    cbDEdit = named(new QCheckBox(tr("Enable &Editing "), page), "cbDEdit", 18026);
    cbDExpand = named(new QCheckBox(tr("Expand Folders &Tree"), page), "cbDExpand", 18027);
    cbDEmpty = named(new QCheckBox(tr("Show E&mpty Drawers"), page), "cbDEmpty", 18028);
    cbDEmpty->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{font, fontColor, bg, rbDSingle, rbDDouble, cbDEdit,
                                                      cbDExpand, cbDEmpty})
        controls->addWidget(w);
    controls->addStretch();
    layout->addLayout(controls);
    // The font and colour buttons change the sample itself. No separate value is kept, because
    // chosenSettings reads the sample back.
    connect(font, &QPushButton::clicked, this, [this] { chooseFont(tvSample); });
    connect(fontColor, &QPushButton::clicked, this, [this] { chooseColor(tvSample, QPalette::Text); });
    connect(bg, &QPushButton::clicked, this, [this] { chooseColor(tvSample, QPalette::Base); });
    connect(cbDEdit, &QCheckBox::toggled, this, [this](bool on) {
        // As in the explorer's tree: F2 edits a name, a click on the highlighted folder does not.
        tvSample->setEditTriggers(on ? QAbstractItemView::EditKeyPressed : QAbstractItemView::NoEditTriggers);
    });
    // The sample follows the Expand option at once, and so does the state set by showSettings.
    connect(cbDExpand, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            tvSample->expandAll();
        else
            tvSample->collapseAll();
    });
    return page;
}

// The Files panel sample works like the folder tree on the previous tab, but it is an icon-mode
// list holding a single item.
QWidget* TSetupAppDlg::createFilesTab() {
    auto* page = named(new QWidget, "TabSheetFiles", 18030);
    page->setWindowTitle(tr("Files Panel"));
    auto* layout = new QHBoxLayout(page);
    lvSample = named(new QListWidget(page), "lvSample", 0);
    lvSample->setViewMode(QListView::IconMode);
    auto* item = new QListWidgetItem(style()->standardIcon(QStyle::SP_FileIcon), GetResString(34), lvSample);
    // The item is made editable so that the triggers set by cbFEdit have something to act on in
    // the sample.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    layout->addWidget(lvSample, 1);
    auto* controls = new QVBoxLayout;
    auto* font = named(new QPushButton(tr("&Font ..."), page), "btnFFont", 18032);
    auto* fontColor = named(new QPushButton(tr("Font &Color ..."), page), "btnFFontColor", 18042);
    auto* bg = named(new QPushButton(tr("&Background Color ..."), page), "btnFBGColor", 18033);
    rbFSingle = named(new QRadioButton(tr("Open File With &Single Click"), page), "rbFSingle", 18034);
    rbFDouble = named(new QRadioButton(tr("Open File With &Double Click"), page), "rbFDouble", 18035);
    cbFEdit = named(new QCheckBox(tr("Enable &Editing "), page), "cbFEdit", 18036);
    cbFShowText = named(new QCheckBox(tr("Show &Icon Text"), page), "cbFShowText", 18037);
    // Show Icon Text and the Icon Size group are hidden, but their values still round-trip through
    // showSettings and chosenSettings.
    cbFShowText->hide();
    QGroupBox* size = group(page, "gbIconSize", tr("Icon Size"), 18038);
    rbLarge = named(new QRadioButton(tr("Large"), size), "rbLarge", 18039);
    rbMedium = named(new QRadioButton(tr("Medium"), size), "rbMedium", 18040);
    rbSmall = named(new QRadioButton(tr("Small"), size), "rbSmall", 18041);
    for (QWidget* w : {rbLarge, rbMedium, rbSmall})
        size->layout()->addWidget(w);
    size->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{font, fontColor, bg, rbFSingle, rbFDouble, cbFEdit,
                                                      cbFShowText, size})
        controls->addWidget(w);
    controls->addStretch();
    layout->addLayout(controls);
    connect(font, &QPushButton::clicked, this, [this] { chooseFont(lvSample); });
    connect(fontColor, &QPushButton::clicked, this, [this] { chooseColor(lvSample, QPalette::Text); });
    connect(bg, &QPushButton::clicked, this, [this] { chooseColor(lvSample, QPalette::Base); });
    connect(cbFEdit, &QCheckBox::toggled, this, [this](bool on) {
        // Unlike the tree, the list also starts editing when an already selected item is clicked.
        lvSample->setEditTriggers(on ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
    });
    // This relies on the single item created above being at row 0.
    connect(cbFShowText, &QCheckBox::toggled, this,
            [this](bool on) { lvSample->item(0)->setText(on ? GetResString(34) : QString()); });
    return page;
}

QWidget* TSetupAppDlg::createViewerTab() {
    auto* page = named(new QWidget, "TabSheetViewer", 18050);
    page->setWindowTitle(tr("Viewer"));
    auto* layout = new QVBoxLayout(page);
    pnlViewerSample = named(new QFrame(page), "pnlViewerSample", 0);
    pnlViewerSample->setFrameShape(QFrame::StyledPanel);
    pnlViewerSample->setMinimumHeight(80);
    auto* bg = named(new QPushButton(tr("&Background Color ..."), page), "btnVBGColor", 18052);
    connect(bg, &QPushButton::clicked, this, [this] { chooseColor(pnlViewerSample, QPalette::Window); });
    QGroupBox* zoom = named(new QGroupBox(tr("Max / Min Zoom"), page), "gbZoom", 18053);
    auto* form = new QGridLayout(zoom);
    edtMinZoom = numberBox(zoom, "edtMinZoom");
    edtMaxZoom = numberBox(zoom, "edtMaxZoom");
    edtDefZoom = numberBox(zoom, "edtDefZoom");
    // Each row of the table gives a label, a box and a fixed range text. The range label tags are
    // 18057 plus the row number: 18057, 18058 and 18059.
    const struct {
        const char* label;
        const char* caption;
        int tag;
        QLineEdit* edit;
        const char* rangeName;
        const char* range;
    } rows[] = {{"lblMinZoom", "Minimum Zoom", 18054, edtMinZoom, "lblMinRange", "(5-100)"},
                {"lblMaxZoom", "Maximum Zoom", 18055, edtMaxZoom, "lblMaxRange", "(200-1000)"},
                {"lblDefZoom", "Default Zoom ", 18056, edtDefZoom, "lblDefRange", "(100)"}};
    int row = 0;
    for (const auto& r : rows) {
        form->addWidget(taggedLabel(zoom, r.label, tr(r.caption), r.tag, r.edit), row, 0);
        form->addWidget(r.edit, row, 1);
        form->addWidget(named(new QLabel(QLatin1String(r.range), zoom), r.rangeName, 18057 + row), row, 2);
        ++row;
    }
    layout->addWidget(pnlViewerSample, 1);
    // AlignLeading keeps the button at its natural width at the leading edge instead of stretching
    // it across the page.
    layout->addWidget(bg, 0, Qt::AlignLeading);
    layout->addWidget(zoom);
    return page;
}

QWidget* TSetupAppDlg::createIconsTab() {
    auto* page = named(new QWidget, "TabSheetIcons", 18060);
    page->setWindowTitle(tr("Icons"));
    auto* layout = new QVBoxLayout(page);
    edtIVS1 = numberBox(page, "edtIVS1");
    edtIHS1 = numberBox(page, "edtIHS1");
    edtIVS2 = numberBox(page, "edtIVS2");
    edtIHS2 = numberBox(page, "edtIHS2");
    // Each group's label tags follow its own tag: the startup labels get 18062 and 18063, the exit
    // labels 18065 and 18066.
    const struct {
        const char* name;
        const char* title;
        int tag;
        QLineEdit* vertical;
        QLineEdit* horizontal;
    } groups[] = {{"gbOnStartup", "On Startup", 18061, edtIVS1, edtIHS1},
                  {"gbOnExit", "On Exit", 18064, edtIVS2, edtIHS2}};
    for (const auto& g : groups) {
        auto* box = named(new QGroupBox(tr(g.title), page), g.name, g.tag);
        auto* form = new QFormLayout(box);
        form->addRow(taggedLabel(box, "lblVertical", tr("Vertical"), g.tag + 1, g.vertical), g.vertical);
        form->addRow(taggedLabel(box, "lblHorizontal", tr("Horizontal"), g.tag + 2, g.horizontal),
                     g.horizontal);
        layout->addWidget(box);
    }
    auto* size = named(new QGroupBox(tr("Icon Size"), page), "gbISize", 18067);
    cbIconSize = named(new QComboBox(size), "cbIconSize", 0);
    // Combo indices 0 to 2 stand for ISize 1 to 3. showSettings subtracts 1 and chosenSettings
    // adds 1 back.
    cbIconSize->addItems({"32", "64", "96"});
    (new QVBoxLayout(size))->addWidget(cbIconSize);
    layout->addWidget(size);
    return page;
}

QWidget* TSetupAppDlg::createJpegTab() {
    auto* page = named(new QWidget, "TabSheetJPEG", 18070);
    page->setWindowTitle(tr("JPEG"));
    auto* layout = new QGridLayout(page);
    tbJPEG = named(new QSlider(Qt::Horizontal, page), "tbJPEG", 0);
    // The slider holds its value between 10 and 100, so showSettings' setValue clamps a stored
    // quality outside that range.
    tbJPEG->setRange(10, 100);
    tbJPEG->setTickInterval(5);
    tbJPEG->setTickPosition(QSlider::TicksBelow);
    lblJPEGValue = named(new QLabel(page), "lblJPEGValue", 0);
    // The label follows the slider only when its value actually changes, which is why showSettings
    // also sets the label directly.
    connect(tbJPEG, &QSlider::valueChanged, lblJPEGValue, qOverload<int>(&QLabel::setNum));
    layout->addWidget(taggedLabel(page, "lblJPEG", tr("JPEG Quality"), 18071, tbJPEG), 0, 0, 1, 2);
    layout->addWidget(tbJPEG, 1, 0);
    layout->addWidget(lblJPEGValue, 1, 1);
    layout->addWidget(
        named(new QLabel(tr("High quality images use more disk space."), page), "lblJPEGNote", 18072), 2, 0,
        1, 2);
    // The empty fourth row takes the extra height, so the controls stay at the top.
    layout->setRowStretch(3, 1);
    return page;
}

QWidget* TSetupAppDlg::createGuiTab() {
    auto* page = named(new QWidget, "TabSheetGUI", 18080);
    page->setWindowTitle(tr("GUI"));
    auto* layout = new QVBoxLayout(page);
    QGroupBox* local = group(page, "gbLocalization", tr("Localization"), 18081);
    cbStartLocal =
        named(new QCheckBox(tr("&Start Application Using Local Language"), local), "cbStartLocal", 18082);
    cbFlip = named(new QCheckBox(tr("Flip Controls (Right To Left)"), local), "cbFlip", 18083);
    auto* dump = named(new QPushButton(tr("Dump GUI"), local), "btnDumpGUI", 18084);
    // The button shows only when [DEBUG] DEBUG is 1 and a callback was given. The click handler
    // calls m_dumpGui without a check, relying on a hidden button never being clicked.
    dump->setVisible(configIni().readInteger("DEBUG", "DEBUG", 0) == 1 && m_dumpGui);
    connect(dump, &QPushButton::clicked, this, [this] { m_dumpGui(); });
    for (QWidget* w : std::initializer_list<QWidget*>{cbStartLocal, cbFlip, dump})
        local->layout()->addWidget(w);
    layout->addWidget(local);
    layout->addWidget(createOcrGroup(page));
    layout->addStretch();
    return page;
}

QWidget* TSetupAppDlg::createOcrGroup(QWidget* page) {
    QGroupBox* box = group(page, "gbOcrLanguages", tr("OCR Languages, joined by +"), 18085);
    edtOcrLanguages = named(new QLineEdit(box), "edtOcrLanguages", 0);
    // The installed list is read once, here. btnOkClick uses the same list both for its check and
    // for its message.
    m_ocrInstalled = ocr::installedLanguages();
    // Language codes only, which read the same in every language of the interface.
    auto* installed = named(new QLabel(m_ocrInstalled.join(QStringLiteral("  ")), box), "lblOcrInstalled", 0);
    box->layout()->addWidget(edtOcrLanguages);
    box->layout()->addWidget(installed);
    return box;
}

void TSetupAppDlg::showSettings() {
    const IniFile ini = configIni();
    // START falls back to the box's current state, which is unchecked as created. FLIP falls back
    // to true when the key is missing.
    cbStartLocal->setChecked(ini.readBool("LOCAL", "START", cbStartLocal->isChecked()));
    cbFlip->setChecked(ini.readBool("LOCAL", "FLIP", true));
    edtOcrLanguages->setText(ocr::configuredLanguages());
    edtPluginDir->setText(ini.readString(kPluginsSection, kPluginsDirectory).trimmed());
    // The value read here is kept so that btnOkClick writes the retention only when it changes.
    m_trashDays = trashRetentionDays(m_ctx.db);
    edtTrashDays->setText(QString::number(m_trashDays));
    m_capture->showOptions(readCaptureOptions(ini));
    // If the table cannot be read, the settings already held in the context are used.
    m_settings = GetSetupParameters(m_ctx.workspace.configTablePath()).value_or(m_ctx.settings);
    // An empty table reads as zeros, which no zoom or spacing check accepts, and the spacings sit
    // on a hidden tab: it offers a new installation's values instead, so that its first OK saves.
    if (m_settings == AppSettings::zeroed())
        m_settings = AppSettings();
    const AppSettings& s = m_settings;
    cbShowHints->setChecked(s.ShowHints == 1);
    cbShowStatusBar->setChecked(s.SBShow == 1);
    cbLowCase->setChecked(s.SBLowcase == 1);
    (s.WindowSize == 2 ? rbSaveOnExit : rbMaximize)->setChecked(true);
    cbConfirmDelete->setChecked(s.ConfDelF == 1);
    cbConfirmDrawerDelete->setChecked(s.ConfDelD == 1);
    tvSample->setFont(settingFont(s.DFontName, s.DFontSize, tvSample->font()));
    setTextColor(tvSample, settingColor(s.DFontColor));
    setBackground(tvSample, settingColor(s.DBGColor));
    (s.DOpen == 1 ? rbDSingle : rbDDouble)->setChecked(true);
    cbDEdit->setChecked(s.DEdit == 1);
    cbDExpand->setChecked(s.DExpand == 1);
    // The signals are emitted by hand because setChecked emits toggled only on a change. A value
    // of 0 on a box that starts unchecked would otherwise leave the sample with Qt's default edit
    // triggers.
    Q_EMIT cbDEdit->toggled(cbDEdit->isChecked());
    Q_EMIT cbDExpand->toggled(cbDExpand->isChecked());
    cbDEmpty->setChecked(s.DEmpty == 1);
    lvSample->setFont(settingFont(s.FFontName, s.FFontSize, lvSample->font()));
    setTextColor(lvSample, settingColor(s.FFontColor));
    setBackground(lvSample, settingColor(s.FBGColor));
    (s.FOpen == 1 ? rbFSingle : rbFDouble)->setChecked(true);
    cbFEdit->setChecked(s.FEdit == 1);
    Q_EMIT cbFEdit->toggled(cbFEdit->isChecked());
    cbFShowText->setChecked(s.FShowText == 1);
    Q_EMIT cbFShowText->toggled(cbFShowText->isChecked());
    (s.FUseLarge == 2 ? rbMedium : s.FUseLarge == 3 ? rbSmall : rbLarge)->setChecked(true);
    setBackground(pnlViewerSample, settingColor(s.VBGColor));
    edtMinZoom->setText(QString::number(s.VMinZoom));
    edtMaxZoom->setText(QString::number(s.VMaxZoom));
    edtDefZoom->setText(QString::number(s.VDefZoom));
    edtIVS1->setText(QString::number(s.IVS1));
    edtIHS1->setText(QString::number(s.IHS1));
    edtIVS2->setText(QString::number(s.IVS2));
    edtIHS2->setText(QString::number(s.IHS2));
    // Out-of-range sizes are clamped. For example, ISize 5 gives index 2 and is saved back as 3,
    // while ISize 0 gives index 0 and is saved as 1.
    cbIconSize->setCurrentIndex(qBound(0, s.ISize - 1, 2));
    tbJPEG->setValue(s.JQuality);
    // Setting the label here covers a stored quality equal to the slider's starting value of 10,
    // since setValue then emits nothing and the label would stay blank.
    lblJPEGValue->setNum(tbJPEG->value());
}

AppSettings TSetupAppDlg::chosenSettings() const {
    // Starts from the settings that were read, so fields without a control keep their stored
    // values.
    AppSettings s = m_settings;
    const auto bit = [](const QAbstractButton* b) { return b->isChecked() ? 1 : 0; };
    s.ShowHints = bit(cbShowHints);
    s.SBShow = bit(cbShowStatusBar);
    s.SBLowcase = bit(cbLowCase);
    s.WindowSize = rbSaveOnExit->isChecked() ? 2 : 1;
    s.ConfDelF = bit(cbConfirmDelete);
    s.ConfDelD = bit(cbConfirmDrawerDelete);
    // The family name is cut to 64 characters.
    s.DFontName = tvSample->font().family().left(64);
    // pointSize is -1 for a font sized in pixels. settingFont ignores sizes of zero or less when
    // the value is shown again.
    s.DFontSize = tvSample->font().pointSize();
    s.DFontColor = colorSetting(tvSample->palette().color(QPalette::Text));
    s.DBGColor = colorSetting(tvSample->palette().color(QPalette::Base));
    s.DOpen = bit(rbDSingle);
    s.DEdit = bit(cbDEdit);
    s.DExpand = bit(cbDExpand);
    s.DEmpty = bit(cbDEmpty);
    s.FFontName = lvSample->font().family().left(64);
    s.FFontSize = lvSample->font().pointSize();
    s.FFontColor = colorSetting(lvSample->palette().color(QPalette::Text));
    s.FBGColor = colorSetting(lvSample->palette().color(QPalette::Base));
    s.FOpen = bit(rbFSingle);
    s.FEdit = bit(cbFEdit);
    s.FShowText = bit(cbFShowText);
    s.FUseLarge = rbMedium->isChecked() ? 2 : rbSmall->isChecked() ? 3 : 1;
    s.VBGColor = colorSetting(pnlViewerSample->palette().color(QPalette::Window));
    // These dereferences need each box to parse. btnOkClick calls this only after checkSetupBoxes
    // has accepted all seven texts.
    s.VMinZoom = *setupNumber(edtMinZoom->text());
    s.VMaxZoom = *setupNumber(edtMaxZoom->text());
    s.VDefZoom = *setupNumber(edtDefZoom->text());
    s.IVS1 = *setupNumber(edtIVS1->text());
    s.IHS1 = *setupNumber(edtIHS1->text());
    s.IVS2 = *setupNumber(edtIVS2->text());
    s.IHS2 = *setupNumber(edtIHS2->text());
    s.ISize = cbIconSize->currentIndex() + 1;
    s.JQuality = tbJPEG->value();
    return s;
}

void TSetupAppDlg::btnOkClick() {
    // The language options are kept even when the checks below refuse the rest.
    IniFile ini = configIni();
    ini.writeBool("LOCAL", "START", cbStartLocal->isChecked());
    ini.writeBool("LOCAL", "FLIP", cbFlip->isChecked());
    m_ctx.startInSecondLanguage = cbStartLocal->isChecked();
    m_ctx.flip = cbFlip->isChecked();
    // Three zoom texts and four spacing texts are checked. A spacing error can point to boxes on
    // the hidden Icons tab.
    switch (checkSetupBoxes({edtMinZoom->text(), edtMaxZoom->text(), edtDefZoom->text()},
                            {edtIVS1->text(), edtIHS1->text(), edtIVS2->text(), edtIHS2->text()})) {
    case SetupProblem::Zoom:
        OrvoMessageBox(this, 6, QMessageBox::Critical);
        return;
    case SetupProblem::Spacing:
        OrvoMessageBox(this, 7, QMessageBox::Critical);
        return;
    case SetupProblem::None:
        break;
    }
    const QString pluginDir = edtPluginDir->text().trimmed();
    if (!pluginDirectoryUsable(pluginDir)) {
        catalogDetailBox(this, 265, pluginDir, QMessageBox::Critical);
        // Switches to the tab that holds the plug-in box so that setting the focus there takes
        // effect.
        m_tabs->setCurrentWidget(findChild<QWidget*>("TabSheetApplication"));
        edtPluginDir->setFocus();
        return;
    }
    // Without the OCR program nothing can be checked, and nothing is read either: the value is
    // kept for when it is installed.
    const QString ocrLanguages = edtOcrLanguages->text().simplified();
    // If no languages are installed, the check is skipped. Otherwise at least one of the typed
    // languages must be usable.
    if (!m_ocrInstalled.isEmpty() && ocr::usableLanguages(ocrLanguages, m_ocrInstalled).isEmpty()) {
        catalogDetailBox(this, 156, m_ocrInstalled.join(QStringLiteral("  ")), QMessageBox::Critical);
        edtOcrLanguages->setFocus();
        return;
    }
    // A nonzero result is the catalog message number. The capture tab is shown and its faulty
    // control focused before the message appears.
    if (const int problem = m_capture->problem()) {
        m_tabs->setCurrentWidget(m_capture);
        m_capture->focusProblem();
        catalogMessageBox(this, problem, QMessageBox::Critical);
        return;
    }
    const std::optional<int> trashDays = setupNumber(edtTrashDays->text());
    // Non-administrators skip this check because their box is read-only and its value is never
    // written.
    if (m_ctx.user.admin && !(trashDays && isTrashRetention(*trashDays))) {
        m_tabs->setCurrentWidget(findChild<QWidget*>("TabSheetApplication"));
        edtTrashDays->setFocus();
        catalogMessageBox(this, 421, QMessageBox::Critical);
        return;
    }
    // Both results are gathered before anything is written. If the table write fails, nothing
    // after it is written.
    const CaptureOptions capture = m_capture->chosenOptions();
    const AppSettings chosen = chosenSettings();
    QString error;
    if (!SetSetupParameters(m_ctx.workspace.configTablePath(), chosen, &error)) {
        catalogDetailBox(this, 130, error, QMessageBox::Critical);
        return;
    }
    // A fresh IniFile is opened here, after the language keys were written through the earlier
    // one.
    IniFile config = configIni();
    if (!ocr::setConfiguredLanguages(ocrLanguages) ||
        !config.writeString(kPluginsSection, kPluginsDirectory, QDir::cleanPath(pluginDir)) ||
        !writeCaptureOptions(config, capture)) {
        // The message names the configuration file's path as the detail.
        catalogDetailBox(this, 130, configIni().path(), QMessageBox::Critical);
        return;
    }
    // The retention is written only by an administrator and only when it changed. The dereference
    // relies on the check above, which passed for administrators.
    if (m_ctx.user.admin && *trashDays != m_trashDays && !setTrashRetentionDays(m_ctx.db, *trashDays)) {
        catalogDetailBox(this, 130, GetResString(423), QMessageBox::Critical);
        return;
    }
    // The context takes the new settings only after every write has succeeded.
    m_ctx.settings = chosen;
    accept();
}

void TSetupAppDlg::chooseFont(QWidget* sample) {
    bool ok = false;
    // If the font dialog is cancelled, the sample's font is left unchanged.
    const QFont font = QFontDialog::getFont(&ok, sample->font(), this);
    if (ok)
        sample->setFont(font);
}

void TSetupAppDlg::chooseColor(QWidget* sample, QPalette::ColorRole role) {
    const QColor colour = QColorDialog::getColor(sample->palette().color(role), this);
    // A cancelled colour dialog returns an invalid colour, which leaves the sample unchanged.
    if (!colour.isValid())
        return;
    // Any role other than Text goes to setBackground, so passing Window for the viewer sample also
    // sets its Base.
    if (role == QPalette::Text)
        setTextColor(sample, colour);
    else
        setBackground(sample, colour);
}

} // namespace orvo
