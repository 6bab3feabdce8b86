/*
 * Tests the folder and page property functions on a fresh database of each dialect, and the text
 * helpers without any database. In TstProperties, every test opens a fresh database, inserts rows
 * by SQL, calls applyGroup, readProps or writeProps, and reads the columns back. Where a change is
 * refused, the test checks that the stored columns are unchanged. TstPropertyTexts covers series
 * names, the shown and stored forms of the description, keywords and remarks columns, and user
 * date parsing. One main runs both classes.
 */
#include "db_engine.h"
#include "properties.h"
#include "schema.h"
#include "test_env.h"
#include "test_main.h"

#include <QSqlQuery>
#include <QTest>

using namespace orvo;

// The properties of folders and pages, and numbering a group of pages, on both databases.
class TstProperties : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One global row per dialect, so each test of this class runs once per database;
    // test::dialect() then reports the current row.
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    // Three pages numbered in list order from 0008 by 2; their other columns stay; a page deleted
    // meanwhile is skipped; a folder's and a page's columns are read and written.
    void groupNumberingAndSingleObjects() {
        const QString dialect = test::dialect();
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

        // Starting at 8 with a step of 2 and padding to four digits, the pages are named in the
        // order given: 0008, 0010, 0012.
        GroupChange change;
        change.name = "Invoice-";
        change.start = 8;
        change.width = 4;
        change.step = 2;
        // 13 is first and gets 0008. The missing 99 takes no number, so 11 gets 0010, not 0012.
        QVERIFY(applyGroup(db, {13, 99, 11, 12}, change)); // 99 no longer exists
        QCOMPARE(readProps(db, PropsKind::Page, 13)->name, QString("Invoice-0008"));
        QCOMPARE(readProps(db, PropsKind::Page, 11)->name, QString("Invoice-0010"));
        QCOMPARE(readProps(db, PropsKind::Page, 12)->name, QString("Invoice-0012"));
        // The change set only the name, so the description keeps its inserted value.
        QCOMPARE(readProps(db, PropsKind::Page, 12)->description, QString("d12"));

        ObjectProps folder = *readProps(db, PropsKind::Folder, 1);
        QCOMPARE(folder.description, QString("old"));
        folder.date = QDate(2026, 1, 31);
        folder.name.clear(); // clearing the name writes an empty name
        // A line break inside keywords comes back as written.
        folder.keywords = "a\nb";
        QVERIFY(writeProps(db, PropsKind::Folder, 1, folder));
        const ObjectProps back = *readProps(db, PropsKind::Folder, 1);
        QCOMPARE(back.date, QDate(2026, 1, 31));
        QVERIFY(back.name.isEmpty());
        QCOMPARE(back.keywords, QString("a\nb"));
        // A missing row reads back as an empty result, which tests false.
        QVERIFY(!readProps(db, PropsKind::Page, 99));
        // error starts out non-empty, so the check below shows that writeProps clears it for a row
        // that is gone.
        QString error = "stale";
        QVERIFY(!writeProps(db, PropsKind::Page, 99, back, &error));
        QVERIFY(error.isEmpty()); // gone, not refused
    }

    // A text longer than its column is refused whole, never cut, and the reason names the width;
    // the columns count characters (one for a character outside the basic plane), as the databases
    // do.
    void textsLongerThanTheirColumnsAreRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<QString>("refusal");                        // empty: written
        const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x84"); // one character, two UTF-16 units
        QTest::newRow("name of 64") << QString(64, 'n') << "k"
                                    << "";
        // One character past the 64-character name column; the refusal must mention 64.
        QTest::newRow("name of 65") << QString(65, 'n') << "k"
                                    << "64";
        // 64 characters but 128 UTF-16 units: written, because the limit counts characters.
        QTest::newRow("64 characters, 128 units") << emoji.repeated(64) << "k"
                                                  << "";
        QTest::newRow("keywords of 255") << "n" << QString(255, 'k') << "";
        // One past the 255-character keywords column.
        QTest::newRow("keywords of 256") << "n" << QString(256, 'k') << "255";
    }
    void textsLongerThanTheirColumnsAreRefused() {
        const QString dialect = test::dialect();
        QFETCH(QString, name);
        QFETCH(QString, keywords);
        QFETCH(QString, refusal);
        test::TestEnv env;
        DbEngine db("properties-test");
        QVERIFY(env.openFresh(db, dialect));
        QSqlQuery q = db.query();
        QVERIFY(q.exec("INSERT INTO pages (PAGEID, FolderID, LinkPageID, OrvName, Keywords) VALUES "
                       "(11, 1, 0, 'old', 'old words')"));
        // The first member is left empty; name, description and keywords follow.
        ObjectProps props{{}, name, "d", keywords};
        QString error;
        // writeProps returns true exactly when the row expects no refusal.
        QCOMPARE(writeProps(db, PropsKind::Page, 11, props, &error), refusal.isEmpty());
        const ObjectProps stored = *readProps(db, PropsKind::Page, 11);
        if (refusal.isEmpty()) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(stored.name, name);
            QCOMPARE(stored.keywords, keywords);
        } else {
            // When refused, both columns keep their inserted values: nothing was cut to fit.
            QVERIFY2(error.contains(refusal), qPrintable(error));
            QCOMPARE(stored.name, QString("old"));
            QCOMPARE(stored.keywords, QString("old words"));
        }
    }

    // The group page refuses a numbered name or a keywords text that outgrows its column, for all
    // pages at once.
    void groupChangesThatDoNotFitAreRefused() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("properties-test");
        QVERIFY(env.openFresh(db, dialect));
        QSqlQuery q = db.query();
        QVERIFY(q.exec("INSERT INTO pages (PAGEID, FolderID, LinkPageID, OrvName, Keywords) VALUES "
                       "(11, 1, 0, 'p11', 'k'), (12, 1, 0, 'p12', 'k')"));
        GroupChange change;
        change.name = QString(61, 'n'); // with four digits, 65 characters
        change.width = 4;
        QString error;
        // Refused before any page changes, with the 64-character limit named.
        QVERIFY(!applyGroup(db, {11, 12}, change, &error));
        QVERIFY2(error.contains("64"), qPrintable(error));
        change.name = QString(60, 'n');
        // The name now fits at 60 plus four digits, so the 256-character keywords cause the
        // refusal instead.
        change.keywords = QString(256, 'k');
        QVERIFY(!applyGroup(db, {11, 12}, change, &error));
        QVERIFY2(error.contains("255"), qPrintable(error));
        // Neither refused change touched either page.
        QCOMPARE(readProps(db, PropsKind::Page, 11)->name, QString("p11"));
        QCOMPARE(readProps(db, PropsKind::Page, 12)->keywords, QString("k"));
        // At 255 the change goes through. Page 12, second in the list, ends in 0002 with the
        // default start and step.
        change.keywords = QString(255, 'k');
        QVERIFY2(applyGroup(db, {11, 12}, change, &error), qPrintable(error));
        QCOMPARE(readProps(db, PropsKind::Page, 12)->name, QString(60, 'n') + "0002");
    }

    // A write the database itself refuses says the database's reason, and changes nothing.
    void theDatabasesReasonIsSaid() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("properties-test");
        QVERIFY(env.openFresh(db, dialect));
        QSqlQuery q = db.query();
        QVERIFY(q.exec("INSERT INTO pages (PAGEID, FolderID, LinkPageID, OrvName) VALUES (11, 1, 0, 'old')"));
        // Each dialect needs its own trigger syntax to make every UPDATE on pages fail with a
        // fixed message.
        if (dialect == "sqlite") {
            QVERIFY(q.exec("CREATE TRIGGER frozen BEFORE UPDATE ON pages BEGIN "
                           "SELECT RAISE(ABORT, 'pages are frozen'); END"));
        } else {
            QVERIFY(q.exec("CREATE FUNCTION frozen() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                           "RAISE EXCEPTION 'pages are frozen'; END $$"));
            QVERIFY(q.exec(
                "CREATE TRIGGER frozen BEFORE UPDATE ON pages FOR EACH ROW EXECUTE FUNCTION frozen()"));
        }
        QString error;
        // The database's own message must come back through error.
        QVERIFY(!writeProps(db, PropsKind::Page, 11, ObjectProps{{}, "new", {}, {}}, &error));
        QVERIFY2(error.contains("pages are frozen"), qPrintable(error));
        GroupChange change;
        change.description = "d";
        // applyGroup hits the same trigger and reports the same message.
        QVERIFY(!applyGroup(db, {11}, change, &error));
        QVERIFY2(error.contains("pages are frozen"), qPrintable(error));
        // Neither refused write changed the stored name.
        QCOMPARE(readProps(db, PropsKind::Page, 11)->name, QString("old"));
    }

    // A change that another workstation's lock holds off is refused whole, and says why: on SQLite
    // the transaction cannot begin, on PostgreSQL the page's row cannot be written.
    void aChangeHeldOffSaysWhy_data() { test::TestEnv::addDialectRows(); }
    // Besides the global rows, this test has its own dialect rows and reads the dialect with
    // QFETCH instead of test::dialect().
    void aChangeHeldOffSaysWhy() {
        QFETCH(QString, dialect);
        ORVO_REQUIRE_DIALECT(dialect);
        test::TestEnv env;
        DbEngine db("properties-test");
        QVERIFY(env.openFresh(db, dialect));
        QSqlQuery q = db.query();
        QVERIFY(q.exec("INSERT INTO pages (PAGEID, FolderID, LinkPageID, OrvName, Description) "
                       "VALUES (11, 1, 0, 'old', 'd')"));
        // The lock is refused at once instead of waited for.
        QVERIFY(q.exec(dialect == "sqlite" ? "PRAGMA busy_timeout = 0" : "SET lock_timeout = 50"));
        // A second connection to the same database, playing the other workstation.
        DbEngine other("properties-other");
        QString error;
        QVERIFY2(other.open(db.alias(), "orvo", "KQZT", QString(), &error), qPrintable(error));
        {
            // The transaction stays open until this scope ends. On SQLite that alone keeps db from
            // starting its write; on PostgreSQL the explicit table lock blocks the update.
            DbTransaction held(other);
            QVERIFY(held.isOpen());
            if (dialect != "sqlite")
                QVERIFY(other.query().exec("LOCK TABLE pages IN EXCLUSIVE MODE"));
            GroupChange change;
            change.name = "new";
            change.description = "changed";
            QVERIFY(!applyGroup(db, {11}, change, &error));
            // Any non-blank reason passes, because the wording differs between the databases.
            QVERIFY2(!error.trimmed().isEmpty(), "no reason given");
        }
        // Read after held's scope has closed; the page must show neither the new name nor the new
        // description.
        const ObjectProps page = *readProps(db, PropsKind::Page, 11);
        QCOMPARE(page.name, QString("old"));
        QCOMPARE(page.description, QString("d"));
    }
};

// Names of a numbered series and dates as the user types them, without a database.
class TstPropertyTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void seriesNames_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("name");
        QTest::newRow("start 0008") << "Invoice-" << 8 << 4 << "Invoice-0008";
        // A width of 1 adds no zero to 12.
        QTest::newRow("no zeros beyond the width") << "P" << 12 << 1 << "P12";
        // A number wider than the width is never cut.
        QTest::newRow("wider number than width") << "P" << 12345 << 4 << "P12345";
        // A width of 12 is asked for, yet padding stops at six zeros, giving seven digits.
        QTest::newRow("at most six zeros") << "X" << 7 << 12 << "X0000007";
    }
    void seriesNames() {
        QFETCH(QString, base);
        QFETCH(int, n);
        QFETCH(int, width);
        QFETCH(QString, name);
        QCOMPARE(seriesName(base, n, width), name);
    }

    // The stand-in of an empty text shows as an empty field, and a field left as shown writes the
    // stored text back unchanged; what the user types is written as typed.
    void standInsShowEmpty_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("written");
        // The column values travel through the table as int and are turned back into TextColumn
        // below.
        const int d = int(TextColumn::Description), k = int(TextColumn::Keywords),
                  r = int(TextColumn::Remarks);
        // A lone underscore shows as an empty field, and an untouched empty field writes the
        // underscore back.
        QTest::newRow("empty description") << d << "_"
                                           << ""
                                           << ""
                                           << "_";
        // Trailing blanks after the underscore still count as empty and are kept on write-back.
        QTest::newRow("empty keywords, padded") << k << "_  "
                                                << ""
                                                << ""
                                                << "_  ";
        // A column's own name stored in it also shows empty and is written back unchanged.
        QTest::newRow("new folder's description") << d << "Description"
                                                  << ""
                                                  << ""
                                                  << "Description";
        QTest::newRow("new folder's keywords") << k << "Keywords"
                                               << ""
                                               << ""
                                               << "Keywords";
        QTest::newRow("new folder's remarks") << r << "Remarks"
                                              << ""
                                              << ""
                                              << "Remarks";
        // Typing into an empty field replaces the underscore with the typed text.
        QTest::newRow("typed into an empty one") << d << "_"
                                                 << ""
                                                 << "signed"
                                                 << "signed";
        QTest::newRow("a real text") << d << "Signed copy"
                                     << "Signed copy"
                                     << "Signed copy"
                                     << "Signed copy";
        // Clearing a real text writes an empty string, not the underscore.
        QTest::newRow("a real text cleared") << k << "tax"
                                             << "tax"
                                             << ""
                                             << "";
        // Another column's name is ordinary text in this column.
        QTest::newRow("another column's name is a text") << k << "Description"
                                                         << "Description"
                                                         << "Description"
                                                         << "Description";
        // An underscore counts as empty only when it stands alone.
        QTest::newRow("underscore within a text") << d << "a_b"
                                                  << "a_b"
                                                  << "a_b"
                                                  << "a_b";
        QTest::newRow("nothing stored") << d << ""
                                        << ""
                                        << ""
                                        << "";
    }
    void standInsShowEmpty() {
        QFETCH(int, column);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, edited);
        QFETCH(QString, written);
        // shownText gives the field's text; storedText combines the stored value with the edited
        // field to give what is written.
        QCOMPARE(shownText(TextColumn(column), stored), shown);
        QCOMPARE(storedText(TextColumn(column), stored, edited), written);
    }

    void datesAsTheUserTypesThem() {
        const QDate day(2026, 12, 13);
        // A date written in the user's format parses back to the same day.
        QCOMPARE(parseUserDate(userDateText(day)), std::optional(day));
        // ISO dates are accepted as well; free text and an empty string give no date.
        QCOMPARE(parseUserDate("2026-12-13"), std::optional(day));
        QVERIFY(!parseUserDate("next Tuesday"));
        QVERIFY(!parseUserDate(""));
    }
};

// Runs both test classes in one executable.
ORVO_TEST_GUILESS_MAIN(TstProperties, TstPropertyTexts)
#include "tst_properties.moc"
