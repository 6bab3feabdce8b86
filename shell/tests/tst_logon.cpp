/*
 * Qt Test cases for logon and password change. Most run once per database dialect against a fresh
 * database seeded by InitDatabase with the admin password "qolst". They check the statuses
 * returned by checkLogon, the replacement of a legacy stored password by a hash, and the audit row
 * written by changePassword. They also drive the logon and change-password dialogs while a
 * ModalDriver intercepts their message boxes.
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

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace orvo;

// Logon checks, legacy password upgrade, password change and the two dialogs.
class TstLogon : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // The shipped catalog gives the boxes their texts.
        qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES);
    }

    void checksNameAndPassword_data() { test::TestEnv::addDialectRows(); }
    void checksNameAndPassword() {
        QFETCH(QString, dialect);
        ORVO_REQUIRE_DIALECT(dialect);
        test::TestEnv env;
        DbEngine db("logon-test");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(InitDatabase(db, "qolst"));

        const LogonResult ok = checkLogon(db, "admin", "qolst");
        QCOMPARE(ok.status, LogonStatus::Ok);
        // Id 1 and ":0001:" are the first values that InitDatabase takes from the LastUser and
        // LastGroup counters.
        QCOMPARE(ok.user.id, 1);
        QCOMPARE(ok.user.groups, QString(":0001:"));
        // Wrong name and wrong password cannot be told apart.
        QCOMPARE(checkLogon(db, "nobody", "qolst").status, LogonStatus::WrongNameOrPassword);
        // Passwords are compared with case.
        QCOMPARE(checkLogon(db, "admin", "QOLST").status, LogonStatus::WrongNameOrPassword);
        // The admin row has Admin 'Y', so the admin-only check passes; the clerk below, with 'N',
        // is refused.
        QCOMPARE(checkLogon(db, "admin", "qolst", true).status, LogonStatus::Ok);

        QSqlQuery q = db.query();
        QVERIFY(q.exec("INSERT INTO users (ID, OrvName, Password, Groups, Admin) VALUES (9, 'clerk', '" +
                       hashPassword("pw") + "', ':0002:', 'N')"));
        QCOMPARE(checkLogon(db, "clerk", "pw").status, LogonStatus::Ok);
        QCOMPARE(checkLogon(db, "clerk", "pw", true).status, LogonStatus::WrongNameOrPassword);
    }

    void legacyPasswordIsReplacedByAHash_data() { test::TestEnv::addDialectRows(); }
    void legacyPasswordIsReplacedByAHash() {
        QFETCH(QString, dialect);
        ORVO_REQUIRE_DIALECT(dialect);
        test::TestEnv env;
        DbEngine db("logon-test");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(InitDatabase(db, "qolst"));
        QSqlQuery q = db.query();
        QVERIFY(q.exec(
            "INSERT INTO users (ID, OrvName, Password, Groups, Admin) VALUES "
            "(5, 'old', '000123450003616263', ':0001:', 'N'), (6, 'broken', '0000000000036X', '', 'N')"));
        // A wrong password must neither log on nor rewrite the stored value.
        QCOMPARE(checkLogon(db, "old", "ABC").status, LogonStatus::WrongNameOrPassword);
        QVERIFY(q.exec("SELECT Password FROM users WHERE OrvName = 'old'") && q.next());
        QCOMPARE(q.value(0).toString(), QString("000123450003616263")); // untouched by a failed logon

        QCOMPARE(checkLogon(db, "old", "abc").status, LogonStatus::Ok);
        QVERIFY(q.exec("SELECT Password FROM users WHERE OrvName = 'old'") && q.next());
        // The right password logs on and replaces the stored value with a hash, which the next
        // logon accepts.
        QVERIFY(isPasswordHash(q.value(0).toString()));
        QCOMPARE(checkLogon(db, "old", "abc").status, LogonStatus::Ok);
        // An undecodable stored value is a database problem, not a wrong password.
        QCOMPARE(checkLogon(db, "broken", "x").status, LogonStatus::DatabaseError);
    }

    void changePassword_data() {
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("new1");
        QTest::addColumn<QString>("new2");
        QTest::addColumn<bool>("changed");
        for (const QString& d : test::TestEnv::dialects()) {
            QTest::addRow("%s ok", qPrintable(d)) << d << "admin"
                                                  << "qolst"
                                                  << "s3cret"
                                                  << "s3cret" << true;
            // An empty new password, confirmed as empty, is accepted.
            QTest::addRow("%s empty new", qPrintable(d)) << d << "admin"
                                                         << "qolst"
                                                         << ""
                                                         << "" << true;
            QTest::addRow("%s wrong old", qPrintable(d)) << d << "admin"
                                                         << "QOLST"
                                                         << "s3cret"
                                                         << "s3cret" << false;
            QTest::addRow("%s differing", qPrintable(d)) << d << "admin"
                                                         << "qolst"
                                                         << "s3cret"
                                                         << "s3creT" << false;
            // A user without a USERS row can change nothing, even with the admin's password.
            QTest::addRow("%s no row", qPrintable(d)) << d << "ghost"
                                                      << "qolst"
                                                      << "a"
                                                      << "a" << false;
        }
    }
    void changePassword() {
        QFETCH(QString, dialect);
        QFETCH(QString, user);
        QFETCH(QString, old);
        QFETCH(QString, new1);
        QFETCH(QString, new2);
        QFETCH(bool, changed);
        ORVO_REQUIRE_DIALECT(dialect);
        test::TestEnv env;
        DbEngine db("logon-test");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(InitDatabase(db, "qolst"));
        AuditTrail audit;
        QVERIFY(audit.open(&db));
        // The audit trail records the user under test, whose name is compared with UserName below.
        audit.setUser(1, user);

        QCOMPARE(orvo::changePassword(db, audit, user, old, new1, new2), changed);
        // admin must log on with the new password after a change and with the old one otherwise,
        // which also shows that a failed call left the row alone.
        QCOMPARE(checkLogon(db, "admin", changed ? new1 : "qolst").status, LogonStatus::Ok);
        QSqlQuery q = db.query();
        QVERIFY(q.exec("SELECT OpCode, OpDescription, ObjectType, UserName, ObjectNewName FROM audit_"));
        // An audit row exists only after a successful change.
        QCOMPARE(q.next(), changed);
        if (changed) {
            QCOMPARE(q.value(0).toInt(), 2000);
            QCOMPARE(q.value(1).toString(), QString("CHANGE PASSWORD"));
            QCOMPARE(q.value(2).toString(), QString("USER"));
            QCOMPARE(q.value(3).toString(), user);
            QVERIFY(q.value(4).isNull()); // empty texts are not written
        }
    }

    void okIsEnabledOnlyWithBothBoxes() {
        test::TestEnv env;
        AppContext ctx;
        TLogonDlg dlg(ctx);
        auto* ok = dlg.findChild<QPushButton*>("btnOK");
        auto* name = dlg.findChild<QLineEdit*>("edtName");
        auto* password = dlg.findChild<QLineEdit*>("edtPassword");
        QVERIFY(ok && name && password);
        // The name entry takes 32 characters and the password 24, the same limit as the
        // change-password entries.
        QCOMPARE(name->maxLength(), 32);
        QCOMPARE(password->maxLength(), 24);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // OK is enabled only while both entries hold text; clearing the name disables it again.
        QVERIFY(!ok->isEnabled());
        QTest::keyClick(name, 'a');
        QVERIFY(!ok->isEnabled());
        QTest::keyClick(password, 'b');
        QVERIFY(ok->isEnabled());
        name->clear();
        QVERIFY(!ok->isEnabled());
    }

    void firstLogonOnAnEmptyDatabase_data() { test::TestEnv::addDialectRows(); }
    void firstLogonOnAnEmptyDatabase() {
        QFETCH(QString, dialect);
        ORVO_REQUIRE_DIALECT(dialect);
        test::TestEnv env;
        installMessageCatalog();
        // Two aliases exist, so the combo box has a choice; the configuration names the first one
        // in lower case, and it is still preselected.
        const QString alias = env.createAlias(dialect, "WORKGROUP");
        env.createAlias("sqlite", "ANOTHER");
        IniFile ini = configIni();
        ini.writeString("DBase", "ODBC", "workgroup");
        ini.writeString("DBase", "USERID", qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"));
        AppContext ctx;
        TLogonDlg dlg(ctx);
        auto* aliases = dlg.findChild<QComboBox*>("cbDatabases");
        QCOMPARE(aliases->count(), 2);
        QCOMPARE(aliases->currentText(), alias); // the configured alias is preselected
        dlg.findChild<QLineEdit*>("edtName")->setText("admin");

        // From here on, boxes.messages collects the text of each message box shown.
        test::ModalDriver boxes;
        dlg.findChild<QLineEdit*>("edtPassword")->setText("wrong");
        dlg.btnOKClick();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // A wrong password shows only message 42 and leaves the dialog rejected.
        QCOMPARE(boxes.messages, QStringList{GetResString(42)});
        QVERIFY(!boxes.messages.first().startsWith("ERR:"));

        dlg.findChild<QLineEdit*>("edtPassword")->setText("qolst");
        dlg.btnOKClick();
        // The test never prepared this database, so accepting admin shows that the dialog's
        // connection created the schema and the admin row.
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.user().name, QString("admin"));
        QCOMPARE(dlg.user().groups, QString(":0001:"));
        // The successful logon adds no message box.
        QCOMPARE(boxes.messages.size(), 1);
    }

    void noAliasSelectedChangesNothing() {
        test::TestEnv env;
        AppContext ctx;
        TLogonDlg dlg(ctx);
        dlg.findChild<QLineEdit*>("edtName")->setText("admin");
        dlg.findChild<QLineEdit*>("edtPassword")->setText("qolst");
        // The environment holds no alias, so nothing is selected; OK then shows no box, the dialog
        // stays rejected and no ODBC key is written.
        QCOMPARE(dlg.findChild<QComboBox*>("cbDatabases")->currentIndex(), -1);
        test::ModalDriver boxes;
        dlg.btnOKClick();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(boxes.messages.isEmpty());
        QVERIFY(!configIni().hasKey("DBase", "ODBC"));
    }

    void unreachableServerGivesMessage54() {
        test::TestEnv env;
        installMessageCatalog();
        // A PostgreSQL alias whose server cannot be reached; the failure shows message 54 alone.
        odbc::createPostgresqlAlias("DOWN", env.dir(), 1, "nothing");
        configIni().writeString("DBase", "ODBC", "DOWN");
        AppContext ctx;
        TLogonDlg dlg(ctx);
        dlg.findChild<QLineEdit*>("edtName")->setText("admin");
        dlg.findChild<QLineEdit*>("edtPassword")->setText("qolst");
        test::ModalDriver boxes;
        dlg.btnOKClick();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(boxes.messages, QStringList{GetResString(54)});
    }

    void changePasswordDialog() {
        test::TestEnv env;
        installMessageCatalog();
        AppContext ctx;
        QVERIFY(env.openFresh(ctx.db, "sqlite"));
        QVERIFY(InitDatabase(ctx.db, "qolst"));
        ctx.user = {"admin", 1, ":0001:"};
        TcpwDlg dlg(ctx);
        test::ModalDriver boxes;
        dlg.findChild<QLineEdit*>("edtPassword")->setText("qolst");
        dlg.findChild<QLineEdit*>("edtNewPW")->setText("new");
        dlg.findChild<QLineEdit*>("edtNewPW2")->setText("NEW");
        // A confirmation that differs only in case fails with message 52 and keeps the dialog
        // open.
        dlg.OKBtnClick();
        QCOMPARE(boxes.messages, QStringList{GetResString(52)});
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        dlg.findChild<QLineEdit*>("edtNewPW2")->setText("new");
        // With matching entries the dialog accepts, and the new password then logs on.
        dlg.OKBtnClick();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(checkLogon(ctx.db, "admin", "new").status, LogonStatus::Ok);
    }
};

// Creates the QApplication that the dialogs need and runs each private slot as a test.
QTEST_MAIN(TstLogon)
#include "tst_logon.moc"
