/*
 * Turns an ImportSummary into the texts a user reads after an import: one status line, the extra
 * capture lines and each file's own messages. Two private tests decide whether the page handling
 * or the duplicates are worth telling. The status line and the capture lines both follow those
 * tests, so the two always agree on when there is more to say.
 */
#include "import_report.h"

#include "message_catalog.h"

namespace orvo {

namespace {

// Blank pages and separator sheets both leave pages unstored, so they are told as one count.
int droppedPages(const ImportSummary& s) {
    return s.blankPages + s.separators;
}

// Documents cut from files, pages dropped, turned or straightened.
bool pagesTold(const ImportSummary& s) {
    return s.documents != s.stored.size() || droppedPages(s) > 0 || s.turned > 0 || s.deskewed > 0;
}

bool duplicatesTold(const ImportSummary& s) {
    return !s.warned.isEmpty() || s.refusedDuplicates > 0;
}

} // namespace

// The short message 213 is used only when neither test holds; any page or duplicate event switches
// to the nine-value message 290.
QString importStatusText(const ImportSummary& s, const QString& folder) {
    if (!pagesTold(s) && !duplicatesTold(s))
        return GetResString(213).arg(s.stored.size()).arg(s.total).arg(folder);
    // In one go: a folder's name holding "%4" stays as it is.
    const auto n = [](qsizetype v) { return QString::number(v); };
    return GetResString(290).arg(n(s.stored.size()), n(s.total), folder, n(s.documents), n(droppedPages(s)),
                                 n(s.turned), n(s.deskewed), n(s.warned.size()), n(s.refusedDuplicates));
}

// Each line appears only under its own test, so the list is empty for a run that just stored each
// file as one document.
QStringList importCaptureLines(const ImportSummary& s) {
    QStringList lines;
    if (pagesTold(s))
        lines << GetResString(291)
                     .arg(s.documents)
                     .arg(s.blankPages)
                     .arg(s.separators)
                     .arg(s.turned)
                     .arg(s.deskewed);
    if (duplicatesTold(s))
        lines << GetResString(292).arg(s.warned.size()).arg(s.refusedDuplicates);
    return lines;
}

// Plain concatenation in the order warned, refused, notes; the same text twice is kept twice.
QStringList importFileDetails(const ImportSummary& s) {
    return s.warned + s.refused + s.notes;
}

} // namespace orvo
