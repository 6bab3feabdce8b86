/*
 * Holds the process-wide scan state in an atomic, and reads and writes the remembered scanner
 * under the Scan section of the configuration file.
 */
#include "scan_state.h"

#include "orvo_config.h"

#include <atomic>

namespace orvo {

Q_LOGGING_CATEGORY(lcScan, "orvo.scan")

namespace {
// Read by plug-ins from whatever thread calls them.
std::atomic<int> g_scanState{int(ScanState::Closed)};

const QString kSection = QStringLiteral("Scan");
const QString kSourceKey = QStringLiteral("Source");
} // namespace

// Returns a plain int holding a ScanState value.
int scanState() {
    return g_scanState.load();
}

void setScanState(ScanState state) {
    g_scanState.store(int(state));
}

QString rememberedScanSource() {
    return configIni().readString(kSection, kSourceKey);
}

void rememberScanSource(const QString& deviceName) {
    configIni().writeString(kSection, kSourceKey, deviceName);
}

} // namespace orvo
