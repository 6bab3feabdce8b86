#include "orvo_config.h"
#include "page_list_style.h"
#include "test_env.h"

#include <QTest>

using namespace orvo;

// Each user's page list style in the configuration file: names with the file's own syntax
// characters keep to their own key and leave everything else as it was.
class TstPageListStyle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachUserKeepsHisOwn_data() {
        QTest::addColumn<QString>("user");
        QTest::newRow("plain") << "clerk";
        QTest::newRow("equals sign") << "a=b";
        QTest::newRow("brackets") << "[DBase]";
        QTest::newRow("comment sign and line break") << "x;y\nODBC=evil";
        QTest::newRow("not ASCII") << QString::fromUtf8("مدير");
    }
    void eachUserKeepsHisOwn() {
        QFETCH(QString, user);
        test::TestEnv env;
        configIni().writeString("DBase", "ODBC", "KEPT");
        QVERIFY(!readListStyle(user)); // the report style until one is chosen
        QVERIFY(writeListStyle(user, true));
        QVERIFY(writeListStyle("other", false));
        QVERIFY(readListStyle(user));
        QVERIFY(!readListStyle("other"));
        QVERIFY(writeListStyle(user, false));
        QVERIFY(!readListStyle(user));
        QCOMPARE(configIni().readString("DBase", "ODBC"), QString("KEPT"));
        QVERIFY(!writeListStyle(QString(), true)); // no user, nothing kept
        QVERIFY(!readListStyle(QString()));
    }
};

QTEST_GUILESS_MAIN(TstPageListStyle)
#include "tst_page_list_style.moc"
