// Repository pages that travel with a message.
#include "mailbox.h"

#include "audit.h"
#include "db_engine.h"
#include "export_documents.h"
#include "folder_tree.h"
#include "page_edits.h"
#include "rights.h"
#include "schema.h"

#include <QDate>
#include <QSqlQuery>

namespace orvo {

// Each page is checked afresh by ID against the folders the user may view. An empty input skips
// building the folder tree. The result keeps the input order and returns the caller's PageRef, not
// the fresh row.
QVector<PageRef> Mailbox::unviewablePages(const QVector<PageRef>& pages, const RightsMap& rights) const {
    QVector<PageRef> refused;
    if (pages.isEmpty())
        return refused;
    const FolderTree shown = foldersWithRight(m_db, rights, right::ViewFolder);
    for (const PageRef& page : pages)
        if (!visiblePageById(m_db, shown, rights, page.pageId))
            refused << page;
    return refused;
}

// Needs the thread to be unfiled, the document to be a page of this thread's folder, and the user
// to have sent or received some row of it. The rights then come from the repository pages on the
// same stored document: with two such pages, one visible granting A and one hidden granting B, the
// result is A. If none is visible the result is 0, which is distinct from nullopt.
std::optional<int> Mailbox::documentRights(int folderId, int depotId, const RightsMap& rights) const {
    if (!isViewable(folderId))
        return std::nullopt;
    QSqlQuery q = m_db.query();
    if (!execBound(
            q,
            QStringLiteral("SELECT 1 FROM %1 p WHERE p.FolderID = ? AND p.LinkPageID = ? AND EXISTS "
                           "(SELECT 1 FROM %2 r WHERE r.FOLDERID = ? AND (r.OrvTo = ? OR r.OrvFrom = ?))")
                .arg(m_db.table("live_pages"), m_db.table("routing")),
            {folderId, depotId, folderId, m_user, m_user}) ||
        !q.next())
        return std::nullopt;
    // Message folders have no FOLDERS row: the join keeps the pages of the repository.
    if (!execBound(q,
                   QStringLiteral("SELECT p.FolderID, p.SECURITY FROM %1 p JOIN %2 f ON f.ID = p.FolderID "
                                  "WHERE p.LinkPageID = ?")
                       .arg(m_db.table("live_pages"), m_db.table("live_folders")),
                   {depotId}))
        return std::nullopt;
    QVector<std::pair<int, QString>> filed;
    while (q.next())
        filed.append({q.value(0).toInt(), q.value(1).toString()});
    // No repository page at all: the user's group rights apply.
    if (filed.isEmpty())
        return rights.globalRights();
    bool ok = false;
    const FolderTree shown = foldersWithRight(m_db, rights, right::ViewFolder, &ok);
    // A failed folder tree gives nullopt rather than zero rights.
    if (!ok)
        return std::nullopt;
    int granted = 0;
    for (const auto& [folder, security] : filed)
        if (mayViewPage(shown, rights, folder, security))
            granted |= rights.objectRights(security);
    return granted;
}

// Joined with ", "; an empty vector gives an empty string.
QString Mailbox::pageNames(const QVector<PageRef>& pages) {
    QStringList names;
    for (const PageRef& page : pages)
        names << page.name;
    return names.join(QStringLiteral(", "));
}

// Works page by page without a transaction: each page is rechecked and takes its own ID, so pages
// already made stay when a later one fails. Pages that are not visible, that get no ID, or that
// fail to be added all go to *refused as the caller passed them.
QVector<int> Mailbox::attachPages(int folderId, const QVector<PageRef>& pages, const RightsMap& rights,
                                  QVector<PageRef>* refused) {
    QVector<int> made;
    if (pages.isEmpty())
        return made;
    const FolderTree shown = foldersWithRight(m_db, rights, right::ViewFolder);
    // As an attached file is stored: no group list, no texts, dated today.
    NewPageColumns attached;
    attached.description = QStringLiteral("_");
    attached.keywords = QStringLiteral("_");
    // An empty group list keeps the page out of every folder listing.
    attached.security = QStringLiteral("");
    attached.userDate = QDate::currentDate();
    for (const PageRef& asked : pages) {
        // Judged on the row as it is now, never on what a window listed a while ago.
        const std::optional<PageRef> page = visiblePageById(m_db, shown, rights, asked.pageId);
        int pageId = 0;
        if (page) {
            try {
                pageId = GetSafeID(m_db, QStringLiteral("LastImage"), 1);
            } catch (const CounterError&) {
                pageId = 0;
            }
        }
        // pageId stays 0 for a page that is not visible, so one test covers that case and a
        // counter failure alike, and *page is only read once pageId is positive.
        if (pageId <= 0 || !addDocumentPage(m_db, *page, folderId, pageId, attached)) {
            if (refused)
                *refused << asked;
            continue;
        }
        // The source is audited under its document ID and the copy under the new page ID.
        m_audit.AppendAuditRecord(audit::CopyDocumentSource, page->name, page->documentId);
        m_audit.AppendAuditRecord(audit::CopyDocumentCopy, page->name, pageId);
        made.append(pageId);
    }
    return made;
}

} // namespace orvo
