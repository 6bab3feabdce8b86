/*
 * Turns the user's group list and the GROUPS table's masks into a RightsMap, then answers rights
 * questions from it. These are the OR of the masks an object's group list grants, a SQL LIKE
 * filter over a group-list column, the folder tree a right shows, and whether a page is visible.
 * build works out each entry's mask once, so objectRights needs one hash lookup per token.
 */
#include "rights.h"

#include "db_engine.h"

#include <QSqlQuery>

namespace orvo {

// The bit is taken modulo 32; for example, mask 0x100 with bit 8 is on.
bool IsBitOn(int mask, int bit) {
    return (static_cast<unsigned>(mask) & (1u << (bit % 32))) != 0;
}

RightsMap RightsMap::build(const QVector<Pair>& groups, const QString& userGroups) {
    RightsMap map;
    map.m_userGroups = GroupList::parse(userGroups);
    const QStringList& tokens = map.m_userGroups.tokens();
    // One pair is kept per match of a table group and a user token, in the table's row order.
    for (const Pair& g : groups)
        for (const QString& t : tokens)
            if (GroupList::groupOf(t) == g.groupId)
                map.m_pairs.append({g.groupId, g.mask});
    // An entry grants the masks of the groups its hexadecimal number names; a cut entry (shorter
    // than four characters) grants nothing.
    for (const QString& t : tokens) {
        if (t.size() != 4)
            continue;
        bool ok = false;
        const int id = t.toInt(&ok, 16);
        int mask = 0;
        for (const Pair& p : map.m_pairs)
            if (ok && p.groupId == id)
                mask |= p.mask;
        map.m_entryRights.insert(t, mask);
    }
    return map;
}

RightsMap RightsMap::FillUserGroupsACLMap(DbEngine& db, const QString& userGroups) {
    QVector<Pair> groups;
    QSqlQuery q = db.query();
    // Rows come ordered by OrvName; a failed query leaves groups empty, so every entry of the map
    // grants 0.
    if (q.exec(QStringLiteral("SELECT ID, ACL FROM %1 ORDER BY OrvName").arg(db.table("groups"))))
        while (q.next())
            groups.append({q.value(0).toInt(), q.value(1).toInt()});
    return build(groups, userGroups);
}

int RightsMap::GetGroupACL(const QString& token) const {
    const std::optional<int> id = GroupList::groupOf(token.left(4));
    if (!id)
        return 0;
    for (const Pair& p : m_pairs)
        if (p.groupId == *id)
            return p.mask;
    return 0;
}

int RightsMap::globalRights() const {
    int mask = 0;
    for (int m : m_entryRights)
        mask |= m;
    return mask;
}

int RightsMap::objectRights(const QString& objectGroups) const {
    const GroupList object = GroupList::parse(objectGroups);
    int mask = 0;
    // A token the user's list lacks adds nothing.
    for (const QString& t : object.tokens())
        mask |= m_entryRights.value(t, 0);
    return mask;
}

QString RightsMap::GetViewFilter(const QString& column, int bit) const {
    QString clause = QStringLiteral("( ");
    for (const QString& t : m_userGroups.tokens()) {
        if (!GroupList::groupOf(t) || !IsBitOn(GetGroupACL(t), bit))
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
