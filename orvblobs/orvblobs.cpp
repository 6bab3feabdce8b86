// The four exported functions. Each call reads the settings, connects, moves one document and
// disconnects; nothing survives between calls.
#pragma GCC visibility push(default)
#include "orvblobs.h"
#pragma GCC visibility pop

#include "blob_transfer.h"

namespace {

using orvo::blobs::BlobConnection;
using orvo::blobs::ConnectionSettings;

template <typename Transfer> int runCall(Transfer transfer) {
    // No exception may cross into a C caller; the return code is the library's only report.
    try {
        BlobConnection connection;
        const SQLRETURN rc = connection.connect(ConnectionSettings::read());
        if (!SQL_SUCCEEDED(rc))
            return rc;
        return transfer(connection);
    } catch (...) {
        return SQL_ERROR;
    }
}

} // namespace

extern "C" int Orv_SendDocumentToServer(int depotId, const char* filePath) {
    if (!filePath)
        return SQL_ERROR;
    return runCall([&](BlobConnection& c) { return orvo::blobs::storeInDepot(c, depotId, filePath); });
}

extern "C" int Orv_SendDocumentToServerHistory(int documentId, const char* signature, const char* filePath) {
    if (!signature || !filePath)
        return SQL_ERROR;
    return runCall(
        [&](BlobConnection& c) { return orvo::blobs::storeInHistory(c, documentId, signature, filePath); });
}

extern "C" int Orv_GetFileFromServer(int depotId, const char* filePath) {
    if (!filePath)
        return SQL_ERROR;
    return runCall([&](BlobConnection& c) { return orvo::blobs::fetchFromDepot(c, depotId, filePath); });
}

extern "C" int Orv_GetFileFromServerHistory(const char* signature, const char* filePath) {
    if (!signature || !filePath)
        return SQL_ERROR;
    return runCall([&](BlobConnection& c) { return orvo::blobs::fetchFromHistory(c, signature, filePath); });
}
