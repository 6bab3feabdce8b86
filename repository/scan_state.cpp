#include "scan_state.h"

#include <atomic>

namespace orvo {

Q_LOGGING_CATEGORY(lcScan, "orvo.scan")

namespace {
// Read by plug-ins from whatever thread calls them.
std::atomic<int> g_scanState{int(ScanState::Closed)};
} // namespace

int scanState() {
    return g_scanState.load();
}

void setScanState(ScanState state) {
    g_scanState.store(int(state));
}

} // namespace orvo
