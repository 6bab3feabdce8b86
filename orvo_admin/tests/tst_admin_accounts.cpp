/*
 * Tests the account store against a fresh database of each dialect, and the rights editor on its
 * own. Each database test builds a Fixture whose open() must succeed first: it makes the tables,
 * seeds them with InitDatabase and binds the audit trail. Only then do calls on Accounts write
 * users, groups, memberships and rights masks. The tests read the results back three ways: through
 * Accounts itself, through raw SQL on the control counters and tables, and through the audit rows
 * that each successful change leaves.
 */
#include "accounts.h"
#include "audit.h"
#include "group_rights.h"
#include "logon.h"
#include "password_coder.h"
#include "rights.h"
#include "schema.h"
#include "test_db.h"
#include "test_env.h"
#include "test_main.h"

#include <QSqlQuery>
#include <QTest>

using namespace orvo;
using namespace orvo::admin;

namespace {

// Owns one database engine, its audit trail and the Accounts built on both, declared in this order
// so that db and audit are constructed before accounts takes references to them.
struct Fixture {
    test::TestEnv env;
    DbEngine db{"admin-accounts"};
    AuditTrail audit;
    Accounts accounts{db, audit};

    bool open(const QString& dialect) {
        // Stops at the first failing step, so audit.open is reached only on a seeded database.
        if (!env.openFresh(db, dialect) || !InitDatabase(db, "qolst") || !audit.open(&db))
            return false;
        audit.setUser(1, "Admin"); // as typed at the logon
        return true;
    }
    // Reads one counter column of the single control row, used to show whether a call drew a new
    // ID.
    int counter(const char* column) {
        return test::count(db, QStringLiteral("SELECT %1 FROM control").arg(column));
    }
    // "code name id type user" of every audit record, by code.
    QStringList auditTrail() {
        QStringList out;
        QSqlQuery q = db.query();
        // A failed query yields an empty list, which fails any test that expects records.
        if (q.exec(
                "SELECT OpCode, ObjectName, ObjectID, ObjectType, UserName, ObjectNewName, SourcePath FROM "
                "audit_ ORDER BY OpCode, ObjectID"))
            while (q.next()) {
                // Those two are never written by the administration program.
                if (!q.value(5).isNull() || !q.value(6).isNull())
                    out << "unexpected text";
                // Each row becomes one space-separated string, so "2001 clerk 2 USER Admin" is
                // opcode 2001 for user clerk with ID 2, logged under the name given to setUser.
                out << QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString(), q.value(4).toString());
            }
        return out;
    }
};

} // namespace

// Users and groups added and deleted, memberships and rights masks, on both databases.
class TstAdminAccounts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    void usersAddedAndRefusedAsDuplicates() {
        const QString dialect = test::dialect();
        Fixture f;
        QVERIFY(f.open(dialect));
        const AddResult added =
            f.accounts.addUser({0, "clerk", "Carl Clerk", "front desk", false, {}}, "pw1");
        QCOMPARE(added.status, AddStatus::Added);
        // ID 2 follows the seeded admin account, which is the only user before this add.
        QCOMPARE(added.id, 2);
        const int lastUser = f.counter("LASTUSER");

        // A name already taken is refused before an ID is drawn.
        QCOMPARE(f.accounts.addUser({0, "clerk", "Other", "", true, {}}, "pw2").status, AddStatus::Duplicate);
        // An unchanged LASTUSER proves the duplicate check ran before any ID was taken from the
        // counter.
        QCOMPARE(f.counter("LASTUSER"), lastUser);
        // An empty password makes the add fail outright, and nothing is stored.
        QCOMPARE(f.accounts.addUser({0, "nopass", "", "", false, {}}, "").status, AddStatus::Failed);
        QCOMPARE(f.accounts.userNames(), (QStringList{"admin", "clerk"}));

        const auto clerk = f.accounts.user("clerk");
        QVERIFY(clerk);
        QCOMPARE(clerk->fullName, QString("Carl Clerk"));
        QCOMPARE(clerk->description, QString("front desk"));
        QVERIFY(!clerk->administrator);
        QVERIFY(clerk->groups.isEmpty());
        QCOMPARE(checkLogon(f.db, "clerk", "pw1").status, LogonStatus::Ok);
        QCOMPARE(checkLogon(f.db, "clerk", "pw2").status, LogonStatus::WrongNameOrPassword);
        QSqlQuery q = f.db.query();
        QVERIFY(q.exec("SELECT Password FROM users WHERE OrvName = 'clerk'") && q.next());
        // The column holds a hash, so the plain "pw1" is never written to the table.
        QVERIFY(isPasswordHash(q.value(0).toString()));

        // The administrator at work never deletes his own account, another one's he may.
        f.accounts.setLoggedOnUser("clerk");
        // Refused only because clerk is set as the logged-on user; the same call succeeds once
        // admin is logged on.
        QVERIFY(!f.accounts.deleteUser("clerk"));
        f.accounts.setLoggedOnUser("admin");
        QVERIFY(f.accounts.deleteUser("clerk"));
        // A second delete of a user who is already gone reports failure.
        QVERIFY(!f.accounts.deleteUser("clerk"));
        QVERIFY(!f.accounts.user("clerk"));
        // Only the add and the one successful delete left records, in opcode order.
        QCOMPARE(f.auditTrail(), (QStringList{"2001 clerk 2 USER Admin", "2002 clerk 2 USER Admin"}));
    }

    void administratorSetsANewPassword() {
        const QString dialect = test::dialect();
        Fixture f;
        QVERIFY(f.open(dialect));
        QCOMPARE(f.accounts.addUser({0, "clerk", "", "", false, {}}, "old").status, AddStatus::Added);
        // Both an empty password and an unknown user are refused before anything is written.
        QVERIFY(!f.accounts.setPassword("clerk", ""));
        QVERIFY(!f.accounts.setPassword("ghost", "new"));
        QVERIFY(f.accounts.setPassword("clerk", "new"));
        QCOMPARE(checkLogon(f.db, "clerk", "old").status, LogonStatus::WrongNameOrPassword);
        QCOMPARE(checkLogon(f.db, "clerk", "new").status, LogonStatus::Ok);
        // The password change is audited under opcode 2000 with the user's name and ID.
        QVERIFY(f.auditTrail().contains("2000 clerk 2 USER Admin"));
    }

    void groupsAddedAndRefusedAsDuplicates() {
        const QString dialect = test::dialect();
        Fixture f;
        QVERIFY(f.open(dialect));
        const AddResult sales = f.accounts.addGroup("Sales", "the sales team");
        QCOMPARE(sales.status, AddStatus::Added);
        const int lastGroup = f.counter("LASTGROUP");
        QCOMPARE(f.accounts.addGroup("Sales", "again").status, AddStatus::Duplicate);
        // As with users, a refused duplicate group draws no ID from LASTGROUP.
        QCOMPARE(f.counter("LASTGROUP"), lastGroup);
        const auto group = f.accounts.group("Sales");
        QVERIFY(group);
        QCOMPARE(group->id, sales.id);
        QCOMPARE(group->description, QString("the sales team"));
        // A new group starts with mask 0.
        QCOMPARE(group->acl, 0); // no rights until they are saved
        QVERIFY(f.accounts.deleteGroup("Sales"));
        QVERIFY(!f.accounts.group("Sales"));
        QCOMPARE(f.auditTrail(), (QStringList{QStringLiteral("2003 Sales %1 GROUP Admin").arg(sales.id),
                                              QStringLiteral("2004 Sales %1 GROUP Admin").arg(sales.id)}));
    }

    // A change that could not be written leaves no record that it was made.
    void failedWritesAreNotAudited() {
        const QString dialect = test::dialect();
        Fixture f;
        QVERIFY(f.open(dialect));
        QSqlQuery q = f.db.query();
        // USERS and GROUPS can be read but no longer written.
        for (const char* table : {"users", "groups"}) {
            // Each table is renamed and replaced by a DISTINCT view of the same name, which both
            // dialects can read but not write, so every change below fails on its write step.
            QVERIFY(q.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_kept").arg(table)));
            QVERIFY(q.exec(QStringLiteral("CREATE VIEW %1 AS SELECT DISTINCT * FROM %1_kept").arg(table)));
        }
        QCOMPARE(f.accounts.addUser({0, "clerk", "", "", false, {}}, "pw").status, AddStatus::Failed);
        QCOMPARE(f.accounts.addGroup("Sales", "").status, AddStatus::Failed);
        QVERIFY(!f.accounts.deleteUser("admin"));
        QVERIFY(!f.accounts.deleteGroup("Admins"));
        QVERIFY(!f.accounts.setPassword("admin", "new"));
        QVERIFY(!f.accounts.setUserGroups("admin", GroupList()));
        QVERIFY(!f.accounts.setGroupRights("Admins", 1));
        // No audit rows at all: each refused change also skipped its record.
        QCOMPARE(f.auditTrail(), QStringList());
        // The seeded admin is still listed, so reads keep working through the views.
        QCOMPARE(f.accounts.userNames(), QStringList{"admin"});
    }

    // A group ID must fit the four digits of its token.
    void noGroupBeyondTheLastToken() {
        const QString dialect = test::dialect();
        Fixture f;
        QVERIFY(f.open(dialect));
        // The counter set to 65535 gives the next group that same ID, the largest that four hex
        // digits hold, as FFFF shows. The group after it would need a fifth digit and is refused
        // with NoIdLeft.
        QVERIFY(f.db.query().exec("UPDATE control SET LASTGROUP = 65535"));
        const AddResult last = f.accounts.addGroup("Last", "");
        QCOMPARE(last.status, AddStatus::Added);
        QCOMPARE(GroupList::tokenFor(last.id), QString("FFFF"));
        QCOMPARE(f.accounts.addGroup("Beyond", "").status, AddStatus::NoIdLeft);
        QVERIFY(!f.accounts.group("Beyond"));
    }

    // Groups 1 and 10 checked give :0001:000A:, in table order; a token whose group was deleted
    // checks nothing and is dropped when the list is saved again.
    void memberships() {
        const QString dialect = test::dialect();
        Fixture f;
        QVERIFY(f.open(dialect));
        // Moving LASTGROUP by hand gives the next two groups IDs 5 and 10, so 10 has a letter in
        // its token.
        QVERIFY(f.db.query().exec("UPDATE control SET LASTGROUP = 5"));
        QCOMPARE(f.accounts.addGroup("Interns", "").id, 5);
        QVERIFY(f.db.query().exec("UPDATE control SET LASTGROUP = 10"));
        QCOMPARE(f.accounts.addGroup("Sales", "").id, 10);
        QCOMPARE(f.accounts.addUser({0, "clerk", "", "", false, {}}, "pw").status, AddStatus::Added);

        QVector<int> checked;
        // Built in the order that groups() returns, mirroring how a checked list is read back.
        for (const GroupRecord& g : f.accounts.groups())
            if (g.id == 1 || g.id == 10)
                checked << g.id;
        QVERIFY(f.accounts.setUserGroups("clerk", GroupList::of(checked)));
        QCOMPARE(f.accounts.user("clerk")->groups.toString(), QString(":0001:000A:"));
        QVERIFY(f.auditTrail().contains("2005 clerk 2 USER Admin"));
        // An empty list still has its single leading colon.
        QCOMPARE(GroupList::of({}).toString(), QString(":"));
        QVERIFY(!f.accounts.setUserGroups("ghost", GroupList()));

        // Stored as given, lowercase token included.
        QVERIFY(f.accounts.setUserGroups("clerk", GroupList::parse(":0001:0005:000a:")));
        QVERIFY(f.accounts.deleteGroup("Interns"));
        QVector<int> shown;
        const GroupList stored = f.accounts.user("clerk")->groups;
        QCOMPARE(stored.toString(), QString(":0001:0005:000a:")); // the deletion leaves the user's list alone
        for (const GroupRecord& g : f.accounts.groups())
            if (stored.names(g.id))
                shown << g.id;
        QCOMPARE(shown, QVector<int>{1}); // 0005 is stale, 000a is not group 10's token
        // Saving what is shown drops both tokens that match no group.
        QVERIFY(f.accounts.setUserGroups("clerk", GroupList::of(shown)));
        QCOMPARE(f.accounts.user("clerk")->groups.toString(), QString(":0001:"));
    }

    void rightsMaskRoundTrip_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("saved");
        QTest::addColumn<QStringList>("checkedBoxes");
        // Bits without a box (6, 7, 17 to 19, 22 and up) never come back.
        QTest::newRow("every bit") << int(0xFFFFFFFF) << 0x31FF3F << QStringList();
        // 0x0E00C0 is bits 6, 7, 17, 18 and 19, none of which has a box, so nothing is saved.
        QTest::newRow("meaningless bits only") << 0x0E00C0 << 0 << QStringList();
        // 257 is bits 0 and 8. 3145728 is 0x300000, bits 20 and 21.
        QTest::newRow("view and view") << 257 << 257 << QStringList{"cbACLViewDB", "cbACLView"};
        QTest::newRow("annotations") << 3145728 << 3145728
                                     << QStringList{"cbACLEditAnno", "cbACLViewAnnoHistory"};
    }
    void rightsMaskRoundTrip() {
        const QString dialect = test::dialect();
        QFETCH(int, stored);
        QFETCH(int, saved);
        QFETCH(QStringList, checkedBoxes);
        Fixture f;
        QVERIFY(f.open(dialect));
        const AddResult sales = f.accounts.addGroup("Sales", "");
        // The mask is written straight to the row, bypassing Accounts, so that bits with no box
        // can be stored at all.
        QVERIFY(f.db.query().exec(
            QStringLiteral("UPDATE groups SET ACL = %1 WHERE ID = %2").arg(stored).arg(sales.id)));

        RightsEditor editor;
        editor.show(f.accounts.group("Sales")->acl);
        // Rows with no boxes listed skip this check, since nothing is shown for them.
        if (!checkedBoxes.isEmpty()) {
            QStringList shown;
            for (const RightBox& b : rightBoxes())
                if (editor.isChecked(b.bit))
                    shown << b.name;
            QCOMPARE(shown, checkedBoxes);
        }
        // The mask is saved back through the editor, which drops bits that have no box.
        QVERIFY(f.accounts.setGroupRights("Sales", editor.mask()));
        QCOMPARE(f.accounts.group("Sales")->acl, saved);
        QCOMPARE(f.auditTrail().last(), QStringLiteral("2006 Sales %1 GROUP Admin").arg(sales.id));
        // An unknown group is refused.
        QVERIFY(!f.accounts.setGroupRights("Nobody", 1));
    }
};

// The rights editor's All buttons, without a database.
class TstRightsEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each "All" button has its own flag: first press checks its block, the next clears it, and
    // the other blocks and another group's rights leave it alone.
    void allButtonsToggleTheirBlock() {
        RightsEditor editor;
        // Folders covers bits 0 to 5 (0x3F). Files then adds bits 8 to 16 (0x1FF00), giving
        // 0x1FF3F.
        editor.toggleAll(RightsBlock::Folders);
        QCOMPARE(editor.mask(), 0x3F);
        editor.toggleAll(RightsBlock::Files);
        QCOMPARE(editor.mask(), 0x1FF3F);
        // show() replaces the checked boxes but keeps each block's toggle flag.
        editor.show(1 << 20);
        editor.toggleAll(RightsBlock::Folders); // its flag is still set: this press clears
        QCOMPARE(editor.mask(), 1 << 20);
        editor.toggleAll(RightsBlock::Annotations);
        QCOMPARE(editor.mask(), 0x300000);
        editor.toggleAll(RightsBlock::Annotations);
        QCOMPARE(editor.mask(), 0);
        editor.setChecked(right::PrintPage, true);
        // Bit 7 has no box, so setting it leaves the mask at PrintPage's bit 9 alone.
        editor.setChecked(7, true); // no box
        QCOMPARE(editor.mask(), 1 << 9);
    }
};

// Runs both test classes; the database class runs once for each dialect row.
ORVO_TEST_MAIN(TstAdminAccounts, TstRightsEditor)
#include "tst_admin_accounts.moc"
