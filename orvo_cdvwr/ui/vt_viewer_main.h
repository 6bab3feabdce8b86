#pragma once

#include "publication_browser.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QListWidget;
class QStackedWidget;
class QTreeView;

namespace orvo {
class FolderTreeModel;
class ViewerPane;
} // namespace orvo

namespace orvo::cdvwr {

class DesktopBrowser;

// The viewer's main window: on the left the published folders with the pages of the folder
// clicked (or, in the Desktop view, the local folders and files), on the right the page of the
// viewer that shows the document clicked.
class TVTViewerMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TVTViewerMain(QWidget* parent = nullptr);

    // Opens the publication in `dir` and shows its folders. A directory that holds no intact
    // publication is refused with a message naming what is wrong, and what was shown stays.
    bool openDirectory(const QString& dir);

    const PublicationBrowser& publication() const { return m_publication; }
    int currentFolder() const { return m_currentFolder; }
    ViewerPane* viewer() const { return m_viewer; }
    QTreeView* folderTree() const { return m_tree; }
    QListWidget* fileList() const { return m_files; }
    DesktopBrowser* desktop() const { return m_desktop; }

    // The handlers of the menu, the folder tree, the file list and the Desktop view.
    void OpenDirectory1Click();
    void tvDatabaseClick();
    void lbFilesClick();
    void Database1Click();
    void Desktop1Click();
    void About1Click();
    void PTxShList1Click(const QString& path);
    // Shows a file on the viewer page of its type; a type the viewer has no page for, and a missing
    // file, are said on the empty page.
    void ShowDocument(const QString& path);

private:
    void buildMenu();
    void FillTree();
    void CollectPages(int folderId);
    void setStatus(const QString& text, bool failure);

    PublicationBrowser m_publication;
    QList<publication::PageRecord> m_pages; // the pages of the file list, row by row
    int m_currentFolder = 0;

    QStackedWidget* m_left;
    QWidget* m_database;
    QTreeView* m_tree;
    FolderTreeModel* m_treeModel;
    QListWidget* m_files;
    DesktopBrowser* m_desktop;
    ViewerPane* m_viewer;
    QLabel* m_status;
    QAction* m_viewDatabase;
    QAction* m_viewDesktop;
};

} // namespace orvo::cdvwr
