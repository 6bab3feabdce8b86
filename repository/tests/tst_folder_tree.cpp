#include "folder_tree.h"

#include <QTest>

using namespace orvo;

// Building the folder tree from FOLDERS rows, and narrowing it by rights.
class TstFolderTree : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void childrenBeforeParentsAreStillPlaced() {
        // Folder 2 hangs below 7, which hangs below 5, a drawer: IDs run against the chain.
        const FolderTree t =
            FolderTree::build({{2, 7, "leaf", ""}, {5, 0, "drawer", ""}, {7, 5, "middle", ""}});
        QCOMPARE(t.size(), 3);
        QCOMPARE(t.path(2), QString("drawer/middle/leaf"));
    }

    void orphansAndCyclesAreLeftOut() {
        const FolderTree t = FolderTree::build({{1, 0, "drawer", ""},
                                                {2, 1, "kept", ""},
                                                {3, 99, "orphan", ""},
                                                {4, 3, "below orphan", ""},
                                                {5, 6, "cycle a", ""},
                                                {6, 5, "cycle b", ""},
                                                {7, 7, "own parent", ""},
                                                {8, 5, "below cycle", ""}});
        QCOMPARE(t.size(), 2);
        QVERIFY(t.contains(1) && t.contains(2));
        for (int id : {3, 4, 5, 6, 7, 8})
            QVERIFY(!t.contains(id));
        QCOMPARE(t.path(3), QString());
    }

    void eachLevelIsSortedOnItsOwn() {
        const FolderTree t = FolderTree::build({{1, 0, "beta", ""},
                                                {2, 0, "Alpha", ""},
                                                {3, 1, "alpha", ""},
                                                {4, 1, "Zulu", ""},
                                                {5, 1, "10", ""}});
        QStringList top;
        for (int r : t.roots())
            top << t.rows()[r].name;
        QCOMPARE(top, QStringList({"Alpha", "beta"}));
        const int beta = t.roots()[1];
        QStringList below;
        for (int r : t.children(beta))
            below << t.rows()[r].name;
        QCOMPARE(below.size(), 3);
        QCOMPARE(below.first(), QString("10"));
        QVERIFY(below.indexOf("alpha") < below.indexOf("Zulu"));
        QVERIFY(folderNameLess("Alpha", "beta"));
        QVERIFY(!folderNameLess("beta", "Alpha"));
    }

    void filterRemovesWholeSubtrees() {
        FolderTree t = FolderTree::build({{1, 0, "hidden drawer", "no"},
                                          {2, 1, "visible folder", "yes"},
                                          {3, 0, "drawer", "yes"},
                                          {4, 3, "hidden", "no"},
                                          {5, 4, "visible below hidden", "yes"},
                                          {6, 3, "shown", "yes"}});
        t.filter([](const FolderRow& f) { return f.security == "yes"; });
        QCOMPARE(t.size(), 2);
        QVERIFY(!t.contains(2)); // may be viewed, but its drawer may not
        QVERIFY(!t.contains(5));
        QCOMPARE(t.roots().size(), 1);
        QCOMPARE(t.children(t.roots()[0]).size(), 1);
        QCOMPARE(t.path(6), QString("drawer/shown"));
    }

    void emptyAndLargeTrees() {
        QCOMPARE(FolderTree::build({}).size(), 0);
        // A deep chain given bottom-up: every folder is placed however long the chain.
        QVector<FolderRow> rows;
        const int n = 20000;
        for (int i = 1; i <= n; ++i)
            rows.append({i, i == n ? 0 : i + 1, QString::number(i), ""});
        const FolderTree t = FolderTree::build(rows);
        QCOMPARE(t.size(), n);
        QCOMPARE(t.path(n), QString::number(n));
    }
};

QTEST_GUILESS_MAIN(TstFolderTree)
#include "tst_folder_tree.moc"
