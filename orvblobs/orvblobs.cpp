// The four exported functions. Each call reads the settings, takes a session on the database they
// name, moves one document and hands the session back for the next call.
#pragma GCC visibility push(default)
#include "orvblobs.h"
#pragma GCC visibility pop

#include "blob_transfer.h"

namespace {

using namespace orvo::blobs;

template <typename Transfer> int runCall(Transfer transfer) {
    // No exception may cross into a C caller; the return code is the library's only report.
    try {
        const ConnectionSettings settings = ConnectionSettings::read();
        std::unique_ptr<BlobSession> session = openSession(settings);
        if (!session)
            return kError;
        const int rc = transfer(*session);
        closeSession(std::move(session));
        return rc;
    } catch (...) {
        return kError;
    }
}

} // namespace

extern "C" int Orv_SendDocumentToServer(int depotId, const char* filePath) {
    if (!filePath)
        return kError;
    return runCall([&](BlobSession& s) { return storeInDepot(s, depotId, filePath); });
}

extern "C" int Orv_SendDocumentToServerHistory(int documentId, const char* signature, const char* filePath) {
    if (!signature || !filePath)
        return kError;
    return runCall([&](BlobSession& s) { return storeInHistory(s, documentId, signature, filePath); });
}

extern "C" int Orv_GetFileFromServer(int depotId, const char* filePath) {
    if (!filePath)
        return kError;
    return runCall([&](BlobSession& s) { return fetchFromDepot(s, depotId, filePath); });
}

extern "C" int Orv_GetFileFromServerHistory(const char* signature, const char* filePath) {
    if (!signature || !filePath)
        return kError;
    return runCall([&](BlobSession& s) { return fetchFromHistory(s, signature, filePath); });
}
