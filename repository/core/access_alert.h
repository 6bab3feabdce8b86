#pragma once

#include <QString>
#include <QStringList>

namespace orvo {

// Writes the access alert "orvo_alrt.htm" into the data root: message A in red, message B, then
// the names of the refused pages, laid out for the active language; lines end in CR LF.
// Returns the page's path; throws std::runtime_error when it cannot be written.
QString writeAccessAlert(const QString& dataRoot, const QString& messageA, const QString& messageB,
                         const QStringList& refusedPages, bool rightToLeft);

} // namespace orvo
