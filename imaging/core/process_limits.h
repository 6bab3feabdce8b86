#pragma once

#include <QtGlobal>

class QProcess;

namespace orvo {

// Limits for a helper program that reads untrusted files (OCR, Ghostscript): whatever a crafted
// file makes it do, it ends with an error instead of taking the machine's memory or disk.
struct ProcessLimits {
    qint64 memoryBytes = 0;   // address space; 0 leaves it as it is
    qint64 fileBytes = 0;     // the largest file it may write; 0 leaves it as it is
    bool lowPriority = false; // behind the user's own work
};

// Applies the limits in the child before its program starts; call before start(). Limits already
// lower in this process stay.
void setProcessLimits(QProcess& process, const ProcessLimits& limits);

} // namespace orvo
