/*
 * Checks a plug-in's custom search condition and turns it into a search statement. isSelfContained
 * rejects unbalanced parentheses, open quotes, semicolons and comment openers. namesOnlyColumns
 * then allows only keywords, a few functions, literals and columns of the searched table.
 * customSearchStatement runs both, splits off the ORDER BY that orderByPosition finds, hands the
 * rest to buildCustomStatement and appends the ordering again. customSearchRows runs the result
 * and reads an id and a folder from each row.
 */
#include "plugin_host_search.h"

#include "db_engine.h"
#include "plugin_host_records.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace orvo {

namespace {

// Calls `visit(position, depth)` for every character outside quoted texts and identifiers; false
// when a quote is left open.
template <typename Visit> bool scanOutsideQuotes(const QString& s, Visit visit) {
    QChar quote;
    int depth = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // A doubled quote closes the text and at once reopens it, so escaped quotes need no
        // special case. Quote characters are never visited.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        // An opening parenthesis is visited at its inner depth, and a closing one before the depth
        // drops. In "(a)" all three characters are at depth 1.
        if (c == u'(')
            ++depth;
        // A visitor returning false stops the scan, and the result is then true whatever follows.
        if (!visit(i, depth))
            return true;
        if (c == u')')
            --depth;
    }
    return quote.isNull();
}

} // namespace

qsizetype orderByPosition(const QString& condition) {
    static const QRegularExpression orderBy(QStringLiteral("\\bORDER\\s+BY\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    qsizetype found = -1;
    scanOutsideQuotes(condition, [&](qsizetype i, int depth) {
        // Each match overwrites `found`, so the last ORDER BY at depth 0 outside quotes wins. One
        // inside a subquery sits at a depth above 0.
        if (depth == 0 && (condition[i] == u'O' || condition[i] == u'o') &&
            orderBy
                .match(condition, i, QRegularExpression::NormalMatch,
                       QRegularExpression::AnchorAtOffsetMatchOption)
                .hasMatch())
            found = i;
        return true;
    });
    return found;
}

bool isSelfContained(const QString& condition) {
    bool ok = true;
    int depth = 0;
    const bool closed = scanOutsideQuotes(condition, [&](qsizetype i, int d) {
        const QChar c = condition[i];
        const QChar next = i + 1 < condition.size() ? condition[i + 1] : QChar();
        // After each step `depth` holds the running balance. In "(a))" the final ')' takes it to
        // -1 and fails at once.
        depth = c == u')' ? d - 1 : d;
        if (depth < 0 || c == u';' || (c == u'-' && next == u'-') || (c == u'/' && next == u'*'))
            ok = false;
        return ok;
    });
    // A blank condition fails too, as does one with a quote left open.
    return ok && closed && depth == 0 && !condition.trimmed().isEmpty();
}

bool namesOnlyColumns(const QString& condition, const QStringList& columns) {
    static const QStringList words{"AND",     "OR",     "NOT",   "LIKE", "IN",  "IS",  "NULL",
                                   "BETWEEN", "ESCAPE", "ORDER", "BY",   "ASC", "DESC"};
    // Functions of the row's own values, the same on both databases.
    static const QStringList functions{"UPPER", "LOWER", "TRIM", "LENGTH", "SUBSTR", "COALESCE", "ABS"};
    static const QString operators = QStringLiteral("=<>!+-*/%|(),.");
    const auto isWordStart = [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    };
    const auto isWordPart = [&](QChar c) { return isWordStart(c) || (c >= u'0' && c <= u'9'); };
    const qsizetype n = condition.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = condition[i];
        // In 'it''s' the first text ends at the first of the doubled quotes and a second text
        // starts at the other, so it reads as two texts side by side.
        if (c == u'\'') { // a text, its doubled quotes included
            const qsizetype close = condition.indexOf(u'\'', i + 1);
            if (close < 0)
                return false;
            i = close + 1;
        } else if (c.isSpace() || operators.contains(c)) {
            ++i;
        } else if (c >= u'0' && c <= u'9') { // a number, with its point, exponent or hexadecimal digits
            // Letters and points after a digit are taken with it, so 1e5, 0x1F and 2.5 each pass
            // as one number without a check of their form.
            while (i < n && (isWordPart(condition[i]) || condition[i] == u'.'))
                ++i;
        } else if (isWordStart(c)) {
            const qsizetype start = i;
            while (i < n && isWordPart(condition[i]))
                ++i;
            const QString word = condition.mid(start, i - start);
            qsizetype next = i;
            while (next < n && condition[next].isSpace())
                ++next;
            // Before '(' a word must be a keyword or one of the functions; elsewhere it must be a
            // keyword or a column of the table. So UPPER(name) passes, while a column used as a
            // call fails.
            const bool call = next < n && condition[next] == u'(';
            const bool known = words.contains(word, Qt::CaseInsensitive) ||
                               (call ? functions.contains(word, Qt::CaseInsensitive)
                                     : columns.contains(word, Qt::CaseInsensitive));
            // A name followed by a point is qualified: another table's or schema's.
            if (!known || (next < n && condition[next] == u'.'))
                return false;
        } else {
            return false; // quoted names, parameters, casts and whatever else SQL knows
        }
    }
    return true;
}

std::optional<SearchStatement> customSearchStatement(const DbEngine& db, const RightsMap& rights,
                                                     SearchTarget target, const QString& condition) {
    if (!isSelfContained(condition))
        return std::nullopt;
    const auto columns =
        tableColumnNames(db, target == SearchTarget::Pages ? PropsKind::Page : PropsKind::Folder);
    // The columns are read from the searched table at call time, so columns a site added count as
    // well.
    if (!columns || !namesOnlyColumns(condition, *columns))
        return std::nullopt;
    // Example: "a = 1 ORDER BY name" gives k = 6, so `where` is "a = 1 ".
    const qsizetype k = orderByPosition(condition);
    const QString where = k < 0 ? condition : condition.left(k);
    // The builder takes the first ORDER BY as the clause: one left inside a text or a subquery
    // would be cut there.
    if (where.trimmed().isEmpty() || where.contains(QLatin1String("ORDER BY")))
        return std::nullopt;
    SearchStatement s = buildCustomStatement(db, rights, target, where);
    if (!s.ok())
        return std::nullopt;
    // The ordering is appended after building, so it ends the whole built statement.
    if (k >= 0)
        s.sql += ' ' + condition.mid(k);
    // conditionText keeps the whole condition, its ordering included.
    s.conditionText = condition;
    return s;
}

std::optional<QVector<CustomSearchRow>> customSearchRows(const DbEngine& db,
                                                         const SearchStatement& statement) {
    QSqlQuery q = db.query();
    // Rows are read once, in order.
    q.setForwardOnly(true);
    if (!execSearch(q, statement))
        return std::nullopt;
    // Pages take the folder from the FolderID column, found by name. Folders use column 0 for both
    // values, so a folder row's folder is its own id. A page statement without FolderID gives
    // nothing.
    const int folderColumn = statement.target == SearchTarget::Pages ? q.record().indexOf("FolderID") : 0;
    if (folderColumn < 0)
        return std::nullopt;
    QVector<CustomSearchRow> rows;
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(folderColumn).toInt()});
    return rows;
}

} // namespace orvo
