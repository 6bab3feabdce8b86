#pragma once

#include "command_table.h"
#include "process_queue.h"
#include "workspace.h"

#include <QHash>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

// The main window's own log category.
Q_DECLARE_LOGGING_CATEGORY(lcMain)

class QAction;
class QActionGroup;
class QLineEdit;
class QPrinter;
class QToolBar;

namespace orvo {

struct AppContext;
class PluginHost;
class StatusLine;
class TAllNOneDlg;
class TMailboxPane;
class TSplashScreen;
class ContentWorker;

// The main window: start-up after the window exists (logon, database, explorer), the menus,
// toolbars and status line, the view switch and the routing of commands, and shut-down.
class TAppMain : public QMainWindow {
    Q_OBJECT
public:
    enum class StartResult { Running, Cancelled, DatabaseFailure };

    TAppMain(AppContext& ctx, TSplashScreen* splash);
    ~TAppMain() override;

    // Logon, database, explorer and settings; the window is usable when this returns Running.
    StartResult FormShow();

    StatusLine* statusLine() const { return m_status; }
    TAllNOneDlg* explorer() const { return m_explorer; }
    QAction* command(const QString& name) const { return m_actions.value(name); }
    // Carries out a command of the menus and toolbars.
    void run(Cmd cmd);

    // Shows catalog message `number` as the help page in the viewer.
    void OrvoShowHelp(int number);
    // Writes and shows the access alert for the pages the last page command refused.
    void OrvoShowACLAlert(int messageA, int messageB);
    // Fills the processing queue for a command that needs the right `rightBit`.
    void FillProcessFiles(int rightBit);
    const ProcessQueue& processQueue() const { return m_queue; }
    // Sets the command states for the explorer mode.
    void applyCommandStates(const CommandStates& states);
    // Recomputes the commands from the explorer mode and the user's rights.
    void updateCommands();

    // Loads the plug-ins of the directories, filling the Plugins menu afresh.
    void loadPlugins(const QStringList& directories);
    PluginHost* pluginHost() const { return m_plugins; }
    // Answers a plug-in's request; plugdock calls it on this window's thread.
    Q_INVOKABLE qlonglong vtxMessage(int message, qlonglong lParam);
    // Applies the application settings to the explorer.
    void UpdateAppConfig();
    // Writes the texts of every window into the GUI table, in the language in force.
    void DumpAllGUI();
    // The windows of the program that are made afresh for each use, each with its class name and
    // a way to make a new one (the dump shows each; tests look at each).
    struct ProgramWindow {
        const char* name;
        std::function<QWidget*()> make;
    };
    QList<ProgramWindow> programWindows();

public Q_SLOTS:
    void MIAboutClick();
    void MIExitClick();
    void ChangePassword1Click();
    void SelectAll1Click();
    void DeselectAll1Click();
    void InvertSelection1Click();
    void Copy1Click();
    void Database2Click();
    void DesktopFolders1Click();
    void Routing1Click();
    void MIHelpContentsClick();
    void Drawer1Click();
    void Folder1Click();
    void btnDeleteClick();
    void btnProcessClick();
    void btnArchiveClick();
    void btnScanClick();
    void btnEditClick();
    void Properties1Click();
    void btnPrintClick();
    void btnExportClick();
    // Unpacks the zip archive selected in the desktop file list into the ZIP Files panel.
    void btnUnzipClick();
    void CheckOut2Click();
    void GetLatestversion1Click();
    void UndoCheckout1Click();
    void CheckIn1Click();
    void CheckedoutList1Click();
    void History1Click();
    void New1Click();
    void Forward1Click();
    void Archive2Click();
    void Refresh1Click();
    void Delete2Click();
    // Opens a search dialog that does not block the window.
    void Search1Click();
    // The plug-ins' menu: captions of the second language when it is active.
    void Plugins1Click();
    // Runs a plug-in's command, and tells every plug-in of an event.
    void vtx_DoCommand(int tag);
    void vtx_NotifyEvent(int code);
    void Arabic1Click();
    void English1Click();
    void Application1Click();
    // The Trash window: the user's deletions, to restore or to delete for good.
    void Trash1Click();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    // Deletes for good what has stayed in the trash longer than its retention, for a moment only.
    void purgeExpiredTrashAtLogon();
    void createMenus();
    void createToolbars();
    QToolBar* createMaskBar(const QString& name, bool mirrored);
    // The toolbar toggle between the page list's thumbnails and its report style.
    void createListStyleButtons();
    // Checks the View menu's item and sets the toolbar toggle for the page list's style.
    void showListStyle(bool thumbnails);
    QAction* makeAction(const QString& name, const QString& caption, int tag, Cmd cmd);
    void switchView(ExplorerMode mode);
    void switchLanguage(bool second);
    // Asks for scale and copies and prints the processing queue as one job.
    void doFolderPrint();
    // Copies the queued documents into a folder the user picks and marks them held by him.
    void checkOutQueued(int rightBit, bool showReport, int alertMessage);
    // The user's held documents in a mode of the held documents dialog.
    void showHeldDocuments(int mode);
    void reportChecked(int count);
    void createExplorer();
    // Puts the mailbox on the explorer's Workflow page.
    void createMailbox();
    // The document selected in the open message, for the page commands of the routing view.
    QVector<PageRef> routedSelection() const;
    void closeSplash();
    void saveWindowPlacement();
    // Edit Files: a copy of the fetched file for the desktop's editor; empty with *error.
    QString editingCopy(const HandOutFile& file, QString* error);
    // The background reader of documents' text, with the waiting count in the status line.
    void startContentWorker();
    // The Search command: a plug-in's command when one took it, else the search dialog.
    void searchCommand();

    AppContext& m_ctx;
    QPointer<TSplashScreen> m_splash;
    StatusLine* m_status = nullptr;
    TAllNOneDlg* m_explorer = nullptr;
    QHash<QString, QAction*> m_actions; // menu items, menus and toolbar buttons by objectName
    QToolBar* m_toolBar1 = nullptr;
    QToolBar* m_toolBar3 = nullptr;
    QToolBar* m_toolBar2 = nullptr;
    QToolBar* m_toolBar4 = nullptr;
    ProcessQueue m_queue;
    TMailboxPane* m_mailbox = nullptr;
    PluginHost* m_plugins = nullptr;
    ContentWorker* m_content = nullptr;
    std::unique_ptr<QPrinter> m_printer; // chosen once, kept for the session
    bool m_configUnreadable = false;
    // This program's own working directory in Temp, gone at exit; a second program keeps its own.
    std::unique_ptr<ProcessWorkDir> m_ownTemp;
    // The copies handed to editors by Edit Files, made when first needed; they outlive the program
    // while an editor holds them open.
    std::unique_ptr<ProcessWorkDir> m_editCopies;
};

} // namespace orvo
