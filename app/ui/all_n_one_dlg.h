#pragma once

#include "check_selection.h"
#include "command_table.h"
#include "folder_tree.h"
#include "process_queue.h"
#include "rights.h"
#include "status_layout.h"

#include <QImage>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QSplitter;
class QTabWidget;

namespace orvo {

struct AppContext;
class DesktopPane;
class FolderPane;
class PageListLoader;
struct DocumentTypeLists;
class PagesPane;
class TPropDlg;
class ViewerPane;

// The repository explorer inside the main window: the Database, Desktop Folders and Workflow
// pages on the left, the viewer on the right. It keeps what ties the panes together: the mode,
// the current folder, the shown document, the user's rights.
class TAllNOneDlg : public QWidget {
    Q_OBJECT
public:
    // The codes of pluginEvent.
    static constexpr int kFolderOpenedEvent = 4002;
    static constexpr int kDocumentOpenedEvent = 4004;
    explicit TAllNOneDlg(AppContext& ctx, QWidget* parent = nullptr);

    ExplorerMode mode() const { return m_mode; }
    void setMode(ExplorerMode mode) { m_mode = mode; }
    ViewerPane* viewer() const { return m_viewer; }
    FolderPane* folderPane() const { return m_tree; }
    PagesPane* pagesPane() const { return m_list; }
    DesktopPane* desktopPane() const { return m_desktop; }
    // The files selected in the desktop view's file list.
    QStringList desktopSelection() const;
    void setFileMask(const QString& mask);
    // The page and file the viewer shows, from the last page opened.
    int shownPageId() const { return m_shownPageId; }
    const QString& shownFile() const { return m_shownFile; }
    const RightsMap& rights() const { return m_rights; }

    // Shows the Database page, applies the settings and reads the layout; FilterTree fills the tree.
    void showExplorer();
    // Applies the application settings to the tree, the page list and the viewer.
    void UpdateAppConfig();
    void FillUserGroupsACLMap();
    // Removes the folders on which the user lacks `bit`, with everything below them.
    void FilterTree(int bit);
    void RefreshFoldersTree();
    // Selects and opens the folder in the tree and, when pageId is above 0, highlights that page
    // in its list once it is listed (and opens it when `open`). False when the folder is not in
    // the tree.
    bool showFolderAndPage(int folderId, int pageId = 0, bool open = false);
    // Whether the page list is being filled (on a worker; Esc stops it).
    bool isListing() const;
    // Runs `then` once the listing under way has filled the page list, or now when none is; a
    // listing that another one replaces (another folder, another style) drops it.
    void whenListed(std::function<void()> then);

    // Shows the left page with that objectName ("TabSheetDB", "TabSheetDesktop", "TabSheetWorkflow").
    void showTab(const QString& name);
    // Puts the routing subsystem's mailbox on the Workflow page.
    void setWorkflowPane(QWidget* pane);
    QString activeTab() const;
    // Forgets the open folder and the shown document, so the next click loads them again.
    void forgetCurrent();
    int currentFolderId() const { return m_currentFolderId; }
    int shownDocumentId() const { return m_shownDocumentId; }
    // Runs a selection command on the list of the active page: the page list's check boxes on the
    // Database page, the file list's selection on the Desktop page. Returns the count the status
    // line reports, or -1 when the active page has no such list.
    int applySelectionCommand(CheckOp op);

    // The document of the highlighted page fetched into Temp, with its depot ID; an empty path
    // (and message 3 in the status line) when there is none or it could not be fetched.
    QString CurrentSelection(int* depotId, QString* name);
    // The checked pages of the page list with their current group lists; checked pages deleted
    // meanwhile leave the list instead.
    QVector<PageRef> checkedPages();
    // Deletes the listed pages whose page IDs are given, removing their entries and counting them
    // in the status line.
    void DeleteImages(const QSet<int>& pageIds);
    // Whether deleting moves to the trash (its retention is not 0) rather than deleting for good.
    bool trashEnabled();
    // Moves the pages of the open folder to the trash as one deletion: they leave the list (and the
    // viewer) and the status line counts them; pages whose document is checked out stay and are
    // named in a message.
    void trashPages(const QVector<PageRef>& pages);
    // Brings back the newest deletion of this session that is still in the trash (Ctrl+Z in the
    // tree or the page list).
    void undoLastDeletion();
    // The tree read again after a restore, and the open folder listed again when it got pages back.
    void showRestored(const QVector<int>& folderIds);

    // The rights-dependent command states on top of the mode's (the main window applies them).
    void ApplySecurityOnMenus(CommandStates& states) const;
    // The object rights of the first highlighted page, from its group list as listed; nothing when
    // no page is highlighted.
    std::optional<int> highlightedPageRights() const;
    // The same from its group list read afresh, for a command about to act on the page; nothing
    // when no page is highlighted or when it was deleted meanwhile (it then leaves the list).
    std::optional<int> recheckHighlightedPage();
    // The same for a page of the list.
    std::optional<int> recheckPage(const PageRef& page);

    // Shows one saved annotation set of the image on screen (from the annotation history).
    void showAnnotationSet(const QString& signature);

    TPropDlg* propertiesDialog() const { return m_props; }

public Q_SLOTS:
    // Shows the properties dialog, which follows the folder and pages opened from now on.
    void Properties1Click();
    void tvDatabaseClick();
    void CreateNewDrawer(bool asSubFolder = false);
    void CreateNewFolder();
    void mnuDeleteClick();
    void ExpandTree1Click();
    void CollapseTree1Click();
    // Opens the highlighted page in the viewer.
    void lvDatabaseClick();
    void lvDatabaseMouseUp();
    // A click on a file of the desktop view: shows it, or unpacks an archive.
    void PTxShList1Click(const QString& path);
    // Switches the page list to the icon style (true) or the report style, remembers the choice
    // for the user and, on the Database page, lists the folder again.
    void Details1Click(bool icons);
    // Whether the page list shows thumbnails (the icon style) rather than the report style.
    bool thumbnailsShown() const;
    // Opens the name of the folder highlighted in the tree for editing.
    void RenameFolder1Click();
    // Copy Pages and Cut Pages: the checked pages, or the highlighted ones when none is checked,
    // wait to be pasted into another folder.
    void CopyPages1Click(bool cut);
    // Paste Pages: copies or moves the waiting pages into the folder highlighted in the tree.
    void PastePages1Click();

    // The annotation menu's "Save": the marks on screen become the image's newest set. In the
    // routing view the picture is a message's document, which the mailbox saves.
    void Save1Click();
    // The highlighted pages of the list copied onto the folder; the number copied. Copying onto the
    // listed folder itself is refused with a help page.
    int CopyImages(int targetId);
    // Moves the folder below another, never below itself; false when nothing moved.
    bool SetNewParent(int id, int newParentId);
    // Puts the picture the viewer shows on the clipboard, on the Database and Workflow pages, as
    // every copy leaves: with the image's saved marks burnt in. False when there is none, or when
    // its marks cannot be read or drawn (the status line says why).
    bool Copy1Click();
    // Where the Workflow page says which routed document the viewer shows, by its depot ID.
    void setRoutedDocumentOnScreen(std::function<std::optional<int>()> source) {
        m_routedOnScreen = std::move(source);
    }

Q_SIGNALS:
    // A help page of the message catalog is to be shown.
    void helpRequested(int number);
    // An event for the plug-ins: a folder was opened and listed, or a document was opened.
    void pluginEvent(int code);
    // The annotation menu's "History ...".
    void annotationHistoryRequested();
    // The annotation menu's "Save" on a message's document, in the routing view.
    void routedAnnotationsSaveRequested();
    // The properties dialog was shown (its commands are off meanwhile) or closed.
    void propertiesShown(bool shown);
    // The mode or the selection changed: the main window recomputes its commands.
    void commandsChanged();
    void captionChanged(const QString& caption);
    // A left page was shown by showTab.
    void tabShown(const QString& name);
    void statusMessage(const QString& text, Indicator indicator);
    void panelText(int panel, const QString& text);
    // A file (true) or an archive (false) was clicked in the desktop view.
    void archiveEnabled(bool enabled);
    // The page list is filled, as far as the listing went.
    void listingFinished();
    // The page list's style changed (icons true), by whichever command.
    void listStyleChanged(bool icons);

protected:
    void changeEvent(QEvent* event) override;

private:
    // Offers the marks of the page's image (by the page's rights) and loads its newest set.
    void showAnnotations(const PageRef& page);
    void tvDatabaseEdited(int id, const QString& oldName, const QString& newName);
    void lvDatabaseEdited(int pageId, const QString& oldName, const QString& newName);
    bool IsCopyOperationValid(int targetId, int sourceId);
    // The one path of dragging and pasting pages: copies the pages of the source folder onto the
    // target, or moves those the user may delete there, and says in the status line what it did.
    // Returns the number of pages copied or moved.
    int transferPages(QVector<PageRef> pages, int sourceId, int targetId, bool move);
    // The page list's style as last chosen by the logged-on user.
    void restoreListStyle();
    // Pages found deleted by an action leave the list (and the viewer), and the status line says
    // so: they are no longer there to be refused.
    void dropGonePages(const QVector<PageRef>& gone);
    // The depot ID of the repository image the viewer shows on the active page, if any.
    std::optional<int> pictureOnScreen() const;
    void connectDragAndDrop();
    // Drags follow the global rights: pages with the copy right, folders with the move right.
    void enableDrags();
    QString ShowTree();
    void createTreeMenu();
    void createListMenu();
    // Fills the page list with the folder's pages the user may view, in the style in force: the
    // pages come from a worker, the newest listing replacing one still under way.
    void listFolder(int folderId);
    void pagesListed(const QVector<PageRef>& pages, int total);
    // The thumbnail stored with a picture page, which the viewer shows while it decodes the
    // picture: the bitmap the icon style took out into Temp, else taken out now. Null for other
    // documents and for pictures stored without one.
    QImage storedThumbnail(const PageRef& page, const DocumentTypeLists* types);
    // Shows a fetched document (its file, or the fetch's error when `path` is empty), with the
    // stored thumbnail of a picture first.
    void showFetchedDocument(const PageRef& page, const QString& path, const QString& error,
                             const QImage& thumbnail);
    void listingEnded();
    // The second half of mnuDeleteClick, once the folder's pages are listed.
    void deleteListedFolder(int id);
    // mnuDeleteClick while the trash is on: the folder with its whole sub-tree goes as one
    // deletion, or nothing goes and the status line or a message says why.
    void trashFolder(int id);
    // Ctrl+Z for the tree and the page list.
    void installUndoKey();
    void readLayout();

    TPropDlg* m_props;
    AppContext& m_ctx;
    QSplitter* m_splitter;
    QTabWidget* m_pages; // PageControl1
    QSplitter* m_dbSplitter;
    FolderPane* m_tree;
    PagesPane* m_list;
    DesktopPane* m_desktop;
    QMenu* m_treeMenu = nullptr;
    ViewerPane* m_viewer;
    RightsMap m_rights;
    ExplorerMode m_mode = ExplorerMode::None;
    int m_currentFolderId = -1;
    int m_shownDocumentId = -1;
    int m_shownPageId = -1;
    QString m_shownFile; // empty while the document shown is on its way
    // A document up to this size is fetched on the window's thread (a few hundredths of a
    // second); a larger one on a worker while its thumbnail shows.
    static constexpr qint64 kFetchAtOnce = 16 * 1024 * 1024;
    int m_awaitedDocumentId = -1; // the document the viewer waits for
    QSet<int> m_fetching;         // documents on their way
    std::function<std::optional<int>()> m_routedOnScreen;
    PageListLoader* m_loader = nullptr; // made at the first listing, when the database is open
    std::unique_ptr<QObject> m_escape;  // watches for Esc while a listing runs
    bool m_listingIcons = false;        // the style of the listing under way
    QVector<std::function<void()>> m_whenListed;
    // The trash entries this session's deletions made, oldest first.
    QVector<int> m_sessionTrash;
    // The pages of Copy Pages or Cut Pages, waiting for Paste Pages.
    struct PagesToPaste {
        QVector<PageRef> pages;
        int sourceFolderId = -1;
        bool cut = false;
    } m_pagesToPaste;
};

} // namespace orvo
