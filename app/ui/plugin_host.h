#pragma once

#include "folder_tree.h"
#include "plugin_host_records.h"
#include "plugin_host_search.h"

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <optional>

struct VtxDocumentInfo;
struct VtxFolderInfo;
struct VtxRegistration;
struct VtxRequest;

Q_DECLARE_LOGGING_CATEGORY(lcPluginHost)

namespace orvo {

struct AppContext;
class IniFile;
class StatusLine;
class TAllNOneDlg;

// Where plug-ins are loaded from, in order: lib/plugins beside the program's directory, then the
// absolute directory of [Plugins] Directory in the configuration file.
QStringList pluginDirectories(const QString& programDir, const IniFile& ini);

// The host side of the plug-in interface: answers every request of a plug-in with the repository
// and the explorer, on the main window's thread (plugdock brings calls from other threads there).
class PluginHost : public QObject {
    Q_OBJECT
public:
    // Requests that need the explorer do nothing while it is gone.
    PluginHost(AppContext& ctx, QWidget* window, TAllNOneDlg* explorer, StatusLine* status);

    // Answers one request; lParam points to its record. The result is always 0.
    qlonglong handle(int message, qlonglong lParam);

    // The plug-in command the Search command runs instead of the search dialog; -1 for none.
    int searchCommandTag() const { return m_searchTag; }

Q_SIGNALS:
    // A plug-in registered a menu command.
    void commandRegistered(const QString& caption, int tag);

private:
    void registerCommand(VtxRegistration& r);
    void findDocument(VtxRequest& r);
    void scan(VtxRequest& r);
    void getSearchRecord(VtxDocumentInfo& info);
    void showDocument(VtxDocumentInfo& info);
    void showPage(int pageId);
    void getFoldersCount(VtxRequest& r);
    void getFolderByPosition(VtxFolderInfo& info);
    void fillFolder(VtxFolderInfo& info, int folderId);
    void getDocumentsCount(VtxRequest& r);
    void fillDocument(VtxDocumentInfo& info, int pageId);
    // The folders the user sees, as his explorer's tree shows them.
    FolderTree shownFolders() const;
    // The row with the extra columns a record names, when the user may view it.
    std::optional<RowInfo> viewableRow(PropsKind kind, int id, intptr_t count,
                                       const char* const* names) const;
    void setDocumentInfo(VtxDocumentInfo& info);
    // Imports one file into the folder as a new document; its page ID, or -1.
    int ArchiveDocument(int folderId, const QString& path);
    void appendDocument(VtxDocumentInfo& info);
    void createFolder(VtxFolderInfo& info);
    void customSearch(VtxRequest& r, bool folders);
    void replaceToolbar(VtxRequest& r);
    // A plug-in's text in the status line or a message box, or its question with Yes and No.
    void tellUser(int message, VtxRequest& r);

    AppContext& m_ctx;
    QWidget* m_window;
    QPointer<TAllNOneDlg> m_explorer;
    QPointer<StatusLine> m_status;
    int m_searchTag = -1;
    // Rows of the last name search (none before the first) and of the last custom search.
    std::optional<QList<SearchHit>> m_nameHits;
    QVector<int> m_customIds;
};

} // namespace orvo
