#pragma once

#include <QString>
#include <QVariantList>

namespace orvo {

class DbEngine;
class RightsMap;

// The user's groups that may view pages, as "?" placeholders with their IDs appended to `values`;
// empty when no group of the user may.
QString viewPageGroups(const RightsMap& rights, QVariantList* values);

// The condition on a PAGES row (its unqualified PAGEID) that the user may view the page, with
// its group IDs appended to `values`: every statement over pages, of any subsystem, carries it.
QString pageVisibilityFilter(const DbEngine& db, const RightsMap& rights, QVariantList* values);

} // namespace orvo
