/*
 * The administrator's publishing window lets the user pick folders from the database tree, add
 * exclusion conditions and set a JPEG quality, then publish into a directory. FormShow must run
 * first: it prepares the configuration, logs on, opens the database, writes the logon audit record
 * and fills the tree. Every edit goes into m_selection, and the folder and condition lists are
 * redrawn from it after each change. A publication runs through one PublishWorker, created on the
 * first run and reused. Its progress and finished signals drive the Progress page, and setEditable
 * locks the editing controls from the start of a run until showResult.
 */
#include "cd_publisher.h"

#include "about_box.h"
#include "app_context.h"
#include "form_helpers.h"
#include "help_window.h"
#include "logon_dlg.h"
#include "message_box.h"
#include "orvo_config.h"
#include "publish_worker.h"
#include "startup.h"
#include "theme_icons.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Every control of this window shows fixed English texts: none is translated.
template <class T> T* control(T* widget, const char* name) {
    // Names the widget and hands it back through tagged with tag 0, so a control can be built,
    // named and stored in one expression.
    widget->setObjectName(name);
    return tagged(widget, 0);
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    return control(new QPushButton(caption, parent), name);
}

} // namespace

// The whole form is built here, but the tree stays empty until FormShow has logged on and called
// FillTree.
TCDPublisher::TCDPublisher(AppContext& ctx, QWidget* parent) : QMainWindow(parent), m_ctx(ctx) {
    setObjectName("TCDPublisher");
    setTag(this, 0);
    setWindowTitle("CD Publisher");
    buildForm();
}

TCDPublisher::~TCDPublisher() = default;

// The Folders and Progress pages are kept in members because DOExport switches to the Progress
// page.
void TCDPublisher::buildForm() {
    auto* split = new QSplitter(this);
    tvDatabase = control(new QTreeWidget(split), "tvDatabase");
    tvDatabase->setHeaderLabel("Folders");
    pcMain = control(new QTabWidget(split), "pcMain");
    tsFolders = buildFoldersPage();
    pcMain->addTab(tsFolders, "Folders");
    pcMain->addTab(buildExcludePage(), "Exclude");
    pcMain->addTab(buildOptionsPage(), "Options");
    tsProgress = buildProgressPage();
    pcMain->addTab(tsProgress, "Progress");
    // Index 1 is the tab widget, so extra width goes to the tabs while the tree keeps its default
    // stretch of 0.
    split->setStretchFactor(1, 1);
    setCentralWidget(split);
    // Only names and tags the status bar; the returned pointer is not kept.
    control(statusBar(), "StatusBar1");

    QMenu* file = menuBar()->addMenu("&File");
    // Export1 is kept so that setEditable can disable publishing while a run is going.
    Export1 = control(file->addAction("&Publish CD"), "Export1");
    connect(Export1, &QAction::triggered, this, &TCDPublisher::Export1Click);
    QAction* exit = control(file->addAction("E&xit"), "Exit1");
    exit->setShortcut(QKeySequence("Ctrl+X"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    QMenu* help = menuBar()->addMenu("&Help");
    QAction* contents = control(help->addAction("&Contents"), "Contents1");
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    // The help page is looked up each time the action fires, not once when the menu is built.
    connect(contents, &QAction::triggered, this, [this] { showHelpWindow(this, helpPageFor(this)); });
    // F1 opens the help from the dialogs too.
    QApplication::instance()->installEventFilter(new HelpKey(this));
    connect(control(help->addAction("&About ..."), "About1"), &QAction::triggered, this,
            &TCDPublisher::About1Click);
    resize(760, 480);
}

// The three buttons change m_selection, never the list directly; showFolders redraws the list from
// it afterwards.
QWidget* TCDPublisher::buildFoldersPage() {
    auto* page = control(new QWidget, "tsFolders");
    auto* layout = new QVBoxLayout(page);
    lbFolders = control(new QListWidget(page), "lbFolders");
    layout->addWidget(lbFolders);
    btnAddFolder = button(page, "btnAddFolder", "Add Selected Folder");
    btnAddAllFolders = button(page, "btnAddAllFolders", "Add Selected Folder and Sub Folders");
    btnRemoveFolder = button(page, "btnRemoveFolder", "Remove Selected Folder");
    for (QPushButton* b : {btnAddFolder, btnAddAllFolders, btnRemoveFolder})
        layout->addWidget(b);
    connect(btnAddFolder, &QPushButton::clicked, this, &TCDPublisher::btnAddFolderClick);
    connect(btnAddAllFolders, &QPushButton::clicked, this, &TCDPublisher::btnAddAllFoldersClick);
    connect(btnRemoveFolder, &QPushButton::clicked, this, &TCDPublisher::btnRemoveFolderClick);
    return page;
}

// Each edit is followed by its caption on one row, so the page reads "Exclude Documents
// Containing" [text] "in Keywords" and [text] "in Description".
QWidget* TCDPublisher::buildExcludePage() {
    auto* page = control(new QWidget, "tsExclude");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(control(new QLabel("Exclude Documents Containing ", page), "lblExclude"));
    edtKeyword = control(new QLineEdit(page), "edtKeyword");
    edtDesc = control(new QLineEdit(page), "edtDesc");
    for (auto [edit, caption] :
         {std::pair{edtKeyword, "in Keywords"}, std::pair{edtDesc, "in Description"}}) {
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(tagged(new QLabel(caption, page), 0));
        layout->addLayout(row);
    }
    btnAddCond = button(page, "btnAddCond", "Add Condition");
    layout->addWidget(btnAddCond);
    lbExclude = control(new QListWidget(page), "lbExclude");
    layout->addWidget(lbExclude);
    btnRemCond = button(page, "btnRemCond", "Remove Selected Condition");
    layout->addWidget(btnRemCond);
    connect(btnAddCond, &QPushButton::clicked, this, &TCDPublisher::btnAddCondClick);
    connect(btnRemCond, &QPushButton::clicked, this, &TCDPublisher::btnRemCondClick);
    return page;
}

// The end labels "10%" and "90%" are fixed text and do not follow the range constants if those
// change.
QWidget* TCDPublisher::buildOptionsPage() {
    auto* page = control(new QWidget, "tsOptions");
    auto* layout = new QVBoxLayout(page);
    auto* group = control(new QGroupBox("JPEG Quality", page), "gbQuality");
    auto* grid = new QGridLayout(group);
    TrackBar1 = control(new QSlider(Qt::Horizontal, group), "TrackBar1");
    TrackBar1->setRange(PublicationSelection::kMinQuality, PublicationSelection::kMaxQuality);
    TrackBar1->setSingleStep(PublicationSelection::kQualityStep);
    TrackBar1->setPageStep(PublicationSelection::kQualityStep);
    TrackBar1->setTickInterval(PublicationSelection::kQualityStep);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    grid->addWidget(tagged(new QLabel("10%", group), 0), 0, 0);
    grid->addWidget(TrackBar1, 0, 1);
    grid->addWidget(tagged(new QLabel("90%", group), 0), 0, 2);
    grid->addWidget(tagged(new QLabel("Small File", group), 0), 1, 0);
    lblCurrQuality = control(new QLabel(group), "lblCurrQuality");
    lblCurrQuality->setAlignment(Qt::AlignCenter);
    grid->addWidget(lblCurrQuality, 1, 1);
    grid->addWidget(tagged(new QLabel("High Quality", group), 0), 1, 2);
    layout->addWidget(group);
    layout->addStretch();
    // The handler is connected before the value is set so that setValue can update the label and
    // the selection.
    connect(TrackBar1, &QSlider::valueChanged, this, &TCDPublisher::TrackBar1Change);
    TrackBar1->setValue(m_selection.quality());
    // setValue emits nothing when the value does not change; e.g. if the stored quality equalled
    // the range minimum, where the slider already sits, only this explicit call would fill
    // lblCurrQuality.
    TrackBar1Change(TrackBar1->value());
    return page;
}

// btnCancel stays hidden until DOExport shows it, and showResult hides it again.
QWidget* TCDPublisher::buildProgressPage() {
    auto* page = control(new QWidget, "tsProgress");
    auto* layout = new QVBoxLayout(page);
    lblProgress = control(new QLabel(page), "lblProgress");
    pbFolders = control(new QProgressBar(page), "pbFolders");
    pbDocuments = control(new QProgressBar(page), "pbDocuments");
    btnCancel = button(page, "btnCancel", "&Cancel");
    btnCancel->hide();
    lbFailed = control(new QListWidget(page), "lbFailed");
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblProgress, pbFolders, pbDocuments, btnCancel, lbFailed})
        layout->addWidget(w);
    connect(btnCancel, &QPushButton::clicked, this, &TCDPublisher::btnCancelClick);
    return page;
}

// The inner block ends the IniFile's life before the logon dialog runs.
bool TCDPublisher::FormShow() {
    {
        IniFile ini = configIni();
        prepareConfiguration(m_ctx, ini);
    }
    // Only the Administrators audience is offered; a cancelled logon returns false before the
    // database is touched.
    TLogonDlg logon(m_ctx, this, LogonAudience::Administrators);
    if (logon.exec() != QDialog::Accepted)
        return false;
    m_ctx.user = logon.user();
    // Trimmed once here, so the audit user set below and every later reader of m_ctx.user get the
    // name without surrounding spaces.
    m_ctx.user.name = m_ctx.user.name.trimmed();
    QString error;
    // The progress callback ignores its argument; on failure error holds the reason shown to the
    // user.
    if (!openDatabase(
            m_ctx, configIni(), [](int) {}, &error)) {
        textMessageBox(this, "The database could not be opened: " + error, QMessageBox::Critical);
        return false;
    }
    // The audit user and the Logon record are written only once the database is open.
    m_ctx.audit.setUser(m_ctx.user.id, m_ctx.user.name);
    m_ctx.audit.AppendAuditRecord(audit::Logon);
    FillTree();
    return true;
}

// Rebuilds m_tree even when the read fails, so after the warning the tree shows whatever rows
// loadFolders returned.
void TCDPublisher::FillTree() {
    bool read = false;
    m_tree = FolderTree::build(FolderTree::loadFolders(m_ctx.db, &read));
    if (!read)
        textMessageBox(this, "The folders could not be read.", QMessageBox::Warning);
    tvDatabase->clear();
    addTreeLevel(nullptr, m_tree.roots());
    tvDatabase->expandAll();
}

// rows are indexes into m_tree.rows(), not folder IDs; each item carries its folder's ID under
// Qt::UserRole for currentFolderId. The recursion goes as deep as the folder tree.
void TCDPublisher::addTreeLevel(QTreeWidgetItem* parent, const QVector<int>& rows) {
    // Built once on the first call and shared by every item; a selected item shows the open-folder
    // picture.
    static const QIcon icon = [] {
        QIcon i;
        i.addPixmap(themeIcon("folder", "F").pixmap(16, 16), QIcon::Normal);
        i.addPixmap(themeIcon("folder-open", "F").pixmap(16, 16), QIcon::Selected);
        return i;
    }();
    for (int row : rows) {
        const FolderRow& f = m_tree.rows().at(row);
        // A null parent makes the item top-level in tvDatabase.
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvDatabase);
        item->setText(0, f.name);
        item->setData(0, Qt::UserRole, f.id);
        item->setIcon(0, icon);
        addTreeLevel(item, m_tree.children(row));
    }
}

int TCDPublisher::currentFolderId() const {
    const QTreeWidgetItem* item = tvDatabase->currentItem();
    // 0 when no tree item is current.
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

void TCDPublisher::showFolders(int select) {
    lbFolders->clear();
    // The folder's path of names; its ID stays with the entry.
    for (const SelectedFolder& f : m_selection.folders()) {
        auto* item = new QListWidgetItem(f.path, lbFolders);
        item->setData(Qt::UserRole, f.folderId);
    }
    // A row of -1 leaves no entry current.
    lbFolders->setCurrentRow(select);
}

void TCDPublisher::btnAddFolderClick() {
    // The new entry is selected by taking it to be the last one in the selection's folder list.
    if (m_selection.addFolder(m_tree, currentFolderId()))
        showFolders(int(m_selection.folders().size()) - 1);
}

void TCDPublisher::btnAddAllFoldersClick() {
    const int id = currentFolderId();
    // The result of addSubTree is not checked; the list is redrawn in any case and keeps the same
    // row index, which may now hold another folder.
    m_selection.addSubTree(m_tree, id);
    showFolders(lbFolders->currentRow());
    // The tree's selection ends on the last folder below the chosen one.
    QTreeWidgetItem* item = tvDatabase->currentItem();
    // Keeps descending through each last child, e.g. A with children B and C, where C has child D,
    // ends on D; an item without children stays current.
    while (item && item->childCount() > 0)
        item = item->child(item->childCount() - 1);
    if (item)
        tvDatabase->setCurrentItem(item);
}

void TCDPublisher::btnRemoveFolderClick() {
    const int row = lbFolders->currentRow();
    if (row < 0)
        return;
    // removeFolder returns the row to select next in the redrawn list.
    showFolders(m_selection.removeFolder(row));
}

void TCDPublisher::btnAddCondClick() {
    // Both texts go to addConditions together, and the list is redrawn from the stored conditions
    // with no row current.
    m_selection.addConditions(edtKeyword->text(), edtDesc->text());
    lbExclude->clear();
    lbExclude->addItems(m_selection.conditions());
}

void TCDPublisher::btnRemCondClick() {
    const int row = lbExclude->currentRow();
    if (row < 0)
        return;
    // The row to select next comes from removeCondition, since clearing the list drops the current
    // row.
    const int next = m_selection.removeCondition(row);
    lbExclude->clear();
    lbExclude->addItems(m_selection.conditions());
    lbExclude->setCurrentRow(next);
}

// If setQuality stores a value other than the one given, setting the slider to it re-enters this
// slot with the stored value. That second call finds the two equal and stops, so the recursion
// ends after one level.
void TCDPublisher::TrackBar1Change(int value) {
    m_selection.setQuality(value);
    // The slider rests on the steps alone.
    if (TrackBar1->value() != m_selection.quality())
        TrackBar1->setValue(m_selection.quality());
    lblCurrQuality->setText(QString::number(m_selection.quality()) + '%');
}

bool TCDPublisher::isPublishing() const {
    // m_worker is null until the first publication.
    return m_worker && m_worker->isRunning();
}

void TCDPublisher::Export1Click() {
    if (isPublishing())
        return;
    lblProgress->clear();
    // A cancelled directory choice only shows "Finished"; nothing is published.
    const QString target = QFileDialog::getExistingDirectory(this, "Publish CD");
    if (target.isEmpty()) {
        lblProgress->setText("Finished");
        return;
    }
    DOExport(target);
}

void TCDPublisher::DOExport(const QString& target) {
    if (isPublishing())
        return;
    // Created once, so the signals are connected only once; later runs reuse the same worker and
    // its stored context.
    if (!m_worker) {
        m_worker = std::make_unique<PublishWorker>(m_ctx.dbase, m_ctx.prefix, m_ctx.user, m_ctx.workspace);
        connect(m_worker.get(), &PublishWorker::progress, this, &TCDPublisher::showProgress);
        connect(m_worker.get(), &PublishWorker::finished, this, &TCDPublisher::showResult);
    }
    lbFailed->clear();
    lblProgress->clear();
    // At least 1, because a 0..0 range makes QProgressBar show a busy indicator instead of a bar;
    // e.g. no folders gives 0 of 1.
    pbFolders->setRange(0, qMax(1, int(m_selection.folders().size())));
    pbFolders->setValue(0);
    // The document bar stays at 0 of 1 until the first progress report gives the real count.
    pbDocuments->setRange(0, 1);
    pbDocuments->setValue(0);
    btnCancel->show();
    pcMain->setCurrentWidget(tsProgress);
    setEditable(false);
    m_target = target;
    statusBar()->clearMessage();
    // The result of start is not checked; isPublishing was checked above.
    m_worker->start(m_selection, target);
}

void TCDPublisher::showProgress(const PublishProgress& p) {
    // The bars count what is done: the folders before the one being published, and its pages
    // before the one being written.
    pbFolders->setRange(0, qMax(1, p.folders));
    // E.g. folders 4 and folder 2 show 1 of 4; a folder of 0 is clamped to 0 instead of -1.
    pbFolders->setValue(qMax(0, p.folder - 1));
    pbDocuments->setRange(0, qMax(1, p.documents));
    pbDocuments->setValue(qMax(0, p.document - 1));
    lblProgress->setText(p.label);
}

// The editing controls come back in every outcome, and publicationFinished is emitted only after
// the page has been updated.
void TCDPublisher::showResult(const PublishResult& r) {
    btnCancel->hide();
    setEditable(true);
    // A failed run resets both bars and reports the error in the label, the status bar and a
    // message box.
    if (!r.ok) {
        pbFolders->setValue(0);
        pbDocuments->setValue(0);
        lblProgress->setText("Not published");
        statusBar()->showMessage("Not published: " + r.error);
        textMessageBox(this, "The publication could not be written: " + r.error, QMessageBox::Critical);
    } else {
        // A cancelled run leaves the bars where it stopped; a finished one shows all done.
        if (!r.cancelled) {
            pbFolders->setValue(pbFolders->maximum());
            pbDocuments->setValue(pbDocuments->maximum());
        }
        QString label = r.cancelled ? "Canceled ..." : "Finished";
        if (!r.failed.isEmpty())
            label += QStringLiteral(" (%1 document(s) not published)").arg(r.failed.size());
        lblProgress->setText(label);
        lbFailed->addItems(r.failed);
        // m_target is the directory this run wrote to, set in DOExport.
        statusBar()->showMessage(publicationSummary(r, m_target));
    }
    Q_EMIT publicationFinished(r);
}

void TCDPublisher::btnCancelClick() {
    // Only raises the worker's flag; the result still arrives through showResult, with cancelled
    // set.
    if (m_worker)
        m_worker->cancel();
}

void TCDPublisher::setEditable(bool editable) {
    // The selection belongs to the running publication until it ends.
    for (QWidget* w : std::initializer_list<QWidget*>{btnAddFolder, btnAddAllFolders, btnRemoveFolder,
                                                      btnAddCond, btnRemCond, TrackBar1})
        w->setEnabled(editable);
    // Export1 is a QAction, not a QWidget, so it is disabled apart from the list.
    Export1->setEnabled(editable);
}

void TCDPublisher::About1Click() {
    // exec blocks until a click in the box accepts it.
    TAboutBox box(this);
    box.exec();
}

} // namespace orvo
