#include "folder_tree.h"
#include "folder_tree_model.h"

#include <QSignalSpy>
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

    // The model the views show: each level in name order, nodes found by folder ID, names changed
    // only when the explorer has written them.
    void modelKeepsEachLevelInOrder() {
        FolderTreeModel model;
        model.fill(FolderTree::build(
            {{1, 0, "beta", ""}, {2, 0, "Alpha", ""}, {3, 1, "alpha", ""}, {4, 3, "deep", ""}}));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0, 0).data().toString(), QString("Alpha"));
        QCOMPARE(model.index(1, 0).data().toString(), QString("beta"));
        QCOMPARE(FolderTreeModel::pathOf(model.indexOf(4)), QString("beta/alpha/deep"));
        QCOMPARE(FolderTreeModel::folderId(model.indexOf(3)), 3);
        QCOMPARE(FolderTreeModel::folderId(QModelIndex()), -1);

        // A new folder takes its sorted place; one below a folder not shown gets no node.
        const QModelIndex added = model.addFolder(1, 9, "Aardvark");
        QCOMPARE(added.parent(), model.indexOf(1));
        QCOMPARE(model.indexOf(9).row(), 0);
        QVERIFY(!model.addFolder(77, 10, "lost").isValid());
        QVERIFY(!model.indexOf(10).isValid());
        QCOMPARE(model.addFolder(0, 11, "Zulu").row(), 2);

        // An edit asks; the name changes when the explorer sets it, and the level is sorted again.
        QSignalSpy asked(&model, &FolderTreeModel::renameRequested);
        QVERIFY(!model.setData(model.indexOf(9), "zebra"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first(), QVariantList({9, QString("Aardvark"), QString("zebra")}));
        QCOMPARE(model.indexOf(9).data().toString(), QString("Aardvark"));
        model.setFolderName(9, "zebra");
        QCOMPARE(model.indexOf(9).data().toString(), QString("zebra"));
        QCOMPARE(model.indexOf(9).row(), 1);
        QVERIFY(!model.setData(model.indexOf(9), "zebra")); // no change, no request
        QCOMPARE(asked.size(), 1);

        // A removed folder takes its sub-folders along.
        QVERIFY(model.removeFolder(3));
        QVERIFY(!model.indexOf(3).isValid() && !model.indexOf(4).isValid());
        QVERIFY(!model.removeFolder(4));
        QCOMPARE(model.rowCount(model.indexOf(1)), 1);

        model.setEditable(false);
        QVERIFY(!(model.flags(model.indexOf(9)) & Qt::ItemIsEditable));
        QVERIFY(!(model.flags(model.addFolder(1, 12, "new")) & Qt::ItemIsEditable));
        model.setEditable(true);
        QVERIFY(model.flags(model.indexOf(12)) & Qt::ItemIsEditable);
    }
};

QTEST_GUILESS_MAIN(TstFolderTree)
#include "tst_folder_tree.moc"
