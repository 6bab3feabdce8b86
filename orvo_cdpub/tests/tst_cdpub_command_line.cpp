/*
 * Runs the built orvo_cdpub program as a child process against a prepared database of each
 * dialect, then checks its exit code, standard output and standard error, the files and tables it
 * writes and the audit rows it adds. The fixture builds a drawer and a folder below it holding one
 * document each, plus a clerk who is no administrator. run() starts the program with the chosen
 * password in its environment or on standard input. The usage rows run on SQLite only; every
 * refused row expects exit code 2, one line of error, no folders.db and no audit row.
 */
#include "annotation_store.h"
#include "audit.h"
#include "db_engine.h"
#include "depot.h"
#include "logon.h"
#include "orvo_config.h"
#include "publication_format.h"
#include "store_file.h"
#include "test_db.h"
#include "test_env.h"
#include "test_files.h"
#include "test_main.h"
#include "world.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

using namespace orvo;

// A database of one dialect with a drawer, a folder below it and a document in each, a clerk who
// is no administrator, and orvo_cdpub run on it.
class CdpubCommandLineFixture : public QObject {
protected:
    void setUp() { m_env = std::make_unique<test::TestEnv>(); }
    void tearDown() {
        m_db.reset();
        m_env.reset();
    }
    struct Run {
        int exitCode = -1;
        QString out, err;
    };
    Run run(const QStringList& args, const QString& password, const QByteArray& input = QByteArray()) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // An ORVO_PASSWORD inherited from the test's own environment is dropped first, so only the
        // password argument decides whether one reaches the program; the no-password row depends
        // on this.
        env.remove("ORVO_PASSWORD");
        // Scheduled runs have no display.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        // "-" stands for no password at all: the variable stays unset, and any password must come
        // from the input on standard input, as publishes() sends it.
        if (password != "-")
            env.insert("ORVO_PASSWORD", password);
        p.setProcessEnvironment(env);
        // The usage rows pass the relative directory cd, which lands under this directory, where
        // usage() checks that no folders.db was written.
        p.setWorkingDirectory(m_env->dir());
        p.start(ORVO_CDPUB_PROGRAM, args);
        // A program that fails to start, or outlives the two-minute wait below, yields a default
        // Run whose exitCode of -1 fails every exit-code check.
        if (!p.waitForStarted())
            return {};
        // Closing the write channel after the input gives the program end-of-file on standard
        // input, so a read of the password there cannot wait for more.
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(120000))
            return {};
        // A crash reports -1 rather than whatever exitCode() holds, so it is never taken for a
        // success or a usage error.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    // Drawer Sales (1) with report.txt and its folder Europe (2) with memo.txt; a clerk who is
    // no administrator.
    void prepare(const QString& dialect) {
        m_db = std::make_unique<DbEngine>("cdpub-cli-test");
        QVERIFY(m_env->openForTransfers(*m_db, dialect));
        IniFile ini = configIni();
        // Root32 points at the same root that the depot below stores into.
        ini.writeString("DBase", "Root32", m_env->path("root"));
        const Workspace ws = Workspace::at(m_env->path("root"));
        QVERIFY(ws.ensure());
        test::World world(*m_db);
        // The clerk, user 50 with password pw, serves the no-administrator row, which must get the
        // same message as a wrong password.
        QVERIFY(world.addUser(50, "clerk", "pw", ":0001:"));
        QVERIFY(world.addFolders({{1, 0, "Sales", ":0001:"}, {2, 1, "Europe", ":0001:"}}));
        AuditTrail audit;
        QVERIFY(audit.open(m_db.get()));
        const LoggedOnUser user{"admin", 1, ":0001:"};
        Depot depot(*m_db, audit, user, ws);
        // storeFile returns the new page's ID, which becomes part of the published name, as
        // report~<m_report>.txt; Sales is folder 1 and Europe folder 2.
        m_report = test::storeFile(depot, *m_db, m_env->file("in/report.txt", "report"), QString(), 1, "s");
        m_memo = test::storeFile(depot, *m_db, m_env->file("in/memo.txt", "memo"), QString(), 2, "s");
        QVERIFY(m_report > 0 && m_memo > 0);
    }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<DbEngine> m_db;
    int m_report = 0, m_memo = 0;
};

// orvo_cdpub as a program on real databases of both dialects: administrators only, the folder
// given by its path, with or without the folders below it, exit codes and the audit records.
class TstCdpubCommandLine : public CdpubCommandLineFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // A folder alone, then with the folders below it; the password from standard input too.
    void publishes_data() {
        QTest::addColumn<bool>("subfolders");
        QTest::newRow("folder") << false;
        QTest::newRow("with subfolders") << true;
    }
    void publishes() {
        const QString dialect = test::dialect();
        QFETCH(bool, subfolders);
        prepare(dialect);
        if (QTest::currentTestFailed())
            return;
        // 30 is one of the allowed quality steps; 55 is refused in the usage rows.
        QStringList args{"--user",    "admin", "--folder", "Sales",
                         "--quality", "30",    "--to",     m_env->path("cd")};
        if (subfolders)
            args << "--subfolders";
        const Run r = run(args, "-", "qolst\n");
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err)); // no progress off a terminal
        // Drawer 1 publishes into D00000001 and Europe into D00000002, the eight-digit directory
        // names that folderDirName gives.
        const QString report = m_env->path("cd/D00000001/report~" + QString::number(m_report) + ".txt");
        const QString memo = m_env->path("cd/D00000002/memo~" + QString::number(m_memo) + ".txt");
        QCOMPARE(test::readFile(report), QByteArray("report"));
        // memo.txt sits in the folder below Sales, so it is published only with --subfolders.
        QCOMPARE(QFile::exists(memo), subfolders);
        QStringList expected{QDir::toNativeSeparators(report)};
        if (subfolders)
            expected << QDir::toNativeSeparators(memo);
        // Standard output lists each published file on its own line with native separators, the
        // drawer's report before the subfolder's memo.
        QCOMPARE(r.out.split('\n', Qt::SkipEmptyParts), expected);
        // One OpCode 48 row by admin is expected per published folder: one for Sales alone, two
        // with Europe as well.
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 48 AND UserName = 'admin'"),
                 subfolders ? 2 : 1);
        publication::Publication p;
        QVERIFY(p.openReadOnly(m_env->path("cd"), nullptr));
        QList<publication::FolderRecord> folders;
        QVERIFY(p.readFolders(&folders));
        QCOMPARE(folders.size(), subfolders ? 2 : 1);
    }

    // A document that cannot be published is named and the run ends with 1; the rest is there.
    void aMissingDocumentEndsWithOne() {
        const QString dialect = test::dialect();
        prepare(dialect);
        if (QTest::currentTestFailed())
            return;
        QSqlQuery q = m_db->query();
        // Deleting the history row whose DOCID is m_report - 1 leaves report.txt unpublishable,
        // while memo.txt in Europe still can be published.
        QVERIFY(execBound(q, "DELETE FROM history WHERE DOCID = ?", {m_report - 1}));
        const Run r =
            run({"--user", "admin", "--folder", "Sales", "--subfolders", "--to", m_env->path("cd")}, "qolst");
        // 1 marks a run that went on after a document failed, set apart from the 2 that the usage
        // rows expect for refusals.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("orvo_cdpub: report.txt (page %1): ").arg(m_report)),
                 qPrintable(r.err));
        QVERIFY(QFile::exists(m_env->path("cd/D00000002/memo~" + QString::number(m_memo) + ".txt")));
    }

    // A text mark is burnt in with no display at all, as a scheduled run has none; the first font
    // ended the program before, after the tables of the last publication were already replaced.
    void textMarksAreBurntWithoutADisplay() {
        const QString dialect = test::dialect();
        prepare(dialect);
        if (QTest::currentTestFailed())
            return;
        const QString scan = m_env->path("in/paid.tif");
        // A plain white 240 by 80 scan has no pixel dark enough to be counted below, so any dark
        // pixels found later come from the burnt-in mark.
        QImage white(240, 80, QImage::Format_RGB32);
        white.fill(Qt::white);
        QVERIFY(white.save(scan, "TIFF"));
        AuditTrail audit;
        QVERIFY(audit.open(m_db.get()));
        const LoggedOnUser user{"admin", 1, ":0001:"};
        const Workspace ws = Workspace::at(m_env->path("root"));
        Depot depot(*m_db, audit, user, ws);
        const int page = test::storeFile(depot, *m_db, scan, QString(), 1, "s");
        QVERIFY(page > 0);
        // The mark spans the whole image with black 48-point text, so its letters cover many
        // pixels.
        AnnotationMark text;
        text.type = AnnotationMark::Type::Text;
        text.rect = QRectF(0, 0, 240, 80);
        text.text = "PAID";
        text.fontSize = 48;
        text.pen = Qt::black;
        QVERIFY(AnnotationStore(*m_db, audit, user, ws).save(page - 1, {text}, "paid.tif", true));

        // No --subfolders is needed, since the scan is stored in Sales itself.
        const Run r = run({"--user", "admin", "--folder", "Sales", "--to", m_env->path("cd")}, "qolst");
        QVERIFY2(r.exitCode == 0, qPrintable(QStringLiteral("exit %1: %2").arg(r.exitCode).arg(r.err)));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        // The image is published as a JPEG named after its stored file and page ID, at the scan's
        // original size.
        const QImage published(m_env->path("cd/D00000001/paid~" + QString::number(page) + ".JPG"));
        QCOMPARE(published.size(), white.size());
        // Counts pixels whose gray value is below 100; more than 200 of them means the text was
        // drawn, which pure white could not give.
        int dark = 0;
        for (int y = 0; y < published.height(); ++y)
            for (int x = 0; x < published.width(); ++x)
                dark += qGray(published.pixel(x, y)) < 100;
        QVERIFY2(dark > 200, qPrintable(QString::number(dark))); // the letters are there
    }
};

// The command line's usage and refusals, tried on SQLite only.
class TstCdpubUsage : public CdpubCommandLineFixture {
    Q_OBJECT
private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // Each row gives the arguments, the password or - for none, the expected exit code and the
    // start of the expected error line; an empty err means nothing may appear on standard error.
    void usage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("password"); // "-": none
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        const QStringList to{"--to", "cd"};
        QTest::newRow("help") << QStringList{"--help"} << "-" << 0 << "";
        QTest::newRow("no directory") << QStringList{"--user", "admin", "--folder", "Sales"} << "qolst" << 2
                                      << "orvo_cdpub: --user, --folder and --to are needed";
        QTest::newRow("no folder") << QStringList{"--user", "admin"} + to << "qolst" << 2
                                   << "orvo_cdpub: --user, --folder and --to are needed";
        QTest::newRow("quality off its steps")
            << QStringList{"--user", "admin", "--folder", "Sales", "--quality", "55"} + to << "qolst" << 2
            << "orvo_cdpub: --quality takes 10, 20, ... 90";
        QTest::newRow("unknown option")
            << QStringList{"--password", "qolst"} << "-" << 2 << "orvo_cdpub: unknown option --password";
        QTest::newRow("no password") << QStringList{"--user", "admin", "--folder", "Sales"} + to << "-" << 2
                                     << "orvo_cdpub: no password";
        QTest::newRow("wrong password") << QStringList{"--user", "admin", "--folder", "Sales"} + to << "nope"
                                        << 2 << "orvo_cdpub: wrong user name or password";
        QTest::newRow("no administrator") << QStringList{"--user", "clerk", "--folder", "Sales"} + to << "pw"
                                          << 2 << "orvo_cdpub: wrong user name or password";
        QTest::newRow("unknown folder") << QStringList{"--user", "admin", "--folder", "Sales/Nope"} + to
                                        << "qolst" << 2 << "orvo_cdpub: no folder Sales/Nope";
    }
    void usage() {
        QFETCH(QStringList, args);
        QFETCH(QString, password);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        prepare("sqlite");
        if (QTest::currentTestFailed())
            return;
        const Run r = run(args, password);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(err.isEmpty() ? r.err.isEmpty() : r.err.startsWith(err), qPrintable(r.err));
        // Every message fits on one line, its trailing newline included.
        QVERIFY2(r.err.count('\n') <= 1, qPrintable(r.err));
        // A refused run creates no tables in the target directory.
        if (exitCode != 0)
            QVERIFY(!QFile::exists(m_env->path("cd/folders.db")));
        // No row adds an OpCode 48 audit record, whatever user it names.
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 48"), 0);
    }
};

ORVO_TEST_GUILESS_MAIN(TstCdpubCommandLine, TstCdpubUsage)
#include "tst_cdpub_command_line.moc"
