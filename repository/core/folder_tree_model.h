#pragma once

#include <QHash>
#include <QIcon>
#include <QStandardItemModel>

namespace orvo {

class FolderTree;

// The folder tree as the views show it: one node per shown folder, carrying the folder's ID,
// each level in folder-name order. An edit of a node's name is not taken: it is reported as a
// rename request, and the name changes when the explorer has written it (setFolderName).
class FolderTreeModel : public QStandardItemModel {
    Q_OBJECT
public:
    explicit FolderTreeModel(QObject* parent = nullptr) : QStandardItemModel(parent) {}

    void fill(const FolderTree& tree);
    // Adds a folder below `parentId` (a drawer for 0) in its sorted place; an invalid index when
    // the parent is not shown.
    QModelIndex addFolder(int parentId, int id, const QString& name);
    // Takes the folder's node out with everything below it.
    bool removeFolder(int id);
    // Puts the folder's node, with everything below it, in its sorted place below `newParentId`;
    // false when either is not shown or the new parent lies below the folder.
    bool moveFolder(int id, int newParentId);
    void setFolderName(int id, const QString& name);
    // Whether names can be edited in place.
    void setEditable(bool editable);
    void setFolderIcon(const QIcon& icon) { m_icon = icon; }

    QModelIndex indexOf(int id) const;
    static int folderId(const QModelIndex& index);
    // Names from the drawer down to the node, joined by "/".
    static QString pathOf(QModelIndex index);

    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

Q_SIGNALS:
    void renameRequested(int id, const QString& oldName, const QString& newName);

private:
    QStandardItem* makeNode(int id, const QString& name);
    void forget(QStandardItem* item);

    QHash<int, QStandardItem*> m_items;
    QIcon m_icon;
    bool m_editable = true;
};

} // namespace orvo
