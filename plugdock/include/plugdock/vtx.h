/*
 * plugdock: the plug-in interface of Orvo.
 *
 * A plug-in is a shared object named "*.vtx" that exports VELTRANE_PLUGIN. Orvo loads every such
 * file from its plug-in directory (lib/plugins beside the program's bin directory) and from the
 * directory named by [Plugins] Directory in its configuration file; never from the current
 * directory. A plug-in calls the vtx functions below, which libplugdock.so carries out on Orvo's
 * user-interface thread, whatever thread the plug-in calls from; the call returns when Orvo has
 * answered, and the answer is in the record.
 *
 * This header is plain C (C11 or later, or C++) and needs nothing but the C library.
 *
 * Records: every slot is pointer-sized (intptr_t or a pointer), so slot k lies at offset
 * k * sizeof(void*). The plug-in owns and allocates every record and every buffer it points to.
 * Texts are NUL-terminated UTF-8.
 *
 * Out texts: Orvo copies a text into a buffer of the plug-in with a bound: the record's
 * buffer_size slot when it is above 0, else VTX_TEXT_BUFFER_SIZE bytes. Every buffer a record
 * points to (name, description, keywords, date, extra column values) must hold that many bytes.
 * A longer text is cut at a character boundary and always NUL-terminated. VTX_TEXT_BUFFER_SIZE
 * holds the longest name, description and keywords the database keeps (255 characters of up to
 * four bytes each) and any date.
 *
 * Out slots: a request that names a folder, document, position or row that does not exist or
 * that the logged-on user may not view, or an extra column that is not a column of the table,
 * leaves the out slots as they were, so preset them (IDs to -1, buffers to empty texts) to tell
 * the difference. A result slot is set to 0 on every call and never to anything else. A plug-in
 * acts with the logged-on user's rights.
 *
 * Threads: a call from another thread waits until Orvo's user-interface thread is free to answer
 * it, so never make that thread wait (inside VELTRANE_PLUGIN, say) for a thread of yours that
 * calls these functions.
 */
#ifndef PLUGDOCK_VTX_H
#define PLUGDOCK_VTX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define VTX_EXPORT __attribute__((visibility("default")))
#else
#define VTX_EXPORT
#endif

/* Room Orvo needs in every out-text buffer when the record's buffer_size slot is 0. */
#define VTX_TEXT_BUFFER_SIZE 1024
/* Extra columns: 1 to VTX_MAX_COLUMNS are read or written; any other count means none. */
#define VTX_MAX_COLUMNS 31
#define VTX_COLUMN_SLOTS 32

/* Codes of VELTRANE_PLUGIN. */
#define VTX_CODE_IDENTIFY 2001 /* argument 0; return the plug-in's 16-bit identifier */
#define VTX_CODE_COMMAND 2002  /* argument: the command tag, identifier * 65536 + command number */
#define VTX_CODE_REGISTER 2003 /* argument: a VtxRegistration* to fill in; result ignored */
#define VTX_CODE_PRIVATE 2004  /* argument: high 16 bits the identifier; as the plug-in defines */
#define VTX_CODE_EVENT 2005    /* argument: an event code below; result ignored */

/* Events broadcast with VTX_CODE_EVENT. */
#define VTX_EVENT_FOLDER_OPENED 4002   /* a folder was opened in the tree and its pages listed */
#define VTX_EVENT_DOCUMENT_OPENED 4004 /* a document was opened in the viewer */

/* The button code of vtxReplaceToolbar that replaces the Search command. */
#define VTX_BUTTON_SEARCH 6001

/* Codes of PluginManager (the host's side). */
#define VTX_MANAGER_LOAD 1001

/* The entry point every plug-in exports:
 *   int16_t VELTRANE_PLUGIN(int32_t code, intptr_t argument);
 * It is called on Orvo's user-interface thread; it may call the vtx functions at once. */
typedef int16_t (*VtxPluginEntry)(int32_t code, intptr_t argument);
#define VTX_ENTRY_NAME "VELTRANE_PLUGIN"

/* Registration of the plug-in's one menu command (VTX_CODE_REGISTER). */
typedef struct VtxRegistration {
    intptr_t reserved;   /* slot 0: not read */
    intptr_t identifier; /* slot 1: the plug-in's identifier (low 16 bits used) */
    const char* caption; /* slot 2: caption of the command in the Plugins menu */
    intptr_t command;    /* slot 3: command number (low 16 bits used) */
    intptr_t result;     /* slot 4 */
} VtxRegistration;

/* Slot 2 of a request: a number or a text, by call. */
typedef union VtxArgument {
    intptr_t value;
    const char* text;
} VtxArgument;

/* The small requests. The slots each call uses are listed with the call. */
typedef struct VtxRequest {
    intptr_t reserved;    /* slot 0: not read */
    intptr_t identifier;  /* slot 1: the plug-in's identifier, where used */
    VtxArgument argument; /* slot 2 */
    intptr_t index;       /* slot 3 */
    intptr_t value;       /* slot 4 */
    intptr_t result;      /* slot 5 (vtxFindDocument only) */
} VtxRequest;

/* Folder information. */
typedef struct VtxFolderInfo {
    intptr_t buffer_size;  /* slot 0: bytes of every out buffer; 0 means VTX_TEXT_BUFFER_SIZE */
    intptr_t reserved;     /* slot 1: not read */
    intptr_t parent_id;    /* slot 2: in (by position, create): parent folder, 0 for the drawers */
    intptr_t position;     /* slot 3: in: 1-based position among the parent's children, or the
                            * 1-based row of the last custom search (low 16 bits used) */
    intptr_t folder_id;    /* slot 4: out (by position, create), in (by ID) */
    char* name;            /* slot 5: out buffer; for vtxCreateFolder, in: the new folder's name */
    char* description;     /* slot 6: out buffer */
    char* keywords;        /* slot 7: out buffer */
    char* date;            /* slot 8: out buffer: the folder's user date as a short date */
    intptr_t column_count; /* slot 9: extra columns wanted */
    const char* column_names[VTX_COLUMN_SLOTS]; /* slots 10-41: FOLDERS column names */
    char* column_values[VTX_COLUMN_SLOTS];      /* slots 42-73: out buffers */
    intptr_t result;                            /* slot 74 */
} VtxFolderInfo;

/* Document (page) information. */
typedef struct VtxDocumentInfo {
    intptr_t buffer_size;  /* slot 0: bytes of every out buffer; 0 means VTX_TEXT_BUFFER_SIZE */
    intptr_t reserved;     /* slot 1: not read */
    intptr_t folder_id;    /* slot 2: in (append: the target folder), out (get) */
    intptr_t position;     /* slot 3: in: a row of the last search (low 16 bits used): 0-based for
                            * vtxGetSearchRecord, 1-based for vtxShowDocument and the custom search */
    intptr_t document_id;  /* slot 4: in (get, set, show), out (append, custom search) */
    char* name;            /* slot 5: in text (set, append) or out buffer (get) */
    char* description;     /* slot 6: in text or out buffer */
    char* keywords;        /* slot 7: in text or out buffer */
    char* date;            /* slot 8: out buffer (get): the page's user date as a short date */
    const char* path;      /* slot 9: in (append): the file to add */
    intptr_t column_count; /* slot 10: extra columns */
    const char* column_names[VTX_COLUMN_SLOTS]; /* slots 11-42: PAGES column names */
    char* column_values[VTX_COLUMN_SLOTS];      /* slots 43-74: in texts (set, append) or out
                                                 * buffers (get) */
    intptr_t result;                            /* slot 75 */
} VtxDocumentInfo;

#if defined(__cplusplus)
#define VTX_STATIC_ASSERT(c, m) static_assert(c, m)
#else
#define VTX_STATIC_ASSERT(c, m) _Static_assert(c, m)
#endif
VTX_STATIC_ASSERT(sizeof(VtxRegistration) == 5 * sizeof(void*), "registration is five slots");
VTX_STATIC_ASSERT(sizeof(VtxRequest) == 6 * sizeof(void*), "request is six slots");
VTX_STATIC_ASSERT(sizeof(VtxFolderInfo) == 75 * sizeof(void*), "folder record is 75 slots");
VTX_STATIC_ASSERT(sizeof(VtxDocumentInfo) == 76 * sizeof(void*), "document record is 76 slots");

/* ---- For the host only ----
 * PluginManager(window, code, argument) always returns 0.
 *   VTX_MANAGER_LOAD: `window` is the host object (a QObject with the invokable
 *     qlonglong vtxMessage(int message, qlonglong lParam)); `argument` points to a NULL-terminated
 *     array of directory paths (UTF-8) to load "*.vtx" files from, or is 0. Each load starts a
 *     fresh table of accepted plug-ins; libraries are never unloaded.
 *   VTX_CODE_COMMAND, VTX_CODE_REGISTER, VTX_CODE_PRIVATE: calls the accepted plug-in whose
 *     identifier equals the high 16 bits of `argument`; none when no plug-in has it.
 *   VTX_CODE_EVENT: calls every accepted plug-in in load order. */
VTX_EXPORT int32_t PluginManager(intptr_t window, int32_t code, intptr_t argument);

/* ---- For plug-ins ----
 * Each returns 0 unless said otherwise. Slots named "out" are written by Orvo. */

/* Adds the file at `path` to folder `folder_id` (above 0) as a new document, then sets its name,
 * description, keywords and extra columns as vtxSetDocumentInfo does. Out: document_id (-1 when
 * the file could not be added). */
VTX_EXPORT int32_t vtxAppendDocument(VtxDocumentInfo* info);
/* Creates folder `name` below `parent_id` (0 makes a drawer). Out: folder_id. */
VTX_EXPORT int32_t vtxCreateFolder(VtxFolderInfo* info);
/* Runs an SQL condition on PAGES (argument.text), ANDed with the rows the user may view; a
 * trailing ORDER BY clause is kept at the end. Out: index = number of rows. */
VTX_EXPORT int32_t vtxDocumentCustomSearch(VtxRequest* request);
/* Passed on to Orvo, which does nothing with it. */
VTX_EXPORT int32_t vtxEnableMenu(void* argument);
/* Finds the documents whose name starts with argument.text; read them with vtxGetSearchRecord. */
VTX_EXPORT int32_t vtxFindDocument(VtxRequest* request);
/* As vtxDocumentCustomSearch, on FOLDERS. */
VTX_EXPORT int32_t vtxFolderCustomSearch(VtxRequest* request);
/* Out: value = the PAGEID of the page last opened in the viewer, 0 before any. */
VTX_EXPORT int32_t vtxGetCurrentDocumentID(VtxRequest* request);
/* Out: value = the folder last opened in the tree, -1 when none. */
VTX_EXPORT int32_t vtxGetCurrentFolderID(VtxRequest* request);
/* The 1-based row `position` of the last custom search. Out: folder_id, document_id, texts. */
VTX_EXPORT int32_t vtxGetDocumentCustomSearchInfo(VtxDocumentInfo* info);
/* Document `document_id`. Out: folder_id, name, description, keywords, date, extra columns. */
VTX_EXPORT int32_t vtxGetDocumentInfo(VtxDocumentInfo* info);
/* Documents of folder argument.value that the user may view. Out: index = their number. */
VTX_EXPORT int32_t vtxGetDocumentsCount(VtxRequest* request);
/* The 1-based row `position` of the last custom search. Out: texts (not the folder ID). */
VTX_EXPORT int32_t vtxGetFolderCustomSearchInfo(VtxFolderInfo* info);
/* Folder `folder_id`. Out: name, description, keywords, date, extra columns. */
VTX_EXPORT int32_t vtxGetFolderInfo2(VtxFolderInfo* info);
/* The child at 1-based `position` of folder `parent_id` (0: the drawers), in tree order. Out:
 * folder_id and the texts. */
VTX_EXPORT int32_t vtxGetFolderInfo(VtxFolderInfo* info);
/* Out: index = the number of drawers (argument.value 0) or of the folder's children; -1 when
 * the folder is not one the user sees. */
VTX_EXPORT int32_t vtxGetFoldersCount(VtxRequest* request);
/* Returns the host object (Orvo's main window). */
VTX_EXPORT intptr_t vtxGetHandle(void);
/* The 0-based row `position` of the last vtxFindDocument. Out: name, description, keywords. */
VTX_EXPORT int32_t vtxGetSearchRecord(VtxDocumentInfo* info);
/* Out: argument.value = rows of the last vtxFindDocument, 0 when there was none. */
VTX_EXPORT int32_t vtxGetSearchRecordCount(VtxRequest* request);
/* Returns the scanner state: 0 no scan dialog, 1 open and idle, 2 scanning, 3 choosing the
 * source; -1 when Orvo did not answer. */
VTX_EXPORT int32_t vtxIsScanning(void);
/* Rebuilds the folder tree. */
VTX_EXPORT int32_t vtxRefreshFoldersTree(void);
/* Lists the pages of the selected folder again. */
VTX_EXPORT int32_t vtxRefreshPagesList(void);
/* With argument.value VTX_BUTTON_SEARCH, the Search command runs this plug-in's command
 * `index` (identifier in slot 1); with any other code the Search command is Orvo's own again. */
VTX_EXPORT int32_t vtxReplaceToolbar(VtxRequest* request);
/* Opens the scan dialog; the names of the scanned files go to the file at argument.text. */
VTX_EXPORT int32_t vtxScan(VtxRequest* request);
/* Sets name, description, keywords (a NULL text gives an empty one), today's user date and the
 * extra columns of document `document_id`. */
VTX_EXPORT int32_t vtxSetDocumentInfo(VtxDocumentInfo* info);
/* Accepted and ignored. */
VTX_EXPORT int32_t vtxSetFolderInfo(VtxFolderInfo* info);
/* Shows row `position` (1-based) of the last vtxFindDocument, or, with position 0, the document
 * `document_id`: its folder is opened and the page opened in the viewer. */
VTX_EXPORT int32_t vtxShowDocument(VtxDocumentInfo* info);

/* Telling the user. Texts are UTF-8; a NULL text shows nothing. */
/* Shows argument.text in Orvo's status line. */
VTX_EXPORT int32_t vtxShowStatus(VtxRequest* request);
/* Shows argument.text in a message box over Orvo's window; returns when the user closed it. */
VTX_EXPORT int32_t vtxShowMessage(VtxRequest* request);
/* Asks the question argument.text with the buttons Yes and No. Out: index = 1 for Yes, 0 for No
 * (also when the box was closed otherwise). A plug-in asks this before it changes anything. */
VTX_EXPORT int32_t vtxAskUser(VtxRequest* request);

/* Message numbers Orvo's host object answers (lParam points to the record). */
enum VtxMessage {
    VTX_MSG_REGISTER = 2025,
    VTX_MSG_ENABLE_MENU = 2026,
    VTX_MSG_FIND_DOCUMENT = 2029,
    VTX_MSG_SCAN = 2030,
    VTX_MSG_GET_SEARCH_RECORD = 2031,
    VTX_MSG_GET_SEARCH_RECORD_COUNT = 2032,
    VTX_MSG_SHOW_DOCUMENT = 2033,
    VTX_MSG_GET_FOLDERS_COUNT = 2034,
    VTX_MSG_GET_FOLDER_INFO = 2035,
    VTX_MSG_GET_FOLDER_INFO2 = 2036,
    VTX_MSG_GET_DOCUMENTS_COUNT = 2037,
    VTX_MSG_GET_DOCUMENT_INFO = 2038,
    VTX_MSG_SET_DOCUMENT_INFO = 2039,
    VTX_MSG_SET_FOLDER_INFO = 2040,
    VTX_MSG_APPEND_DOCUMENT = 2041,
    VTX_MSG_CREATE_FOLDER = 2042,
    VTX_MSG_DOCUMENT_CUSTOM_SEARCH = 2044,
    VTX_MSG_GET_DOCUMENT_CUSTOM_SEARCH_INFO = 2045,
    VTX_MSG_FOLDER_CUSTOM_SEARCH = 2046,
    VTX_MSG_GET_FOLDER_CUSTOM_SEARCH_INFO = 2047,
    VTX_MSG_GET_CURRENT_FOLDER_ID = 2048,
    VTX_MSG_GET_CURRENT_DOCUMENT_ID = 2049,
    VTX_MSG_REFRESH_FOLDERS_TREE = 2050,
    VTX_MSG_REFRESH_PAGES_LIST = 2051,
    VTX_MSG_IS_SCANNING = 2052,
    VTX_MSG_REPLACE_TOOLBAR = 2053,
    VTX_MSG_SHOW_STATUS = 2054,
    VTX_MSG_SHOW_MESSAGE = 2055,
    VTX_MSG_ASK_USER = 2056
};

#ifdef __cplusplus
}
#endif

#endif /* PLUGDOCK_VTX_H */
