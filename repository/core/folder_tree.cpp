/*
 * Builds the in-memory folder tree. loadFolders reads the live rows; build indexes them by ID,
 * decides which rows reach a drawer, links parents to children and sorts each level with
 * folderNameLess. Afterwards filter and removeSubtree only clear shown flags and child lists.
 * m_rows and m_indexById stay unchanged, so row indices remain valid. Every lookup by ID goes
 * through shownIndex, so a folder dropped by build or removed by filter reads as absent.
 */
#include "folder_tree.h"

#include "db_engine.h"

#include <QCollator>
#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace orvo {

bool folderNameLess(const QString& a, const QString& b) {
    // Built once on the first call; the locale chosen then is used for every later comparison.
    static const QCollator collator = [] {
        // Without a configured locale, names still sort as people read them, not by code point.
        QLocale locale = QLocale::system();
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator c(locale);
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    const int r = collator.compare(a, b);
    return r != 0 ? r < 0 : a < b; // names the collation calls equal still get a fixed order
}

QVector<FolderRow> FolderTree::loadFolders(DbEngine& db, bool* ok) {
    QVector<FolderRow> rows;
    QSqlQuery q = db.query();
    // The rows are read once, in order, so the query need not keep earlier rows.
    q.setForwardOnly(true);
    const bool done = q.exec(QStringLiteral("SELECT ID, ParentID, OrvName, SECURITY FROM %1 ORDER BY ID")
                                 .arg(db.table("live_folders")));
    // When the statement fails the loop does not run, and the result is empty with *ok false.
    while (done && q.next())
        rows.append(
            {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString().trimmed()});
    if (ok)
        *ok = done;
    return rows;
}

FolderTree FolderTree::build(QVector<FolderRow> rows) {
    FolderTree t;
    t.m_rows = std::move(rows);
    const int n = static_cast<int>(t.m_rows.size());
    QHash<int, int>& byId = t.m_indexById;
    byId.reserve(n);
    for (int i = 0; i < n; ++i)
        byId.insert(t.m_rows[i].id, i); // a repeated ID keeps its last row, as a key lookup would
    t.m_parentIndex.fill(-1, n);
    t.m_shownFlag.fill(false, n);
    t.m_children.resize(n);

    // A folder is shown when following its parents reaches a drawer without meeting a gap or a cycle.
    enum State : char { Unknown, Visiting, Placed, Dropped };
    QVector<State> state(n, Unknown);
    QVector<int> chain;
    for (int start = 0; start < n; ++start) {
        chain.clear();
        int i = start;
        State outcome = Dropped;
        for (;;) {
            // A row is dropped when its ID lost to a later duplicate, when it was already dropped,
            // or when it is on the current chain.
            if (byId.value(t.m_rows[i].id, -1) != i || state[i] == Dropped || state[i] == Visiting) {
                outcome = Dropped;
                break;
            }
            // A row that is already placed settles the whole chain walked so far, without walking
            // above it again.
            if (state[i] == Placed) {
                outcome = Placed;
                break;
            }
            state[i] = Visiting;
            chain.append(i);
            const int parent = t.m_rows[i].parentId;
            if (parent == 0) {
                outcome = Placed;
                break;
            }
            const int p = byId.value(parent, -1);
            if (p < 0) {
                outcome = Dropped;
                break;
            }
            i = p;
        }
        // Every row on the chain shares one outcome, so each row is walked only once. Rows
        // 1(parent 0), 2(parent 1), 3(parent 4) and 4(parent 3): 2 reaches placed 1; 3 and 4 meet
        // each other and are both dropped.
        for (int c : chain)
            state[c] = outcome;
    }
    // A placed folder's parent lay on its chain or was already placed, so the parent's index found
    // here is always shown.
    for (int i = 0; i < n; ++i) {
        if (state[i] != Placed)
            continue;
        t.m_shownFlag[i] = true;
        ++t.m_shown;
        if (t.m_rows[i].parentId == 0) {
            t.m_roots.append(i);
        } else {
            t.m_parentIndex[i] = byId.value(t.m_rows[i].parentId);
            t.m_children[t.m_parentIndex[i]].append(i);
        }
    }
    t.sortLevel(t.m_roots);
    for (auto& level : t.m_children)
        t.sortLevel(level);
    return t;
}

// std::sort is not stable, but folderNameLess breaks collation ties by code point, so only
// identical names keep no fixed order.
void FolderTree::sortLevel(QVector<int>& level) const {
    std::sort(level.begin(), level.end(),
              [this](int a, int b) { return folderNameLess(m_rows[a].name, m_rows[b].name); });
}

// Hidden rows are skipped, so removing a subtree twice never lowers m_shown twice. The entry in
// the parent's list is left for the caller to remove.
void FolderTree::removeSubtree(int rowIndex) {
    QVector<int> stack{rowIndex};
    while (!stack.isEmpty()) {
        const int i = stack.takeLast();
        if (!m_shownFlag[i])
            continue;
        m_shownFlag[i] = false;
        --m_shown;
        stack += m_children[i];
        m_children[i].clear();
    }
}

void FolderTree::filter(const std::function<bool(const FolderRow&)>& keep) {
    // Top-down, so that a removed folder takes its descendants with it.
    QVector<int> stack = m_roots;
    // Removals are collected and applied after the walk, so the child lists are not changed while
    // they are being walked.
    QVector<int> removed;
    while (!stack.isEmpty()) {
        const int i = stack.takeLast();
        // The descendants of a rejected folder are never pushed, so keep is not called for them.
        if (!keep(m_rows[i])) {
            removed.append(i);
            continue;
        }
        stack += m_children[i];
    }
    for (int i : removed) {
        removeSubtree(i);
        // removeSubtree keeps m_parentIndex, which finds the level list; a rejected folder's
        // parent was kept, since the walk reached it through that parent.
        QVector<int>& level = m_parentIndex[i] < 0 ? m_roots : m_children[m_parentIndex[i]];
        level.removeOne(i);
    }
}

bool FolderTree::contains(int id) const {
    return folder(id) != nullptr;
}

int FolderTree::shownIndex(int id) const {
    // -1 for an unknown ID and for a row that build dropped or filter removed.
    const int i = m_indexById.value(id, -1);
    return i >= 0 && m_shownFlag[i] ? i : -1;
}

const FolderRow* FolderTree::folder(int id) const {
    const int i = shownIndex(id);
    return i >= 0 ? &m_rows[i] : nullptr;
}

QString FolderTree::path(int id) const {
    // A folder that is not shown starts at -1, so its path is empty; the walk stops at a drawer,
    // whose parent index is -1.
    int i = shownIndex(id);
    QStringList parts;
    while (i >= 0) {
        parts.prepend(m_rows[i].name);
        i = m_parentIndex[i];
    }
    return parts.join('/');
}

} // namespace orvo
