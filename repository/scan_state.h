#pragma once

#include <QLoggingCategory>

namespace orvo {

Q_DECLARE_LOGGING_CATEGORY(lcScan)

// What the scan dialog is doing, process-wide, as the plug-in interface reports it.
enum class ScanState : int { Closed = 0, Idle = 1, Scanning = 2, ChoosingSource = 3 };

int scanState();
void setScanState(ScanState state);

} // namespace orvo
