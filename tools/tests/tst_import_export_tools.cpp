#include "import_tools_fixture.h"

// orvo_import and orvo_export as programs, on real databases of both dialects through the
// configuration file the main program reads: exit codes, rights, password sources, a watched
// directory, and awkward names there and back byte for byte.
class TstImportExportTools : public ImportExportToolsFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    // The programs are started as from a user's shell, whose umask lets everyone read.
    void initTestCase() { umask(022); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // The password from the environment or the first line of standard input; the same rights
    // as the window, and a refused file named on its own line with the rest imported.
    void passwordSourcesAndRefusals_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("environment") << "pw" << QByteArray();
        QTest::newRow("standard input") << "-" << QByteArray("pw\nmore\n");
        QTest::newRow("standard input, CR LF") << "-" << QByteArray("pw\r\n");
    }
    void passwordSourcesAndRefusals() {
        const QString dialect = test::dialect();
        QFETCH(QString, password);
        QFETCH(QByteArray, input);
        prepare(dialect);
        const Run r = run(kImport,
                          {"--user", "clerk", "--folder", "Inbox/Sub", m_env->path("disk/a.txt"),
                           m_env->path("disk/gone.txt"), m_env->path("disk/b.txt")},
                          password, input);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, QString("orvo_import: gone.txt: the file does not exist\n"));
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages WHERE FolderID = 2"), 2);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 25"), 2);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 1 AND UserName = 'clerk'"),
                 1);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 3002 AND UserName = 'clerk' "
                                    "AND ObjectName = 'gone.txt' AND "
                                    "ObjectNewName = 'the file does not exist'"),
                 1);
    }

    // --alias picks the data source for one run: the documents, their content included (which
    // the transfer library stores through the configuration file), go there, and the file still
    // names the data source it named.
    void aliasForOneRun() {
        const QString dialect = test::dialect();
        prepare(dialect);
        const QString alias = m_db->alias().name;
        configIni().writeString("DBase", "ODBC", "ORVO_ELSEWHERE");
        const Run in =
            run(kImport,
                {"--alias", alias, "--user", "clerk", "--folder", "Inbox", m_env->path("disk/a.txt")}, "pw");
        QVERIFY2(in.exitCode == 0, qPrintable(in.err));
        QCOMPARE(configIni().readString("DBase", "ODBC", {}), QString("ORVO_ELSEWHERE"));
        const Run out = run(
            kExport, {"--alias", alias, "--user", "clerk", "--page", "2", "--to", m_env->path("out")}, "pw");
        QVERIFY2(out.exitCode == 0, qPrintable(out.err));
        QCOMPARE(test::readFile(m_env->path("out/a.txt")), QByteArray("a"));
    }

    // Long, upper-case .ZIP, quotes, spaces, Arabic, a colon, a picture: imported, then handed out
    // under the same names with the same bytes; a reader without the process right gets nothing.
    void awkwardNamesRoundTrip() {
        const QString dialect = test::dialect();
        prepare(dialect);
        QDir().mkpath(m_env->path("awkward/deeper"));
        const QStringList names{QString(150, 'L') + ".txt",
                                "BUNDLE.ZIP",
                                "say \"hi\" it's.txt",
                                "with  spaces .doc",
                                QString::fromUtf8("تقرير الربع.txt"),
                                "time 10:30.txt",
                                "deeper/scan.JPG"};
        QHash<QString, QByteArray> content;
        for (const QString& name : names) {
            const QString path = m_env->path("awkward/" + name);
            if (name == "BUNDLE.ZIP") {
                QVERIFY(zip::packFile(m_env->path("disk/a.txt"), path));
            } else if (name.endsWith(".JPG")) {
                QImage picture(400, 300, QImage::Format_RGB32);
                picture.fill(Qt::darkCyan);
                QVERIFY(picture.save(path, "JPEG"));
            } else {
                QVERIFY(test::writeFile(path, name.toUtf8().repeated(50)));
            }
            content.insert(QFileInfo(path).fileName(), test::readFile(path));
        }
        const Run in = run(
            kImport, {"--user", "clerk", "--folder", "Inbox", "--recursive", m_env->path("awkward")}, "pw");
        QVERIFY2(in.exitCode == 0, qPrintable(in.err));
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages WHERE FolderID = 1"), names.size());
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM doc_depot WHERE THUMB IS NOT NULL"),
                 1); // the picture

        const Run out =
            run(kExport, {"--user", "clerk", "--folder", "Inbox", "--to", m_env->path("out")}, "pw");
        QVERIFY2(out.exitCode == 0, qPrintable(out.err));
        const QStringList written = QDir(m_env->path("out")).entryList(QDir::Files);
        QCOMPARE(written.size(), names.size());
        for (auto it = content.cbegin(); it != content.cend(); ++it)
            QVERIFY2(test::readFile(m_env->path("out/" + it.key())) == it.value(), qPrintable(it.key()));
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 22"), names.size());
        // The programs work in directories of their own and leave nothing in Temp.
        QVERIFY(QDir(m_env->path("root/Temp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

        // Again by page ID: the names already there get numbers, nothing is replaced.
        const Run again = run(kExport, {"--user", "clerk", "--page", "2", "--to", m_env->path("out")}, "pw");
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(QDir(m_env->path("out")).entryList(QDir::Files).size(), names.size() + 1);

        const Run refused =
            run(kExport, {"--user", "reader", "--page", "2", "99", "--to", m_env->path("none")}, "pw");
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(": no right to process this page\n") &&
                     refused.err.contains("page 99: no such page\n"),
                 qPrintable(refused.err));
        QVERIFY(QDir(m_env->path("none")).isEmpty());
    }

    // A page or folder the user may not see is answered exactly as one that is not there: a page
    // he may not view, a page or folder in a drawer closed to him; only what he sees and may
    // process is handed out.
    void hiddenPagesAndFoldersAnswerAsAbsent_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pageGroups"); // of the page in Inbox, when not empty
        QTest::addColumn<QStringList>("args");   // {inbox} and {open}: the IDs of the two pages
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        QTest::newRow("no such page")
            << "clerk"
            << "" << QStringList{"--page", "99"} << 1 << "orvo_export: page 99: no such page\n";
        QTest::newRow("a page not to be viewed") << "reader"
                                                 << ":0001:0002:" << QStringList{"--page", "{inbox}"} << 1
                                                 << "orvo_export: page {inbox}: no such page\n";
        QTest::newRow("a page in a closed drawer")
            << "clerk"
            << "" << QStringList{"--page", "{open}"} << 1 << "orvo_export: page {open}: no such page\n";
        QTest::newRow("a page to be processed, not to be viewed")
            << "processor"
            << ":0001:0004:" << QStringList{"--page", "{inbox}"} << 1
            << "orvo_export: page {inbox}: no such page\n";
        QTest::newRow("a page seen, not to be processed")
            << "reader"
            << "" << QStringList{"--page", "{inbox}"} << 1
            << "orvo_export: a.txt: no right to process this page\n";
        QTest::newRow("no such folder")
            << "clerk"
            << "" << QStringList{"--folder", "Nope"} << 2 << "orvo_export: no folder Nope\n";
        QTest::newRow("a closed drawer")
            << "clerk"
            << "" << QStringList{"--folder", "Closed"} << 2 << "orvo_export: no folder Closed\n";
        QTest::newRow("a folder in a closed drawer")
            << "clerk"
            << "" << QStringList{"--folder", "Closed/Open"} << 2 << "orvo_export: no folder Closed/Open\n";
        QTest::newRow("a page seen and processed") << "clerk"
                                                   << "" << QStringList{"--page", "{inbox}"} << 0 << "";
    }
    void hiddenPagesAndFoldersAnswerAsAbsent() {
        const QString dialect = test::dialect();
        QFETCH(QString, user);
        QFETCH(QString, pageGroups);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        prepare(dialect);
        for (const auto& [folder, file] : {std::pair{"Inbox", "a.txt"}, std::pair{"Closed/Open", "b.txt"}}) {
            const Run in =
                run(kImport, {"--user", "admin", "--folder", folder, m_env->path(QString("disk/") + file)},
                    "qolst");
            QVERIFY2(in.exitCode == 0, qPrintable(in.err));
        }
        const QString inbox = QString::number(pageIdOf("a.txt"));
        const QString open = QString::number(pageIdOf("b.txt"));
        if (!pageGroups.isEmpty()) {
            QSqlQuery q = m_db->query();
            QVERIFY(
                execBound(q, "UPDATE pages SET SECURITY = ? WHERE PAGEID = ?", {pageGroups, inbox.toInt()}));
        }
        for (QString& arg : args)
            arg.replace("{inbox}", inbox).replace("{open}", open);
        const Run out =
            run(kExport, QStringList{"--user", user} + args + QStringList{"--to", m_env->path("out")}, "pw");
        QCOMPARE(out.err, QString(err).replace("{inbox}", inbox).replace("{open}", open));
        QCOMPARE(out.exitCode, exitCode);
        QCOMPARE(QDir(m_env->path("out")).entryList(QDir::Files),
                 exitCode == 0 ? QStringList{"a.txt"} : QStringList());
    }

    // An image leaves as Process Files hands it out, with its marks burnt in, text marks too, though
    // the program runs without a display; one whose marks cannot be read is refused with the reason.
    void imagesLeaveWithTheirMarks() {
        const QString dialect = test::dialect();
        prepare(dialect);
        QImage white(120, 80, QImage::Format_RGB32);
        white.fill(Qt::white);
        QVERIFY(white.save(m_env->path("disk/white.png")));
        const Run in =
            run(kImport, {"--user", "clerk", "--folder", "Inbox", m_env->path("disk/white.png")}, "pw");
        QVERIFY2(in.exitCode == 0, qPrintable(in.err));
        const int pageId = pageIdOf("white.png");
        QSqlQuery q = m_db->query();
        QVERIFY(execBound(q, "SELECT LinkPageID FROM pages WHERE PAGEID = ?", {pageId}) && q.next());
        const int documentId = q.value(0).toInt();
        q.finish();
        // A set as the viewer saves it: a black box, and a black text below it.
        const QByteArray marks =
            "<orvo-annotations version=\"1\">"
            "<mark type=\"rectangle\" rect=\"10 10 40 20\" pen=\"#000000\" width=\"1\" "
            "fill=\"#000000\"/>"
            "<mark type=\"text\" rect=\"10 40 100 36\" pen=\"#000000\" size=\"28\">WWW</mark>"
            "</orvo-annotations>";
        QVERIFY(execBound(q,
                          "INSERT INTO history (Signature, DOCID, TYPE_, OrvUser, OrvDate, Document) "
                          "VALUES ('marks-of-the-test', ?, 'SAF', 'clerk', ?, ?)",
                          {documentId, QDateTime::currentDateTime(), marks}));
        const Run out =
            run(kExport, {"--user", "clerk", "--page", QString::number(pageId), "--to", m_env->path("out")},
                "pw");
        QVERIFY2(out.exitCode == 0 && out.err.isEmpty(), qPrintable(out.err));
        QCOMPARE(QDir(m_env->path("out")).entryList(QDir::Files), QStringList{"white.TIF"});
        const QImage handedOut(m_env->path("out/white.TIF"));
        QCOMPARE(handedOut.size(), white.size());
        QCOMPARE(handedOut.pixelColor(30, 20), QColor(Qt::black));
        QCOMPARE(handedOut.pixelColor(100, 20), QColor(Qt::white));
        int dark = 0;
        for (int y = 40; y < 76; ++y)
            for (int x = 10; x < 110; ++x)
                dark += qGray(handedOut.pixel(x, y)) < 128;
        QVERIFY2(dark > 50, qPrintable(QString::number(dark))); // the text is there

        QVERIFY(execBound(q, "UPDATE history SET Document = ?, CONTENT_SIZE = NULL WHERE Signature = 'marks-of-the-test'",
                          {QByteArray("<orvo-annotations version=\"9\"/>")}));
        const Run refused =
            run(kExport, {"--user", "clerk", "--page", QString::number(pageId), "--to", m_env->path("none")},
                "pw");
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.startsWith("orvo_export: white.png (") &&
                     refused.err.contains("newer release") &&
                     refused.err.endsWith(": not handed out without its annotations\n"),
                 qPrintable(refused.err));
        QVERIFY(QDir(m_env->path("none")).isEmpty());
    }

    // A name as long as the file system allows (255 bytes) is stored and handed out again.
    void longestNameIsHandedOut() {
        const QString dialect = test::dialect();
        prepare(dialect);
        const QString name = QString(251, 'L') + ".txt";
        QVERIFY(test::writeFile(m_env->path("disk/" + name), "long"));
        const Run in =
            run(kImport, {"--user", "clerk", "--folder", "Inbox", m_env->path("disk/" + name)}, "pw");
        QVERIFY2(in.exitCode == 0, qPrintable(in.err));
        const Run out =
            run(kExport, {"--user", "clerk", "--folder", "Inbox", "--to", m_env->path("out")}, "pw");
        QVERIFY2(out.exitCode == 0 && out.err.isEmpty(), qPrintable(out.err));
        QCOMPARE(test::readFile(m_env->path("out/" + name)), QByteArray("long"));
        // Handed out again beside it, the number takes its room from the stem.
        const Run again =
            run(kExport, {"--user", "clerk", "--folder", "Inbox", "--to", m_env->path("out")}, "pw");
        QVERIFY2(again.exitCode == 0 && again.err.isEmpty(), qPrintable(again.err));
        QCOMPARE(test::readFile(m_env->path("out/" + QString(247, 'L') + " (2).txt")), QByteArray("long"));
    }
    // Without --ocr the texts are left to the background reader; with it the program reads every
    // waiting document before it ends, those queued before its own too, and a document without
    // text is named with its reason and makes the exit status 1.
    void ocrWaitsForTheText() {
        const QString dialect = test::dialect();
        prepare(dialect);
        const Run first =
            run(kImport, {"--user", "clerk", "--folder", "Inbox", m_env->path("disk/a.txt")}, "pw");
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM content_queue WHERE STATE = 0"), 1);

        QVERIFY(test::writeFile(m_env->path("disk/broken.pdf"), "not a PDF at all"));
        // A landscape page of 200 by 100 points with a line of text.
        QVERIFY(test::writeFile(m_env->path("disk/page.pdf"),
                                "%PDF-1.4\n"
                                "1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n"
                                "2 0 obj <</Type/Pages/Kids[3 0 R]/Count 1>> endobj\n"
                                "3 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 200 100]/Contents 4 0 R"
                                "/Resources<</Font<</F1<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>"
                                ">>>>>> endobj\n"
                                "4 0 obj <</Length 37>> stream\n"
                                "BT /F1 24 Tf 10 40 Td (Dredger) Tj ET\n"
                                "endstream endobj\n"
                                "trailer <</Root 1 0 R>>\n%%EOF\n"));
        const Run second = run(kImport,
                               {"--user", "clerk", "--folder", "Inbox", "--ocr", m_env->path("disk/page.pdf"),
                                m_env->path("disk/broken.pdf")},
                               "pw");
        QCOMPARE(second.exitCode, 1);
        QVERIFY2(second.err.startsWith("orvo_import: broken.pdf: no text: ") && second.err.count('\n') == 1,
                 qPrintable(second.err));
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM content_queue WHERE STATE = 2"), 2);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM content_queue WHERE STATE = 3"), 1);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM content_text WHERE BODY LIKE '%Dredger%'"), 1);
        // The PDF's first page is its thumbnail, in the box of the settings' thumbnail size.
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM doc_depot WHERE THUMB IS NOT NULL"), 1);
        const QString thumb = m_env->path("thumb.zip");
        {
            QSqlQuery q = m_db->query(); // done with before the next run: SQLite would keep reading the past
            QVERIFY(q.exec("SELECT THUMB FROM doc_depot WHERE THUMB IS NOT NULL") && q.next());
            QVERIFY(test::writeFile(thumb, q.value(0).toByteArray()));
        }
        QCOMPARE(zip::listEntries(thumb), QStringList{"page_t.BMP"});
        QVERIFY(QDir().mkpath(m_env->path("thumb")));
        QVERIFY(!zip::extractAll(thumb, m_env->path("thumb")).isEmpty());
        QCOMPARE(QImage(m_env->path("thumb/page_t.BMP")).size(), QSize(96, 48));
        QVERIFY(QDir(m_env->path("root/Temp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

        const Run third =
            run(kImport, {"--user", "clerk", "--folder", "Inbox", "--ocr", m_env->path("disk/b.txt")}, "pw");
        QVERIFY2(third.exitCode == 0 && third.err.isEmpty(), qPrintable(third.err));
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM content_queue WHERE STATE = 2"), 3);
    }

    // A file still being written is taken only once it is complete; imported files and dropped
    // blank pages move into done/, refused ones into failed/ with their reason.
    void watchedDirectory() {
        const QString dialect = test::dialect();
        prepare(dialect);
        const QString dir = m_env->path("watched");
        QDir().mkpath(dir);
        QVERIFY(test::writeFile(dir + "/ready.txt", "ready"));
        QVERIFY(test::writeFile(dir + "/.ready.txt.part", "a writer's temporary file"));
        QFile growing(dir + "/growing.txt");
        QVERIFY(growing.open(QIODevice::WriteOnly));
        QProcess watcher;
        QImage blank(1240, 1754, QImage::Format_Grayscale8); // an empty A4 page at 150 dpi
        blank.fill(Qt::white);
        QVERIFY(blank.save(dir + "/blank.png"));
        start(watcher, kImport,
              {"--user", "clerk", "--folder", "Inbox", "--drop-blank", "--watch", dir, "--settle", "0.8"});
        QByteArray whole;
        for (int i = 0; i < 8; ++i) { // written for longer than the settling time, in pieces
            const QByteArray piece = QByteArray("piece ").append(QByteArray::number(i)).repeated(1000);
            growing.write(piece);
            growing.flush();
            whole += piece;
            QTest::qWait(250);
        }
        growing.close();
        // The blank page is done with, and not stored.
        QTRY_COMPARE_WITH_TIMEOUT(QDir(dir + "/done").entryList(QDir::Files).size(), 3, 20000);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages WHERE OrvName LIKE 'blank%'"), 0);
        QCOMPARE(test::readFile(dir + "/done/growing.txt"), whole);

        // The folder goes away: the next file is refused and says why.
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("DELETE FROM folders WHERE ID IN (1, 2)"));
        QVERIFY(test::writeFile(dir + "/late.txt", "late"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir + "/failed/late.txt.reason.txt"), 20000);
        QVERIFY(test::readFile(dir + "/failed/late.txt.reason.txt").contains("the folder no longer exists"));
        QCOMPARE(
            test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 3002 AND ObjectName = 'late.txt'"),
            1);
        ::kill(pid_t(watcher.processId()), SIGTERM);
        QVERIFY(watcher.waitForFinished(20000));
        QCOMPARE(watcher.exitCode(), 1);
        QVERIFY(QFile::exists(dir + "/.ready.txt.part")); // hidden files are left alone

        // What was stored is the whole of the grown file.
        QVERIFY(test::World(*m_db).addFolder(1, 0, "Inbox", ":0001:0002:0003:"));
        const Run out =
            run(kExport, {"--user", "clerk", "--folder", "Inbox", "--to", m_env->path("out")}, "pw");
        QVERIFY2(out.exitCode == 0, qPrintable(out.err));
        QCOMPARE(test::readFile(m_env->path("out/growing.txt")), whole);
        QCOMPARE(test::readFile(m_env->path("out/ready.txt")), QByteArray("ready"));
    }
};

// What is tried on SQLite only: the arguments and refusals, recursion, a killed store, the logs, file modes,
// the catalog, unreadable local files and the password's privacy.
class TstImportExportToolsOnSqlite : public ImportExportToolsFixture {
    Q_OBJECT
private Q_SLOTS:
    // The programs are started as from a user's shell, whose umask lets everyone read.
    void initTestCase() { umask(022); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void usage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("password"); // "-": none from the environment
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        QTest::addColumn<int>("failedImports"); // audited: only once logged on
        const QString a = "disk/a.txt";
        QTest::newRow("help") << QStringList{"--help"} << "-" << 0 << "" << 0;
        QTest::newRow("no folder") << QStringList{"--user", "clerk", a} << "pw" << 2
                                   << "orvo_import: --user and --folder are needed" << 0;
        QTest::newRow("no files") << QStringList{"--user", "clerk", "--folder", "Inbox"} << "pw" << 2
                                  << "orvo_import: no files to import" << 0;
        QTest::newRow("a password on the command line")
            << QStringList{"--user", "clerk", "--password", "pw", "--folder", "Inbox", a} << "-" << 2
            << "orvo_import: unknown option --password" << 0;
        QTest::newRow("no password") << QStringList{"--user", "clerk", "--folder", "Inbox", a} << "-" << 2
                                     << "orvo_import: no password" << 0;
        QTest::newRow("wrong password") << QStringList{"--user", "clerk", "--folder", "Inbox", a} << "nope"
                                        << 2 << "orvo_import: wrong user name or password" << 0;
        QTest::newRow("unknown folder") << QStringList{"--user", "clerk", "--folder", "Inbox/Nope", a} << "pw"
                                        << 2 << "orvo_import: no folder Inbox/Nope" << 1;
        QTest::newRow("no archive right") << QStringList{"--user", "reader", "--folder", "Inbox", a} << "pw"
                                          << 2 << "orvo_import: reader may not archive into Inbox" << 1;
        // A folder the user may not see is answered as one that is not there.
        QTest::newRow("closed drawer") << QStringList{"--user", "clerk", "--folder", "Closed", a} << "pw" << 2
                                       << "orvo_import: no folder Closed\n"
                                       << 1;
        QTest::newRow("a folder in a closed drawer")
            << QStringList{"--user", "clerk", "--folder", "Closed/Open", a} << "pw" << 2
            << "orvo_import: no folder Closed/Open\n"
            << 1;
        QTest::newRow("--ocr with --watch")
            << QStringList{"--user", "clerk", "--folder", "Inbox", "--ocr", "--watch", "disk"} << "pw" << 2
            << "orvo_import: --ocr does not go with --watch" << 0;
        QTest::newRow("unknown duplicate choice")
            << QStringList{"--user", "clerk", "--folder", "Inbox", "--duplicates=maybe", a} << "pw" << 2
            << "orvo_import: --duplicates needs share, warn or refuse" << 0;
        for (const char* threshold : {"--blank-threshold=lots", "--blank-threshold=101"})
            QTest::newRow(threshold) << QStringList{"--user", "clerk", "--folder", "Inbox", threshold, a}
                                     << "pw" << 2
                                     << "orvo_import: --blank-threshold needs a percentage from 0 to 100"
                                     << 0;
        QTest::newRow("unknown alias")
            << QStringList{"--alias", "ORVO_NO_SUCH", "--user", "clerk", "--folder", "Inbox", a} << "pw" << 2
            << "orvo_import: cannot open ORVO_NO_SUCH" << 0;
    }
    void usage() {
        QFETCH(QStringList, args);
        QFETCH(QString, password);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        QFETCH(int, failedImports);
        prepare("sqlite");
        for (QString& arg : args)
            if (arg.startsWith("disk/"))
                arg = m_env->path(arg);
        const Run r = run(kImport, args, password, QByteArray());
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(err.isEmpty() ? r.err.isEmpty() : r.err.startsWith(err), qPrintable(r.err));
        QVERIFY2(r.err.count('\n') <= 1, qPrintable(r.err)); // one line, no progress off a terminal
        if (exitCode != 0)
            QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages"), 0);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 3002 AND ObjectName = "
                                    "'a.txt' AND ObjectNewName = '" +
                                        r.err.mid(13).trimmed() + "'"),
                 failedImports);
    }

    // --recursive imports every file below the directory, whatever its name, and names each
    // entry that is no regular file as refused: nothing is passed over in silence.
    void recursiveNamesEveryFile() {
        prepare("sqlite");
        const QString dir = m_env->path("tree");
        QVERIFY(QDir().mkpath(dir + "/.hidden dir") && QDir().mkpath(dir + "/sub"));
        const QStringList names{"..txt", "...", ".profile", ".hidden dir/inner.txt", "sub/plain.txt"};
        for (const QString& name : names)
            QVERIFY(test::writeFile(dir + '/' + name, name.toUtf8()));
        QVERIFY(QFile::link(dir + "/sub", dir + "/linked"));
        QCOMPARE(::mkfifo(QFile::encodeName(dir + "/pipe").constData(), 0600), 0);
        const Run r = run(kImport, {"--user", "clerk", "--folder", "Inbox", "--recursive", dir}, "pw");
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, QString("orvo_import: linked: not a regular file\n"
                                "orvo_import: pipe: not a regular file\n"));
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("SELECT OrvName FROM pages ORDER BY OrvName"));
        QStringList stored;
        while (q.next())
            stored << q.value(0).toString();
        QCOMPARE(stored, (QStringList{"...", "..txt", ".profile", "inner.txt", "plain.txt"}));
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 3002"), 2);
    }

    // What a store from the same data root left when it was killed (its content, and its mark
    // that no process holds) goes when orvo_import starts.
    void startRemovesAKilledStore() {
        prepare("sqlite");
        QSqlQuery q = m_db->query();
        QVERIFY(execBound(q,
                          "INSERT INTO doc_depot (DD_PAGEID, REF_COUNT, DATE_TIME, DOCUMENT) "
                          "VALUES (500, 1, CURRENT_TIMESTAMP, ?)",
                          {QByteArray("content")}));
        QVERIFY(QDir().mkpath(m_env->path("root/Storing")));
        QVERIFY(test::writeFile(m_env->path("root/Storing/500"), QByteArray()));
        const Run r = run(kImport, {"--user", "clerk", "--folder", "Inbox", m_env->path("disk/a.txt")}, "pw");
        QVERIFY2(r.exitCode == 0 && r.err.isEmpty(), qPrintable(r.err));
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM doc_depot WHERE DD_PAGEID = 500"), 0);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages"), 1);
        QVERIFY(QDir(m_env->path("root/Storing")).isEmpty());
    }

    // What the decoding libraries say about a damaged picture (libpng writes straight onto the
    // standard error) goes to the log with the file's name; stderr keeps only the program's own
    // one-line messages, when the thumbnail is made and when the text is read.
    void decoderWordsGoToTheLog() {
        prepare("sqlite");
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
        QByteArray png = buffer.data();
        png[29] = char(png[29] ^ 0x55); // the header's checksum
        QVERIFY(test::writeFile(m_env->path("disk/bad.png"), png));
        const Run r = run(kImport,
                          {"--user", "clerk", "--folder", "Inbox", "--ocr", m_env->path("disk/bad.png"),
                           m_env->path("disk/gone.txt")},
                          "pw");
        QCOMPARE(r.exitCode, 1);
        const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.filter(QRegularExpression("^orvo_import: (bad\\.png: no text: |gone\\.txt: )")).size(),
                 2);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages WHERE OrvName = 'bad.png'"),
                 1); // stored, without a thumbnail
        const QString log = QString::fromUtf8(test::readFile(m_env->path("state/orvo/orvo_import.log")));
        const QRegularExpression named("bad\\.png: libpng error: IHDR: CRC error");
        QVERIFY2(log.count(named) >= 2, qPrintable(log)); // the thumbnail, then the text
    }

    // Everything the programs write is their user's alone, whatever the umask they were started
    // with: the hand-out copies and their directory, the logs (also one an earlier release left
    // open), the installed catalog, the data root.
    void everyWrittenFileIsOwnerOnly() {
        prepare("sqlite");
        const QString logDir = m_env->path("state/orvo");
        QVERIFY(QDir().mkpath(logDir)); // 0755, as an earlier release left it
        QCOMPARE(mode(logDir), 0755);
        QVERIFY(test::writeFile(logDir + "/orvo_export.log", "an earlier run\n"));
        QCOMPARE(mode(logDir + "/orvo_export.log"), 0644);
        const Run in =
            run(kImport, {"--user", "clerk", "--folder", "Inbox", m_env->path("disk/a.txt")}, "pw");
        QVERIFY2(in.exitCode == 0, qPrintable(in.err));
        const Run out =
            run(kExport, {"--user", "clerk", "--folder", "Inbox", "--to", m_env->path("handed/out")}, "pw");
        QVERIFY2(out.exitCode == 0, qPrintable(out.err));
        QCOMPARE(test::readFile(m_env->path("handed/out/a.txt")), QByteArray("a"));

        const QStringList made{m_env->path("handed"), m_env->path("handed/out"), logDir, m_env->path("root")};
        QStringList checked;
        for (const QString& top : made) {
            QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            QStringList paths{top};
            while (it.hasNext())
                paths << it.next();
            for (const QString& path : paths) {
                const int expected = QFileInfo(path).isDir() ? 0700 : 0600;
                QVERIFY2(mode(path) == expected,
                         qPrintable(QStringLiteral("%1: %2").arg(path).arg(mode(path), 0, 8)));
                checked << path;
            }
        }
        QVERIFY(checked.contains(m_env->path("handed/out/a.txt")));
        QVERIFY(checked.contains(logDir + "/orvo_import.log"));
        QVERIFY(checked.contains(logDir + "/orvo_export.log"));
        QCOMPARE(mode(m_env->path("config/ORVO_MSG.INI")), 0600);
    }

    // The tools install the message catalog as the window does, and store its text as the
    // document's source, not a number standing for a missing text.
    void messageCatalogIsInstalledAndRead() {
        prepare("sqlite");
        QVERIFY(!QFile::exists(m_env->path("config/ORVO_MSG.INI")));
        const Run in =
            run(kImport, {"--user", "clerk", "--folder", "Inbox", m_env->path("disk/a.txt")}, "pw");
        QVERIFY2(in.exitCode == 0, qPrintable(in.err));
        QVERIFY(QFile::exists(m_env->path("config/ORVO_MSG.INI")));
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM doc_depot WHERE SOURCE = 'Imported by:clerk'"), 1);
    }

    // A local file the run needs that cannot be read is named and ends the run (exit 2, one
    // line), as the window names it; nothing new is made in its place. A settings table of no
    // bytes holds nothing to lose and is made again with the default settings.
    void unreadableLocalFilesAreNamed_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err"); // "%1": the test directory
        QTest::newRow("damaged settings table")
            << "damaged" << 2 << "orvo_import: %1/root/Config3.db cannot be read: ";
        QTest::newRow("empty settings table") << "empty" << 0 << "";
        QTest::newRow("unreadable configuration file")
            << "unreadable" << 2
            << "orvo_import: %1/config/ORVO_ORA.INI: the configuration file cannot be read (";
    }
    void unreadableLocalFilesAreNamed() {
        QFETCH(QString, fault);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        prepare("sqlite");
        const QString settings = m_env->path("root/Config3.db");
        const QString config = m_env->path("config/ORVO_ORA.INI");
        QVERIFY(QDir().mkpath(m_env->path("root")));
        if (fault == "damaged")
            QVERIFY(test::writeFile(settings, QByteArray(4096, 'x')));
        else if (fault == "empty")
            QVERIFY(test::writeFile(settings, QByteArray()));
        else
            QVERIFY(QFile::setPermissions(config, QFileDevice::WriteOwner));
        const QByteArray before = test::readFile(settings);
        QProcess p;
        if (fault == "unreadable") // root reads any file; the program runs as a user would
            p.setChildProcessModifier([] {
                prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
                prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
            });
        start(p, kImport, {"--user", "clerk", "--folder", "Inbox", m_env->path("disk/a.txt")});
        QVERIFY(p.waitForFinished(120000));
        const QString stderrText = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), exitCode);
        QVERIFY2(err.isEmpty() ? stderrText.isEmpty() : stderrText.startsWith(err.arg(m_env->dir())),
                 qPrintable(stderrText));
        QVERIFY2(stderrText.count('\n') <= 1, qPrintable(stderrText));
        QVERIFY(QFile::setPermissions(config, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        if (fault == "damaged")
            QCOMPARE(test::readFile(settings), before); // left for the window to set aside
        if (fault == "empty") {
            const std::optional<AppSettings> made = GetSetupParameters(settings);
            QVERIFY(made && *made == AppSettings());
        }
        if (fault == "unreadable") { // no new database in the default place
            QVERIFY(!odbc::findAlias(config::kDefaultAlias).has_value());
            QVERIFY(!QFile::exists(m_env->path("data/orvo/orvo.db")));
        }
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages"), exitCode == 0 ? 1 : 0);
    }

    // The password leaves the environment once read: no program the tools start inherits it. The
    // OCR engine stands for them all, with a wrapper in front of it that notes its environment.
    void passwordIsNotPassedOn() {
        const QString engine = QStandardPaths::findExecutable("tesseract");
        if (engine.isEmpty())
            QSKIP("no OCR engine installed");
        prepare("sqlite");
        const QString bin = m_env->path("bin");
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(test::writeFile(bin + "/tesseract",
                                QStringLiteral("#!/bin/sh\nenv > \"%1/env.$$\"\nexec \"%2\" \"$@\"\n")
                                    .arg(bin, engine)
                                    .toUtf8()));
        QVERIFY(QFile::setPermissions(bin + "/tesseract", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                              QFileDevice::ExeOwner));
        QImage page(200, 100, QImage::Format_RGB32);
        page.fill(Qt::white);
        QVERIFY(page.save(m_env->path("disk/page.png"), "PNG"));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin) + ':' + path);
        const Run in = run(
            kImport, {"--user", "clerk", "--folder", "Inbox", "--ocr", m_env->path("disk/page.png")}, "pw");
        qputenv("PATH", path);
        QVERIFY2(in.exitCode != 2, qPrintable(in.err));
        const QStringList noted = QDir(bin).entryList({"env.*"}, QDir::Files);
        QVERIFY(!noted.isEmpty()); // the engine ran
        for (const QString& name : noted) {
            const QByteArray environment = test::readFile(bin + '/' + name);
            QVERIFY(environment.contains("PATH="));
            QVERIFY2(!environment.contains("ORVO_PASSWORD"), qPrintable(name));
        }
    }
};

ORVO_TEST_GUILESS_MAIN(TstImportExportTools, TstImportExportToolsOnSqlite)
#include "tst_import_export_tools.moc"
