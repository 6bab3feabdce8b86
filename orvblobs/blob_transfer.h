#pragma once

#include "blob_session.h"

namespace orvo::blobs {

// A stored content lies in pieces of this many bytes, the last one shorter.
inline constexpr qint64 kStoredPieceSize = 1024 * 1024;

// The four transfers, each on an open session. They return the ODBC code that ends the call and
// leave the database and the local file as they were when they fail.
int storeInDepot(BlobSession& session, int depotId, const char* path);
int storeInHistory(BlobSession& session, int documentId, const char* signature, const char* path);
int fetchFromDepot(BlobSession& session, int depotId, const char* path);
int fetchFromHistory(BlobSession& session, const char* signature, const char* path);

} // namespace orvo::blobs
