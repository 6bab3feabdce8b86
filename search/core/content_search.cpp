/*
 * Turns typed text into a content search condition and fetches highlighted snippets for the pages
 * a search found.
 */
#include "content_search.h"

#include "content_index.h"

namespace orvo {

SearchCondition contentSearchCondition(const DbEngine& db, const RightsMap& rights, const QString& typed,
                                       SearchJoiner joiner) {
    SearchCondition c{SearchField::Content, SearchOp::Containing, typed, joiner};
    // contentCondition also fills c.contentValues with the values bound to the "?" placeholders in
    // contentSql.
    c.contentSql = contentCondition(db, rights, parseContentQuery(typed), &c.contentValues);
    return c;
}

QHash<int, QString> contentSnippets(const DbEngine& db, const QList<SearchCondition>& conditions,
                                    const QList<SearchHit>& hits) {
    QHash<int, QString> snippets;
    for (const SearchCondition& c : conditions) {
        if (c.field != SearchField::Content)
            continue;
        // A page met this condition, or another one it was joined to by OR.
        QList<int> pageIds;
        // A page keeps the snippet of the first content condition that produced one; later content
        // conditions only cover pages still without one.
        for (const SearchHit& h : hits)
            if (!snippets.contains(h.id))
                pageIds << h.id;
        // Every hit already has its snippet, so later content conditions would add nothing.
        if (pageIds.isEmpty())
            break;
        snippets.insert(pageSnippets(db, parseContentQuery(c.value), pageIds));
    }
    return snippets;
}

} // namespace orvo
