/*
 * The main window holds a stack on the left, either the Database page (folder tree above file
 * list) or the Desktop browser, and a ViewerPane on the right. openDirectory opens a
 * PublicationBrowser and fills the tree. A change of the tree's current node loads that folder's
 * pages into m_pages and the list, row for row. A change of the current row maps that row to its
 * page file, and ShowDocument either hands the file to the viewer or says why it cannot be shown.
 * Files clicked in the Desktop browser take the same ShowDocument path.
 */
#include "vt_viewer_main.h"

#include "about_box.h"
#include "desktop_browser.h"
#include "folder_tree_model.h"
#include "form_helpers.h"
#include "help_window.h"
#include "theme_icons.h"
#include "viewer_pane.h"
#include "viewer_types.h"

#include <QAction>
#include <QApplication>
#include <QActionGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

// Used for the warnings logged when a publication is refused or a folder's pages cannot be read.
Q_LOGGING_CATEGORY(lcViewerMain, "orvo.cdvwr")

namespace orvo::cdvwr {

namespace {
const QString kCaption = QStringLiteral("Orvo Viewer");
} // namespace

TVTViewerMain::TVTViewerMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName("TVTViewerMain");
    // Fixed English texts: nothing of this program is translated.
    setTag(this, 0);
    setWindowTitle(kCaption);

    m_database = new QWidget(this);
    m_database->setObjectName("Database");
    m_tree = tagged(new QTreeView(m_database), 0);
    m_tree->setObjectName("tvDatabase");
    // The model is owned by the tree and made read-only, matching the tree's NoEditTriggers below.
    m_treeModel = new FolderTreeModel(m_tree);
    m_treeModel->setEditable(false);
    m_treeModel->setFolderIcon(folderIcon());
    m_treeModel->setHorizontalHeaderLabels({QStringLiteral("Folders")});
    m_tree->setModel(m_treeModel);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* filesHeader = tagged(new QLabel(QStringLiteral("Files"), m_database), 0);
    filesHeader->setObjectName("lblFiles");
    m_files = tagged(new QListWidget(m_database), 0);
    m_files->setObjectName("lbFiles");
    auto* filesPanel = new QWidget(m_database);
    auto* filesLayout = new QVBoxLayout(filesPanel);
    filesLayout->setContentsMargins(0, 0, 0, 0);
    filesLayout->setSpacing(2);
    filesLayout->addWidget(filesHeader);
    filesLayout->addWidget(m_files);
    auto* databaseSplit = new QSplitter(Qt::Vertical, m_database);
    databaseSplit->addWidget(m_tree);
    databaseSplit->addWidget(filesPanel);
    auto* databaseLayout = new QVBoxLayout(m_database);
    databaseLayout->setContentsMargins(0, 0, 0, 0);
    databaseLayout->addWidget(databaseSplit);

    // The Desktop view opens at the home directory, the local counterpart of a drive's root.
    m_desktop = new DesktopBrowser(QDir::homePath(), this);
    m_left = new QStackedWidget(this);
    m_left->setObjectName("PageControl1");
    m_left->addWidget(m_database);
    m_left->addWidget(m_desktop);

    m_viewer = new ViewerPane(this);
    m_viewer->setTypeLists(viewerTypeLists());
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_left);
    split->addWidget(m_viewer);
    // The viewer takes all extra width; the split starts at 260 and 700 pixels.
    split->setStretchFactor(1, 1);
    split->setSizes({260, 700});
    setCentralWidget(split);

    m_status = tagged(new QLabel(this), 0);
    m_status->setObjectName("lblStatus");
    m_status->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(m_status, 1);
    // Only Indicator::Red turns the status red; any other indicator shows plain text.
    connect(m_viewer, &ViewerPane::statusMessage, this, [this](const QString& text, Indicator indicator) {
        setStatus(text, indicator == Indicator::Red);
    });

    buildMenu();
    // Bound to the selection model's currentChanged, so keyboard moves load pages too, not just
    // clicks. It must come after setModel, which creates that selection model.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TVTViewerMain::tvDatabaseClick);
    // currentRowChanged also fires when a row is set from code, as the test does.
    connect(m_files, &QListWidget::currentRowChanged, this, &TVTViewerMain::lbFilesClick);
    connect(m_desktop, &DesktopBrowser::fileClicked, this, &TVTViewerMain::PTxShList1Click);
    resize(1000, 700);
}

void TVTViewerMain::buildMenu() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName("File1");
    QAction* open =
        file->addAction(QStringLiteral("&Open Directory"), this, &TVTViewerMain::OpenDirectory1Click);
    open->setObjectName("OpenDirectory1");
    open->setShortcut(QKeySequence::Open);
    QAction* exit = file->addAction(QStringLiteral("&Exit"), this, &QWidget::close);
    exit->setObjectName("Exit1");
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName("View1");
    m_viewDatabase = view->addAction(QStringLiteral("&Database"), this, &TVTViewerMain::Database1Click);
    m_viewDatabase->setObjectName("Database1");
    m_viewDesktop = view->addAction(QStringLiteral("Des&ktop"), this, &TVTViewerMain::Desktop1Click);
    m_viewDesktop->setObjectName("Desktop1");
    auto* views = new QActionGroup(this);
    // An action group is exclusive by default, so checking one view unchecks the other.
    for (QAction* a : {m_viewDatabase, m_viewDesktop}) {
        a->setCheckable(true);
        views->addAction(a);
    }
    m_viewDatabase->setChecked(true);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName("Help1");
    QAction* contents = help->addAction(QStringLiteral("&Contents"), this,
                                        [this] { showHelpWindow(this, helpPageFor(this)); });
    contents->setObjectName("Contents1");
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    // F1 opens the help from the dialogs too.
    QApplication::instance()->installEventFilter(new HelpKey(this));
    QAction* about = help->addAction(QStringLiteral("&About ..."), this, &TVTViewerMain::About1Click);
    about->setObjectName("About1");
    for (QObject* o :
         {static_cast<QObject*>(file), static_cast<QObject*>(view), static_cast<QObject*>(help),
          static_cast<QObject*>(open), static_cast<QObject*>(exit), static_cast<QObject*>(m_viewDatabase),
          static_cast<QObject*>(m_viewDesktop), static_cast<QObject*>(about), static_cast<QObject*>(contents)})
        setTag(o, 0);
}

void TVTViewerMain::setStatus(const QString& text, bool failure) {
    m_status->setText(text);
    // An empty style sheet restores the normal colour.
    m_status->setStyleSheet(failure ? QStringLiteral("color: red") : QString());
}

void TVTViewerMain::OpenDirectory1Click() {
    m_viewer->showEmpty();
    // The dialog starts in the open publication's directory, else in the home directory.
    const QString start = m_publication.isOpen() ? m_publication.directory() : QDir::homePath();
    const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Open Directory"), start);
    // Cancelling gives an empty string and changes nothing.
    if (!dir.isEmpty())
        openDirectory(dir);
}

bool TVTViewerMain::openDirectory(const QString& dir) {
    // The viewer is cleared before opening, even if the directory is then refused.
    m_viewer->showEmpty();
    QString error;
    {
        // The inner block limits the wait cursor to the opening, so the warning below appears
        // after it ends.
        WaitCursor wait;
        if (!m_publication.open(dir, &error)) {
            qCWarning(lcViewerMain).noquote() << "publication refused:" << error;
        } else {
            // For example "Orvo Viewer - /media/cd", with the platform's separators.
            setWindowTitle(kCaption + QStringLiteral(" - ") + QDir::toNativeSeparators(dir));
            setStatus(QString(), false);
            FillTree();
            return true;
        }
    }
    QMessageBox::warning(this, kCaption,
                         QStringLiteral("%1 holds no publication that can be shown.\n\n%2")
                             .arg(QDir::toNativeSeparators(dir), error));
    return false;
}

void TVTViewerMain::FillTree() {
    m_files->clear();
    m_pages.clear();
    // 0 marks no folder chosen; the file list and m_pages are emptied to match.
    m_currentFolder = 0;
    m_treeModel->fill(m_publication.tree());
    m_treeModel->setHorizontalHeaderLabels({QStringLiteral("Folders")});
    // All levels are expanded, so even the deepest folders are visible at once.
    m_tree->expandAll();
}

void TVTViewerMain::tvDatabaseClick() {
    m_viewer->showEmpty();
    const QModelIndex node = m_tree->currentIndex();
    // There is no current node after the tree is refilled; the viewer has already been emptied.
    if (!node.isValid())
        return;
    m_currentFolder = FolderTreeModel::folderId(node);
    CollectPages(m_currentFolder);
}

void TVTViewerMain::CollectPages(int folderId) {
    QList<publication::PageRecord> pages;
    QString error;
    // On failure the list is still rebuilt from whatever pages holds, so the last folder's rows do
    // not linger, and the status turns red.
    if (!m_publication.pages(folderId, &pages, &error)) {
        qCWarning(lcViewerMain).noquote() << "pages of folder" << folderId << "cannot be read:" << error;
        setStatus(QStringLiteral("The pages of this folder cannot be read: %1").arg(error), true);
    }
    // The list is rebuilt before the rows are known, so no row of the last folder is shown meanwhile.
    const QSignalBlocker quiet(m_files);
    m_files->clear();
    m_pages = pages;
    for (const publication::PageRecord& page : std::as_const(m_pages))
        m_files->addItem(page.name);
    // No row is current after a fill, so nothing is shown until one is picked. The signal is still
    // blocked here, so this does not reach lbFilesClick.
    m_files->setCurrentRow(-1);
}

void TVTViewerMain::lbFilesClick() {
    const int row = m_files->currentRow();
    // Row -1 follows a clear; the upper bound keeps the row inside m_pages.
    if (row < 0 || row >= m_pages.size()) {
        m_viewer->showEmpty();
        return;
    }
    // The page record is turned into the path of its file inside the publication.
    ShowDocument(m_publication.pageFile(m_pages.at(row)));
}

void TVTViewerMain::ShowDocument(const QString& path) {
    const QFileInfo info(path);
    // Only an existing file of a type with no viewer is refused here; any other path goes on to
    // the viewer pane. "notes" gets the no-extension text, and "a.xyz" gets "...ending in .xyz".
    if (info.isFile() && viewerDocumentType(path) == DocumentType::Unknown) {
        m_viewer->showProblem(
            info.suffix().isEmpty()
                ? QStringLiteral("%1 cannot be shown: a file without extension has no viewer here.")
                      .arg(info.fileName())
                : QStringLiteral("%1 cannot be shown: there is no viewer here for files ending in .%2.")
                      .arg(info.fileName(), info.suffix()));
        // The path is shown in the normal colour, as the message already explains the problem.
        setStatus(QDir::toNativeSeparators(path), false);
        return;
    }
    m_viewer->showDocument(path);
}

// Every view switch empties the viewer. The check mark is also set here, so the menu stays right
// when this is called from code.
void TVTViewerMain::Database1Click() {
    m_viewer->showEmpty();
    m_left->setCurrentWidget(m_database);
    m_viewDatabase->setChecked(true);
}

void TVTViewerMain::Desktop1Click() {
    m_viewer->showEmpty();
    m_left->setCurrentWidget(m_desktop);
    m_viewDesktop->setChecked(true);
}

void TVTViewerMain::About1Click() {
    // Modal and on the stack, so the box is destroyed once exec() returns.
    TAboutBox box(this);
    box.exec();
}

void TVTViewerMain::PTxShList1Click(const QString& path) {
    // An empty path is ignored.
    if (!path.isEmpty())
        ShowDocument(path);
}

} // namespace orvo::cdvwr
