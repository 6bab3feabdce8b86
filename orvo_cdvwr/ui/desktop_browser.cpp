/*
 * Pairs a directory-only QFileSystemModel, shown as a tree, with a DirectoryListModel limited to
 * files, shown as a list, in a vertical splitter. A click on a tree node goes through
 * setCurrentDirectory, which repoints the file model and moves the tree's selection to match. A
 * click on a file emits fileClicked with its full path. currentDirectory reads back from the file
 * model.
 */
#include "desktop_browser.h"

#include "directory_list_model.h"
#include "form_helpers.h"

#include <QFileSystemModel>
#include <QListView>
#include <QTreeView>

namespace orvo::cdvwr {

DesktopBrowser::DesktopBrowser(const QString& startDir, QWidget* parent) : QSplitter(Qt::Vertical, parent) {
    setObjectName("Desktop");
    m_dirModel = new QFileSystemModel(this);
    // Drives are included, and the "." and ".." entries are dropped.
    m_dirModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // Rooted at the file system root, so that index(dir) can find any directory passed in.
    m_dirModel->setRootPath(QDir::rootPath());
    m_fileModel = new DirectoryListModel(this);
    m_fileModel->fileSystem()->setFilter(QDir::Files);
    // Nothing here is ever renamed or moved.
    m_dirModel->setReadOnly(true);
    m_fileModel->fileSystem()->setReadOnly(true);

    m_tree = tagged(new QTreeView(this), 0);
    m_tree->setObjectName("PTxShTree1");
    m_tree->setModel(m_dirModel);
    m_tree->setHeaderHidden(true);
    // Column 0 holds the name; the size, type and date columns are hidden.
    for (int c = 1; c < m_dirModel->columnCount(); ++c)
        m_tree->hideColumn(c);
    m_files = tagged(new QListView(this), 0);
    m_files->setObjectName("PTxShList1");
    m_files->setModel(m_fileModel);
    addWidget(m_tree);
    addWidget(m_files);

    connect(m_tree, &QTreeView::clicked, this,
            [this](const QModelIndex& index) { setCurrentDirectory(m_dirModel->filePath(index)); });
    connect(m_files, &QListView::clicked, this,
            [this](const QModelIndex& index) { Q_EMIT fileClicked(m_fileModel->filePath(index)); });
    // Must come after both models and views exist, since it uses both.
    setCurrentDirectory(startDir);
}

void DesktopBrowser::setCurrentDirectory(const QString& dir) {
    m_fileModel->setDirectory(dir);
    // A path the model cannot find gives an invalid index, so the tree marks no node; the file
    // list still follows dir.
    const QModelIndex node = m_dirModel->index(dir);
    m_tree->setCurrentIndex(node);
    m_tree->scrollTo(node);
}

QString DesktopBrowser::currentDirectory() const {
    return m_fileModel->directory();
}

} // namespace orvo::cdvwr
