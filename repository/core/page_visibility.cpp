#include "page_visibility.h"

#include "db_engine.h"
#include "rights.h"

#include <QStringList>

namespace orvo {

QList<int> pageViewingGroups(const RightsMap& rights) {
    QList<int> groups;
    for (const RightsMap::Pair& p : rights.pairs())
        if (IsBitOn(p.mask, right::ViewPage))
            groups << p.groupId;
    return groups;
}

QString viewPageGroups(const RightsMap& rights, QVariantList* values) {
    QStringList marks;
    for (const int group : pageViewingGroups(rights)) {
        marks << QStringLiteral("?");
        *values << group;
    }
    return marks.join(", ");
}

// Pages are visible through the table of their groups, which the database keeps in step with
// their group lists, so the filter is an index lookup instead of a scan of every list.
QString pageVisibilityFilter(const DbEngine& db, const RightsMap& rights, QVariantList* values,
                             const QString& documentCondition, const QVariantList& documentValues) {
    const QString groups = viewPageGroups(rights, values);
    if (groups.isEmpty())
        return QStringLiteral("1 = 0");
    const QString filter = QStringLiteral("PAGEID IN (SELECT PAGEID FROM %1 WHERE GROUPID IN (%2)")
                               .arg(db.table("page_groups"), groups);
    if (documentCondition.isEmpty())
        return filter + ')';
    *values << documentValues;
    return filter + QStringLiteral(" AND ") + documentCondition + ')';
}

} // namespace orvo
