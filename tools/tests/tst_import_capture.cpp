#include "barcode_sheets.h"
#include "imaging.h"
#include "import_tools_fixture.h"
#include "page_cleaning.h"
#include "pdf_pages.h"
#include "text_page.h"
#include "tiff_pages.h"

#include <QPainter>

namespace {

constexpr int kDpi = 300;

// An A4 page at 300 dpi in grey, with lines of printed text turned clockwise by `skew` degrees
// about its centre as a skewed scan is; no text at all gives a blank page.
QImage scannedPage(double skew, bool text = true) {
    QImage page = orvo::test::textPage(skew);
    if (!text)
        page.fill(Qt::white);
    QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    grey.setDotsPerMeterX(qRound(kDpi / 0.0254));
    grey.setDotsPerMeterY(qRound(kDpi / 0.0254));
    return grey;
}

// A scanner's batch file: 1-bit pages at 300 dpi, one after another.
bool writeBatch(const QString& path, const QVector<QImage>& pages) {
    imaging::TiffPagesWriter writer;
    if (!writer.open(path))
        return false;
    for (const QImage& page : pages) {
        QImage mono = page.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        mono.setDotsPerMeterX(qRound(kDpi / 0.0254));
        mono.setDotsPerMeterY(qRound(kDpi / 0.0254));
        if (!writer.append(mono))
            return false;
    }
    return writer.close();
}

QImage blank(const QSize& size) {
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    return page;
}

QImage withBarcode(const QImage& page, const QString& text) {
    return test::withBarcode(page, test::barcodeImage(text, false, 4), {300, 300});
}

} // namespace

// What orvo_import does to pages and duplicates, by its options and the configuration file, on
// both databases: pages straightened in the store, blank pages dropped, duplicates shared, named or
// refused; the last line on stdout says what was done.
class TstImportCapture : public ImportExportToolsFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }
    void initTestCase() { umask(022); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // The page handed out again is straight, in its own format and with its resolution.
    void skewedPageIsStoredStraight_data() {
        QTest::addColumn<double>("skew");
        QTest::addColumn<QString>("suffix"); // png: grey, tif: 1-bit
        for (double skew : {-7.0, -1.0, 3.0, 9.0})
            QTest::addRow("%g degrees", skew) << skew << "png";
        QTest::newRow("1-bit TIFF") << -3.0 << "tif";
    }
    void skewedPageIsStoredStraight() {
        QFETCH(double, skew);
        QFETCH(QString, suffix);
        prepare(test::dialect());
        const QString file = m_env->path("disk/skewed." + suffix);
        QImage page = scannedPage(skew);
        if (suffix == "tif") {
            const int dpm = page.dotsPerMeterX();
            page = page.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
            page.setDotsPerMeterX(dpm);
            page.setDotsPerMeterY(dpm);
        }
        QVERIFY(page.save(file));
        const Run in =
            run(kImport, {"--user", "clerk", "--folder", "Inbox", "--deskew", file}, "pw");
        QVERIFY2(in.exitCode == 0, qPrintable(in.err));
        QCOMPARE(in.out.trimmed().split('\n').last(), QStringLiteral("1 stored, 0 refused, 1 deskewed"));
        const Run out =
            run(kExport, {"--user", "clerk", "--folder", "Inbox", "--to", m_env->path("out")}, "pw");
        QVERIFY2(out.exitCode == 0, qPrintable(out.err));
        const QImage stored(m_env->path("out/skewed." + suffix));
        QVERIFY(!stored.isNull());
        QCOMPARE(stored.depth() == 1, suffix == "tif");
        QCOMPARE(qRound(stored.dotsPerMeterX() * 0.0254), kDpi);
        capture::CleanOptions measure;
        measure.despeckle = measure.detectBlank = measure.orient = false;
        measure.minSkewDegrees = 0.0;
        const double left = capture::cleanPage(stored, measure).skewDegrees;
        QVERIFY2(std::abs(left) < 0.3, qPrintable(QString::number(left)));
    }

    // Blank pages are dropped by the option or the configuration file's default, and stored when
    // kept; nothing else is touched.
    void blankPages_data() {
        QTest::addColumn<QString>("configured"); // [Capture] DropBlank
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("summary");
        QTest::newRow("option") << "" << QStringList{"--drop-blank"} << 1
                                << "1 stored, 0 refused, 1 blank page(s) dropped";
        QTest::newRow("configured") << "1" << QStringList{} << 1
                                    << "1 stored, 0 refused, 1 blank page(s) dropped";
        QTest::newRow("configured, kept by option")
            << "1" << QStringList{"--keep-blank"} << 2 << "2 stored, 0 refused";
        QTest::newRow("no cleaning") << "1" << QStringList{"--no-clean"} << 2 << "2 stored, 0 refused";
    }
    void blankPages() {
        QFETCH(QString, configured);
        QFETCH(QStringList, args);
        QFETCH(int, stored);
        QFETCH(QString, summary);
        prepare(test::dialect());
        if (!configured.isEmpty())
            QVERIFY(configIni().writeString("Capture", "DropBlank", configured));
        QVERIFY(scannedPage(0, false).save(m_env->path("disk/back.png")));
        QVERIFY(scannedPage(0).save(m_env->path("disk/front.png")));
        const Run in =
            run(kImport,
                QStringList{"--user", "clerk", "--folder", "Inbox", "--no-deskew", "--no-turn-upright"}
                    << args << m_env->path("disk/front.png") << m_env->path("disk/back.png"),
                "pw");
        QVERIFY2(in.exitCode == 0, qPrintable(in.err));
        QCOMPARE(in.out.trimmed().split('\n').last(), summary);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages"), stored);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages WHERE OrvName LIKE 'front%'"), 1);
    }

    // A batch is split at its separator sheets by the configuration file's default alone, with no
    // cleaning, and a document whose label names a folder the user may archive into goes there; the
    // documents after it go into the folder named on the command line.
    void batchSplitByTheConfiguredDefault() {
        prepare(test::dialect());
        IniFile ini = configIni();
        QVERIFY(ini.writeString("Capture", "SplitByBarcode", "1") &&
                ini.writeString("Capture", "LabelPrefix", "FOLDER:") &&
                ini.writeString("Capture", "LabelTarget", "folder"));
        const auto page = [](const QString& line) {
            QImage page = scannedPage(0);
            QPainter p(&page);
            p.setFont(QFont(QStringLiteral("DejaVu Sans"), 40));
            p.drawText(250, 3300, line);
            return page;
        };
        QImage separator = scannedPage(0, false);
        separator = test::withBarcode(separator, test::barcodeImage("PATCHT", false, 4), {300, 300});
        const QImage labelled =
            test::withBarcode(page("first"), test::barcodeImage("FOLDER:Inbox/Sub", true, 6), {1900, 40});
        QVERIFY(test::writeGreyTiff(m_env->path("disk/batch.tif"), {labelled, separator, page("second")}));
        const Run in =
            run(kImport, {"--user", "clerk", "--folder", "Inbox", m_env->path("disk/batch.tif")}, "pw");
        QVERIFY2(in.exitCode == 0, qPrintable(in.err));
        QCOMPARE(in.err, QString());
        QCOMPARE(
            test::count(*m_db, "SELECT COUNT(*) FROM pages WHERE FolderID = 2 AND OrvName = 'batch (1).tif'"),
            1);
        QCOMPARE(
            test::count(*m_db, "SELECT COUNT(*) FROM pages WHERE FolderID = 1 AND OrvName = 'batch (2).tif'"),
            1);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages"), 2);
    }

    // The same file imported again under each choice, the configured one or the option's.
    void duplicates_data() {
        QTest::addColumn<QString>("configured"); // [Import] Duplicates
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("said");      // on stderr
        QTest::addColumn<QString>("firstInto"); // by the administrator where it is not Inbox
        QTest::newRow("share") << ""
                               << "--duplicates=share" << 0 << 2
                               << "1 stored, 0 refused, 1 duplicate(s) shared"
                               << ""
                               << "";
        QTest::newRow("warn by default") << ""
                                         << "" << 0 << 2 << "1 stored, 0 refused, 1 duplicate(s) warned"
                                         << "already stored as a"
                                         << "";
        QTest::newRow("refuse configured") << "refuse"
                                           << "" << 1 << 1 << "0 stored, 1 refused, 1 duplicate(s) refused"
                                           << "not stored, the same content is already stored as a"
                                           << "";
        QTest::newRow("option over configured")
            << "refuse"
            << "--duplicates=share" << 0 << 2 << "1 stored, 0 refused, 1 duplicate(s) shared"
            << ""
            << "";
        // A copy in a drawer closed to the clerk is shared without a word, not even a count.
        for (const char* choice : {"share", "warn", "refuse"})
            QTest::addRow("hidden copy, %s", choice)
                << "" << QStringLiteral("--duplicates=%1").arg(choice) << 0 << 2 << "1 stored, 0 refused"
                << ""
                << "Closed";
    }
    void duplicates() {
        QFETCH(QString, configured);
        QFETCH(QString, option);
        QFETCH(int, exitCode);
        QFETCH(int, pages);
        QFETCH(QString, summary);
        QFETCH(QString, said);
        QFETCH(QString, firstInto);
        prepare(test::dialect());
        if (!configured.isEmpty())
            QVERIFY(configIni().writeString("Import", "Duplicates", configured));
        const Run first =
            firstInto.isEmpty()
                ? run(kImport, {"--user", "clerk", "--folder", "Inbox", m_env->path("disk/a.txt")}, "pw")
                : run(kImport, {"--user", "admin", "--folder", firstInto, m_env->path("disk/a.txt")},
                      "qolst");
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        QVERIFY(test::writeFile(m_env->path("disk/again.txt"), "a"));
        QStringList args{"--user", "clerk", "--folder", "Inbox/Sub"};
        if (!option.isEmpty())
            args << option;
        const Run again = run(kImport, args << m_env->path("disk/again.txt"), "pw");
        QVERIFY2(again.exitCode == exitCode, qPrintable(again.err));
        QCOMPARE(again.out.trimmed().split('\n').last(), summary);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages"), pages);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM doc_depot"), 1); // never a second copy
        if (said.isEmpty())
            QCOMPARE(again.err, QString());
        else
            QVERIFY2(again.err.contains(said) && again.err.count('\n') == 1, qPrintable(again.err));
    }

    // A duplex batch of three documents between two separator sheets, a blank back after every
    // page; only the second document's first page carries a label, which sets what the option
    // says for that document alone.
    void batchIsCut_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("keywords");
        QTest::addColumn<QList<int>>("folders");
        QTest::addColumn<QString>("said");
        const QStringList numbered{"batch (1).tif", "batch (2).tif", "batch (3).tif"};
        const QStringList noKeywords{"_", "_", "_"};
        QTest::newRow("name") << QStringList{"--label=name"} << "DOC:Contract 7"
                              << QStringList{"batch (1).tif", "Contract 7.tif", "batch (3).tif"} << noKeywords
                              << QList<int>{1, 1, 1} << "";
        QTest::newRow("keywords") << QStringList{"--label=keywords"} << "DOC:Lease 2026" << numbered
                                  << QStringList{"_", "Lease 2026", "_"} << QList<int>{1, 1, 1} << "";
        QTest::newRow("folder") << QStringList{"--label=folder"} << "DOC:Inbox/Sub" << numbered << noKeywords
                                << QList<int>{1, 2, 1} << "";
        // A folder closed to the clerk is never found: the document goes where the others go.
        QTest::newRow("folder closed to the user")
            << QStringList{"--label=folder"} << "DOC:Closed/Open" << numbered << noKeywords << QList<int>{1, 1, 1}
            << "batch (2).tif: stored in the folder chosen, as you see no folder Closed/Open";
    }
    void batchIsCut() {
        QFETCH(QStringList, args);
        QFETCH(QString, label);
        QFETCH(QStringList, names);
        QFETCH(QStringList, keywords);
        QFETCH(QList<int>, folders);
        QFETCH(QString, said);
        prepare(test::dialect());
        const QImage text = test::textPage(), back = blank(text.size());
        const QImage separator = withBarcode(back, "PATCHT");
        const QString batch = m_env->path("disk/batch.tif");
        QVERIFY(writeBatch(batch, {text, back, text, back, separator, back, withBarcode(text, label), back,
                                   separator, back, text, back, text, back, text, back}));
        const Run in = run(kImport,
                           QStringList{"--user", "clerk", "--folder", "Inbox", "--split-by-barcode", "--drop-blank",
                                       "--label-prefix=DOC:"}
                               << args << batch,
                           "pw");
        QVERIFY2(in.exitCode == 0, qPrintable(in.err));
        QCOMPARE(in.out.trimmed().split('\n').last(),
                 QStringLiteral("1 stored, 0 refused, 3 document(s), 2 separator sheet(s) dropped, "
                                "8 blank page(s) dropped"));
        QCOMPARE(in.err.trimmed(), said.isEmpty() ? QString() : "orvo_import: " + said);
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("SELECT OrvName, Keywords, FolderID, PAGEID FROM pages ORDER BY PAGEID"));
        QStringList storedNames, storedKeywords, pageIds;
        QList<int> storedFolders;
        while (q.next()) {
            storedNames << q.value(0).toString();
            storedKeywords << q.value(1).toString();
            storedFolders << q.value(2).toInt();
            pageIds << q.value(3).toString();
        }
        QCOMPARE(storedNames, names);
        QCOMPARE(storedKeywords, keywords);
        QCOMPARE(storedFolders, folders);
        // Handed out again, each document holds its own pages and nothing else.
        const Run out =
            run(kExport, QStringList{"--user", "clerk", "--to", m_env->path("out"), "--page"} << pageIds, "pw");
        QVERIFY2(out.exitCode == 0, qPrintable(out.err));
        const QList<int> pages{2, 1, 3};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(imaging::imageInfo(m_env->path("out/" + names[i])).pages, pages[i]);
    }

    // A separator sheet whose barcode is torn reads as no barcode: its page stays in the document,
    // and a batch that nothing changes is stored as the very file it is.
    void tornSeparatorIsStoredAsItIs() {
        prepare(test::dialect());
        const QImage text = test::textPage();
        QImage torn = withBarcode(blank(text.size()), "PATCHT");
        QPainter(&torn).fillRect(QRect(400, 250, 120, 300), Qt::white);
        const QString batch = m_env->path("disk/batch.tif");
        QVERIFY(writeBatch(batch, {text, torn, text}));
        const Run in = run(kImport,
                           {"--user", "clerk", "--folder", "Inbox", "--split-by-barcode", "--keep-blank", batch}, "pw");
        QVERIFY2(in.exitCode == 0, qPrintable(in.err));
        QCOMPARE(in.out.trimmed().split('\n').last(), QStringLiteral("1 stored, 0 refused"));
        const Run out = run(kExport, {"--user", "clerk", "--folder", "Inbox", "--to", m_env->path("out")}, "pw");
        QVERIFY2(out.exitCode == 0, qPrintable(out.err));
        QFile original(batch), stored(m_env->path("out/batch.tif"));
        QVERIFY(original.open(QIODevice::ReadOnly) && stored.open(QIODevice::ReadOnly));
        QVERIFY(original.readAll() == stored.readAll());
    }

    // A watched directory cuts a batch as the command line does; the file moves into done/ once
    // all its documents are stored.
    void watchedBatchIsCut() {
        prepare(test::dialect());
        const QString dir = m_env->path("watched");
        QDir().mkpath(dir);
        const QImage text = test::textPage();
        QVERIFY(writeBatch(m_env->path("disk/batch.tif"), {text, withBarcode(blank(text.size()), "PATCHT"), text}));
        QProcess watcher;
        start(watcher, kImport,
              {"--user", "clerk", "--folder", "Inbox", "--split-by-barcode", "--watch", dir, "--settle", "0.5"});
        QVERIFY(QFile::rename(m_env->path("disk/batch.tif"), dir + "/batch.tif"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir + "/done/batch.tif"), 30000);
        ::kill(pid_t(watcher.processId()), SIGTERM);
        QVERIFY(watcher.waitForFinished(20000));
        QCOMPARE(watcher.exitCode(), 0);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages WHERE OrvName LIKE 'batch (_).tif'"), 2);
    }

    // A scanner's PDF is cut at its separator sheets into PDFs; one without any is stored as the
    // very file it is, its text and drawing kept.
    void scannedPdfIsCut_data() {
        QTest::addColumn<bool>("separated");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("separated") << true << QStringList{"batch (1).pdf", "batch (2).pdf"};
        QTest::newRow("no separator") << false << QStringList{"batch.pdf"};
    }
    void scannedPdfIsCut() {
        QFETCH(bool, separated);
        QFETCH(QStringList, names);
        prepare(test::dialect());
        const QImage text = test::textPage(), back = blank(text.size());
        const QString batch = m_env->path("disk/batch.pdf");
        imaging::PdfPagesWriter writer;
        QVERIFY(writer.open(batch));
        for (const QImage& page : {text, withBarcode(back, separated ? "PATCHT" : "OTHER"), text}) {
            QImage scan = page.scaled(page.size() / 2);
            scan.setDotsPerMeterX(qRound(150 / 0.0254));
            scan.setDotsPerMeterY(qRound(150 / 0.0254));
            QVERIFY(writer.append(scan));
        }
        QVERIFY(writer.close());
        const Run in = run(kImport, {"--user", "clerk", "--folder", "Inbox", "--split-by-barcode", batch}, "pw");
        QVERIFY2(in.exitCode == 0, qPrintable(in.err));
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("SELECT OrvName FROM pages ORDER BY PAGEID"));
        QStringList stored;
        while (q.next())
            stored << q.value(0).toString();
        QCOMPARE(stored, names);
        if (separated)
            return;
        const Run out = run(kExport, {"--user", "clerk", "--folder", "Inbox", "--to", m_env->path("out")}, "pw");
        QVERIFY2(out.exitCode == 0, qPrintable(out.err));
        QFile original(batch), copy(m_env->path("out/batch.pdf"));
        QVERIFY(original.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
        QVERIFY(original.readAll() == copy.readAll());
    }
};

ORVO_TEST_MAIN(TstImportCapture)
#include "tst_import_capture.moc"
