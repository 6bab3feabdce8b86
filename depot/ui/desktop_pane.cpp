/*
 * Shows a directory tree over the local file system that drives a file list, and a panel listing
 * the files unpacked from a zip archive into zipDir. A click in the tree moves the file list and
 * emits folderClicked. Clicks in the two lists emit the clicked file's full path. The mask and the
 * selection commands act only on the file list. UnZip empties zipDir, extracts into it and
 * refreshes the panel.
 */
#include "desktop_pane.h"

#include "directory_list_model.h"
#include "form_helpers.h"
#include "process_queue.h"
#include "zip_archive.h"

#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace orvo {

DesktopPane::DesktopPane(const QString& startDir, const QString& zipDir, QWidget* parent)
    : QWidget(parent), m_zipDir(zipDir) {
    setObjectName("DesktopPane");
    m_dirModel = new QFileSystemModel(this);
    // The tree lists directories and drives only, without the "." and ".." entries. Rooting the
    // model at the file system root lets every drive be opened.
    m_dirModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_dirModel->setRootPath(QDir::rootPath());
    m_fileModel = new DirectoryListModel(this);
    m_fileModel->fileSystem()->setFilter(QDir::Files);
    // Files that do not match the mask are hidden rather than shown greyed out.
    m_fileModel->fileSystem()->setNameFilterDisables(false);
    m_zipModel = new DirectoryListModel(this);
    m_zipModel->fileSystem()->setFilter(QDir::Files);
    m_zipModel->setDirectory(zipDir);

    m_tree = new QTreeView(this);
    m_tree->setObjectName("PTxShTree1");
    m_tree->setModel(m_dirModel);
    m_tree->setHeaderHidden(true);
    // Every column but the name is hidden.
    for (int c = 1; c < m_dirModel->columnCount(); ++c)
        m_tree->hideColumn(c);
    m_files = new QListView(this);
    m_files->setObjectName("PTxShList1");
    m_files->setModel(m_fileModel);
    m_files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_files->setDragEnabled(true);
    m_zipList = new QListView(this);
    m_zipList->setObjectName("lbZipFiles");
    m_zipList->setModel(m_zipModel);

    auto* zipPanel = new QWidget(this);
    auto* zipLayout = new QVBoxLayout(zipPanel);
    zipLayout->setContentsMargins(0, 0, 0, 0);
    auto* zipLabel = new QLabel(tr("ZIP Files"), zipPanel);
    setTag(zipLabel, 2030);
    zipLayout->addWidget(zipLabel);
    zipLayout->addWidget(m_zipList);

    auto* top = new QSplitter(Qt::Horizontal, this);
    top->addWidget(m_tree);
    top->addWidget(m_files);
    m_zipSplitter = new QSplitter(Qt::Vertical, this);
    m_zipSplitter->setObjectName("ZipSplitter");
    m_zipSplitter->addWidget(top);
    m_zipSplitter->addWidget(zipPanel);
    // The ZIP Files panel starts closed; the user opens it with its splitter.
    m_zipSplitter->setSizes({1, 0});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_zipSplitter);

    connect(m_tree, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        setCurrentDirectory(m_dirModel->filePath(index));
        Q_EMIT folderClicked();
    });
    connect(m_files, &QListView::clicked, this,
            [this](const QModelIndex& index) { Q_EMIT fileClicked(m_fileModel->filePath(index)); });
    connect(m_zipList, &QListView::clicked, this,
            [this](const QModelIndex& index) { Q_EMIT zipEntryClicked(m_zipModel->filePath(index)); });
    // The start directory is applied last, when the tree and list exist, so the tree can select
    // and show it.
    setCurrentDirectory(startDir);
}

void DesktopPane::setCurrentDirectory(const QString& dir) {
    m_fileModel->setDirectory(dir);
    // The tree is moved to match the list, so a directory set from outside is also highlighted
    // there.
    const QModelIndex treeIndex = m_dirModel->index(dir);
    m_tree->setCurrentIndex(treeIndex);
    m_tree->scrollTo(treeIndex);
}

QString DesktopPane::currentDirectory() const {
    return m_fileModel->directory();
}

void DesktopPane::setFileMask(const QString& mask) {
    const QString m = mask.trimmed();
    // A mask like "*.tif;*.jpg" becomes two filters, and empty parts are skipped. An empty mask or
    // "*.*" gives an empty filter list, which lists every file.
    m_fileModel->fileSystem()->setNameFilters(
        m.isEmpty() || m == QLatin1String("*.*") ? QStringList() : m.split(';', Qt::SkipEmptyParts));
}

QStringList DesktopPane::selectedFiles() const {
    QStringList out;
    // A list view selects the name column only; every selected row counts once.
    for (const QModelIndex& i : m_files->selectionModel()->selectedIndexes())
        if (i.column() == 0 && !m_fileModel->isDir(i))
            out << m_fileModel->filePath(i);
    return out;
}

int DesktopPane::applySelectionCommand(CheckOp op) {
    QItemSelectionModel* selection = m_files->selectionModel();
    const int rows = m_fileModel->rowCount();
    // None clears the selection and returns 0. An empty list also returns 0, whatever the command.
    if (op == CheckOp::None || rows == 0) {
        selection->clearSelection();
        return 0;
    }
    // The range covers column 0 of every row, and the Rows flag widens it to whole rows.
    const QItemSelection all(m_fileModel->index(0, 0), m_fileModel->index(rows - 1, 0));
    selection->select(all, (op == CheckOp::All ? QItemSelectionModel::Select : QItemSelectionModel::Toggle) |
                               QItemSelectionModel::Rows);
    // After Toggle the count is taken from the selection. With 5 files and 2 selected, Toggle
    // leaves 3 and returns 3.
    return op == CheckOp::All ? rows : int(selectedFiles().size());
}

bool DesktopPane::UnZip(const QString& archive) {
    if (!archive.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        return false;
    WaitCursor wait;
    // The directory is emptied first, so the panel lists only this archive's files.
    CleanDir(m_zipDir);
    QString error;
    const QStringList written = zip::extractAll(archive, m_zipDir, &error);
    m_zipModel->setDirectory(m_zipDir);
    // True only with no error and at least one file written. The panel is refreshed even when
    // extraction fails.
    return error.isEmpty() && !written.isEmpty();
}

} // namespace orvo
