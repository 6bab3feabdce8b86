#pragma once

#include <QString>

namespace orvo {

// Sends Qt's log to stderr and to PROGRAM.log in the log directory.
void installLogFile(const QString& programName);

} // namespace orvo
