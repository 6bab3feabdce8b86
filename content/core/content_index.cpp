#include "content_index.h"

#include "db_engine.h"
#include "group_list.h"
#include "page_visibility.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace orvo {

namespace {

// Controls other than line breaks and tabs become blanks: the snippet marks stay unambiguous and
// PostgreSQL takes no NUL in text.
QString indexable(QString text) {
    for (QChar& c : text)
        if (c.unicode() < 0x20 && c != '\n' && c != '\t')
            c = ' ';
    return text;
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c.isMark();
}

// A typed prefix split into its runs of word characters: the runs before the last are whole words.
void addPrefix(const QString& typed, ContentQuery* q) {
    QStringList runs;
    QString run;
    for (QChar c : typed + ' ') {
        if (isWordChar(c)) {
            run += c;
        } else if (!run.isEmpty()) {
            runs << run;
            run.clear();
        }
    }
    if (runs.isEmpty())
        return;
    q->prefixes << runs.takeLast();
    q->words << runs;
}

// An FTS5 string: the text in double quotes, its own quotes doubled.
QString ftsString(const QString& text) {
    return '"' + QString(text).replace('"', QStringLiteral("\"\"")) + '"';
}

// The query on the texts' words, within the documents one of `groups` may see when any are given
// (see groupTokens); the tokens are a column of their own, never matched by the words.
QString sqliteMatch(const ContentQuery& q, const QStringList& groups) {
    QStringList terms;
    for (const QString& w : q.words + q.phrases)
        terms << ftsString(w);
    for (const QString& p : q.prefixes)
        terms << ftsString(p) + QStringLiteral(" *");
    const QString body = QStringLiteral("BODY : (%1)").arg(terms.join(' '));
    if (groups.isEmpty())
        return body;
    QStringList tokens;
    for (const QString& g : groups)
        tokens << ftsString(g);
    return body + QStringLiteral(" AND GROUP_TOKENS : (%1)").arg(tokens.join(QStringLiteral(" OR ")));
}

// The query as one tsquery built from bound values.
QString postgresqlQuery(const ContentQuery& q, QVariantList* values) {
    QStringList parts;
    for (const QString& w : q.words) {
        parts << QStringLiteral("plainto_tsquery('simple', ?)");
        *values << w;
    }
    for (const QString& p : q.phrases) {
        parts << QStringLiteral("phraseto_tsquery('simple', ?)");
        *values << p;
    }
    for (const QString& p : q.prefixes) {
        parts << QStringLiteral("to_tsquery('simple', ?)");
        *values << '\'' + p + QStringLiteral("':*"); // word characters only: nothing to escape
    }
    return '(' + parts.join(QStringLiteral(" && ")) + ')';
}

// The tokens of `groups` as one tsquery that any of them meets, bound.
QString postgresqlGroups(const QStringList& groups, QVariantList* values) {
    *values << groups.join(QStringLiteral(" | ")); // hexadecimal digits only: nothing to escape
    return QStringLiteral("to_tsquery('simple', ?)");
}

// Whether any document waits for new group tokens (see refreshContentTokens).
bool anyTokensDue(const DbEngine& db) {
    QSqlQuery q = db.query();
    return !q.exec(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(db.table("content_tokens_due"))) ||
           q.next();
}

// The tokens under which the texts' index keeps the documents the user's groups may view pages
// of: each group's mark as it stands in a page's group list. Empty when no group of the user may.
QStringList groupTokens(const RightsMap& rights) {
    QStringList tokens;
    for (const int group : pageViewingGroups(rights))
        tokens << GroupList::tokenFor(group);
    return tokens;
}

// A text's runs of word characters, as the index splits words.
struct WordRun {
    qsizetype from, size;
};
QList<WordRun> wordRuns(const QString& text) {
    QList<WordRun> runs;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool word = i < text.size() && isWordChar(text[i]);
        if (word && start < 0)
            start = i;
        if (!word && start >= 0) {
            runs.append({start, i - start});
            start = -1;
        }
    }
    return runs;
}

// A word compared as the index compares it: case and accents aside.
QString folded(const QString& word) {
    QString out;
    for (QChar c : word.normalized(QString::NormalizationForm_D))
        if (!c.isMark())
            out += c;
    return out.toCaseFolded();
}

QStringList foldedWords(const QString& text) {
    QStringList words;
    for (const WordRun& r : wordRuns(text))
        words << folded(text.mid(r.from, r.size));
    return words;
}

constexpr int kSnippetWords = 16;

} // namespace

QString markedSnippet(const QString& text, const ContentQuery& query, int* termsFound) {
    // Each term as the words the index holds for it, in a row; a prefix's last word is a prefix.
    struct Term {
        QStringList words;
        bool prefix = false;
    };
    QList<Term> terms;
    for (const QString& w : query.words + query.phrases)
        terms.append({foldedWords(w), false});
    for (const QString& p : query.prefixes)
        terms.append({foldedWords(p), true});
    const QList<WordRun> runs = wordRuns(text);
    const QStringList words = foldedWords(text);
    QList<bool> marked(runs.size(), false);
    *termsFound = 0;
    for (const Term& t : terms) {
        bool found = false;
        const qsizetype n = t.words.size();
        for (qsizetype i = 0; n > 0 && i + n <= words.size(); ++i) {
            bool match = true;
            for (qsizetype k = 0; match && k < n; ++k)
                match = (t.prefix && k == n - 1) ? words[i + k].startsWith(t.words[k])
                                                 : words[i + k] == t.words[k];
            if (!match)
                continue;
            found = true;
            for (qsizetype k = 0; k < n; ++k)
                marked[i + k] = true;
        }
        *termsFound += found ? 1 : 0;
    }
    const qsizetype first = marked.indexOf(true);
    if (first < 0)
        return {};
    const qsizetype begin = std::max<qsizetype>(0, first - kSnippetWords / 4);
    const qsizetype end = std::min<qsizetype>(runs.size(), begin + kSnippetWords);
    QString snippet = begin > 0 ? QStringLiteral("... ") : QString();
    for (qsizetype i = begin; i < end; ++i) {
        if (i > begin)
            snippet += text.mid(runs[i - 1].from + runs[i - 1].size,
                                runs[i].from - runs[i - 1].from - runs[i - 1].size);
        const QString word = text.mid(runs[i].from, runs[i].size);
        snippet += marked[i] ? kMarkStart + word + kMarkEnd : word;
    }
    if (end < runs.size())
        snippet += QStringLiteral(" ...");
    return snippet.simplified();
}

namespace {

// ts_headline's options for snippets like SQLite's.
QString headlineOptions() {
    return QStringLiteral("StartSel=%1, StopSel=%2, MaxWords=24, MinWords=8, MaxFragments=2, "
                          "FragmentDelimiter=\" ... \"")
        .arg(kMarkStart)
        .arg(kMarkEnd);
}

// Placeholders enough for a statement of either database.
constexpr qsizetype kSnippetBatch = 500;

} // namespace

bool replaceDocumentText(const DbEngine& db, int docId, const QStringList& pages) {
    const QString table = db.table("content_text");
    QSqlQuery q = db.query();
    if (!execBound(q, QStringLiteral("DELETE FROM %1 WHERE DOCID = ?").arg(table), {docId}))
        return false;
    for (int i = 0; i < pages.size(); ++i) {
        if (pages[i].trimmed().isEmpty())
            continue;
        if (!execBound(q, QStringLiteral("INSERT INTO %1 (DOCID, PAGENO, BODY) VALUES (?, ?, ?)").arg(table),
                       {docId, i + 1, indexable(pages[i])}))
            return false;
    }
    return true;
}

ContentQuery parseContentQuery(const QString& text) {
    ContentQuery q;
    static const QRegularExpression term(QStringLiteral("\"([^\"]*)\"?|(\\S+)"));
    for (auto it = term.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart(1) >= 0) {
            const QString phrase = m.captured(1).simplified();
            if (std::any_of(phrase.begin(), phrase.end(), isWordChar))
                q.phrases << phrase;
            continue;
        }
        const QString word = m.captured(2);
        if (word.endsWith('*'))
            addPrefix(word, &q);
        else if (std::any_of(word.begin(), word.end(), isWordChar))
            q.words << word;
    }
    return q;
}

QString contentCondition(const DbEngine& db, const RightsMap& rights, const ContentQuery& query,
                         QVariantList* values) {
    if (query.isEmpty())
        return {};
    const QStringList groups = groupTokens(rights);
    if (groups.isEmpty())
        return QStringLiteral("1 = 0");
    // The documents of the user's groups whose text holds the query, and those due for new tokens
    // whose text holds it, looked at one by one. While none is due, as nearly always, the statement
    // leaves the list out: PostgreSQL would otherwise plan a prefix around it.
    const bool due = anyTokensDue(db);
    if (db.dialect() == Dialect::Sqlite) {
        *values << sqliteMatch(query, groups);
        QString sql =
            QStringLiteral("LinkPageID IN (SELECT t.DOCID FROM %1 JOIN %2 t ON t.ID = content_fts.rowid "
                           "WHERE content_fts MATCH ?")
                .arg(db.table("content_fts"), db.table("content_text"));
        if (due) {
            // CROSS JOIN keeps SQLite from matching every text first.
            *values << sqliteMatch(query, {});
            sql +=
                QStringLiteral(" UNION SELECT t.DOCID FROM %1 d CROSS JOIN %2 t ON t.DOCID = d.DOCID "
                               "CROSS JOIN %3 ON content_fts.rowid = t.ID WHERE content_fts MATCH ?")
                    .arg(db.table("content_tokens_due"), db.table("content_text"), db.table("content_fts"));
        }
        return sql + ')';
    }
    const QString tsquery = postgresqlQuery(query, values);
    const QString tokens = postgresqlGroups(groups, values);
    QString sql =
        QStringLiteral("LinkPageID IN (SELECT DOCID FROM %1 WHERE BODY_TSV @@ %2 AND GROUP_TOKENS_TSV @@ %3")
            .arg(db.table("content_text"), tsquery, tokens);
    if (due)
        sql += QStringLiteral(
                   " UNION SELECT t.DOCID FROM %1 d JOIN %2 t ON t.DOCID = d.DOCID WHERE t.BODY_TSV @@ %3")
                   .arg(db.table("content_tokens_due"), db.table("content_text"),
                        postgresqlQuery(query, values));
    return sql + ')';
}

int refreshContentTokens(const DbEngine& db, int limit) {
    QSqlQuery q = db.query();
    q.setForwardOnly(true);
    if (!execBound(
            q,
            QStringLiteral("SELECT DOCID FROM %1 ORDER BY DOCID LIMIT ?").arg(db.table("content_tokens_due")),
            {limit}))
        return -1;
    QVariantList due;
    while (q.next())
        due << q.value(0);
    q.finish();
    if (due.isEmpty())
        return 0;
    const QString marks = QStringList(due.size(), QStringLiteral("?")).join(", ");
    // The tokens of each text row's document, made from its pages.
    const QString tokens =
        db.dialect() == Dialect::Sqlite
            ? QStringLiteral(
                  "COALESCE((SELECT group_concat(s, ' ') FROM (SELECT DISTINCT SECURITY AS s FROM %1 "
                  "WHERE LinkPageID = %2.DOCID ORDER BY 1)), '')")
                  .arg(db.table("pages"), db.table("content_text"))
            : QStringLiteral("%1(DOCID)").arg(db.table("orvo_content_tokens"));
    // Off the list first: a page changed while the tokens are made puts its document back.
    DbTransaction transaction(db);
    if (!transaction.isOpen() ||
        !execBound(
            q,
            QStringLiteral("DELETE FROM %1 WHERE DOCID IN (%2)").arg(db.table("content_tokens_due"), marks),
            due) ||
        !execBound(
            q,
            QStringLiteral("UPDATE %1 SET GROUP_TOKENS = %2 WHERE DOCID IN (%3) AND GROUP_TOKENS %4 %2")
                .arg(db.table("content_text"), tokens, marks,
                     db.dialect() == Dialect::Sqlite ? QStringLiteral("IS NOT")
                                                     : QStringLiteral("IS DISTINCT FROM")),
            due) ||
        !transaction.commit())
        return -1;
    return int(due.size());
}

std::optional<QList<ContentHit>> findContent(const DbEngine& db, const RightsMap& rights, const QString& text,
                                             int limit, QString* error) {
    const ContentQuery query = parseContentQuery(text);
    if (query.isEmpty()) {
        *error = QStringLiteral("no word to look for");
        return std::nullopt;
    }
    QVariantList values;
    QString sql;
    if (db.dialect() == Dialect::Sqlite) {
        values << QString(kMarkStart) << QString(kMarkEnd) << sqliteMatch(query, {});
        sql = QStringLiteral(
                  "SELECT p.PAGEID, p.FolderID, p.OrvName, t.DOCID, t.PAGENO, "
                  "snippet(content_fts, 0, ?, ?, ' ... ', 16) FROM %1 JOIN %2 t ON t.ID = content_fts.rowid "
                  "JOIN %3 p ON p.LinkPageID = t.DOCID WHERE content_fts MATCH ? AND %4 "
                  "ORDER BY bm25(content_fts, 1, 0), p.PAGEID, t.PAGENO LIMIT ?")
                  .arg(db.table("content_fts"), db.table("content_text"), db.table("live_pages"),
                       pageVisibilityFilter(db, rights, &values));
    } else {
        values << headlineOptions();
        const QString tsquery = postgresqlQuery(query, &values);
        sql =
            QStringLiteral("SELECT p.PAGEID, p.FolderID, p.OrvName, t.DOCID, t.PAGENO, "
                           "ts_headline('simple', t.BODY, q.query, ?) FROM (SELECT %1 AS query) q "
                           "JOIN %2 t ON t.BODY_TSV @@ q.query JOIN %3 p ON p.LinkPageID = t.DOCID "
                           "WHERE %4 ORDER BY ts_rank(t.BODY_TSV, q.query) DESC, p.PAGEID, t.PAGENO LIMIT ?")
                .arg(tsquery, db.table("content_text"), db.table("live_pages"),
                     pageVisibilityFilter(db, rights, &values));
    }
    values << limit;
    QSqlQuery q = db.query();
    if (!execBound(q, sql, values)) {
        *error = q.lastError().text();
        return std::nullopt;
    }
    QList<ContentHit> hits;
    while (q.next())
        hits << ContentHit{q.value(0).toInt(),
                           q.value(1).toInt(),
                           q.value(3).toInt(),
                           q.value(4).toInt(),
                           q.value(2).toString().trimmed(),
                           q.value(5).toString().simplified()};
    return hits;
}

QHash<int, QString> pageSnippets(const DbEngine& db, const ContentQuery& query, const QList<int>& pageIds) {
    QHash<int, QString> snippets;
    if (query.isEmpty())
        return snippets;
    QHash<int, int> found; // of each page's snippet
    QSqlQuery q = db.query();
    q.setForwardOnly(true);
    for (qsizetype from = 0; from < pageIds.size(); from += kSnippetBatch) {
        const QList<int> batch = pageIds.mid(from, kSnippetBatch);
        QVariantList values;
        for (int id : batch)
            values << id;
        // The texts read by key and marked here: asking the index to mark them costs as much as
        // matching every text that holds a common word or a prefix.
        if (!execBound(q,
                       QStringLiteral("SELECT p.PAGEID, t.BODY FROM %1 p JOIN %2 t ON t.DOCID = p.LinkPageID "
                                      "WHERE p.PAGEID IN (%3) ORDER BY p.PAGEID, t.PAGENO")
                           .arg(db.table("live_pages"), db.table("content_text"),
                                QStringList(batch.size(), QStringLiteral("?")).join(", ")),
                       values))
            return snippets; // a snippet is an aid: the hits stand without it
        while (q.next()) {
            const int pageId = q.value(0).toInt();
            int terms = 0;
            const QString snippet = markedSnippet(q.value(1).toString(), query, &terms);
            if (terms > found.value(pageId)) {
                found.insert(pageId, terms);
                snippets.insert(pageId, snippet);
            }
        }
    }
    return snippets;
}

} // namespace orvo
