/*
 * Presents the entries of one directory of an owned QFileSystemModel as a flat, single-column,
 * top-level list. m_root is a persistent index of that directory, and every mapping goes through
 * it: proxy row n is source row n under m_root. The source's insert, remove, data and layout
 * signals are forwarded only when they concern m_root's children and no setDirectory is running.
 * The source's resets are passed on, re-reading the root afterwards.
 */
#include "directory_list_model.h"

#include <QFileSystemModel>

namespace orvo {

DirectoryListModel::DirectoryListModel(QObject* parent)
    : QAbstractProxyModel(parent), m_files(new QFileSystemModel(this)) {
    QAbstractProxyModel::setSourceModel(m_files);
    // Proxy and source rows under the root share numbers, so first and last pass unchanged; begin
    // and end test the same parent, so they always pair.
    connect(m_files, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex& p, int first, int last) {
                if (underRoot(p))
                    beginInsertRows({}, first, last);
            });
    connect(m_files, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& p) {
        if (underRoot(p))
            endInsertRows();
    });
    connect(m_files, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& p, int first, int last) {
                if (underRoot(p))
                    beginRemoveRows({}, first, last);
            });
    connect(m_files, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& p) {
        if (underRoot(p))
            endRemoveRows();
    });
    // Only column 0 exists here, so changes to other source columns collapse onto it.
    connect(m_files, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                if (underRoot(from.parent()))
                    Q_EMIT dataChanged(index(from.row(), 0), index(to.row(), 0), roles);
            });
    // The file system model sorts a directory once it is read: the entries keep their selection.
    connect(m_files, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] {
        // The source reorders a directory after reading it; each proxy persistent index is
        // remembered together with its source index, which the source itself moves.
        Q_EMIT layoutAboutToBeChanged();
        m_layoutProxy = persistentIndexList();
        m_layoutSource.clear();
        for (const QModelIndex& i : std::as_const(m_layoutProxy))
            m_layoutSource << QPersistentModelIndex(mapToSource(i));
    });
    connect(m_files, &QAbstractItemModel::layoutChanged, this, [this] {
        // Example: a selected entry at row 3 sorted to source row 0 maps back to proxy row 0, so
        // the selection follows it.
        QModelIndexList now;
        for (const QPersistentModelIndex& i : std::as_const(m_layoutSource))
            now << mapFromSource(i);
        changePersistentIndexList(m_layoutProxy, now);
        m_layoutProxy.clear();
        m_layoutSource.clear();
        Q_EMIT layoutChanged();
    });
    connect(m_files, &QAbstractItemModel::modelAboutToBeReset, this, &DirectoryListModel::beginResetModel);
    connect(m_files, &QAbstractItemModel::modelReset, this, [this] {
        // The old persistent root is invalid after a reset, so it is looked up again from the root
        // path.
        m_root = m_files->index(m_files->rootPath());
        endResetModel();
    });
}

bool DirectoryListModel::underRoot(const QModelIndex& sourceParent) const {
    // While setDirectory runs, the whole model is being reset, and forwarding inserts inside that
    // reset would nest change notifications.
    return !m_resetting && m_root.isValid() && sourceParent == m_root;
}

void DirectoryListModel::setDirectory(const QString& dir) {
    beginResetModel();
    m_resetting = true;
    // setRootPath returns the directory's index at once; its entries arrive later through
    // rowsInserted.
    m_root = m_files->setRootPath(dir);
    m_resetting = false;
    endResetModel();
}

QString DirectoryListModel::directory() const {
    return m_files->rootPath();
}

QString DirectoryListModel::filePath(const QModelIndex& index) const {
    return m_files->filePath(mapToSource(index));
}

bool DirectoryListModel::isDir(const QModelIndex& index) const {
    return m_files->isDir(mapToSource(index));
}

QModelIndex DirectoryListModel::index(int row, int column, const QModelIndex& parent) const {
    // hasIndex checks against rowCount(parent), which is zero for any valid parent, so only
    // top-level indexes exist.
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex DirectoryListModel::parent(const QModelIndex&) const {
    return {};
}

int DirectoryListModel::rowCount(const QModelIndex& parent) const {
    // Zero rows until a directory has been set.
    return parent.isValid() || !m_root.isValid() ? 0 : m_files->rowCount(m_root);
}

int DirectoryListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

bool DirectoryListModel::hasChildren(const QModelIndex& parent) const {
    return !parent.isValid() && rowCount() > 0;
}

bool DirectoryListModel::canFetchMore(const QModelIndex& parent) const {
    // Lazy loading by a view is passed to the directory's index.
    return !parent.isValid() && m_root.isValid() && m_files->canFetchMore(m_root);
}

void DirectoryListModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid() && m_root.isValid())
        m_files->fetchMore(m_root);
}

QModelIndex DirectoryListModel::mapToSource(const QModelIndex& proxyIndex) const {
    if (!proxyIndex.isValid() || !m_root.isValid())
        return {};
    return m_files->index(proxyIndex.row(), proxyIndex.column(), m_root);
}

QModelIndex DirectoryListModel::mapFromSource(const QModelIndex& sourceIndex) const {
    // Entries deeper than the directory and the source's other columns have no place in the list.
    if (!sourceIndex.isValid() || sourceIndex.column() != 0 || !m_root.isValid() ||
        sourceIndex.parent() != m_root)
        return {};
    return index(sourceIndex.row(), 0);
}

} // namespace orvo
