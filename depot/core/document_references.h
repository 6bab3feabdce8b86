#pragma once

namespace orvo {

class DbEngine;

// Takes one page's reference from a stored document, inside the caller's transaction: with the
// last one the depot row goes, and every version of the document with it (its text follows by
// trigger). False when a statement failed; a document whose row is gone counts as released.
bool releaseDocumentReference(DbEngine& db, int depotId);

} // namespace orvo
