#pragma once

#include "folder_tree.h"
#include "group_list.h"

#include <QHash>
#include <QString>
#include <QVector>

namespace orvo {

class DbEngine;

// Rights bits of a group's mask.
namespace right {
inline constexpr int ViewFolder = 0;
inline constexpr int CreateFolder = 1;
inline constexpr int DeleteFolder = 2;
inline constexpr int ArchiveIntoFolder = 3;
inline constexpr int CopyFiles = 4;
inline constexpr int MoveFolders = 5;
inline constexpr int ViewPage = 8;
inline constexpr int PrintPage = 9;
inline constexpr int OpenPage = 10;
inline constexpr int DeletePage = 11;
inline constexpr int ProcessPage = 12;
inline constexpr int ExportPage = 13;
inline constexpr int CheckoutPage = 14;
inline constexpr int GetLatestPage = 15;
inline constexpr int ViewHistory = 16;
inline constexpr int ModifyAnnotations = 20;
inline constexpr int AnnotationHistory = 21;
} // namespace right

bool IsBitOn(int mask, int bit);

// The logged-on user's groups with their rights masks, built once at logon.
class RightsMap {
public:
    struct Pair {
        int groupId;
        int mask;
    };

    RightsMap() = default;
    // `groups` are (ID, ACL) in the order the GROUPS table is walked; the map keeps one pair for
    // every group of the user's list that the table holds.
    static RightsMap build(const QVector<Pair>& groups, const QString& userGroups);
    // Reads GROUPS (in key order) and builds the map. Returns an empty map when the table cannot be read.
    static RightsMap FillUserGroupsACLMap(DbEngine& db, const QString& userGroups);

    // Mask of the group whose token starts the argument; 0 when the user has no such group.
    int GetGroupACL(const QString& token) const;

    // OR of the masks of all the user's groups.
    int globalRights() const;
    // OR of the masks of the groups that the object's list and the user's list have in common;
    // entries compare exactly, as four characters.
    int objectRights(const QString& objectGroups) const;

    // The SQL condition that selects the rows whose group list column names at least one of the
    // user's groups holding `bit`; a condition that selects nothing when no such group exists.
    // Tokens that are not four hexadecimal digits never reach the text.
    QString GetViewFilter(const QString& column, int bit) const;

    const QVector<Pair>& pairs() const { return m_pairs; }

private:
    QVector<Pair> m_pairs;
    GroupList m_userGroups;
    // What each whole entry of the user's list grants, worked out once.
    QHash<QString, int> m_entryRights;
};

// The folder tree as the user's windows show it: each folder whose own group list grants `bit`,
// below a chain of such folders up to its drawer (a folder under one he may not see is hidden with
// it). With ViewFolder it is the explorer's tree; nothing is shown when the folders cannot be read.
FolderTree foldersWithRight(DbEngine& db, const RightsMap& rights, int bit, bool* ok = nullptr);

// Whether the user sees a page: its own group list grants ViewPage and its folder is one of the
// tree he sees (`shownFolders`, built with ViewFolder). A page he may not see is, to him, no page.
bool mayViewPage(const FolderTree& shownFolders, const RightsMap& rights, int folderId,
                 const QString& pageGroups);

} // namespace orvo
