#pragma once

#include <QTreeView>

namespace orvo {

class FolderTree;
class FolderTreeModel;

// The folder tree view over a FolderTreeModel. It reports a folder to open (by click, double
// click or Enter as configured), names edited in place and drops; the explorer decides what they
// mean.
class FolderPane : public QTreeView {
    Q_OBJECT
public:
    explicit FolderPane(QWidget* parent = nullptr);

    FolderTreeModel* folderModel() const { return m_model; }
    void fill(const FolderTree& tree);
    // Adds a folder below `parentId` (a drawer for 0); it takes its sorted place.
    QModelIndex addFolderNode(int parentId, int id, const QString& name);
    QModelIndex findFolder(int id) const;
    // Makes the folder the highlighted one.
    void selectFolder(int id);
    // Highlights the folder, brings it into view and opens its name for editing (when names are
    // editable); false when it is not in the tree or its name may not be edited.
    bool renameFolder(int id);
    // -1 when no folder is highlighted.
    int selectedFolderId() const;
    QString selectedPath() const;
    int drawerCount() const;

    // 1: a single click opens a folder, otherwise a double click does.
    void setOpenOnSingleClick(bool single) { m_singleClick = single; }
    void setEditable(bool editable);
    void setFolderContextMenu(QMenu* menu) { m_menu = menu; }
    // Lets entries of another list be dropped onto folders (the import dialog).
    void setAcceptsDrops(bool accepts);
    // The list whose entries, dropped onto a folder, are pages to copy there.
    void setPageSource(QWidget* list);
    // Whether folders can be dragged onto other folders.
    void setFoldersDraggable(bool draggable);
    // Whether a drop at the point lands on a folder's item (icon or label) or on its indent, and
    // not on its expand button or right of its label; the folder's ID, or -1.
    int folderDropTarget(const QPoint& point) const;

Q_SIGNALS:
    void folderActivated();
    // A name edited in place; the tree keeps the old one until the explorer sets the new one.
    void folderRenamed(int id, const QString& oldName, const QString& newName);
    // Entries of another list were dropped onto this folder.
    void droppedOnFolder(int id);
    // The page source's entries were dropped onto this folder: to be moved there when Shift was
    // held, else copied.
    void pagesDropped(int targetId, bool move = false);
    // The highlighted folder was dropped onto another.
    void folderDropped(int id, int targetId);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool acceptsFrom(const QObject* source) const;

    FolderTreeModel* m_model;
    bool m_singleClick = true;
    bool m_acceptsDrops = false;
    QWidget* m_pageSource = nullptr;
    QMenu* m_menu = nullptr;
};

} // namespace orvo
