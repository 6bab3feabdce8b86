#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

namespace orvo {

class DbEngine;
class RightsMap;

// The IDs of the user's groups that may view pages; empty when no group of the user may.
QList<int> pageViewingGroups(const RightsMap& rights);

// The same groups as "?" placeholders with their IDs appended to `values`; empty when none may.
QString viewPageGroups(const RightsMap& rights, QVariantList* values);

// The condition on a PAGES row (its unqualified PAGEID) that the user may view the page, with
// its group IDs appended to `values`: every statement over pages, of any subsystem, carries it.
// With `documentCondition` (on the page's document, named by an unqualified LinkPageID, followed
// by its `documentValues`) only the visible pages whose document meets it: the pages a user may
// view name their documents, so the database finds those pages without reading all of them.
QString pageVisibilityFilter(const DbEngine& db, const RightsMap& rights, QVariantList* values,
                             const QString& documentCondition = {}, const QVariantList& documentValues = {});

} // namespace orvo
