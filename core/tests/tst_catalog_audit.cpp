/*
 * Tests message catalogs, help pages, catalog retranslation and the audit trail, with two test
 * classes run by one main. TstCatalogAudit reads the shipped ORVO_MSG.INI from the source
 * resources and points ORVO_RESOURCE_DIR there before any test. Each of its tests works in its own
 * TestEnv, and cleanup turns the second language off after every test. TstAuditRecords runs each
 * case once per database dialect row. It checks what AuditTrail writes and what it reports when a
 * write is refused.
 */
#include "audit.h"
#include "config_paths.h"
#include "file_access.h"
#include "help_pages.h"
#include "ini_file.h"
#include "message_catalog.h"
#include "test_env.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <sys/stat.h>

using namespace orvo;

// Message catalogs, help pages and audit records.
class TstCatalogAudit : public QObject {
    Q_OBJECT
private:
    static QString shipped(const char* section, int number) {
        // Reads one numbered entry from a section of the shipped catalog file, never from an
        // installed copy.
        return IniFile(QStringLiteral(ORVO_SOURCE_RESOURCES) + "/ORVO_MSG.INI").readString(section, QString::number(number));
    }
    static QString english(int number) { return shipped("MESSAGES_E", number); }
    static QString arabic(int number) { return shipped("MESSAGES_L", number); }

private Q_SLOTS:
    // Set once for the whole class, before any TestEnv exists, so resource lookups read from the
    // source tree.
    void initTestCase() { qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES); }
    // Runs after every test function, failed ones included, so one test's language never carries
    // into the next.
    void cleanup() { setSecondLanguageActive(false); }

    void catalogInBothLanguagesWithFallback() {
        test::TestEnv env;
        // Number 55 is asked for before installMessageCatalog, so its text comes from the shipped
        // catalog.
        QCOMPARE(GetResString(55), QString("Database: ")); // no catalog yet: the shipped one
        installMessageCatalog();
        QCOMPARE(GetResString(55), QString("Database: "));
        // An unknown number gives "ERR:" followed by the number, in both languages.
        QCOMPARE(GetResString(9999), QString("ERR:9999"));
        setSecondLanguageActive(true);
        QVERIFY(GetResString(42).contains(QString::fromUtf8("كلمة المرور")));
        QCOMPARE(GetResString(9999), QString("ERR:9999"));
    }

    // A catalog that cannot be installed (the configuration directory cannot be written) leaves
    // the shipped one to give every text, in both languages; never "ERR:" and a number.
    void uninstallableCatalogFallsBackToTheShippedOne() {
        test::TestEnv env;
        const QString dir = paths::configDir();
        QVERIFY(QDir().mkpath(dir));
        // The directory can be read and searched but not written, so the catalog copy cannot be
        // created in it.
        QVERIFY(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        {
            const test::WithoutFileOverride asOwner;
            installMessageCatalog();
            QVERIFY(!QFile::exists(paths::configFile("ORVO_MSG.INI")));
            const IniFile shipped(QStringLiteral(ORVO_SOURCE_RESOURCES) + "/ORVO_MSG.INI");
            for (bool second : {false, true}) {
                setSecondLanguageActive(second);
                QCOMPARE(GetResString(42), shipped.readString(second ? "MESSAGES_L" : "MESSAGES_E", "42"));
                QVERIFY(!GetResString(42).isEmpty() && !GetResString(42).startsWith("ERR:"));
            }
            QCOMPARE(GetResString(9999), QString("ERR:9999"));
        }
        QVERIFY(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner));
    }

    // The installed copy is the user's alone, whatever the mode of the shipped file.
    void installedCatalogIsOwnerOnly() {
        test::TestEnv env;
        installMessageCatalog();
        struct stat st {};
        QCOMPARE(stat(QFile::encodeName(paths::configFile("ORVO_MSG.INI")).constData(), &st), 0);
        // The low nine permission bits must be 0600: read and write for the owner, nothing for the
        // group or others.
        QCOMPARE(st.st_mode & 0777, 0600u);
    }

    void shippedCatalogHasEveryNumberInBothLanguages() {
        const IniFile shipped(QStringLiteral(ORVO_SOURCE_RESOURCES) + "/ORVO_MSG.INI");
        // Each of these numbers must have a non-empty entry in both the English and the
        // second-language sections; a failing check names the number.
        const QList<int> numbers{3,  5,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                 23, 24, 27, 28, 29, 30, 31, 33, 34, 35, 36, 37, 38, 39, 40,
                                 41, 42, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55};
        for (int n : numbers) {
            QVERIFY2(!shipped.readString("MESSAGES_E", QString::number(n)).isEmpty(),
                     qPrintable(QString::number(n)));
            QVERIFY2(!shipped.readString("MESSAGES_L", QString::number(n)).isEmpty(),
                     qPrintable(QString::number(n)));
        }
        // These numbers are read through resourceString rather than from the catalog file.
        for (int n : {1, 4, 6, 7, 8})
            QVERIFY(!resourceString(n).isEmpty());
    }

    void editedCatalogIsNeverOverwritten() {
        test::TestEnv env;
        IniFile mine(paths::configFile("ORVO_MSG.INI"));
        // The value is quoted in the file, and GetResString returns it without the quotes, as the
        // compare below shows.
        mine.writeString("MESSAGES_E", "55", "\"My database: \"");
        // The user's file already exists when installing, so their text for 55 is the one read.
        installMessageCatalog();
        QCOMPARE(GetResString(55), QString("My database: "));
    }

    // A catalog installed by an earlier release lacks the numbers added since; they come from
    // the shipped catalog and the user's copy stays as it was.
    void olderCatalogFallsBackToTheShippedOne() {
        test::TestEnv env;
        const QString path = paths::configFile("ORVO_MSG.INI");
        IniFile mine(path);
        mine.writeString("MESSAGES_E", "55", "\"My database: \"");
        mine.writeString("MESSAGES_L", "55", "\"Mine: \"");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file's bytes before the install, so the check below can show that installing
        // rewrites nothing.
        const QByteArray before = f.readAll();
        f.close();
        const IniFile shipped(QStringLiteral(ORVO_SOURCE_RESOURCES) + "/ORVO_MSG.INI");
        for (bool second : {false, true}) {
            setSecondLanguageActive(second);
            const char* section = second ? "MESSAGES_L" : "MESSAGES_E";
            // Number 55 comes from the user's copy, while 56, which that copy lacks, comes from
            // the shipped catalog.
            QCOMPARE(GetResString(55), QString(second ? "Mine: " : "My database: "));
            QCOMPARE(GetResString(56), shipped.readString(section, "56"));
            QVERIFY(!GetResString(56).isEmpty() && !GetResString(56).startsWith("ERR:"));
            QCOMPARE(GetResString(9999), QString("ERR:9999"));
        }
        installMessageCatalog();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void helpPageInBothLayouts() {
        test::TestEnv env;
        // false gives the left-to-right layout; the call with true below gives the right-aligned
        // one.
        const QString page = writeHelpPage(env.dir(), "Some help", false);
        QFile f(page);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        // The first line holds the page head, the picture and the opening font tag, and the text
        // sits alone on the second line.
        QCOMPARE(lines[0].trimmed(), QByteArray("<html><head><meta charset=\"utf-8\"></head><body><p><img "
                                                "border=\"0\" src=\"help.gif\" width=\"80\" "
                                                "height=\"80\"></p><p><font color=\"#0000FF\">"));
        QCOMPARE(lines[1].trimmed(), QByteArray("Some help"));
        QCOMPARE(lines[2].trimmed(), QByteArray("</font></p></body></html>"));
        f.close();
        writeHelpPage(env.dir(), "Other", true);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readLine().contains("align=\"right\"><font color=\"#0000FF\">"));
        // A directory that does not exist makes writeHelpPage throw std::runtime_error.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, writeHelpPage(env.path("missing/dir"), "x", false));
        installPagePictures(env.dir());
        QVERIFY(QFile::exists(env.path("help.gif")));
        QVERIFY(QFile::exists(helpContentsFile(false)));
        QVERIFY(QFile::exists(helpContentsFile(true)));
    }
    // Every page the contents link to, and every place a window's page points at, is there in
    // both languages; so is every place a page links to inside itself or another page.
    void helpPagesExistInBothLanguages() {
        // Captures the quoted target of each href attribute.
        const QRegularExpression link(QStringLiteral("href=\"([^\"]*)\""));
        const auto placesOf = [](const QString& file) {
            QFile f(file);
            // A file that cannot be opened reads as empty, which check reports as a missing page.
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        const auto check = [&](const QString& dir, const QString& target, const QString& from) {
            // For "page.html#top" the file is "page.html" and the place is "top"; a bare "#top"
            // leaves the file empty, so the place is looked for in the linking page itself.
            const QString file = target.section(u'#', 0, 0);
            const QString place = target.section(u'#', 1);
            const QString text = placesOf(dir + '/' + (file.isEmpty() ? from : file));
            QVERIFY2(!text.isEmpty(), qPrintable(dir + '/' + target + " linked from " + from));
            if (!place.isEmpty())
                QVERIFY2(text.contains("name=\"" + place + "\""), qPrintable(dir + '/' + target));
        };
        for (bool second : {false, true}) {
            const QString dir = helpDirectory(second);
            const QStringList pages = QDir(dir).entryList({"*.html"});
            // Both languages must have exactly the same page file names.
            QCOMPARE(pages, QDir(helpDirectory(!second)).entryList({"*.html"}));
            QVERIFY(pages.size() > 10);
            for (const QString& page : pages) {
                const QString text = placesOf(dir + '/' + page);
                // Second-language pages carry dir="rtl", and only they do.
                QCOMPARE(text.contains("dir=\"rtl\""), second);
                for (auto it = link.globalMatch(text); it.hasNext();)
                    check(dir, it.next().captured(1), page);
            }
            for (const char* window : {"TAppMain", "TArchiveDlg", "TScanDlg", "TPropDlg", "TPrinterSetupDlg",
                                       "TExportDlg", "TProcessDlg", "TUndoCheckoutDlg", "THistoryDlg",
                                       "TNewMsgDlg", "TSearchDlg", "TSetupAppDlg", "TcpwDlg", "TOrvoAdminMain",
                                       "TCDPublisher", "TVTViewerMain"}) {
                const QString page = helpPageForWindow(window, second);
                // A window's page must lie in that language's help directory, and the rest of its
                // path is checked as a link from the window.
                QVERIFY2(page.startsWith(dir + '/'), window);
                check(dir, page.mid(dir.size() + 1), window);
            }
            // A window with no help page gives an empty path.
            QVERIFY(helpPageForWindow("QDialog", second).isEmpty());
        }
    }

    // A status text made of a catalog message in one language shows the same message in the other,
    // with its figures and names; other texts stay as they are.
    void catalogTextsTakeTheOtherLanguage_data() {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("arabic");
        // Each row is checked in both directions by the test, from English to the second language
        // and back.
        QTest::newRow("figure before") << "5 " + english(20) << "5 " + arabic(20);
        QTest::newRow("name after") << english(55) + "ORVO_ORACLE        " << arabic(55) + "ORVO_ORACLE        ";
        QTest::newRow("whole") << english(15) << arabic(15);
        QTest::newRow("between figures") << "640 " + english(18).trimmed() + " 480" << "640 " + arabic(18).trimmed() + " 480";
        QTest::newRow("places filled") << "Page 2 of 20" << QString::fromUtf8("الصفحة 2 من 20");
        QTest::newRow("longest wins") << english(3) << arabic(3);
        QTest::newRow("no message") << "scan1.TIF" << "scan1.TIF";
        QTest::newRow("part of a word") << "index.TIF" << "index.TIF";
        QTest::newRow("empty") << QString() << QString();
    }
    void catalogTextsTakeTheOtherLanguage() {
        QFETCH(QString, english);
        QFETCH(QString, arabic);
        test::TestEnv env;
        // true converts toward the second language, and false converts back to English.
        QCOMPARE(retranslateCatalogText(english, true), arabic);
        QCOMPARE(retranslateCatalogText(arabic, false), english);
    }

    void auditFailureNeverInterrupts() {
        test::TestEnv env;
        DbEngine db("audit-test");
        QVERIFY(env.openFresh(db, "sqlite"));
        AuditTrail audit;
        QVERIFY(audit.open(&db));
        QSqlQuery q = db.query();
        // The audit table is dropped without the trail knowing, so its next append fails.
        QVERIFY(q.exec("DROP TABLE audit_"));
        QVERIFY(!audit.AppendAuditRecord(audit::Logon)); // logged, nothing thrown
        AuditTrail closed;
        // With audit_ gone, a second trail on the same database does not open.
        QVERIFY(!closed.open(&db));
        QSignalSpy lost(&closed, &AuditTrail::recordFailed);
        QVERIFY(!closed.AppendAuditRecord(audit::Logon));
        // Even a trail that never opened reports the lost record through recordFailed, exactly
        // once.
        QCOMPARE(lost.count(), 1);
        QVERIFY(!closed.isOpen());
    }
};

// Audit records written to both databases, and one a database refuses.
class TstAuditRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Adds one row per dialect, so every test function of the class runs once for each dialect.
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    void auditRecords() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("audit-test");
        QVERIFY(env.openFresh(db, dialect));
        AuditTrail audit;
        QVERIFY(audit.open(&db));
        // The user set here is written into every later record.
        audit.setUser(7, "clerk");
        audit.AppendAuditRecord(audit::PrintDocument, "report.doc", 42, "/tmp/report.doc");
        audit.AppendAuditRecord(audit::Logon);
        QSqlQuery q = db.query();
        QVERIFY(q.exec("SELECT UserID, UserName, OpCode, OpDescription, ObjectID, ObjectName, ObjectNewName, "
                       "ObjectType, SourcePath, OpDate FROM audit_ ORDER BY OpCode DESC"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 7);
        QCOMPARE(q.value(1).toString(), QString("clerk"));
        QCOMPARE(q.value(2).toInt(), 13);
        QCOMPARE(q.value(3).toString(), QString("PRINT DOCUMENT"));
        QCOMPARE(q.value(4).toInt(), 42);
        QCOMPARE(q.value(5).toString(), QString("report.doc"));
        // No new name was given, so ObjectNewName is NULL.
        QVERIFY(q.value(6).isNull());
        QCOMPARE(q.value(7).toString(), QString("DOCUMENT"));
        QCOMPARE(q.value(8).toString(), QString("/tmp/report.doc"));
        QVERIFY(q.value(9).toDateTime().isValid());
        QVERIFY(q.next());
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(q.value(4).toInt(), 0);
        QVERIFY(q.value(7).isNull()); // LOGON names no object type
        QVERIFY(q.value(8).isNull());
    }

    // A database that refuses the record (read-only, locked) must not lose it unseen.
    void lostRecordIsReported() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("audit-test");
        QVERIFY(env.openFresh(db, dialect));
        AuditTrail audit;
        QVERIFY(audit.open(&db));
        QSignalSpy lost(&audit, &AuditTrail::recordFailed);
        QVERIFY(audit.AppendAuditRecord(audit::Logon));
        QCOMPARE(lost.count(), 0);
        QSqlQuery q = db.query();
        QVERIFY(q.exec(dialect == "sqlite" ? "PRAGMA query_only = ON"
                                           : "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
        QVERIFY(!audit.AppendAuditRecord(audit::OpenFolder, "Invoices", 12));
        QCOMPARE(lost.count(), 1);
        // The signal carries the op code and its description, here 4 and "OPEN FOLDER" for
        // OpenFolder.
        QCOMPARE(lost.first().at(0).toInt(), 4);
        QCOMPARE(lost.first().at(1).toString(), QString("OPEN FOLDER"));
    }
};

// Both classes run in one program, each with the arguments argumentsFor leaves it, under a
// QCoreApplication.
ORVO_TEST_GUILESS_MAIN(TstCatalogAudit, TstAuditRecords)
#include "tst_catalog_audit.moc"
