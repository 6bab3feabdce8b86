/*
 * Selects pages by their own delete right, then deletes a chosen set from a page list through
 * Depot. The list follows each outcome as it happens.
 */
#include "page_deletion.h"

#include "depot.h"
#include "page_list_model.h"
#include "page_listing.h"
#include "rights.h"

namespace orvo {

QSet<int> deletablePageIds(const QVector<PageRef>& pages, const RightsMap& rights) {
    QSet<int> ids;
    for (const PageRef& p : pages)
        if (IsBitOn(rights.objectRights(p.security), right::DeletePage))
            ids.insert(p.pageId);
    return ids;
}

int deleteListedPages(PageListModel& list, const QSet<int>& pageIds, Depot& depot, DbEngine& db,
                      const std::function<void(const PageRef&, int, int)>& deleted) {
    // `total` counts every given ID, including IDs not in the list, so `done` can end below it.
    const int total = int(pageIds.size());
    int done = 0;
    for (const PageRef& page : list.pages()) {
        if (!pageIds.contains(page.pageId))
            continue;
        if (depot.DeletePage(page.pageId, page.documentId, page.name)) {
            list.removePage(page.pageId);
            ++done;
            if (deleted)
                deleted(page, done, total);
        } else if (pageExists(db, page.pageId) == false) {
            list.removePage(page.pageId);
        }
    }
    return done;
}

} // namespace orvo
