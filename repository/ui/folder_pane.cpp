#include "folder_pane.h"

#include "folder_tree_model.h"
#include "form_helpers.h"
#include "theme_icons.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>

namespace orvo {

FolderPane::FolderPane(QWidget* parent) : QTreeView(parent), m_model(new FolderTreeModel(this)) {
    setObjectName("tvDatabase");
    setHeaderHidden(true);
    setIndentation(19);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // F2 and the rename commands edit a name; a click on the highlighted folder only opens it.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    m_model->setFolderIcon(folderIcon());
    setModel(m_model);
    connect(m_model, &FolderTreeModel::renameRequested, this, &FolderPane::folderRenamed);
}

void FolderPane::fill(const FolderTree& tree) {
    WaitCursor wait;
    setUpdatesEnabled(false);
    m_model->fill(tree);
    setUpdatesEnabled(true);
}

QModelIndex FolderPane::addFolderNode(int parentId, int id, const QString& name) {
    return m_model->addFolder(parentId, id, name);
}

QModelIndex FolderPane::findFolder(int id) const {
    return m_model->indexOf(id);
}

void FolderPane::selectFolder(int id) {
    setCurrentIndex(findFolder(id));
}

bool FolderPane::renameFolder(int id) {
    const QModelIndex node = findFolder(id);
    if (!node.isValid())
        return false;
    setCurrentIndex(node);
    scrollTo(node);
    if (!(m_model->flags(node) & Qt::ItemIsEditable))
        return false;
    setFocus();
    edit(node);
    return state() == EditingState;
}

int FolderPane::selectedFolderId() const {
    const QModelIndexList sel = selectionModel()->selectedIndexes();
    return sel.isEmpty() ? -1 : FolderTreeModel::folderId(sel.first());
}

QString FolderPane::selectedPath() const {
    const QModelIndexList sel = selectionModel()->selectedIndexes();
    return sel.isEmpty() ? QString() : FolderTreeModel::pathOf(sel.first());
}

int FolderPane::drawerCount() const {
    return m_model->rowCount();
}

void FolderPane::setEditable(bool editable) {
    m_model->setEditable(editable);
}

void FolderPane::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState) {
        Q_EMIT folderActivated();
        return;
    }
    QTreeView::keyPressEvent(event);
}

// A click anywhere in the pane counts, also on an empty tree: it puts the explorer into the
// database mode, where the first drawer can be created.
void FolderPane::mouseReleaseEvent(QMouseEvent* event) {
    QTreeView::mouseReleaseEvent(event);
    if (m_singleClick && event->button() == Qt::LeftButton && state() != EditingState)
        Q_EMIT folderActivated();
}

void FolderPane::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeView::mouseDoubleClickEvent(event);
    if (!m_singleClick && event->button() == Qt::LeftButton)
        Q_EMIT folderActivated();
}

void FolderPane::setAcceptsDrops(bool accepts) {
    m_acceptsDrops = accepts;
    setAcceptDrops(accepts || m_pageSource || dragEnabled());
    setDropIndicatorShown(accepts);
}

void FolderPane::setPageSource(QWidget* list) {
    m_pageSource = list;
    setAcceptDrops(m_acceptsDrops || list || dragEnabled());
}

void FolderPane::setFoldersDraggable(bool draggable) {
    // Copy, so that no drop anywhere makes the view take the node out of the model.
    setDefaultDropAction(Qt::CopyAction);
    setDragEnabled(draggable);
    setAcceptDrops(m_acceptsDrops || m_pageSource || draggable);
}

int FolderPane::folderDropTarget(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return -1;
    const QRect item = visualRect(index);
    const int iconWidth =
        iconSize().isValid() ? iconSize().width() : style()->pixelMetric(QStyle::PM_SmallIconSize);
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int labelRight =
        item.left() + iconWidth + 4 * margin + fontMetrics().horizontalAdvance(index.data().toString());
    // The expand button sits in the last indentation step before the item.
    const bool onButton = point.x() < item.left() && point.x() >= item.left() - indentation();
    return point.x() > labelRight || onButton ? -1 : FolderTreeModel::folderId(index);
}

bool FolderPane::acceptsFrom(const QObject* source) const {
    return source && ((m_acceptsDrops && source != this) || source == m_pageSource ||
                      (source == this && dragEnabled()));
}

void FolderPane::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptsFrom(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Pages are taken only over a folder; a folder anywhere in the tree, the drop deciding.
void FolderPane::dragMoveEvent(QDragMoveEvent* event) {
    const bool overFolder = indexAt(event->position().toPoint()).isValid();
    if (acceptsFrom(event->source()) && (event->source() == this || overFolder)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void FolderPane::dropEvent(QDropEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!acceptsFrom(event->source()) || !index.isValid()) {
        event->ignore();
        return;
    }
    // Copy, never move: the view must not take the dragged node out of the model itself.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const int target = FolderTreeModel::folderId(index);
    if (event->source() == this) {
        const int dragged = selectedFolderId();
        const int place = folderDropTarget(event->position().toPoint());
        if (dragged >= 0 && place >= 0 && place != dragged)
            Q_EMIT folderDropped(dragged, place);
    } else if (event->source() == m_pageSource) {
        Q_EMIT pagesDropped(target, event->modifiers().testFlag(Qt::ShiftModifier));
    } else {
        setCurrentIndex(index);
        Q_EMIT droppedOnFolder(target);
    }
}

void FolderPane::contextMenuEvent(QContextMenuEvent* event) {
    // A right click selects the node under the mouse before the menu opens.
    if (const QModelIndex index = indexAt(event->pos()); index.isValid())
        setCurrentIndex(index);
    if (m_menu)
        m_menu->exec(event->globalPos());
}

} // namespace orvo
