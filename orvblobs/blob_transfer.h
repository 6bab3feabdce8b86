#pragma once

#include "blob_connection.h"

namespace orvo::blobs {

// The four transfers, each on a connected BlobConnection. They return the ODBC code that ends the
// call and leave the database and the local file as they were when they fail.
SQLRETURN storeInDepot(BlobConnection& connection, int depotId, const char* path);
SQLRETURN storeInHistory(BlobConnection& connection, int documentId, const char* signature, const char* path);
SQLRETURN fetchFromDepot(BlobConnection& connection, int depotId, const char* path);
SQLRETURN fetchFromHistory(BlobConnection& connection, const char* signature, const char* path);

} // namespace orvo::blobs
