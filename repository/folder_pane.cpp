/*
 * Shows the folder hierarchy as a sorted tree whose nodes carry a folder ID and the name last
 * written to the database, and turns user actions into signals for the explorer. fill and
 * addFolderNode build nodes through makeNode. A user's edit to a node's text returns through
 * itemChanged, where onItemChanged compares it with the stored name and reports a rename. Every
 * change made by the code itself is wrapped in m_quiet so it is never mistaken for a user rename.
 * Drops and the context menu are opt-in through setAcceptsDrops and setFolderContextMenu.
 */
#include "folder_pane.h"

#include "folder_tree.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>

namespace orvo {

namespace {
constexpr int kIdRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1; // the name last written to the database

// Orders the nodes of a level the way folder names are compared everywhere.
class FolderItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override {
        return folderNameLess(text(0), other.text(0));
    }
};
} // namespace

FolderPane::FolderPane(QWidget* parent) : QTreeWidget(parent) {
    setObjectName("tvDatabase");
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(19);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Renaming starts with the edit key or a click on an already selected node, never with a
    // double click, which stays free for opening folders.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    QStyle* st = QApplication::style();
    m_folderIcon = QIcon::fromTheme("folder", st->standardIcon(QStyle::SP_DirClosedIcon));
    const QIcon open = QIcon::fromTheme("folder-open", st->standardIcon(QStyle::SP_DirOpenIcon));
    // The open-folder pixmaps are added for the Selected mode at these sizes, so the selected node
    // shows an open folder and the others a closed one.
    for (int size : {16, 22, 24, 32})
        m_folderIcon.addPixmap(open.pixmap(size), QIcon::Selected);
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
    connect(this, &QTreeWidget::itemChanged, this, &FolderPane::onItemChanged);
}

QTreeWidgetItem* FolderPane::makeNode(int id, const QString& name) {
    auto* item = new FolderItem;
    item->setIcon(0, m_folderIcon);
    item->setData(0, kIdRole, id);
    item->setData(0, kNameRole, name);
    item->setText(0, name);
    Qt::ItemFlags flags = item->flags() | Qt::ItemIsEditable;
    // The flag follows the pane's current setting, so nodes added later obey the last setEditable
    // call.
    item->setFlags(m_editable ? flags : flags & ~Qt::ItemIsEditable);
    return item;
}

void FolderPane::fill(const FolderTree& tree) {
    // m_quiet stays set for the whole rebuild, so text and data written to new nodes are never
    // reported as renames.
    m_quiet = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setUpdatesEnabled(false);
    // Sorting is off while nodes go in, so the tree is not re-sorted after every insert; turning
    // it back on sorts every level once.
    setSortingEnabled(false);
    clear();
    // Built level by level from the sorted tree: one insert per level, one repaint at the end.
    struct Pending {
        QTreeWidgetItem* parent;
        int row;
    };
    QVector<Pending> stack;
    QList<QTreeWidgetItem*> top;
    for (int r : tree.roots()) {
        QTreeWidgetItem* item = makeNode(tree.rows()[r].id, tree.rows()[r].name);
        top.append(item);
        stack.append({item, r});
    }
    addTopLevelItems(top);
    // The stack is worked last in, first out, so the tree fills depth first, and each node
    // receives all its children in one addChildren call.
    while (!stack.isEmpty()) {
        const Pending p = stack.takeLast();
        QList<QTreeWidgetItem*> kids;
        for (int c : tree.children(p.row)) {
            QTreeWidgetItem* item = makeNode(tree.rows()[c].id, tree.rows()[c].name);
            kids.append(item);
            stack.append({item, c});
        }
        p.parent->addChildren(kids);
    }
    setSortingEnabled(true);
    setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    m_quiet = false;
}

QTreeWidgetItem* FolderPane::addFolderNode(QTreeWidgetItem* parent, int id, const QString& name) {
    // The node is set up and inserted quietly, since setting its text would otherwise arrive as a
    // rename.
    m_quiet = true;
    QTreeWidgetItem* item = makeNode(id, name);
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    m_quiet = false;
    return item;
}

QTreeWidgetItem* FolderPane::findFolder(int id) const {
    // Walks every node, top level and nested, in a linear search; the const_cast is needed because
    // the iterator takes a non-const tree.
    for (QTreeWidgetItemIterator it(const_cast<FolderPane*>(this)); *it; ++it)
        if (folderId(*it) == id)
            return *it;
    return nullptr;
}

int FolderPane::folderId(const QTreeWidgetItem* item) {
    // A null item gives -1, the same value selectedFolderId reports when nothing is selected.
    return item ? item->data(0, kIdRole).toInt() : -1;
}

int FolderPane::selectedFolderId() const {
    const auto sel = selectedItems();
    return sel.isEmpty() ? -1 : folderId(sel.first());
}

QString FolderPane::pathOf(const QTreeWidgetItem* item) {
    QStringList parts;
    // Uses each node's displayed text up to the top: node C under B under drawer A gives A/B/C.
    for (; item; item = item->parent())
        parts.prepend(item->text(0));
    return parts.join('/');
}

void FolderPane::setEditable(bool editable) {
    m_editable = editable;
    m_quiet = true;
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        (*it)->setFlags(editable ? (*it)->flags() | Qt::ItemIsEditable
                                 : (*it)->flags() & ~Qt::ItemIsEditable);
    m_quiet = false;
}

void FolderPane::setFolderName(QTreeWidgetItem* item, const QString& name) {
    m_quiet = true;
    // Writing the stored name as well makes it the new reference for later edits.
    item->setData(0, kNameRole, name);
    item->setText(0, name);
    m_quiet = false;
}

void FolderPane::onItemChanged(QTreeWidgetItem* item, int column) {
    if (m_quiet || column != 0)
        return;
    // kNameRole is left unchanged here, so until setFolderName is called, further edits are still
    // compared with the old name.
    const QString old = item->data(0, kNameRole).toString();
    if (item->text(0) != old)
        Q_EMIT folderRenamed(item, old, item->text(0));
}

void FolderPane::keyPressEvent(QKeyEvent* event) {
    // Enter opens the folder only outside an edit; during an edit the key goes to the base class,
    // which ends the edit.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState) {
        Q_EMIT folderActivated();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// A click anywhere in the pane counts, also on an empty tree: it puts the explorer into the
// database mode, where the first drawer can be created.
void FolderPane::mouseReleaseEvent(QMouseEvent* event) {
    // The base handler runs first, so the selection already reflects the click when
    // folderActivated is emitted. A click that leaves an edit open does not activate.
    QTreeWidget::mouseReleaseEvent(event);
    if (m_singleClick && event->button() == Qt::LeftButton && state() != EditingState)
        Q_EMIT folderActivated();
}

void FolderPane::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    // This works only when single click is off, so the clicks of one double click never open a
    // folder twice.
    if (!m_singleClick && event->button() == Qt::LeftButton)
        Q_EMIT folderActivated();
}

void FolderPane::setAcceptsDrops(bool accepts) {
    m_acceptsDrops = accepts;
    setAcceptDrops(accepts);
    setDropIndicatorShown(accepts);
}

void FolderPane::dragEnterEvent(QDragEnterEvent* event) {
    // A non-null source means the drag started in this application. Drags from this pane itself,
    // or from outside the application, get the default handling.
    if (m_acceptsDrops && event->source() && event->source() != this)
        event->acceptProposedAction();
    else
        QTreeWidget::dragEnterEvent(event);
}

void FolderPane::dragMoveEvent(QDragMoveEvent* event) {
    if (m_acceptsDrops && event->source() && event->source() != this)
        event->acceptProposedAction();
    else
        QTreeWidget::dragMoveEvent(event);
}

void FolderPane::dropEvent(QDropEvent* event) {
    // When drops are off or no node is under the point, the drop is ignored.
    QTreeWidgetItem* item = m_acceptsDrops ? itemAt(event->position().toPoint()) : nullptr;
    if (!item) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The target becomes current before the signal, so the receiver sees it selected.
    setCurrentItem(item);
    Q_EMIT droppedOnFolder(item);
}

void FolderPane::contextMenuEvent(QContextMenuEvent* event) {
    // A right click selects the node under the mouse before the menu opens.
    if (QTreeWidgetItem* item = itemAt(event->pos()))
        setCurrentItem(item);
    // With no menu set, a right click only selects.
    if (m_menu)
        m_menu->exec(event->globalPos());
}

} // namespace orvo
