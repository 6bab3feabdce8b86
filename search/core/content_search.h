#pragma once

#include "search_query.h"

#include <QHash>

namespace orvo {

// The pages' text as a condition of a repository search, beside the conditions on their columns.

// A Content condition for the user's typed query (words, "quoted phrases", prefixes*) within the
// documents the user's groups may see, joined to the conditions after it by `joiner`. Its SQL is
// empty when the text holds no word to look for, which buildSearchStatement refuses.
SearchCondition contentSearchCondition(const DbEngine& db, const RightsMap& rights, const QString& typed,
                                       SearchJoiner joiner = SearchJoiner::Or);

// The hits a search shows their snippets with at once; the others get theirs as they come into
// view. A common word can be in tens of thousands of documents: marking all of them would take far
// longer than finding them.
inline constexpr int kSnippetsAtOnce = 50;

// The snippets of the page `hits` of a search by `conditions` whose documents hold its content condition,
// keyed by page ID, the matched words between the text index's marks; none without such a condition.
QHash<int, QString> contentSnippets(const DbEngine& db, const QList<SearchCondition>& conditions,
                                    const QList<SearchHit>& hits);

} // namespace orvo
