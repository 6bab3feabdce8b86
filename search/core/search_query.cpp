#include "search_query.h"

#include "audit.h"
#include "db_engine.h"
#include "page_visibility.h"
#include "properties.h"
#include "rights.h"

#include <QDateTime>
#include <QSqlError>
#include <algorithm>

namespace orvo {

namespace {

QString columnOf(SearchField field) {
    switch (field) {
    case SearchField::Date:
        return QStringLiteral("UserDate1");
    case SearchField::Name:
        return QStringLiteral("OrvName");
    case SearchField::Description:
        return QStringLiteral("Description");
    case SearchField::Content:
        return QStringLiteral("Content");
    case SearchField::Keywords:
        break;
    }
    return QStringLiteral("Keywords");
}

QString comparison(SearchOp op) {
    switch (op) {
    case SearchOp::Greater:
        return QStringLiteral(">");
    case SearchOp::Less:
        return QStringLiteral("<");
    case SearchOp::GreaterOrEqual:
        return QStringLiteral(">=");
    case SearchOp::LessOrEqual:
        return QStringLiteral("<=");
    default:
        return QStringLiteral("=");
    }
}

bool isPattern(SearchOp op) {
    return op == SearchOp::StartingWith || op == SearchOp::Containing;
}

// The value's own characters taken literally by LIKE ... ESCAPE '\'.
QString likeLiteral(QString v) {
    v.replace('\\', QStringLiteral("\\\\"));
    v.replace('%', QStringLiteral("\\%"));
    v.replace('_', QStringLiteral("\\_"));
    return v;
}

// What a person reads for one condition, the value quoted as typed.
QString readableText(const SearchCondition& c) {
    const QString column = columnOf(c.field);
    if (c.field == SearchField::Content)
        return column + QStringLiteral(" CONTAINS '") + c.value + '\'';
    if (c.value.isEmpty())
        return column + ' ' + (isPattern(c.op) ? QStringLiteral("=") : comparison(c.op)) +
               QStringLiteral(" NULL");
    if (c.op == SearchOp::StartingWith)
        return column + QStringLiteral(" LIKE '") + c.value + QStringLiteral("%'");
    if (c.op == SearchOp::Containing)
        return column + QStringLiteral(" LIKE '%") + c.value + QStringLiteral("%'");
    return column + ' ' + comparison(c.op) + QStringLiteral(" '") + c.value + '\'';
}

// A date compared as a whole day: bounds at the start of that day or of the next, in local time
// as the dates are written.
QString dateCondition(SearchOp op, const QDate& day, QVariantList* values) {
    const QVariant start(day.startOfDay());
    const QVariant next(day.addDays(1).startOfDay());
    switch (op) {
    case SearchOp::Greater:
        *values << next;
        return QStringLiteral("UserDate1 >= ?");
    case SearchOp::Less:
        *values << start;
        return QStringLiteral("UserDate1 < ?");
    case SearchOp::GreaterOrEqual:
        *values << start;
        return QStringLiteral("UserDate1 >= ?");
    case SearchOp::LessOrEqual:
        *values << next;
        return QStringLiteral("UserDate1 < ?");
    default:
        *values << start << next;
        return QStringLiteral("(UserDate1 >= ? AND UserDate1 < ?)");
    }
}

// SQLite keeps no statistics that tell how few names a prefix or a name matches, and would start
// from the user's visible pages; the hint makes it start from the name's index instead.
QString nameIndexHint(const DbEngine& db, const SearchCondition& c, const QString& text) {
    const bool indexed =
        c.field == SearchField::Name && (c.op == SearchOp::Equal || c.op == SearchOp::StartingWith);
    if (!indexed || db.dialect() != Dialect::Sqlite)
        return text;
    return QStringLiteral("likelihood(%1, 0.001)").arg(text);
}

// The condition with its value bound; an empty text and *error when it cannot be built.
QString boundText(const SearchCondition& c, QVariantList* values, QString* error) {
    const QString column = columnOf(c.field);
    if (c.field == SearchField::Content) {
        if (c.contentSql.isEmpty())
            *error = QStringLiteral("no word to look for in the content");
        *values << c.contentValues;
        return c.contentSql;
    }
    if (c.field == SearchField::Date && isPattern(c.op)) {
        *error = QStringLiteral("a date is compared with =, >, <, >= or <= only");
        return {};
    }
    if (c.value.isEmpty())
        return readableText(c);
    if (c.field == SearchField::Date) {
        const std::optional<QDate> day = parseUserDate(c.value);
        if (!day) {
            *error = QStringLiteral("\"%1\" is not a date").arg(c.value);
            return {};
        }
        return dateCondition(c.op, *day, values);
    }
    if (isPattern(c.op)) {
        const QString literal = likeLiteral(c.value);
        *values << (c.op == SearchOp::StartingWith ? literal + '%' : '%' + literal + '%');
        return column + QStringLiteral(" LIKE ? ESCAPE '\\'");
    }
    *values << c.value;
    return column + ' ' + comparison(c.op) + QStringLiteral(" ?");
}

QString joinerText(SearchJoiner j) {
    return j == SearchJoiner::Or ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
}

} // namespace

namespace {

// Names compared for equality alone.
bool byNameEqualityAlone(const QList<SearchCondition>& conditions) {
    return std::all_of(conditions.begin(), conditions.end(), [](const SearchCondition& c) {
        return c.field == SearchField::Name && c.op == SearchOp::Equal && !c.value.isEmpty();
    });
}

QString filterFor(const DbEngine& db, const RightsMap& rights, SearchTarget target, QVariantList* values,
                  const QString& documentCondition = {}, const QVariantList& documentValues = {}) {
    if (target == SearchTarget::Pages)
        return pageVisibilityFilter(db, rights, values, documentCondition, documentValues);
    return rights.GetViewFilter(QStringLiteral(" SECURITY "), right::ViewFolder);
}

// Whether every hit must meet each condition: one condition, or all joined by AND (the last
// condition's joiner joins nothing).
bool allJoinedByAnd(const QList<SearchCondition>& conditions) {
    return std::all_of(conditions.begin(), conditions.end() - 1,
                       [](const SearchCondition& c) { return c.joiner == SearchJoiner::And; });
}

// For a name equality SQLite takes the IN form as a list of pages to walk, each looked up in the
// name index: a walk of every page the user may view. Asked per page the name index finds instead,
// it costs almost nothing. (A prefix keeps the IN form, which bounds a broad prefix by the visible
// pages.)
QString pageProbeFilter(const DbEngine& db, const RightsMap& rights, QVariantList* values) {
    const QString groups = viewPageGroups(rights, values);
    if (groups.isEmpty())
        return QStringLiteral("1 = 0");
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 g WHERE g.PAGEID = pages.PAGEID AND g.GROUPID IN (%2))")
        .arg(db.table("page_groups"), groups);
}

} // namespace

QString joinConditionTexts(const QStringList& texts, const QList<SearchJoiner>& joiners) {
    QStringList pieces;
    for (int i = 0; i < texts.size(); ++i) {
        QString piece = texts[i];
        if (!piece.isEmpty() && i < texts.size() - 1)
            piece += joinerText(i < joiners.size() ? joiners[i] : SearchJoiner::Or);
        pieces << piece;
    }
    QString joined = pieces.join(' ').trimmed();
    if (joined.endsWith(QLatin1String("OR")))
        joined.chop(2);
    if (joined.endsWith(QLatin1String("AND")))
        joined.chop(3);
    return joined;
}

SearchStatement buildSearchStatement(const DbEngine& db, const RightsMap& rights, SearchTarget target,
                                     const QList<SearchCondition>& conditions) {
    SearchStatement s;
    s.target = target;
    if (conditions.isEmpty()) {
        s.error = QStringLiteral("no condition");
        return s;
    }
    // A content condition every hit must meet is asked inside the visibility filter, of the
    // visible pages' documents: the search then starts from the pages the user may view instead of
    // from every page with the name asked or every text with the word.
    const bool contentInFilter = target == SearchTarget::Pages && allJoinedByAnd(conditions);
    QStringList readable, bound, documentConditions;
    QVariantList documentValues;
    QList<SearchJoiner> joiners;
    for (const SearchCondition& c : conditions) {
        if (c.field == SearchField::Content && target != SearchTarget::Pages)
            s.error = QStringLiteral("the content is searched in pages only");
        readable << readableText(c);
        joiners << c.joiner;
        if (contentInFilter && c.field == SearchField::Content) {
            documentConditions << boundText(c, &documentValues, &s.error);
            bound << QString();
        } else {
            bound << nameIndexHint(db, c, boundText(c, &s.values, &s.error));
        }
        if (!s.error.isEmpty()) {
            s.values.clear();
            return s;
        }
    }
    // The empty text after the last condition lets its joiner trail and be dropped, as a row left
    // out of the dialog does.
    s.conditionText = joinConditionTexts(readable << QString(), joiners).trimmed();
    const QString where = joinConditionTexts(bound << QString(), joiners);
    const bool probe =
        target == SearchTarget::Pages && db.dialect() == Dialect::Sqlite && byNameEqualityAlone(conditions);
    const QString filter =
        probe ? pageProbeFilter(db, rights, &s.values)
              : filterFor(db, rights, target, &s.values, documentConditions.join(QStringLiteral(" AND ")),
                          documentValues);
    // With its only conditions inside the filter, the statement asks the filter alone.
    const QString conditionsAndFilter =
        where.trimmed().isEmpty() ? filter : QStringLiteral("(%1) AND %2").arg(where, filter);
    if (target == SearchTarget::Folders)
        s.sql = QStringLiteral(
                    "SELECT ID, PARENTID, ORVNAME, DESCRIPTION, KEYWORDS, USERDATE1 FROM %1 WHERE %2 "
                    "ORDER BY ORVNAME")
                    .arg(db.table("live_folders"), conditionsAndFilter);
    else // the view named as the probe filter names its rows
        s.sql =
            QStringLiteral("SELECT PAGEID, FOLDERID, ORVNAME, DESCRIPTION, KEYWORDS, USERDATE1 FROM %1 pages "
                           "WHERE %2 ORDER BY ORVNAME")
                .arg(db.table("live_pages"), conditionsAndFilter);
    return s;
}

SearchStatement buildCustomStatement(const DbEngine& db, const RightsMap& rights, SearchTarget target,
                                     const QString& condition) {
    SearchStatement s;
    s.target = target;
    s.conditionText = condition;
    QString head = condition, order;
    const int k = condition.indexOf(QLatin1String("ORDER BY"));
    if (k >= 0) {
        head = condition.left(k);
        order = ' ' + condition.mid(k);
    }
    if (head.trimmed().isEmpty()) {
        s.error = QStringLiteral("no condition");
        return s;
    }
    const QString filter = filterFor(db, rights, target, &s.values);
    // The table with the live rows' rule, not their view: on PostgreSQL a view keeps the columns it
    // was made with, never those a site added since, which a condition may name.
    s.sql = QStringLiteral("SELECT * FROM %1 WHERE TRASHID IS NULL AND (%2) AND %3%4")
                .arg(db.table(target == SearchTarget::Pages ? "pages" : "folders"), head, filter, order);
    return s;
}

bool execSearch(QSqlQuery& q, const SearchStatement& statement) {
    if (!statement.ok())
        return false;
    return execBound(q, statement.sql, statement.values);
}

std::optional<QList<SearchHit>> runSearch(const DbEngine& db, const SearchStatement& statement) {
    QSqlQuery q = db.query();
    q.setForwardOnly(true);
    if (!execSearch(q, statement))
        return std::nullopt;
    QList<SearchHit> hits;
    while (q.next())
        hits.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString().trimmed(),
                     q.value(3).toString().trimmed(), q.value(4).toString().trimmed(), q.value(5).toDate()});
    return hits;
}

void auditSearch(AuditTrail& trail, const SearchStatement& statement) {
    const AuditAction& action =
        statement.target == SearchTarget::Pages ? audit::SearchDocuments : audit::SearchFolders;
    trail.AppendAuditRecord(action, QString(), 0, statement.conditionText.left(255));
}

} // namespace orvo
