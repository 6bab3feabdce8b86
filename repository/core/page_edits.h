#pragma once

#include "page_ref.h"

#include <QString>
#include <QVector>

namespace orvo {

class AuditTrail;
class DbEngine;

// Copies the pages, in the order given, into the folder as new pages on the same documents: each
// copy and its document's extra reference are written in one transaction. A page or document that
// another workstation deleted meanwhile is skipped. Returns the IDs of the copies, in order. Throws
// CounterError when no page ID could be taken; the copies made before it stay.
QVector<int> copyPages(DbEngine& db, AuditTrail& audit, const QVector<PageRef>& pages, int targetFolderId);

// Gives the page a new name; the document's stored file name stays. False, with nothing written,
// when its row no longer exists (*error left empty) or the name is refused: longer than the column,
// or the database's own reason (said in *error).
bool renamePage(DbEngine& db, AuditTrail& audit, int pageId, const QString& oldCaption,
                const QString& newName, QString* error = nullptr);

} // namespace orvo
