/*
 * Two Qt Test classes for logging on and changing passwords. TstLogon runs once for each dialect
 * row that TestEnv::addDialectRows adds. It builds a fresh database with InitDatabase and the
 * administrator password qolst, calls checkLogon and changePassword directly, and reads the users
 * and audit_ tables to see what they left behind. Its last two tests drive TLogonDlg against an
 * alias written into the configuration file. TstLogonDialogs needs no dialect and checks the
 * controls and message boxes of the logon and password dialogs. Each of its tests creates a
 * test::ModalDriver, and its messages list is compared against catalog texts from GetResString.
 */
#include "app_context.h"
#include "audit.h"
#include "cpw_dlg.h"
#include "logon.h"
#include "logon_dlg.h"
#include "message_catalog.h"
#include "modal_driver.h"
#include "password_coder.h"
#include "schema.h"
#include "startup.h"
#include "test_env.h"
#include "test_main.h"
#include "world.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace orvo;

// Lets PasswordChange values travel as a column of changePassword_data.
Q_DECLARE_METATYPE(orvo::PasswordChange)

// Logon checks, legacy password upgrade, password change and the two dialogs.
class TstLogon : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every test of this class runs once per row added here, and each reads its dialect through
    // test::dialect() at the start.
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    void initTestCase() {
        // The shipped catalog gives the boxes their texts.
        qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES);
    }

    void checksNameAndPassword() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("logon-test");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(InitDatabase(db, "qolst"));

        // InitDatabase made admin with id 1 in group :0001:, holding the password passed to it.
        const LogonResult ok = checkLogon(db, "admin", "qolst");
        QCOMPARE(ok.status, LogonStatus::Ok);
        QCOMPARE(ok.user.id, 1);
        QCOMPARE(ok.user.groups, QString(":0001:"));
        // Wrong name and wrong password cannot be told apart.
        QCOMPARE(checkLogon(db, "nobody", "qolst").status, LogonStatus::WrongNameOrPassword);
        // The password is compared with its case.
        QCOMPARE(checkLogon(db, "admin", "QOLST").status, LogonStatus::WrongNameOrPassword);
        // With the fourth argument true, admin still passes while clerk, with the right password,
        // gets the same status as a wrong one.
        QCOMPARE(checkLogon(db, "admin", "qolst", true).status, LogonStatus::Ok);

        QVERIFY(test::World(db).addUser(9, "clerk", "pw", ":0002:"));
        QCOMPARE(checkLogon(db, "clerk", "pw").status, LogonStatus::Ok);
        QCOMPARE(checkLogon(db, "clerk", "pw", true).status, LogonStatus::WrongNameOrPassword);
    }

    void legacyPasswordIsReplacedByAHash() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("logon-test");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(InitDatabase(db, "qolst"));
        QSqlQuery q = db.query();
        // Row 5 holds the legacy value that the coder tests decode to abc; row 6 has a pair with
        // an X, which the decoder refuses.
        QVERIFY(q.exec(
            "INSERT INTO users (ID, OrvName, Password, Groups, Admin) VALUES "
            "(5, 'old', '000123450003616263', ':0001:', 'N'), (6, 'broken', '0000000000036X', '', 'N')"));
        // The legacy comparison keeps case, so ABC fails and leaves the stored value as it was.
        QCOMPARE(checkLogon(db, "old", "ABC").status, LogonStatus::WrongNameOrPassword);
        QVERIFY(q.exec("SELECT Password FROM users WHERE OrvName = 'old'") && q.next());
        QCOMPARE(q.value(0).toString(), QString("000123450003616263")); // untouched by a failed logon

        // A successful logon against a legacy value rewrites the column as a hash, and the next
        // logon matches through that hash.
        QCOMPARE(checkLogon(db, "old", "abc").status, LogonStatus::Ok);
        QVERIFY(q.exec("SELECT Password FROM users WHERE OrvName = 'old'") && q.next());
        QVERIFY(isPasswordHash(q.value(0).toString()));
        QCOMPARE(checkLogon(db, "old", "abc").status, LogonStatus::Ok);
        // An undecodable stored value is a database problem, not a wrong password.
        QCOMPARE(checkLogon(db, "broken", "x").status, LogonStatus::DatabaseError);
    }

    // Only a wrong old password and a success leave an audit row; an empty new password, differing
    // new ones and an unknown user are all refused without one.
    void changePassword_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("new1");
        QTest::addColumn<QString>("new2");
        QTest::addColumn<PasswordChange>("result");
        QTest::addColumn<int>("auditCode"); // 0: no record
        QTest::newRow("ok") << "admin"
                            << "qolst"
                            << "s3cret"
                            << "s3cret" << PasswordChange::Changed << 2000;
        // An empty password could never be typed at the logon again.
        QTest::newRow("empty new") << "admin"
                                   << "qolst"
                                   << ""
                                   << "" << PasswordChange::EmptyNewPassword << 0;
        QTest::newRow("wrong old") << "admin"
                                   << "QOLST"
                                   << "s3cret"
                                   << "s3cret" << PasswordChange::Refused << 3001;
        QTest::newRow("differing") << "admin"
                                   << "qolst"
                                   << "s3cret"
                                   << "s3creT" << PasswordChange::Refused << 0;
        QTest::newRow("no row") << "ghost"
                                << "qolst"
                                << "a"
                                << "a" << PasswordChange::Refused << 0;
    }
    void changePassword() {
        const QString dialect = test::dialect();
        QFETCH(QString, user);
        QFETCH(QString, old);
        QFETCH(QString, new1);
        QFETCH(QString, new2);
        QFETCH(PasswordChange, result);
        QFETCH(int, auditCode);
        test::TestEnv env;
        DbEngine db("logon-test");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(InitDatabase(db, "qolst"));
        AuditTrail audit;
        QVERIFY(audit.open(&db));
        // The trail records the row's user, which the UserName column must then show.
        audit.setUser(1, user);

        const bool changed = result == PasswordChange::Changed;
        QCOMPARE(orvo::changePassword(db, audit, user, old, new1, new2), result);
        // admin's password is new1 only after Changed; every other row leaves qolst working.
        QCOMPARE(checkLogon(db, "admin", changed ? new1 : "qolst").status, LogonStatus::Ok);
        QSqlQuery q = db.query();
        QVERIFY(q.exec("SELECT OpCode, OpDescription, ObjectType, UserName, ObjectNewName FROM audit_"));
        QCOMPARE(q.next(), auditCode != 0);
        if (auditCode != 0) {
            QCOMPARE(q.value(0).toInt(), auditCode);
            QCOMPARE(q.value(1).toString(), QString(changed ? "CHANGE PASSWORD" : "CHANGE PASSWORD FAILED"));
            QCOMPARE(q.value(2).toString(), QString("USER"));
            QCOMPARE(q.value(3).toString(), user);
            QVERIFY(q.value(4).isNull()); // empty texts are not written
            QVERIFY(!q.next());
        }
    }

    // The record of a change is written only once the change has been made: a database that
    // refuses the write gets no "CHANGE PASSWORD" record.
    void passwordChangeIsAuditedAfterItHappened() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("logon-test");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(InitDatabase(db, "qolst"));
        AuditTrail audit;
        QVERIFY(audit.open(&db));
        audit.setUser(1, "admin");
        QSqlQuery q = db.query();
        // USERS can no longer be written; the audit table still can.
        QVERIFY(q.exec("ALTER TABLE users RENAME TO users_kept"));
        // A view with DISTINCT cannot be updated, so the password update fails while audit_ stays
        // writable.
        QVERIFY(q.exec("CREATE VIEW users AS SELECT DISTINCT * FROM users_kept"));
        QCOMPARE(orvo::changePassword(db, audit, "admin", "qolst", "s3cret", "s3cret"),
                 PasswordChange::Refused);
        // Only 3001 is present: the failure is recorded, and no 2000 row was written ahead of the
        // update.
        QVERIFY(q.exec("SELECT OpCode FROM audit_ ORDER BY OpCode"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 3001);
        QVERIFY(!q.next());
    }

    // Failed logons are recorded with the name that was tried and never the password; the time
    // an unknown name takes is measured by the logon benchmark.
    void failedLogonsAreAudited() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("logon-test");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(InitDatabase(db, "qolst"));
        AuditTrail audit;
        QVERIFY(audit.open(&db));
        // The fifth argument gives checkLogon the trail for its failure records.
        QCOMPARE(checkLogon(db, "admin", "guess-1", false, &audit).status, LogonStatus::WrongNameOrPassword);
        QCOMPARE(checkLogon(db, "mallory", "guess-2", false, &audit).status,
                 LogonStatus::WrongNameOrPassword);
        QCOMPARE(checkLogon(db, "admin", "qolst", false, &audit).status, LogonStatus::Ok);
        QSqlQuery q = db.query();
        QVERIFY(
            q.exec("SELECT OpCode, OpDescription, ObjectName, ObjectType, UserID, UserName, ObjectNewName, "
                   "SourcePath FROM audit_ ORDER BY ObjectName"));
        // Rows come back sorted by the name tried, so admin comes before mallory.
        for (const char* tried : {"admin", "mallory"}) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 3000);
            QCOMPARE(q.value(1).toString(), QString("LOGON FAILED"));
            QCOMPARE(q.value(2).toString(), QString(tried));
            QCOMPARE(q.value(3).toString(), QString("USER"));
            QCOMPARE(q.value(4).toInt(), 0); // nobody is logged on
            // None of the eight columns may contain either guessed password.
            for (int c = 0; c < 8; ++c)
                QVERIFY(!q.value(c).toString().contains("guess"));
        }
        QVERIFY(!q.next()); // the successful logon is recorded by the main window, as LOGON
    }

    void firstLogonOnAnEmptyDatabase() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        installMessageCatalog();
        // The alias returned here is the one the combo box must show; a second alias makes sure
        // there is a real choice.
        const QString alias = env.createAlias(dialect, "WORKGROUP");
        env.createAlias("sqlite", "ANOTHER");
        IniFile ini = configIni();
        // The configuration names the alias in lower case, yet the combo box preselects it, so
        // matching ignores case.
        ini.writeString("DBase", "ODBC", "workgroup");
        ini.writeString("DBase", "USERID", qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"));
        AppContext ctx;
        TLogonDlg dlg(ctx);
        auto* aliases = dlg.findChild<QComboBox*>("cbDatabases");
        QCOMPARE(aliases->count(), 2);
        QCOMPARE(aliases->currentText(), alias); // the configured alias is preselected
        dlg.findChild<QLineEdit*>("edtName")->setText("admin");

        test::ModalDriver boxes;
        dlg.findChild<QLineEdit*>("edtPassword")->setText("wrong");
        dlg.btnOKClick();
        // A wrong password rejects the dialog and shows exactly one box, catalog text 42.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(boxes.messages, QStringList{GetResString(42)});
        // The box must carry catalog text, not a text starting with ERR:.
        QVERIFY(!boxes.messages.first().startsWith("ERR:"));

        dlg.findChild<QLineEdit*>("edtPassword")->setText("qolst");
        // A second click on the same dialog succeeds without a further box, and user() reports
        // admin's name and groups.
        dlg.btnOKClick();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.user().name, QString("admin"));
        QCOMPARE(dlg.user().groups, QString(":0001:"));
        QCOMPARE(boxes.messages.size(), 1);
        QSqlQuery q = ctx.db.query();
        // The one audit row is the failed attempt.
        QVERIFY(q.exec("SELECT OpCode, ObjectName FROM audit_") && q.next());
        QCOMPARE(q.value(0).toInt(), 3000); // the wrong password, with the name tried
        QCOMPARE(q.value(1).toString(), QString("admin"));
        QVERIFY(!q.next());
    }

    void databaseOfANewerReleaseIsRefused() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        installMessageCatalog();
        const QString alias = env.createAlias(dialect);
        {
            DbEngine db("logon-newer");
            // The database is prepared outside the dialog: the schema is created, then a version
            // one above kSchemaVersion is recorded.
            QVERIFY(
                db.open(alias, qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"), "KQZT", QString(), nullptr));
            QVERIFY(db.ensureSchema(nullptr));
            QVERIFY(db.query().exec(QStringLiteral("INSERT INTO orvo_schema (VERSION) VALUES (%1)")
                                        .arg(DbEngine::kSchemaVersion + 1)));
        }
        IniFile ini = configIni();
        ini.writeString("DBase", "ODBC", alias);
        ini.writeString("DBase", "USERID", qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"));
        AppContext ctx;
        TLogonDlg dlg(ctx);
        dlg.findChild<QLineEdit*>("edtName")->setText("admin");
        dlg.findChild<QLineEdit*>("edtPassword")->setText("qolst");
        test::ModalDriver boxes;
        dlg.btnOKClick();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // The dialog refuses the newer database with catalog text 61.
        QCOMPARE(boxes.messages, QStringList{GetResString(61)});
        QVERIFY(!boxes.messages.first().startsWith("ERR:"));
        QSqlQuery q = ctx.db.query();
        QVERIFY(q.exec("SELECT COUNT(*) FROM control") && q.next());
        // control is still empty, so no initial rows were made in the newer database.
        QCOMPARE(q.value(0).toInt(), 0); // nothing written into it
    }
};

// The dialogs where no dialect is at stake: their boxes, a damaged embedded database, a missing or
// unreachable server, the password change.
class TstLogonDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Catalog texts for the boxes come from the source resources, as in TstLogon.
    void initTestCase() { qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES); }

    void okIsEnabledOnlyWithBothBoxes() {
        test::TestEnv env;
        AppContext ctx;
        TLogonDlg dlg(ctx);
        auto* ok = dlg.findChild<QPushButton*>("btnOK");
        auto* name = dlg.findChild<QLineEdit*>("edtName");
        auto* password = dlg.findChild<QLineEdit*>("edtPassword");
        QVERIFY(ok && name && password);
        // The name box takes at most 32 characters and the password box at most 24.
        QCOMPARE(name->maxLength(), 32);
        QCOMPARE(password->maxLength(), 24);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // OK starts disabled and follows both boxes: one filled box is not enough, and clearing
        // either disables it again.
        QVERIFY(!ok->isEnabled());
        QTest::keyClick(name, 'a');
        QVERIFY(!ok->isEnabled());
        QTest::keyClick(password, 'b');
        QVERIFY(ok->isEnabled());
        name->clear();
        QVERIFY(!ok->isEnabled());
    }

    // A damaged embedded database is named with its cause, not blamed on a server.
    void damagedEmbeddedDatabaseIsNamed() {
        test::TestEnv env;
        installMessageCatalog();
        const QString file = env.path("broken.db");
        odbc::createSqliteAlias("BROKEN", file);
        QFile junk(file);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // 4096 bytes of one repeated value are not a database file, so SQLite reports "not a
        // database".
        junk.write(QByteArray(4096, '\x5a'));
        junk.close();
        configIni().writeString("DBase", "ODBC", "BROKEN");
        AppContext ctx;
        TLogonDlg dlg(ctx);
        dlg.findChild<QLineEdit*>("edtName")->setText("admin");
        dlg.findChild<QLineEdit*>("edtPassword")->setText("qolst");
        test::ModalDriver boxes;
        dlg.btnOKClick();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(boxes.messages.size(), 1);
        // The one box starts with catalog text 63 and then names the file and the driver's reason.
        QVERIFY(boxes.messages.first().startsWith(GetResString(63)));
        QVERIFY(boxes.messages.first().contains(file));
        QVERIFY(boxes.messages.first().contains("not a database"));
        QCOMPARE(QFileInfo(file).size(), 4096); // left as it was
    }

    void noAliasSelectedChangesNothing() {
        test::TestEnv env;
        AppContext ctx;
        TLogonDlg dlg(ctx);
        dlg.findChild<QLineEdit*>("edtName")->setText("admin");
        dlg.findChild<QLineEdit*>("edtPassword")->setText("qolst");
        // With no alias configured the combo box has no selection.
        QCOMPARE(dlg.findChild<QComboBox*>("cbDatabases")->currentIndex(), -1);
        test::ModalDriver boxes;
        dlg.btnOKClick();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(boxes.messages.isEmpty());
        // The click shows no box and writes no ODBC key to the configuration.
        QVERIFY(!configIni().hasKey("DBase", "ODBC"));
    }

    void unreachableServerGivesMessage54() {
        test::TestEnv env;
        installMessageCatalog();
        // The alias points at a server that cannot be reached.
        odbc::createPostgresqlAlias("DOWN", env.dir(), 1, "nothing");
        configIni().writeString("DBase", "ODBC", "DOWN");
        AppContext ctx;
        TLogonDlg dlg(ctx);
        dlg.findChild<QLineEdit*>("edtName")->setText("admin");
        dlg.findChild<QLineEdit*>("edtPassword")->setText("qolst");
        test::ModalDriver boxes;
        dlg.btnOKClick();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // The only box is catalog text 54.
        QCOMPARE(boxes.messages, QStringList{GetResString(54)});
    }

    void changePasswordDialog() {
        test::TestEnv env;
        installMessageCatalog();
        AppContext ctx;
        QVERIFY(env.openFresh(ctx.db, "sqlite"));
        QVERIFY(InitDatabase(ctx.db, "qolst"));
        // The user is set by hand, since no logon dialog ran.
        ctx.user = {"admin", 1, ":0001:"};
        TcpwDlg dlg(ctx);
        test::ModalDriver boxes;
        dlg.findChild<QLineEdit*>("edtPassword")->setText("qolst");
        dlg.findChild<QLineEdit*>("edtNewPW")->setText("new");
        dlg.findChild<QLineEdit*>("edtNewPW2")->setText("NEW");
        // new and NEW differ, so catalog text 52 is shown and the dialog stays rejected.
        dlg.OKBtnClick();
        QCOMPARE(boxes.messages, QStringList{GetResString(52)});
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        dlg.findChild<QLineEdit*>("edtNewPW")->clear();
        dlg.findChild<QLineEdit*>("edtNewPW2")->clear();
        // Both new boxes empty gives catalog text 60, and qolst still logs on.
        dlg.OKBtnClick();
        QCOMPARE(boxes.messages.size(), 2);
        QCOMPARE(boxes.messages.last(), GetResString(60));
        QVERIFY(!boxes.messages.last().startsWith("ERR:"));
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(checkLogon(ctx.db, "admin", "qolst").status, LogonStatus::Ok);
        dlg.findChild<QLineEdit*>("edtNewPW")->setText("new");
        dlg.findChild<QLineEdit*>("edtNewPW2")->setText("new");
        // Matching new passwords are accepted, and the new one then logs on.
        dlg.OKBtnClick();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(checkLogon(ctx.db, "admin", "new").status, LogonStatus::Ok);
    }
};

ORVO_TEST_MAIN(TstLogon, TstLogonDialogs)
#include "tst_logon.moc"
