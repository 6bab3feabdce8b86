/*
 * Turns a plug-in's free-text condition into a search statement and runs it for IDs. A quote-aware
 * scanner first checks the condition for balanced parentheses and for separators and comments. The
 * condition is then split at a trailing top-level ORDER BY: the part before it goes to the
 * statement builder, and the clause is appended to the built SQL.
 */
#include "plugin_host_search.h"

#include "db_engine.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace orvo {

namespace {

// Calls `visit(position, depth)` for every character outside quoted texts and identifiers; false
// when a quote is left open.
template <typename Visit> bool scanOutsideQuotes(const QString& s, Visit visit) {
    // Characters inside quotes are never visited. A '(' is counted before its visit and a ')'
    // after it, so both parentheses report the depth inside them. When the visitor stops early,
    // the result is true even if a quote is still open.
    QChar quote;
    int depth = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        if (c == u'(')
            ++depth;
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
    // Each top-level match overwrites found, so the last one wins: in "A = 1 ORDER BY B" it is 6.
    // The leading \b keeps "XORDER BY" from matching.
    scanOutsideQuotes(condition, [&](qsizetype i, int depth) {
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
        // depth is the level after the current character: "a)" drops it to -1 and fails, and "(a"
        // ends at 1 and fails.
        depth = c == u')' ? d - 1 : d;
        if (depth < 0 || c == u';' || (c == u'-' && next == u'-') || (c == u'/' && next == u'*'))
            ok = false;
        return ok;
    });
    return ok && closed && depth == 0 && !condition.trimmed().isEmpty();
}

std::optional<SearchStatement> customSearchStatement(const DbEngine& db, const RightsMap& rights,
                                                     SearchTarget target, const QString& condition) {
    if (!isSelfContained(condition))
        return std::nullopt;
    const qsizetype k = orderByPosition(condition);
    const QString where = k < 0 ? condition : condition.left(k);
    // The builder takes the first ORDER BY as the clause: one left inside a text or a subquery
    // would be cut there.
    if (where.trimmed().isEmpty() || where.contains(QLatin1String("ORDER BY")))
        return std::nullopt;
    SearchStatement s = buildCustomStatement(db, rights, target, where);
    if (!s.ok())
        return std::nullopt;
    // The builder saw only the part before ORDER BY; the clause is appended to its SQL unchanged.
    if (k >= 0)
        s.sql += ' ' + condition.mid(k);
    s.conditionText = condition;
    return s;
}

std::optional<QVector<int>> customSearchIds(const DbEngine& db, const SearchStatement& statement) {
    QSqlQuery q = db.query();
    q.setForwardOnly(true);
    if (!execSearch(q, statement))
        return std::nullopt;
    QVector<int> ids;
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

} // namespace orvo
