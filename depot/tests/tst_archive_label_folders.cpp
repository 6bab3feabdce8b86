#include "archive_label_folders.h"
#include "db_engine.h"
#include "rights.h"
#include "test_env.h"
#include "test_main.h"
#include "world.h"

#include <QTest>

using namespace orvo;

// A document's folder chosen by its barcode label, against the user's rights in the database.
class TstArchiveLabelFolders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    void labelChoosesOnlyFoldersTheUserMayArchiveInto() {
        test::TestEnv env;
        DbEngine db("label-folders-test");
        QVERIFY(env.openFresh(db, test::dialect()));
        test::World world(db);
        // Group 1 views and archives, group 2 only views; the user is in both, not in group 3.
        QVERIFY(world.addGroup(1, "clerks", (1 << right::ViewFolder) | (1 << right::ArchiveIntoFolder)));
        QVERIFY(world.addGroup(2, "readers", 1 << right::ViewFolder));
        QVERIFY(world.addGroup(3, "personnel", (1 << right::ViewFolder) | (1 << right::ArchiveIntoFolder)));
        QVERIFY(world.addFolders({{1, 0, "Invoices", ":0001:"},
                                  {2, 1, "2026", ":0001:"},
                                  {3, 1, "2025", ":0002:"},
                                  {4, 0, "Personnel", ":0003:"},
                                  {5, 4, "Salaries", ":0001:"}}));
        const RightsMap rights = RightsMap::FillUserGroupsACLMap(db, ":0001:0002:");
        const LabelFolders folders = archiveLabelFolders(db, rights);
        using O = FolderChoice::Outcome;
        const struct {
            const char* path;
            FolderChoice expected;
        } cases[] = {
            {"Invoices/2026", {2, O::Labelled}},
            {"Invoices/2025", {9, O::NotAllowed}},
            // Under a drawer the user cannot see: as if it were not there.
            {"Personnel/Salaries", {9, O::NotFound}},
            {"Personnel", {9, O::NotFound}},
        };
        for (const auto& c : cases)
            QCOMPARE(folders.choose(QString::fromUtf8(c.path), 9), c.expected);
    }
};

ORVO_TEST_GUILESS_MAIN(TstArchiveLabelFolders)
#include "tst_archive_label_folders.moc"
