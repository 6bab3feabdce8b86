#pragma once

#include <QAbstractProxyModel>
#include <QPersistentModelIndex>

class QFileSystemModel;

namespace orvo {

// The entries of one directory as a flat list, for a list view. A view given the file system model
// with the directory as its root index shows the same, but tells a screen reader about the model's
// top level instead of the directory (and Qt warns about every cell it cannot find there); through
// this model the screen reader finds exactly the entries shown. The file system model stays
// reachable for its filters and settings.
class DirectoryListModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit DirectoryListModel(QObject* parent = nullptr);

    QFileSystemModel* fileSystem() const { return m_files; }
    void setDirectory(const QString& dir);
    QString directory() const;
    QString filePath(const QModelIndex& index) const;
    bool isDir(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

private:
    bool underRoot(const QModelIndex& sourceParent) const;

    QFileSystemModel* m_files;
    QPersistentModelIndex m_root;
    bool m_resetting = false;
    QModelIndexList m_layoutProxy; // persistent indexes across a new order of the directory
    QList<QPersistentModelIndex> m_layoutSource;
};

} // namespace orvo
