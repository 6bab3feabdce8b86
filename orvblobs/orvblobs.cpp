// The four exported functions. Each call reads the settings, connects, moves one document and
// disconnects; nothing survives between calls.
#pragma GCC visibility push(default)
#include "orvblobs.h"
#pragma GCC visibility pop

#include "blob_transfer.h"

namespace {

using namespace orvo::blobs;

template <typename Transfer> int runCall(Transfer transfer) {
    // No exception may cross into a C caller; the return code is the library's only report.
    try {
        const std::unique_ptr<BlobSession> session = openSession(ConnectionSettings::read());
        return session ? transfer(*session) : kError;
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
