#pragma once

#include "blob_connection.h"

namespace orvo::blobs {

// The row whose document a fetch writes: a DOC_DEPOT row by its ID or a HISTORY row by its
// signature.
struct DocumentRow {
    const char* table;     // without the owner prefix
    const char* keyColumn; // DD_PAGEID or SIGNATURE
    const char* column;    // the document's column
    SQLINTEGER id = 0;
    const char* signature = nullptr; // set for a HISTORY row
};

// An empty or NULL document creates no file, but a file already at the target must not keep
// content that is not the document's: it is emptied. False when that fails.
bool emptyTarget(const char* path);

// Fetches from the SQLite database file of the connection's data source through SQLite's own
// incremental blob reading, in pieces. The ODBC connection only settled the settings.
SQLRETURN fetchFromSqliteFile(const BlobConnection& connection, const DocumentRow& row, const char* path);

} // namespace orvo::blobs
