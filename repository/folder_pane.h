#pragma once

#include <QTreeWidget>

namespace orvo {

class FolderTree;

// The folder tree view: one node per shown folder, carrying the folder's ID, each level sorted
// by name. It reports a folder to open (by click, double click or Enter as configured) and
// finished renames; the explorer decides what they mean.
class FolderPane : public QTreeWidget {
    Q_OBJECT
public:
    explicit FolderPane(QWidget* parent = nullptr);

    void fill(const FolderTree& tree);
    // Adds a node as the last child of `parent` (a drawer when null); it takes its sorted place.
    QTreeWidgetItem* addFolderNode(QTreeWidgetItem* parent, int id, const QString& name);
    QTreeWidgetItem* findFolder(int id) const;
    static int folderId(const QTreeWidgetItem* item);
    int selectedFolderId() const;
    // Names from the drawer down to the node, joined by "/".
    static QString pathOf(const QTreeWidgetItem* item);

    // 1: a single click opens a folder, otherwise a double click does.
    void setOpenOnSingleClick(bool single) { m_singleClick = single; }
    void setEditable(bool editable);
    void setFolderContextMenu(QMenu* menu) { m_menu = menu; }
    // Lets entries of another list be dropped onto folders (the import dialog).
    void setAcceptsDrops(bool accepts);
    // Sets a node's text without reporting it as a rename.
    void setFolderName(QTreeWidgetItem* item, const QString& name);

Q_SIGNALS:
    void folderActivated();
    void folderRenamed(QTreeWidgetItem* item, const QString& oldName, const QString& newName);
    // Entries of another list were dropped onto this folder node.
    void droppedOnFolder(QTreeWidgetItem* item);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QTreeWidgetItem* makeNode(int id, const QString& name);
    void onItemChanged(QTreeWidgetItem* item, int column);

    QIcon m_folderIcon;
    bool m_singleClick = true;
    bool m_editable = true;
    bool m_quiet = false;
    bool m_acceptsDrops = false;
    QMenu* m_menu = nullptr;
};

} // namespace orvo
