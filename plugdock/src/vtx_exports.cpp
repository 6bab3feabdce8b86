// The extension API: each call is one request to the host, answered on its thread.
#include "host_link.h"
#include "plugdock/vtx.h"

using plugdock::sendToHost;

namespace {
// The host's qlonglong answer is cut to int32_t; without a host it is 0.
int32_t send(int message, const void* record) {
    return static_cast<int32_t>(sendToHost(message, record));
}
} // namespace

extern "C" {

// Each wrapper hands the caller's record pointer on unchanged, and the host reads and writes
// through it. Because sendToHost waits for the answer, the record only needs to live until the
// call returns, so records on the stack will do.
int32_t vtxAppendDocument(VtxDocumentInfo* info) {
    return send(VTX_MSG_APPEND_DOCUMENT, info);
}
int32_t vtxCreateFolder(VtxFolderInfo* info) {
    return send(VTX_MSG_CREATE_FOLDER, info);
}
int32_t vtxDocumentCustomSearch(VtxRequest* request) {
    return send(VTX_MSG_DOCUMENT_CUSTOM_SEARCH, request);
}
// The untyped pointer is passed through as it is.
int32_t vtxEnableMenu(void* argument) {
    return send(VTX_MSG_ENABLE_MENU, argument);
}
int32_t vtxFindDocument(VtxRequest* request) {
    return send(VTX_MSG_FIND_DOCUMENT, request);
}
int32_t vtxFolderCustomSearch(VtxRequest* request) {
    return send(VTX_MSG_FOLDER_CUSTOM_SEARCH, request);
}
int32_t vtxGetCurrentDocumentID(VtxRequest* request) {
    return send(VTX_MSG_GET_CURRENT_DOCUMENT_ID, request);
}
int32_t vtxGetCurrentFolderID(VtxRequest* request) {
    return send(VTX_MSG_GET_CURRENT_FOLDER_ID, request);
}
int32_t vtxGetDocumentCustomSearchInfo(VtxDocumentInfo* info) {
    return send(VTX_MSG_GET_DOCUMENT_CUSTOM_SEARCH_INFO, info);
}
int32_t vtxGetDocumentInfo(VtxDocumentInfo* info) {
    return send(VTX_MSG_GET_DOCUMENT_INFO, info);
}
int32_t vtxGetDocumentsCount(VtxRequest* request) {
    return send(VTX_MSG_GET_DOCUMENTS_COUNT, request);
}
int32_t vtxGetFolderCustomSearchInfo(VtxFolderInfo* info) {
    return send(VTX_MSG_GET_FOLDER_CUSTOM_SEARCH_INFO, info);
}
int32_t vtxGetFolderInfo2(VtxFolderInfo* info) {
    return send(VTX_MSG_GET_FOLDER_INFO2, info);
}
int32_t vtxGetFolderInfo(VtxFolderInfo* info) {
    return send(VTX_MSG_GET_FOLDER_INFO, info);
}
int32_t vtxGetFoldersCount(VtxRequest* request) {
    return send(VTX_MSG_GET_FOLDERS_COUNT, request);
}
// Sends no message. It returns the host object's address as an integer, or 0 when there is no
// host.
intptr_t vtxGetHandle(void) {
    return reinterpret_cast<intptr_t>(plugdock::host());
}
int32_t vtxGetSearchRecord(VtxDocumentInfo* info) {
    return send(VTX_MSG_GET_SEARCH_RECORD, info);
}
int32_t vtxGetSearchRecordCount(VtxRequest* request) {
    return send(VTX_MSG_GET_SEARCH_RECORD_COUNT, request);
}
// The host writes the scanner state into this int32_t. With no host nothing is invoked, so the
// preset -1 is returned. The test host's 2 comes back as 2.
int32_t vtxIsScanning(void) {
    int32_t state = -1;
    send(VTX_MSG_IS_SCANNING, &state);
    return state;
}
// No record: the message number alone is the request.
int32_t vtxRefreshFoldersTree(void) {
    return send(VTX_MSG_REFRESH_FOLDERS_TREE, nullptr);
}
int32_t vtxRefreshPagesList(void) {
    return send(VTX_MSG_REFRESH_PAGES_LIST, nullptr);
}
int32_t vtxReplaceToolbar(VtxRequest* request) {
    return send(VTX_MSG_REPLACE_TOOLBAR, request);
}
int32_t vtxScan(VtxRequest* request) {
    return send(VTX_MSG_SCAN, request);
}
int32_t vtxSetDocumentInfo(VtxDocumentInfo* info) {
    return send(VTX_MSG_SET_DOCUMENT_INFO, info);
}
int32_t vtxSetFolderInfo(VtxFolderInfo* info) {
    return send(VTX_MSG_SET_FOLDER_INFO, info);
}
int32_t vtxShowDocument(VtxDocumentInfo* info) {
    return send(VTX_MSG_SHOW_DOCUMENT, info);
}
int32_t vtxShowStatus(VtxRequest* request) {
    return send(VTX_MSG_SHOW_STATUS, request);
}
int32_t vtxShowMessage(VtxRequest* request) {
    return send(VTX_MSG_SHOW_MESSAGE, request);
}
// The sample plug-in takes the user's answer from the request's index, where 1 means yes.
int32_t vtxAskUser(VtxRequest* request) {
    return send(VTX_MSG_ASK_USER, request);
}

} // extern "C"
