#include "db_engine.h"
#include "properties.h"
#include "schema.h"
#include "test_env.h"

#include <QSqlQuery>
#include <QTest>

using namespace orvo;

// The properties of folders and pages, and numbering a group of pages, on both databases.
class TstProperties : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void seriesNames_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("name");
        QTest::newRow("start 0008") << "Invoice-" << 8 << 4 << "Invoice-0008";
        QTest::newRow("no zeros beyond the width") << "P" << 12 << 1 << "P12";
        QTest::newRow("wider number than width") << "P" << 12345 << 4 << "P12345";
        QTest::newRow("at most six zeros") << "X" << 7 << 12 << "X0000007";
    }
    void seriesNames() {
        QFETCH(QString, base);
        QFETCH(int, n);
        QFETCH(int, width);
        QFETCH(QString, name);
        QCOMPARE(seriesName(base, n, width), name);
    }

    void datesAsTheUserTypesThem() {
        const QDate day(2026, 12, 13);
        QCOMPARE(parseUserDate(userDateText(day)), std::optional(day));
        QCOMPARE(parseUserDate("2026-12-13"), std::optional(day));
        QVERIFY(!parseUserDate("next Tuesday"));
        QVERIFY(!parseUserDate(""));
    }

    // Three pages numbered in list order from 0008 by 2; their other columns stay; a page deleted
    // meanwhile is skipped; a folder's and a page's columns are read and written.
    void groupNumberingAndSingleObjects_data() { test::TestEnv::addDialectRows(); }
    void groupNumberingAndSingleObjects() {
        QFETCH(QString, dialect);
        ORVO_REQUIRE_DIALECT(dialect);
        test::TestEnv env;
        DbEngine db("properties-test");
        QVERIFY(env.openFresh(db, dialect));
        QSqlQuery q = db.query();
        QVERIFY(q.exec("INSERT INTO folders (ID, ParentID, OrvName, Description, Keywords) VALUES "
                       "(1, 0, 'Drawer', 'old', 'k')"));
        for (int id : {11, 12, 13})
            QVERIFY(q.exec(QString("INSERT INTO pages (PAGEID, FolderID, LinkPageID, OrvName, Description, "
                                   "Keywords) VALUES (%1, 1, 0, 'p%1', 'd%1', 'k%1')")
                               .arg(id)));

        GroupChange change;
        change.name = "Invoice-";
        change.start = 8;
        change.width = 4;
        change.step = 2;
        QVERIFY(applyGroup(db, {13, 99, 11, 12}, change)); // 99 no longer exists
        QCOMPARE(readProps(db, PropsKind::Page, 13)->name, QString("Invoice-0008"));
        QCOMPARE(readProps(db, PropsKind::Page, 11)->name, QString("Invoice-0010"));
        QCOMPARE(readProps(db, PropsKind::Page, 12)->name, QString("Invoice-0012"));
        QCOMPARE(readProps(db, PropsKind::Page, 12)->description, QString("d12"));

        ObjectProps folder = *readProps(db, PropsKind::Folder, 1);
        QCOMPARE(folder.description, QString("old"));
        folder.date = QDate(2026, 1, 31);
        folder.name.clear(); // clearing the name writes an empty name
        folder.keywords = "a\nb";
        QVERIFY(writeProps(db, PropsKind::Folder, 1, folder));
        const ObjectProps back = *readProps(db, PropsKind::Folder, 1);
        QCOMPARE(back.date, QDate(2026, 1, 31));
        QVERIFY(back.name.isEmpty());
        QCOMPARE(back.keywords, QString("a\nb"));
        QVERIFY(!readProps(db, PropsKind::Page, 99));
        QVERIFY(!writeProps(db, PropsKind::Page, 99, back));
    }
};

QTEST_GUILESS_MAIN(TstProperties)
#include "tst_properties.moc"
