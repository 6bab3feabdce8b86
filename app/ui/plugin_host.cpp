/*
 * Answers plug-in requests that arrive as numbered messages, each with a pointer to a record the
 * host reads and fills in place. handle serves first the messages that need no record; then, for a
 * non-zero pointer, it casts the pointer to the record type the message names and passes it to one
 * method. Every read and write goes through shownFolders and viewableRow, so a plug-in sees only
 * what its user may see and changes only what its user may change. Two lists carry results between
 * messages: the hits of the last name search, read back by row, and the IDs of the last custom
 * search. Registered commands leave as a signal carrying a tag that packs the plug-in's identifier
 * and command number.
 */
#include "plugin_host.h"

#include "all_n_one_dlg.h"
#include "app_context.h"
#include "depot.h"
#include "document_type.h"
#include "folder_ops.h"
#include "folder_pane.h"
#include "folder_tree_model.h"
#include "importer.h"
#include "ini_file.h"
#include "message_box.h"
#include "message_catalog.h"
#include "page_listing.h"
#include "plugdock/vtx.h"
#include "plugin_host_records.h"
#include "rights.h"
#include "scan_dlg.h"
#include "scan_state.h"
#include "schema.h"
#include "setup_app_checks.h"
#include "status_line.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

Q_LOGGING_CATEGORY(lcPluginHost, "orvo.plugins.host")

namespace orvo {

namespace {

// Nothing checks the record type here: each case in handle states it.
template <typename T> T& record(qlonglong lParam) {
    return *reinterpret_cast<T*>(static_cast<intptr_t>(lParam));
}

// The identifier goes in the high 16 bits and the command in the low 16, and any higher bits of
// either are dropped. For example, identifier 3 and command 5 give 0x00030005, which is 196613.
int commandTag(intptr_t identifier, intptr_t command) {
    return int((quint32(identifier) & 0xFFFF) << 16 | (quint32(command) & 0xFFFF));
}

// A 1-based position or row as the records carry it (low 16 bits).
int lowWord(intptr_t slot) {
    // The high 16 bits are ignored, so 0x00050002 reads as 2.
    return int(quint32(slot) & 0xFFFF);
}

} // namespace

// The list is lib/plugins beside the program, then the configured directory if it is absolute and
// differs from that one after cleaning. A relative setting is ignored, and an empty program
// directory together with no setting gives an empty list.
QStringList pluginDirectories(const QString& programDir, const IniFile& ini) {
    QStringList dirs;
    // The program's own directory, never the current one: a plug-in is code run with the user's rights.
    if (!programDir.isEmpty())
        dirs << QDir::cleanPath(programDir + QStringLiteral("/../lib/plugins"));
    const QString configured = ini.readString(kPluginsSection, kPluginsDirectory).trimmed();
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured) &&
        !dirs.contains(QDir::cleanPath(configured)))
        dirs << QDir::cleanPath(configured);
    return dirs;
}

// Parented to the window, which deletes it. The explorer and the status line may be null, and
// requests that need them return without acting.
PluginHost::PluginHost(AppContext& ctx, QWidget* window, TAllNOneDlg* explorer, StatusLine* status)
    : QObject(window), m_ctx(ctx), m_window(window), m_explorer(explorer), m_status(status) {}

// A zero lParam ends every message after the first switch, so the record methods below never
// receive null. IS_SCANNING writes the scan state only when a pointer came with it.
qlonglong PluginHost::handle(int message, qlonglong lParam) {
    // Requests without a record, and those whose record is an integer.
    switch (message) {
    case VTX_MSG_REFRESH_FOLDERS_TREE:
        if (m_explorer)
            m_explorer->RefreshFoldersTree();
        return 0;
    case VTX_MSG_REFRESH_PAGES_LIST:
        if (m_explorer) {
            // The current folder is forgotten first, so the click lists it again instead of
            // treating it as already listed.
            m_explorer->forgetCurrent();
            m_explorer->tvDatabaseClick();
        }
        return 0;
    case VTX_MSG_IS_SCANNING:
        if (lParam)
            record<int32_t>(lParam) = scanState();
        return 0;
    default:
        break;
    }
    if (!lParam)
        return 0;
    switch (message) {
    case VTX_MSG_REGISTER:
        registerCommand(record<VtxRegistration>(lParam));
        break;
    case VTX_MSG_FIND_DOCUMENT:
        findDocument(record<VtxRequest>(lParam));
        break;
    case VTX_MSG_SCAN:
        scan(record<VtxRequest>(lParam));
        break;
    case VTX_MSG_GET_SEARCH_RECORD:
        getSearchRecord(record<VtxDocumentInfo>(lParam));
        break;
    // This is the number of hits from the last FIND_DOCUMENT, or 0 if there was none. The index is
    // reset to 0 alongside.
    case VTX_MSG_GET_SEARCH_RECORD_COUNT: {
        auto& r = record<VtxRequest>(lParam);
        r.index = 0;
        r.argument.value = m_nameHits ? m_nameHits->size() : 0;
        break;
    }
    case VTX_MSG_SHOW_DOCUMENT:
        showDocument(record<VtxDocumentInfo>(lParam));
        break;
    case VTX_MSG_GET_FOLDERS_COUNT:
        getFoldersCount(record<VtxRequest>(lParam));
        break;
    case VTX_MSG_GET_FOLDER_INFO:
        getFolderByPosition(record<VtxFolderInfo>(lParam));
        break;
    // Looks the folder up by the ID the plug-in wrote, whereas GET_FOLDER_INFO goes by position. A
    // folder the user may not see leaves the texts as they came.
    case VTX_MSG_GET_FOLDER_INFO2: {
        auto& info = record<VtxFolderInfo>(lParam);
        info.result = 0;
        fillFolder(info, int(info.folder_id));
        break;
    }
    case VTX_MSG_GET_DOCUMENTS_COUNT:
        getDocumentsCount(record<VtxRequest>(lParam));
        break;
    case VTX_MSG_GET_DOCUMENT_INFO: {
        auto& info = record<VtxDocumentInfo>(lParam);
        info.result = 0;
        fillDocument(info, int(info.document_id));
        break;
    }
    case VTX_MSG_SET_DOCUMENT_INFO:
        setDocumentInfo(record<VtxDocumentInfo>(lParam));
        break;
    // Folder information cannot be set: only the result is cleared.
    case VTX_MSG_SET_FOLDER_INFO:
        record<VtxFolderInfo>(lParam).result = 0;
        break;
    case VTX_MSG_APPEND_DOCUMENT:
        appendDocument(record<VtxDocumentInfo>(lParam));
        break;
    case VTX_MSG_CREATE_FOLDER:
        createFolder(record<VtxFolderInfo>(lParam));
        break;
    case VTX_MSG_DOCUMENT_CUSTOM_SEARCH:
        customSearch(record<VtxRequest>(lParam), false);
        break;
    case VTX_MSG_FOLDER_CUSTOM_SEARCH:
        customSearch(record<VtxRequest>(lParam), true);
        break;
    case VTX_MSG_GET_DOCUMENT_CUSTOM_SEARCH_INFO: {
        auto& info = record<VtxDocumentInfo>(lParam);
        info.result = 0;
        // Rows here count from 1, so position 1 reads m_customIds[0]. A position outside the last
        // custom search's rows changes nothing but the result.
        const int row = lowWord(info.position) - 1;
        if (row >= 0 && row < m_customIds.size())
            fillDocument(info, m_customIds[row]);
        break;
    }
    case VTX_MSG_GET_FOLDER_CUSTOM_SEARCH_INFO: {
        auto& info = record<VtxFolderInfo>(lParam);
        info.result = 0;
        const int row = lowWord(info.position) - 1;
        if (row >= 0 && row < m_customIds.size()) {
            // The folder's ID stays unwritten: the plug-in numbered the row itself.
            const intptr_t keep = info.folder_id;
            fillFolder(info, m_customIds[row]);
            info.folder_id = keep;
        }
        break;
    }
    case VTX_MSG_GET_CURRENT_FOLDER_ID: {
        auto& r = record<VtxRequest>(lParam);
        r.value = m_explorer ? m_explorer->currentFolderId() : -1;
        break;
    }
    case VTX_MSG_GET_CURRENT_DOCUMENT_ID: {
        auto& r = record<VtxRequest>(lParam);
        // When no page is shown, qMax turns the negative ID into 0.
        r.value = m_explorer ? qMax(0, m_explorer->shownPageId()) : 0;
        break;
    }
    case VTX_MSG_REPLACE_TOOLBAR:
        replaceToolbar(record<VtxRequest>(lParam));
        break;
    case VTX_MSG_SHOW_STATUS:
    case VTX_MSG_SHOW_MESSAGE:
    case VTX_MSG_ASK_USER:
        tellUser(message, record<VtxRequest>(lParam));
        break;
    default:
        // 2026 and the numbers no request uses: accepted, nothing done.
        break;
    }
    return 0;
}

// ASK_USER answers in index: 1 for Yes, and 0 for No or for empty text. Empty text shows nothing
// for any of the three messages. STATUS goes to the status line in green; MESSAGE opens an
// information box.
void PluginHost::tellUser(int message, VtxRequest& r) {
    if (message == VTX_MSG_ASK_USER)
        r.index = 0;
    const QString text = textIn(r.argument.text);
    if (text.isEmpty())
        return;
    if (message == VTX_MSG_SHOW_STATUS) {
        if (m_status)
            m_status->showMessage(text, Indicator::Green);
        return;
    }
    if (message == VTX_MSG_ASK_USER) {
        // Nothing changes unless the user says so.
        r.index = textMessageBox(m_window, text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes
                      ? 1
                      : 0;
        return;
    }
    textMessageBox(m_window, text, QMessageBox::Information);
}

void PluginHost::registerCommand(VtxRegistration& r) {
    r.result = 0;
    const QString caption = textIn(r.caption);
    Q_EMIT commandRegistered(caption, commandTag(r.identifier, r.command));
}

// Each call replaces the hits with the pages whose name starts with the given text, searched under
// the user's rights. A failed search leaves an empty list rather than none, so the count then
// reads 0. The audit record is written even without an explorer.
void PluginHost::findDocument(VtxRequest& r) {
    r.result = 0;
    m_ctx.audit.AppendAuditRecord(audit::PluginSearch);
    if (!m_explorer)
        return;
    const SearchStatement s =
        buildSearchStatement(m_ctx.db, m_explorer->rights(), SearchTarget::Pages,
                             {{SearchField::Name, SearchOp::StartingWith, textIn(r.argument.text)}});
    m_nameHits = runSearch(m_ctx.db, s).value_or(QList<SearchHit>());
    // The statement knows the pages' own lists; their folders must be in the user's tree as well.
    const FolderTree shown = shownFolders();
    m_nameHits->removeIf([&](const SearchHit& hit) { return !shown.contains(hit.folderId); });
}

// The position's low word indexes the hits from 0. The name, description and keywords are each
// copied within buffer_size. A row at or past the hit count, or the absence of any search, writes
// nothing.
void PluginHost::getSearchRecord(VtxDocumentInfo& info) {
    info.result = 0;
    const int row = lowWord(info.position);
    if (!m_nameHits || row >= m_nameHits->size())
        return;
    const SearchHit& hit = m_nameHits->at(row);
    const qsizetype size = bufferSize(info.buffer_size);
    copyOut(info.name, size, hit.name);
    copyOut(info.description, size, hit.description);
    copyOut(info.keywords, size, hit.keywords);
}

// A non-zero position is a row of the last name search counted from 1, so position 1 shows the
// first hit. Position 0 uses the document_id the plug-in gave. A row past the hits shows nothing
// and does not fall back to the ID.
void PluginHost::showDocument(VtxDocumentInfo& info) {
    info.result = 0;
    const int row = lowWord(info.position);
    if (row != 0) {
        if (m_nameHits && row <= m_nameHits->size())
            showPage(m_nameHits->at(row - 1).id);
        return;
    }
    if (info.document_id > 0)
        showPage(int(info.document_id));
}

// The page must pass the same visibility check as a read. A hidden or missing page is ignored
// without a message.
void PluginHost::showPage(int pageId) {
    if (!m_explorer)
        return;
    const auto row = viewableRow(PropsKind::Page, pageId, 0, nullptr);
    if (!row)
        return;
    // The page is highlighted and opened once its folder is listed. A plug-in reads the shown
    // document right after asking for it, so the request returns only then (Esc still stops the
    // listing, and the window goes on drawing meanwhile).
    if (!m_explorer->showFolderAndPage(row->folderId, pageId, true) || !m_explorer->isListing())
        return;
    // The loop quits on listingFinished. The isListing check above makes sure a listing is
    // running, so the loop is never entered without a signal to end it.
    QEventLoop listed;
    connect(m_explorer, &TAllNOneDlg::listingFinished, &listed, &QEventLoop::quit);
    listed.exec();
}

// The dialog is modeless and deletes itself when closed, so the request returns before any scan
// and index is always 0. The path given is the scan list the dialog starts from.
void PluginHost::scan(VtxRequest& r) {
    r.index = 0;
    const QString path = textIn(r.argument.text);
    m_ctx.audit.AppendAuditRecord(audit::PluginScan, path);
    auto* dlg = new TScanDlg(m_ctx, m_window);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setScanListPath(path);
    dlg->show();
}

// Index receives the child count under the folder named in argument.value, where 0 means the top
// level. It stays -1 without an explorer or when the folder is not in the tree model; value is
// always 0.
void PluginHost::getFoldersCount(VtxRequest& r) {
    r.value = 0;
    r.index = -1;
    if (!m_explorer)
        return;
    const FolderTreeModel* model = m_explorer->folderPane()->folderModel();
    const int parent = int(r.argument.value);
    if (parent == 0) {
        r.index = model->rowCount();
        return;
    }
    const QModelIndex node = model->indexOf(parent);
    if (node.isValid())
        r.index = model->rowCount(node);
}

// Position counts model rows from 1: position 2 with parent_id 0 picks the second top-level
// folder. folder_id is written before the texts and stays written even if fillFolder finds the
// folder hidden.
void PluginHost::getFolderByPosition(VtxFolderInfo& info) {
    info.result = 0;
    if (!m_explorer)
        return;
    const FolderTreeModel* model = m_explorer->folderPane()->folderModel();
    const QModelIndex parent = info.parent_id == 0 ? QModelIndex() : model->indexOf(int(info.parent_id));
    if (info.parent_id != 0 && !parent.isValid())
        return;
    const int position = lowWord(info.position);
    if (position < 1 || position > model->rowCount(parent))
        return;
    const int id = FolderTreeModel::folderId(model->index(position - 1, 0, parent));
    info.folder_id = id;
    fillFolder(info, id);
}

FolderTree PluginHost::shownFolders() const {
    // Read afresh: a grant or a withdrawal counts at once, as in the explorer's checks.
    return foldersWithRight(m_ctx.db, m_explorer->rights(), right::ViewFolder);
}

// Reads a folder's or page's row with the extra columns named by count and names; count 0 with
// null names reads the row alone. Nothing comes back when the column list is rejected, there is no
// explorer, the row is missing or the user may not view it. A folder must be in the shown tree; a
// page must pass mayViewPage with its folder and security.
std::optional<RowInfo> PluginHost::viewableRow(PropsKind kind, int id, intptr_t count,
                                               const char* const* names) const {
    const auto columns = extraColumns(count, names);
    auto row = columns && m_explorer ? readRowInfo(m_ctx.db, kind, id, *columns) : std::nullopt;
    if (!row)
        return std::nullopt;
    // What the user may not see stays hidden from the plug-ins he runs too, answered as absent.
    const FolderTree shown = shownFolders();
    const bool visible = kind == PropsKind::Folder
                             ? shown.contains(id)
                             : mayViewPage(shown, m_explorer->rights(), row->folderId, row->security);
    return visible ? row : std::nullopt;
}

void PluginHost::fillFolder(VtxFolderInfo& info, int folderId) {
    if (const auto row = viewableRow(PropsKind::Folder, folderId, info.column_count, info.column_names))
        fillTexts(info, *row);
}

// Index receives the number of pages the user may view in the folder, and value is always cleared.
void PluginHost::getDocumentsCount(VtxRequest& r) {
    r.value = 0;
    if (!m_explorer)
        return;
    const int folderId = int(r.argument.value);
    // A folder the user may not see holds nothing for him, as one that does not exist.
    if (!shownFolders().contains(folderId))
        r.index = 0;
    else if (const auto listing = listViewablePages(m_ctx.db, m_explorer->rights(), folderId))
        r.index = listing->pages.size();
}

// The IDs are written only for a viewable page, so a hidden page leaves folder_id, document_id and
// the texts as the plug-in sent them.
void PluginHost::fillDocument(VtxDocumentInfo& info, int pageId) {
    const auto row = viewableRow(PropsKind::Page, pageId, info.column_count, info.column_names);
    if (!row)
        return;
    info.folder_id = row->folderId;
    info.document_id = pageId;
    fillTexts(info, *row);
}

// The page must be viewable and its security must grant OpenPage. A written change carries today's
// date with the record's name, description and keywords. A failure logs a warning and writes no
// audit record; a success is audited with the page ID and the new name.
void PluginHost::setDocumentInfo(VtxDocumentInfo& info) {
    info.result = 0;
    const int pageId = int(info.document_id);
    const auto page = viewableRow(PropsKind::Page, pageId, 0, nullptr);
    if (!page)
        return;
    // A plug-in changes a page as its user could: with the right the window's Edit command needs.
    if (!IsBitOn(m_explorer->rights().objectRights(page->security), right::OpenPage)) {
        qCWarning(lcPluginHost) << "a plug-in may not change page" << pageId
                                << "without the right to edit it";
        return;
    }
    // Values are read one per column, in the order of the column names.
    const auto columns = extraColumns(info.column_count, info.column_names);
    QStringList values;
    if (columns)
        for (int i = 0; i < columns->size(); ++i)
            values << textIn(info.column_values[i]);
    const ObjectProps props{QDate::currentDate(), textIn(info.name), textIn(info.description),
                            textIn(info.keywords)};
    if (!columns || !writeRowInfo(m_ctx.db, PropsKind::Page, pageId, props, *columns, values)) {
        qCWarning(lcPluginHost) << "the information of page" << pageId << "was not written";
        return;
    }
    m_ctx.audit.AppendAuditRecord(audit::PluginSetDocumentInfo, QString(), pageId, QString(), props.name);
}

// Returns the new page ID. It returns -1 when the type lists cannot be read, the folder is not one
// the user may archive into, the path is not a regular file, or the import fails. The import runs
// at once with the configured ISize, labelled with message 38 and the user's name.
int PluginHost::ArchiveDocument(int folderId, const QString& path) {
    // Documents enter only the folders the import dialog offers: those the user may archive into.
    const auto types = readDocumentTypeLists(m_ctx.db);
    if (!types ||
        !foldersWithRight(m_ctx.db, m_explorer->rights(), right::ArchiveIntoFolder).contains(folderId) ||
        !QFileInfo(path).isFile())
        return -1;
    // The importer's own steps for one file, on this thread: the plug-in waits for the page ID.
    Depot depot(m_ctx.db, m_ctx.audit, m_ctx.user, m_ctx.workspace);
    Importer importer(depot, m_ctx.workspace, *types, m_ctx.settings.ISize,
                      GetResString(38) + ':' + m_ctx.user.name);
    QString error;
    const int pageId = importer.importFile(path, folderId, &error);
    if (pageId > 0)
        return pageId;
    qCWarning(lcPluginHost).noquote() << "a plug-in's file was not added:" << path << error;
    return -1;
}

// document_id receives the new page ID or -1. On success, the record's texts and columns go to the
// new page through setDocumentInfo, which checks viewing and the edit right again. The append is
// audited whether or not it succeeded; a folder ID of 0 or less returns before that.
void PluginHost::appendDocument(VtxDocumentInfo& info) {
    info.result = 0;
    const int folderId = int(info.folder_id);
    if (folderId <= 0 || !m_explorer)
        return;
    const QString path = textIn(info.path);
    const int pageId = ArchiveDocument(folderId, path);
    info.document_id = pageId;
    if (pageId > 0)
        setDocumentInfo(info);
    m_ctx.audit.AppendAuditRecord(audit::PluginAppendDocument, QFileInfo(path).fileName(), pageId, path);
}

// Needs the global CreateFolder right, and parent 0 means the top level. The ID from
// GetLastFolderID is handed to CreateFolder and, once the folder exists, written back to the
// record after the tree is refreshed. A counter failure is logged and leaves folder_id as it was
// sent.
void PluginHost::createFolder(VtxFolderInfo& info) {
    info.result = 0;
    if (!m_explorer || !IsBitOn(m_explorer->rights().globalRights(), right::CreateFolder))
        return;
    const int parentId = int(info.parent_id);
    // A folder goes only below one the user sees.
    if (parentId != 0 && !m_explorer->folderPane()->findFolder(parentId).isValid())
        return;
    const QString name = textIn(info.name);
    FolderOps ops(m_ctx.db, m_ctx.audit, m_ctx.user);
    try {
        const int id = ops.GetLastFolderID();
        if (!ops.CreateFolder(parentId, id, name))
            return;
        m_explorer->RefreshFoldersTree();
        info.folder_id = id;
        m_ctx.audit.AppendAuditRecord(audit::PluginCreateFolder, name, id);
    } catch (const CounterError& e) {
        qCWarning(lcPluginHost) << e.what();
    }
}

// The status line and the previous IDs are cleared before anything else, so after a refused search
// the INFO requests find no rows. Index receives the count only when the search ran, and value is
// always 0.
void PluginHost::customSearch(VtxRequest& r, bool folders) {
    r.value = 0;
    if (m_status)
        m_status->clearMessage();
    m_customIds.clear();
    if (!m_explorer)
        return;
    const auto statement =
        customSearchStatement(m_ctx.db, m_explorer->rights(),
                              folders ? SearchTarget::Folders : SearchTarget::Pages, textIn(r.argument.text));
    const auto rows = statement ? customSearchRows(m_ctx.db, *statement) : std::nullopt;
    if (!rows) {
        qCWarning(lcPluginHost).noquote()
            << "a plug-in's custom search was refused:" << textIn(r.argument.text);
        return;
    }
    // The statement knows the rows' own lists; their folders must be in the user's tree as well.
    const FolderTree shown = shownFolders();
    for (const CustomSearchRow& row : *rows)
        if (shown.contains(row.folderId))
            m_customIds << row.id;
    r.index = m_customIds.size();
}

// Only the search button can be taken over; any other button resets the tag to -1, and
// searchCommand then opens the built-in dialog. The tag is packed from identifier and index, just
// as a registered command's tag is.
void PluginHost::replaceToolbar(VtxRequest& r) {
    r.value = 0;
    m_searchTag = r.argument.value == VTX_BUTTON_SEARCH ? commandTag(r.identifier, r.index) : -1;
}

} // namespace orvo
