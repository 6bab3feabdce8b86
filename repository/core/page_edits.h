#pragma once

#include "page_ref.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

namespace orvo {

class AuditTrail;
class DbEngine;

// The columns of a new page on an existing document that are not its source page's: each one
// left empty is taken from the source. Extension and document are always the source's; the rest
// starts as on any new page (unlocked, unlinked, no creation date).
struct NewPageColumns {
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> keywords;
    std::optional<QString> security; // the group list
    QDate userDate;                  // none when invalid
};

// The one writer of a new page on an existing document: the row `pageId` in the folder, made from
// the document's page `source`, and the document's extra reference, in one transaction (a
// savepoint of the caller's when one is open). `pageId` comes from the LastImage counter
// (GetSafeID), taken before any transaction so that the counter's row is never held for one.
// False, with nothing written, when the source page or its document has gone meanwhile or a
// statement failed.
bool addDocumentPage(DbEngine& db, const PageRef& source, int folderId, int pageId,
                     const NewPageColumns& columns);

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
