#pragma once

#include "page_ref.h"

#include <QString>
#include <QVector>

namespace orvo {

class AuditTrail;
class DbEngine;
class Depot;

// Moves the pages, in the order given, into the folder: each is copied there as copyPages copies
// it and then deleted where it was as Depot::DeletePage deletes it, so that the audit trail, the
// rights and the document's reference count read exactly as a copy followed by a deletion. A page
// whose copy fails stays where it was; one whose deletion then fails is left in both folders
// (nothing is lost) and is not counted. Returns the pages moved; when no page ID could be taken the
// move stops there, with the reason in *error, and the pages moved so far are returned all the same.
QVector<PageRef> movePages(DbEngine& db, AuditTrail& audit, Depot& depot, const QVector<PageRef>& pages,
                           int targetFolderId, QString* error = nullptr);

} // namespace orvo
