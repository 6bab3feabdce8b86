#pragma once

#include <QHash>
#include <QString>
#include <QVector>
#include <functional>

namespace orvo {

class DbEngine;

struct FolderRow {
    int id = 0;
    int parentId = 0;
    QString name;
    QString security;
};

// The drawers and folders as a tree: every folder whose chain of parents reaches a drawer,
// each level sorted by name. Folders with a missing parent, a folder that is its own parent and
// the folders of a parent cycle are left out. Built in O(n log n); shared by every program that
// shows the folder tree.
class FolderTree {
public:
    static FolderTree build(QVector<FolderRow> rows);
    // Reads ID, ParentID, OrvName and SECURITY of every folder in one query.
    static QVector<FolderRow> loadFolders(DbEngine& db, bool* ok = nullptr);

    // Removes every folder for which `keep` is false, with its whole subtree.
    void filter(const std::function<bool(const FolderRow&)>& keep);

    int size() const { return m_shown; }
    bool contains(int id) const;
    const FolderRow* folder(int id) const;
    // Indices into rows(): the drawers, and the children of a folder, each in sorted order.
    const QVector<int>& roots() const { return m_roots; }
    const QVector<int>& children(int rowIndex) const { return m_children[rowIndex]; }
    const QVector<FolderRow>& rows() const { return m_rows; }
    // Names from the drawer down to the folder, joined by "/".
    QString path(int id) const;

private:
    int shownIndex(int id) const;
    void sortLevel(QVector<int>& level) const;
    void removeSubtree(int rowIndex);

    QVector<FolderRow> m_rows;
    QHash<int, int> m_indexById;
    QVector<int> m_parentIndex; // -1 for drawers and for folders not shown
    QVector<bool> m_shownFlag;
    QVector<QVector<int>> m_children;
    QVector<int> m_roots;
    int m_shown = 0;
};

// Locale-aware, case-sensitive ordering of folder names, as the tree sorts each level.
bool folderNameLess(const QString& a, const QString& b);

} // namespace orvo
