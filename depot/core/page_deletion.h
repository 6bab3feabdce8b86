#pragma once

#include "page_ref.h"

#include <QSet>
#include <QVector>
#include <functional>

namespace orvo {

class DbEngine;
class Depot;
class PageListModel;
class RightsMap;

// The IDs of the pages whose own rights hold the delete right.
QSet<int> deletablePageIds(const QVector<PageRef>& pages, const RightsMap& rights);

// Deletes the listed pages whose IDs are given, in list order. A deleted page leaves the list
// and `deleted(page, done, total)` follows it; a page another workstation deleted meanwhile
// leaves the list uncounted; a page whose deletion failed stays listed. Returns the pages deleted.
int deleteListedPages(PageListModel& list, const QSet<int>& pageIds, Depot& depot, DbEngine& db,
                      const std::function<void(const PageRef& page, int done, int total)>& deleted = {});

} // namespace orvo
