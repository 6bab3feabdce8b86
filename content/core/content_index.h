#pragma once

#include <QChar>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace orvo {

class DbEngine;
class RightsMap;

// The full-text index of documents' text, page by page, and the content queries over it. Every
// value is bound; every query that returns pages carries the user's visibility filter.

// Replaces the document's text with `pages` (numbered from 1; empty pages are not kept), inside
// the caller's transaction, so a new version's text takes the old one's place whole.
bool replaceDocumentText(const DbEngine& db, int docId, const QStringList& pages);

// What the user asks for: bare words, "quoted phrases" and prefixes (a word ending in *), all of
// which a page must hold.
struct ContentQuery {
    QStringList words, phrases, prefixes;
    bool isEmpty() const { return words.isEmpty() && phrases.isEmpty() && prefixes.isEmpty(); }
};
ContentQuery parseContentQuery(const QString& text);

// The matched words in a snippet stand between these two marks (never found in indexed text), for
// the caller to show them marked; a phrase may be marked word by word or whole.
inline constexpr QChar kMarkStart = QChar(0x02);
inline constexpr QChar kMarkEnd = QChar(0x03);

// A condition on a PAGES row that its document's text holds the query, its values appended to
// `values`, for combining with other conditions of a search. It keeps to the documents that pages
// of the user's groups show, but a page it passes may still be one the user may not view: the
// caller adds the visibility filter. Empty for an empty query.
QString contentCondition(const DbEngine& db, const RightsMap& rights, const ContentQuery& query,
                         QVariantList* values);

// Brings up to date the group tokens of up to `limit` documents whose pages gained groups since
// their text was indexed; the number taken, or -1 when the database refused.
int refreshContentTokens(const DbEngine& db, int limit);

// One page of the repository whose document holds the query, at the document's page `pageNo`.
struct ContentHit {
    int pageId = 0;
    int folderId = 0;
    int docId = 0;
    int pageNo = 0;
    QString name;
    QString snippet; // a short piece of the text with the matched words marked
};

// The pages the user may view whose documents hold the query, best first, at most `limit`.
// Nothing, with *error, for an empty query or when the database refused it.
std::optional<QList<ContentHit>> findContent(const DbEngine& db, const RightsMap& rights, const QString& text,
                                             int limit, QString* error);

// A short piece of `text` around the query's first word found, the words of every term found
// marked (case and accents aside; a phrase only where its words stand in a row); `*termsFound`
// tells how many of the query's terms the text holds. Empty when it holds none.
QString markedSnippet(const QString& text, const ContentQuery& query, int* termsFound);

// For each of the pages `pageIds` whose document holds the query, a snippet of its page that
// holds the most terms, keyed by page: for hits found otherwise (a search whose conditions include
// the content), so no visibility filter is applied here.
QHash<int, QString> pageSnippets(const DbEngine& db, const ContentQuery& query, const QList<int>& pageIds);

} // namespace orvo
