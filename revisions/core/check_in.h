#pragma once

#include <QString>

namespace orvo {

class DbEngine;
class HoldMarks;

enum class CheckInResult {
    Stored,             // a new version, the hold released and the working copy deleted
    NotHeld,            // the user does not hold the document
    WorkingCopyMissing, // nothing stored, the hold stays
    Failed,             // nothing stored, the hold stays
};

// Stores the user's working copy of a document he holds as its newest version, with the note, and
// releases the hold. The version and the release are one step: a version that could not be
// completed is taken away again and the hold stays, so the working copy is never lost.
CheckInResult UpdateDocumentRevision(DbEngine& db, HoldMarks& marks, const QString& tempDir, int depotId,
                                     const QString& note, QString* error = nullptr);

// Releases the user's own hold and deletes the working copy; false when he does not hold it.
bool UndoCheckOut(HoldMarks& marks, int depotId);

} // namespace orvo
