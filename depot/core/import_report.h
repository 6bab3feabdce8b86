#pragma once

#include "import_pipeline.h"

#include <QString>
#include <QStringList>

namespace orvo {

// What an import run tells its user, in the language in force. A duplicate whose stored copy the
// user may not view is never told: only the warnings and refusals the summary names count.

// The status line's one line for a run into `folder`: files stored of the total and, when the
// run did more than store each file as one document, the documents, the pages dropped, turned
// and straightened and the duplicates warned or refused.
QString importStatusText(const ImportSummary& summary, const QString& folder);

// The lines that say what the run did to pages and what it told of duplicates, below the count
// of files; none when it did nothing more.
QStringList importCaptureLines(const ImportSummary& summary);

// Each file's own message: duplicates warned, files refused with their reasons and what else
// the user should know (a label's folder not used, a file stored whole), in that order.
QStringList importFileDetails(const ImportSummary& summary);

} // namespace orvo
