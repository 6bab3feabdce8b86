/*
 * Tests PublicationSelection against a fixed in-memory FolderTree, with no database. The tests
 * cover adding single folders and whole subtrees, removing entries and the index that stays
 * selected, keyword and description conditions with the exclusion rule, quality stepping and
 * clamping, and collecting each chosen folder with its ancestors. Each test builds a fresh tree
 * and selection, so no state passes between tests.
 */
#include "folder_tree.h"
#include "publication_selection.h"

#include <QTest>

using namespace orvo;

// Choosing folders, conditions and quality, without a database.
class TstPublicationSelection : public QObject {
    Q_OBJECT

    // Sales (1) with Europe (2) and its France (3); Sales2 (4) with North (5); Archive (6) with a
    // second folder named Europe (7); two drawers named Twin (8, 10), each with a Box (9, 11).
    static FolderTree tree() {
        // Rows are id, parent id, name and an empty fourth field; parent 0 makes a top-level
        // drawer. The repeated names Europe, Twin and Box check that selection follows ids, not
        // path text.
        return FolderTree::build({{1, 0, "Sales", ""},
                                  {2, 1, "Europe", ""},
                                  {3, 2, "France", ""},
                                  {4, 0, "Sales2", ""},
                                  {5, 4, "North", ""},
                                  {6, 0, "Archive", ""},
                                  {7, 6, "Europe", ""},
                                  {8, 0, "Twin", ""},
                                  {9, 8, "Box", ""},
                                  {10, 0, "Twin", ""},
                                  {11, 10, "Box", ""}});
    }
    // Flattens a selection into "id:path" strings, so one comparison checks the order of folders()
    // and every path together.
    static QStringList texts(const PublicationSelection& s) {
        QStringList out;
        for (const SelectedFolder& f : s.folders())
            out << QString::number(f.folderId) + ':' + f.path;
        return out;
    }

private Q_SLOTS:
    void addingTwiceKeepsOneEntry() {
        const FolderTree t = tree();
        PublicationSelection s;
        // addFolder returns false for a folder already chosen, and false for an id the tree lacks
        // (99 below).
        QVERIFY(s.addFolder(t, 2));
        QVERIFY(!s.addFolder(t, 2));
        // addSubTree counts only newly added folders. Europe is already present, so its subtree
        // adds just France.
        QCOMPARE(s.addSubTree(t, 2), 1); // only France is new
        QCOMPARE(texts(s), (QStringList{"2:Sales/Europe", "3:Sales/Europe/France"}));
        QVERIFY(!s.addFolder(t, 99));
    }

    // The drawer and what lies below it, not a drawer whose name begins alike.
    void subTreeFollowsTheTree() {
        const FolderTree t = tree();
        PublicationSelection s;
        // Sales, Europe and France make 3. Sales2 and North stay out even though "Sales2" begins
        // with "Sales".
        QCOMPARE(s.addSubTree(t, 1), 3);
        QCOMPARE(texts(s), (QStringList{"1:Sales", "2:Sales/Europe", "3:Sales/Europe/France"}));
        PublicationSelection other;
        QCOMPARE(other.addSubTree(t, 7), 1);
        QCOMPARE(texts(other), QStringList{"7:Archive/Europe"});
        // A drawer whose path repeats another's takes only what lies below itself.
        PublicationSelection twin;
        // Twin 10 yields only 10 and 11. Drawers 8 and 9 share the paths "Twin" and "Twin/Box" but
        // are not taken.
        QCOMPARE(twin.addSubTree(t, 10), 2);
        QCOMPARE(texts(twin), (QStringList{"10:Twin", "11:Twin/Box"}));
    }

    void removingSelectsTheNextEntry() {
        const FolderTree t = tree();
        PublicationSelection s;
        s.addSubTree(t, 1);
        // The result is the index selected afterwards. Removing index 1 of three entries leaves
        // France at index 1.
        QCOMPARE(s.removeFolder(1), 1);
        QCOMPARE(texts(s), (QStringList{"1:Sales", "3:Sales/Europe/France"}));
        QCOMPARE(s.removeFolder(1), 0); // the last one: the one before takes its place
        QCOMPARE(s.removeFolder(0), -1);
        QCOMPARE(s.removeFolder(0), -1); // nothing left: nothing happens
    }

    void conditions() {
        PublicationSelection s;
        // Returns how many conditions were added. A keyword and a description give 2; the repeated
        // keyword and the empty description add nothing.
        QCOMPARE(s.addConditions("invoice", "draft"), 2);
        QCOMPARE(s.addConditions("invoice", ""), 0);
        // Conditions are kept as "KEYW:" or "DESC:" followed by the text, in the order added.
        QCOMPARE(s.conditions(), (QStringList{"KEYW:invoice", "DESC:draft"}));
        QCOMPARE(s.removeCondition(0), 0);
        QCOMPARE(s.conditions(), QStringList{"DESC:draft"});
        // An empty text or an unknown prefix makes setConditions fail.
        QVERIFY(!s.setConditions({"KEYW:"}));
        QVERIFY(!s.setConditions({"NAME:x"}));
        // Duplicates are accepted but stored once.
        QVERIFY(s.setConditions({"KEYW:a", "KEYW:a"}));
        QCOMPARE(s.conditions(), QStringList{"KEYW:a"});
    }

    void exclusion_data() {
        QTest::addColumn<QStringList>("conditions");
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("excluded");
        const QStringList invoice{"KEYW:invoice"};
        // A condition matches as a case-sensitive substring of its own field only. Any single
        // match excludes the page, and no conditions exclude nothing.
        QTest::newRow("inside the keywords") << invoice << "old invoice"
                                             << "" << true;
        QTest::newRow("case counts") << invoice << "Invoice"
                                     << "" << false;
        QTest::newRow("keyword condition ignores description") << invoice << ""
                                                               << "invoice" << false;
        QTest::newRow("description condition") << QStringList{"DESC:secret"} << ""
                                               << "top secret stuff" << true;
        QTest::newRow("empty fields") << QStringList{"KEYW:a", "DESC:b"} << ""
                                      << "" << false;
        QTest::newRow("any condition") << QStringList{"KEYW:x", "DESC:b"} << "a"
                                       << "abc" << true;
        QTest::newRow("no conditions") << QStringList{} << "a"
                                       << "b" << false;
    }
    void exclusion() {
        QFETCH(QStringList, conditions);
        QFETCH(QString, keywords);
        QFETCH(QString, description);
        QFETCH(bool, excluded);
        PublicationSelection s;
        QVERIFY(s.setConditions(conditions));
        QCOMPARE(s.isExcluded(keywords, description), excluded);
    }

    void quality_data() {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("quality");
        // The set value lands on steps of 10 and is kept within 10..90. For example, 44 becomes
        // 40, 0 becomes 10 and 100 becomes 90.
        QTest::newRow("step") << 80 << 80;
        QTest::newRow("rounded") << 44 << 40;
        QTest::newRow("below") << 0 << 10;
        QTest::newRow("above") << 100 << 90;
    }
    void quality() {
        QFETCH(int, set);
        QFETCH(int, quality);
        PublicationSelection s;
        // A new selection starts at quality 50.
        QCOMPARE(s.quality(), 50);
        s.setQuality(set);
        QCOMPARE(s.quality(), quality);
    }

    // Each chosen folder with its ancestors, each once.
    void publicationFolders() {
        const FolderTree t = tree();
        PublicationSelection s;
        s.addFolder(t, 3);
        s.addFolder(t, 2);
        s.addFolder(t, 5);
        // Each chosen folder is followed by its ancestors not yet listed. France gives 3, 2, 1;
        // Europe adds nothing new; North gives 5, 4.
        QCOMPARE(publicationFolderIds(t, s.folders()), (QList<int>{3, 2, 1, 5, 4}));
    }
};

QTEST_GUILESS_MAIN(TstPublicationSelection)
#include "tst_publication_selection.moc"
