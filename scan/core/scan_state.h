#pragma once

#include <QLoggingCategory>
#include <QString>

namespace orvo {

Q_DECLARE_LOGGING_CATEGORY(lcScan)

// What the scan dialog is doing, process-wide, as the plug-in interface reports it.
enum class ScanState : int { Closed = 0, Idle = 1, Scanning = 2, ChoosingSource = 3 };

int scanState();
void setScanState(ScanState state);

// The scanner chosen with "Select Source", kept in the configuration file for the next session;
// empty when none was chosen yet.
QString rememberedScanSource();
void rememberScanSource(const QString& deviceName);

} // namespace orvo
