// Builds and filters folder trees of 16,384 and 100,000 folders with the tree builder and, as the
// baseline, with the pass-by-pass placement over a flat work table that the first version of the
// program used (each placement scans the table and shifts the indices behind it).
#include "folder_tree.h"
#include "rights.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>
#include <vector>

using namespace orvo;

namespace {

QVector<FolderRow> makeRows(int n) {
    // Drawers with nested folders; every tenth folder is renumbered below its parent's ID, so some
    // children come before their parents. Security alternates between two groups.
    QRandomGenerator rng(42);
    QVector<FolderRow> rows;
    rows.reserve(n);
    for (int i = 1; i <= n; ++i) {
        const int parent = i <= 50 ? 0 : 1 + int(rng.bounded(i - 1));
        rows.append(
            {i, parent, QStringLiteral("Folder %1").arg(rng.bounded(100000)), i % 7 ? ":0001:" : ":0002:"});
    }
    for (int i = 60; i + 1 < n; i += 10) // swap the IDs of a folder and one of its children
        for (FolderRow& r : rows)
            if (r.parentId == rows[i].id) {
                std::swap(rows[i].id, r.id);
                for (FolderRow& c : rows)
                    if (c.parentId == r.id && &c != &rows[i])
                        c.parentId = rows[i].id;
                    else if (c.parentId == rows[i].id && &c != &r)
                        c.parentId = r.id;
                r.parentId = rows[i].id;
                break;
            }
    std::sort(rows.begin(), rows.end(), [](const FolderRow& a, const FolderRow& b) { return a.id < b.id; });
    return rows;
}

// The baseline: passes over the work table until one places nothing.
int baselineBuild(const QVector<FolderRow>& rows) {
    struct Entry {
        int id, parent, index;
    };
    std::vector<Entry> table;
    for (const FolderRow& r : rows)
        table.push_back({r.id, r.parentId, -1});
    std::vector<int> depth; // of the nodes in display order
    auto present = [&](int id) {
        for (const Entry& e : table)
            if (e.id == id)
                return e.index;
        return -1;
    };
    for (bool placed = true; placed;) {
        placed = false;
        for (Entry& e : table) {
            if (e.index != -1)
                continue;
            if (e.parent == 0) {
                e.index = int(depth.size());
                depth.push_back(0);
                placed = true;
                continue;
            }
            const int p = present(e.parent);
            if (p < 0)
                continue;
            int pos = p + 1;
            while (pos < int(depth.size()) && depth[pos] > depth[p])
                ++pos;
            depth.insert(depth.begin() + pos, depth[p] + 1);
            for (Entry& other : table)
                if (&other != &e && other.index >= pos)
                    ++other.index;
            e.index = pos;
            placed = true;
        }
    }
    return int(depth.size());
}

} // namespace

int main() {
    QTextStream out(stdout);
    const RightsMap rights = RightsMap::build({{1, 1}, {2, 0}}, ":0001:");
    for (int n : {16384, 100000}) {
        const QVector<FolderRow> rows = makeRows(n);
        QElapsedTimer t;
        t.start();
        FolderTree tree = FolderTree::build(rows);
        tree.filter(
            [&](const FolderRow& f) { return IsBitOn(rights.objectRights(f.security), right::ViewFolder); });
        const double ours = t.nsecsElapsed() / 1e6;
        t.restart();
        const int placed = baselineBuild(rows);
        const double base = t.nsecsElapsed() / 1e6;
        out << QStringLiteral(
                   "%1 folders: tree builder %2 ms (build and filter, %3 shown), baseline placement %4 ms "
                   "(%5 placed, build only), ratio %6x\n")
                   .arg(n)
                   .arg(ours, 0, 'f', 1)
                   .arg(tree.size())
                   .arg(base, 0, 'f', 1)
                   .arg(placed)
                   .arg(base / qMax(ours, 0.001), 0, 'f', 0);
        out.flush();
    }
    return 0;
}
