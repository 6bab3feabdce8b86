#include "rights.h"

#include "db_engine.h"

#include <QSqlQuery>
#include <cmath>

namespace orvo {

namespace grouplist {

int count(const QString& list) {
    return static_cast<int>(std::lround(list.size() / 5.0));
}

QString token(const QString& list, int k) {
    return list.mid(5 * k + 1, 4);
}

QString tokenFor(int groupId) {
    return QStringLiteral("%1").arg(groupId, 4, 16, QChar('0')).toUpper();
}

bool isToken(const QString& token) {
    if (token.size() != 4)
        return false;
    for (QChar c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

QString join(const QVector<int>& groupIds) {
    QString list = QStringLiteral(":");
    for (int id : groupIds)
        list += tokenFor(id) + ':';
    return list;
}

bool names(const QString& list, int groupId) {
    const QString t = tokenFor(groupId);
    const int n = count(list);
    for (int k = 0; k < n; ++k)
        if (token(list, k) == t)
            return true;
    return false;
}

} // namespace grouplist

bool IsBitOn(int mask, int bit) {
    return (static_cast<unsigned>(mask) & (1u << (bit % 32))) != 0;
}

QString GetIntersection(const QString& a, const QString& b) {
    QString result;
    const int na = grouplist::count(a);
    const int nb = grouplist::count(b);
    for (int i = 0; i < na; ++i) {
        const QString ti = grouplist::token(a, i);
        for (int j = 0; j < nb; ++j)
            if (ti == grouplist::token(b, j))
                result += ti;
    }
    return result;
}

RightsMap RightsMap::build(const QVector<Pair>& groups, const QString& userGroups) {
    RightsMap map;
    map.m_userGroups = userGroups.trimmed();
    const int n = grouplist::count(map.m_userGroups);
    for (const Pair& g : groups) {
        for (int k = 0; k < n; ++k) {
            bool ok = false;
            const QString t = grouplist::token(map.m_userGroups, k);
            const int id = grouplist::isToken(t) ? t.toInt(&ok, 16) : -1;
            if (ok && id == g.groupId)
                map.m_pairs.append({id, g.mask});
        }
    }
    return map;
}

RightsMap RightsMap::FillUserGroupsACLMap(DbEngine& db, const QString& userGroups) {
    QVector<Pair> groups;
    QSqlQuery q = db.query();
    if (q.exec(QStringLiteral("SELECT ID, ACL FROM %1 ORDER BY OrvName").arg(db.table("groups"))))
        while (q.next())
            groups.append({q.value(0).toInt(), q.value(1).toInt()});
    return build(groups, userGroups);
}

int RightsMap::GetObjACL(const QString& bareTokens) const {
    int mask = 0;
    for (int i = 0; i + 4 <= bareTokens.size(); i += 4) {
        bool ok = false;
        const int id = bareTokens.mid(i, 4).toInt(&ok, 16);
        if (!ok)
            continue;
        for (const Pair& p : m_pairs)
            if (p.groupId == id)
                mask |= p.mask;
    }
    return mask;
}

int RightsMap::GetGroupACL(const QString& token) const {
    bool ok = false;
    const QString t = token.left(4);
    const int id = grouplist::isToken(t) ? t.toInt(&ok, 16) : -1;
    if (!ok)
        return 0;
    for (const Pair& p : m_pairs)
        if (p.groupId == id)
            return p.mask;
    return 0;
}

int RightsMap::globalRights() const {
    return GetObjACL(GetIntersection(m_userGroups, m_userGroups));
}

int RightsMap::objectRights(const QString& objectGroups) const {
    return GetObjACL(GetIntersection(m_userGroups, objectGroups.trimmed()));
}

QString RightsMap::GetViewFilter(const QString& column, int bit) const {
    QString clause = QStringLiteral("( ");
    const int n = grouplist::count(m_userGroups);
    for (int k = 0; k < n; ++k) {
        const QString t = grouplist::token(m_userGroups, k);
        if (!grouplist::isToken(t) || !IsBitOn(GetGroupACL(t), bit))
            continue;
        if (clause.size() > 4)
            clause += QStringLiteral(" OR ");
        clause += ' ' + column + QStringLiteral(" LIKE '%:") + t + QStringLiteral(":%'");
    }
    // No group of the user holds the bit: a condition that no row meets.
    if (clause.size() <= 2)
        clause += QStringLiteral("1 = 0");
    return clause + QStringLiteral(" )");
}

FolderTree foldersWithRight(DbEngine& db, const RightsMap& rights, int bit, bool* ok) {
    FolderTree tree = FolderTree::build(FolderTree::loadFolders(db, ok));
    tree.filter([&](const FolderRow& f) { return IsBitOn(rights.objectRights(f.security), bit); });
    return tree;
}

bool mayViewPage(const FolderTree& shownFolders, const RightsMap& rights, int folderId,
                 const QString& pageGroups) {
    return shownFolders.contains(folderId) && IsBitOn(rights.objectRights(pageGroups), right::ViewPage);
}

} // namespace orvo
