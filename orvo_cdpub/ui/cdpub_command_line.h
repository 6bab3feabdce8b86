#pragma once

#include <QStringList>

namespace orvo {

// Publishes without a window, for scheduled publications: the options given (the program's
// arguments after its name), the administrator's password from ORVO_PASSWORD or standard input.
// Returns the exit status: 0 everything published, 1 some documents not published or the run
// interrupted, 2 wrong usage, a failed log-on, an unknown folder or tables that cannot be written.
int runCommandLine(const QStringList& args);

} // namespace orvo
