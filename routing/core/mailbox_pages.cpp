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

namespace orvo {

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

QString Mailbox::pageNames(const QVector<PageRef>& pages) {
    QStringList names;
    for (const PageRef& page : pages)
        names << page.name;
    return names.join(QStringLiteral(", "));
}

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
        if (pageId <= 0 || !addDocumentPage(m_db, *page, folderId, pageId, attached)) {
            if (refused)
                *refused << asked;
            continue;
        }
        m_audit.AppendAuditRecord(audit::CopyDocumentSource, page->name, page->documentId);
        m_audit.AppendAuditRecord(audit::CopyDocumentCopy, page->name, pageId);
        made.append(pageId);
    }
    return made;
}

} // namespace orvo
