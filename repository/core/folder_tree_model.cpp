/*
 * Mirrors a FolderTree in a QStandardItemModel: one FolderItem per folder, carrying its ID under
 * kIdRole. m_items maps each ID to its item, which the later single-folder edits use. fill copies
 * the already sorted levels. addFolder, moveFolder and setFolderName re-sort only the level they
 * touch, through FolderItem's operator<. setData turns a name edit into renameRequested, and
 * setFolderName applies a name once it has been accepted.
 */
#include "folder_tree_model.h"

#include "folder_tree.h"

namespace orvo {

namespace {
constexpr int kIdRole = Qt::UserRole;

// Orders the nodes of a level the way folder names are compared everywhere.
class FolderItem : public QStandardItem {
public:
    using QStandardItem::QStandardItem;
    // QStandardItem::sortChildren compares items with this operator, so an added, moved or renamed
    // node lands where fill would have put it.
    bool operator<(const QStandardItem& other) const override { return folderNameLess(text(), other.text()); }
};
} // namespace

QStandardItem* FolderTreeModel::makeNode(int id, const QString& name) {
    // A repeated ID replaces the earlier hash entry; the new node takes the current editable
    // setting.
    auto* item = new FolderItem(m_icon, name);
    item->setData(id, kIdRole);
    item->setEditable(m_editable);
    m_items.insert(id, item);
    return item;
}

void FolderTreeModel::fill(const FolderTree& tree) {
    // clear() deletes every item, so m_items is emptied too, and none of the pointers it held is
    // used again.
    clear();
    m_items.clear();
    // Built level by level from the sorted tree: one insert per level.
    struct Pending {
        QStandardItem* parent;
        int row;
    };
    // Each entry pairs a created node with its row index in the tree, whose children are still to
    // be added.
    QVector<Pending> stack;
    QList<QStandardItem*> top;
    for (int r : tree.roots()) {
        QStandardItem* item = makeNode(tree.rows()[r].id, tree.rows()[r].name);
        top.append(item);
        stack.append({item, r});
    }
    invisibleRootItem()->appendRows(top);
    while (!stack.isEmpty()) {
        const Pending p = stack.takeLast();
        QList<QStandardItem*> kids;
        for (int c : tree.children(p.row)) {
            QStandardItem* item = makeNode(tree.rows()[c].id, tree.rows()[c].name);
            kids.append(item);
            stack.append({item, c});
        }
        // The children arrive in the tree's sorted order, so no sortChildren call is needed here.
        p.parent->appendRows(kids);
    }
}

QModelIndex FolderTreeModel::addFolder(int parentId, int id, const QString& name) {
    // A parentId of 0 means a drawer, which goes at the invisible root. An unknown parent gives a
    // null item and an invalid index.
    QStandardItem* parent = parentId == 0 ? invisibleRootItem() : m_items.value(parentId);
    if (!parent)
        return {};
    QStandardItem* item = makeNode(id, name);
    parent->appendRow(item);
    parent->sortChildren(0);
    return item->index();
}

void FolderTreeModel::forget(QStandardItem* item) {
    m_items.remove(item->data(kIdRole).toInt());
    for (int r = 0; r < item->rowCount(); ++r)
        forget(item->child(r));
}

bool FolderTreeModel::removeFolder(int id) {
    QStandardItem* item = m_items.value(id);
    if (!item)
        return false;
    // Called before removeRow, because removeRow deletes the items and their IDs could not be read
    // afterwards.
    forget(item);
    // A drawer has no parent item; it sits directly under the invisible root.
    QStandardItem* parent = item->parent() ? item->parent() : invisibleRootItem();
    parent->removeRow(item->row());
    return true;
}

bool FolderTreeModel::moveFolder(int id, int newParentId) {
    QStandardItem* item = m_items.value(id);
    QStandardItem* target = newParentId == 0 ? invisibleRootItem() : m_items.value(newParentId);
    if (!item || !target || target == item)
        return false;
    // The walk goes up from the target; meeting the item means the target lies inside the item's
    // own subtree.
    for (const QStandardItem* up = target; up; up = up->parent())
        if (up == item)
            return false;
    QStandardItem* parent = item->parent() ? item->parent() : invisibleRootItem();
    // The node travels with everything below it.
    const QList<QStandardItem*> taken = parent->takeRow(item->row());
    target->appendRow(taken);
    target->sortChildren(0);
    return true;
}

void FolderTreeModel::setFolderName(int id, const QString& name) {
    QStandardItem* item = m_items.value(id);
    if (!item)
        return;
    // The renamed node is re-sorted within its level.
    item->setText(name);
    (item->parent() ? item->parent() : invisibleRootItem())->sortChildren(0);
}

void FolderTreeModel::setEditable(bool editable) {
    m_editable = editable;
    for (QStandardItem* item : std::as_const(m_items))
        item->setEditable(editable);
}

QModelIndex FolderTreeModel::indexOf(int id) const {
    const QStandardItem* item = m_items.value(id);
    return item ? item->index() : QModelIndex();
}

// -1 for an invalid index, since 0 is the parent ID used for drawers.
int FolderTreeModel::folderId(const QModelIndex& index) {
    return index.isValid() ? index.data(kIdRole).toInt() : -1;
}

QString FolderTreeModel::pathOf(QModelIndex index) {
    // Built from the display texts, so the result matches FolderTree::path as long as the names
    // agree.
    QStringList parts;
    for (; index.isValid(); index = index.parent())
        parts.prepend(index.data().toString());
    return parts.join('/');
}

bool FolderTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid())
        return QStandardItemModel::setData(index, value, role);
    const QString oldName = index.data().toString();
    const QString newName = value.toString();
    if (newName != oldName)
        Q_EMIT renameRequested(folderId(index), oldName, newName);
    // Returns false, so the view keeps the old name until setFolderName; an unchanged name sends
    // no signal.
    return false;
}

} // namespace orvo
