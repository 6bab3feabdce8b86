/*
 * Checks GetDocumentType, which types a file name by its extension against five lists of
 * extensions, and the reading of those lists from the database. TstDocumentType works on lists in
 * memory: the default lists, an ole list replaced row by row to show that the position of a hit
 * decides the type, the order in which later lists override earlier ones, and the integer value of
 * each type. TstDocumentTypeLists runs once per database dialect, creating a fresh database,
 * initialising it and reading the lists back from its CONTROL row.
 */
#include "db_engine.h"
#include "document_type.h"
#include "schema.h"
#include "test_env.h"
#include "test_main.h"

#include <QSqlQuery>
#include <QTest>

using namespace orvo;

namespace {

// The order the struct takes: graphics, ole, multimedia, internet, text; the lists built with
// braces below follow the same order.
DocumentTypeLists defaultLists() {
    return {typelists::kGraphics, typelists::kOle, typelists::kMultimedia, typelists::kInternet,
            typelists::kText};
}

} // namespace

// Classification of file names by extension against the CONTROL lists.
class TstDocumentType : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row is a file name and the type expected from the default lists; the name is also the
    // row's tag, so a failure shows which file it was.
    void classifiesWithDefaultLists_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<DocumentType>("expected");
        const struct {
            const char* name;
            DocumentType type;
        } rows[] = {
            {"scan.tif", DocumentType::Graphics},
            {"SCAN.TIF", DocumentType::Graphics},
            {"Photo.Png", DocumentType::Graphics},
            // Longer than every entry they start like: no substring hit.
            {"scan.tifx", DocumentType::Unknown},
            {"photo.jpgx", DocumentType::Unknown},
            // Today's spellings are entries of their own.
            {"scan.tiff", DocumentType::Graphics},
            {"photo.jpeg", DocumentType::Graphics},
            // One or two letters are never matched, though ".C" and ".H" are in the text list.
            {"notes.c", DocumentType::Unknown},
            {"defs.h", DocumentType::Unknown},
            {"file.gz", DocumentType::Unknown},
            {"letter.doc", DocumentType::Word},
            {"budget.xls", DocumentType::Excel},
            {"chart.vsd", DocumentType::Ole},
            {"old.wri", DocumentType::Ole},
            {"page.html", DocumentType::Internet},
            {"page.htm", DocumentType::Internet},
            {"manual.pdf", DocumentType::Internet},
            {"tune.midi", DocumentType::Multimedia},
            {"tune.mid", DocumentType::Multimedia},
            {"clip.avi", DocumentType::Multimedia},
            {"readme.txt", DocumentType::Text},
            {"main.cpp", DocumentType::Text},
            {"setup.ini", DocumentType::Text},
            {"invoice.rpt", DocumentType::CrystalReport},
            {"README", DocumentType::Unknown},
            {"archive.tar.txt", DocumentType::Text},
            {"archive.txt.gz", DocumentType::Unknown},
            // Only the last path component carries the extension.
            {"/tmp/dir.tif/README", DocumentType::Unknown},
            {"/home/user/Temp/scan.bmp", DocumentType::Graphics},
            {"trailing.", DocumentType::Unknown},
        };
        for (const auto& r : rows)
            QTest::newRow(r.name) << QString::fromLatin1(r.name) << r.type;
    }
    // The rows show the rules: case is ignored on the file's side, only the text after the last
    // dot of the last path component counts, so archive.tar.txt is Text and archive.txt.gz
    // Unknown, and a name with no extension or an empty one is Unknown.
    void classifiesWithDefaultLists() {
        QFETCH(QString, fileName);
        QFETCH(DocumentType, expected);
        QCOMPARE(GetDocumentType(fileName, defaultLists()), expected);
    }

    // The type follows the position of the hit in the lists, not the extension itself.
    void positionRule_data() {
        // Positions count the list's first character as 1: in " .XLS .DOC" the entry .XLS starts
        // at 2 and .DOC at 7, so in the ole list a hit at 2 gives Word and a hit at 7 gives Excel.
        QTest::addColumn<QString>("oleList");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<DocumentType>("expected");
        // Swapped entries swap the types: the second entry starts at position 7.
        QTest::newRow("xls first") << " .XLS .DOC"
                                   << "budget.xls" << DocumentType::Word;
        QTest::newRow("doc second") << " .XLS .DOC"
                                    << "letter.doc" << DocumentType::Excel;
        // A hit at 6, 1 or 3 in the ole list gives no type of its own, and nothing else types
        // these names, so the result is Unknown; a hit at 8, after two spaces, gives Ole.
        QTest::newRow("position 6") << " .XLS.DOC"
                                    << "letter.doc" << DocumentType::Unknown;
        QTest::newRow("position 1") << ".VSD .DOC .XLS"
                                    << "chart.vsd" << DocumentType::Unknown;
        QTest::newRow("position 3") << "  .VSD"
                                    << "chart.vsd" << DocumentType::Unknown;
        QTest::newRow("position 7") << " .DOC .VSD"
                                    << "chart.vsd" << DocumentType::Excel;
        QTest::newRow("position 8") << " .DOC  .VSD"
                                    << "chart.vsd" << DocumentType::Ole;
        // A later list overrides an earlier hit; a position that leaves the result keeps it.
        QTest::newRow("graphics kept") << ".BMP"
                                       << "image.bmp" << DocumentType::Graphics;
        // With .BMP at 1 the graphics list's hit stands; moved to 2, the ole list overrides it
        // with Word.
        QTest::newRow("ole overrides graphics") << " .BMP"
                                                << "image.bmp" << DocumentType::Word;
    }
    void positionRule() {
        QFETCH(QString, oleList);
        QFETCH(QString, fileName);
        QFETCH(DocumentType, expected);
        // Only the ole list is replaced; the others keep their defaults, which is what lets the
        // graphics list's .BMP hit show through.
        DocumentTypeLists lists = defaultLists();
        lists.ole = oleList;
        QCOMPARE(GetDocumentType(fileName, lists), expected);
    }

    void laterListsOverrideEarlierOnes() {
        // The same extension in every list ends as the last list that holds it.
        const DocumentTypeLists all{" .ABC", " .ABC", " .ABC", " .ABC", " .ABC"};
        QCOMPARE(GetDocumentType("x.abc", all), DocumentType::Text);
        const DocumentTypeLists noText{" .ABC", " .ABC", " .ABC", " .ABC", ""};
        QCOMPARE(GetDocumentType("x.abc", noText), DocumentType::Internet);
        // The report list comes last of all.
        const DocumentTypeLists rptAsText{"", "", "", "", " .RPT"};
        QCOMPARE(GetDocumentType("r.rpt", rptAsText), DocumentType::CrystalReport);
        // Lists are compared as stored: lower-case entries never match.
        const DocumentTypeLists lower{" .bmp", "", "", "", ""};
        QCOMPARE(GetDocumentType("x.bmp", lower), DocumentType::Unknown);
    }

    void numericValues() {
        // Stored and exchanged as integers.
        QCOMPARE(int(DocumentType::Graphics), 1);
        QCOMPARE(int(DocumentType::Ole), 2);
        QCOMPARE(int(DocumentType::Word), 3);
        QCOMPARE(int(DocumentType::Excel), 4);
        QCOMPARE(int(DocumentType::Multimedia), 5);
        QCOMPARE(int(DocumentType::Internet), 6);
        QCOMPARE(int(DocumentType::Text), 7);
        QCOMPARE(int(DocumentType::CrystalReport), 9);
        QCOMPARE(int(DocumentType::Unknown), -1);
    }
};

// The type lists kept in the database, on both databases.
class TstDocumentTypeLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One row per database dialect, so each slot of this class runs once for each.
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    void listsComeFromControl() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("doctypes-test");
        QVERIFY(env.openFresh(db, dialect, "ADMIN."));
        // Declared before the read: QTest then hides the warning and fails the slot if it is not
        // emitted.
        QTest::ignoreMessage(QtWarningMsg, "the CONTROL row is missing; no document type lists");
        QVERIFY(!readDocumentTypeLists(db)); // no CONTROL row yet
        QVERIFY(InitDatabase(db, "qolst"));

        // After InitDatabase the CONTROL row holds the default constants, so each list matches its
        // constant exactly.
        auto lists = readDocumentTypeLists(db);
        QVERIFY(lists);
        QCOMPARE(lists->graphics, QString(typelists::kGraphics));
        QCOMPARE(lists->ole, QString(typelists::kOle));
        QCOMPARE(lists->multimedia, QString(typelists::kMultimedia));
        QCOMPARE(lists->internet, QString(typelists::kInternet));
        QCOMPARE(lists->text, QString(typelists::kText));
        QCOMPARE(GetDocumentType("letter.doc", *lists), DocumentType::Word);

        // A changed list counts at the next read.
        QSqlQuery q = db.query();
        // Changing TYPE_OLE and TYPE_TEXT and reading again shows the lists are read fresh: the
        // swapped ole entries swap Word and Excel, and the added .LOG makes server.log Text.
        QVERIFY(execBound(q, "UPDATE " + db.table("control") + " SET TYPE_OLE = ?, TYPE_TEXT = ?",
                          {" .XLS .DOC", " .TXT .LOG"}));
        lists = readDocumentTypeLists(db);
        QVERIFY(lists);
        QCOMPARE(GetDocumentType("budget.xls", *lists), DocumentType::Word);
        QCOMPARE(GetDocumentType("letter.doc", *lists), DocumentType::Excel);
        QCOMPARE(GetDocumentType("server.log", *lists), DocumentType::Text);
    }

    // A new database's lists know today's spellings and formats, each classified as meant.
    void newTypeListsClassifyTodaysFormats() {
        const QString dialect = test::dialect();
        test::TestEnv env;
        DbEngine db("schema-test");
        QVERIFY(env.openFresh(db, dialect));
        QVERIFY(InitDatabase(db, "qolst"));
        const auto lists = readDocumentTypeLists(db);
        QVERIFY(lists.has_value());
        const struct {
            const char* name;
            DocumentType type;
        } cases[] = {
            {"scan.tiff", DocumentType::Graphics},   {"scan.TIF", DocumentType::Graphics},
            {"photo.JPEG", DocumentType::Graphics},  {"photo.jpg", DocumentType::Graphics},
            {"photo.webp", DocumentType::Graphics},  {"letter.docx", DocumentType::Word},
            {"letter.DOC", DocumentType::Word},      {"sheet.xlsx", DocumentType::Excel},
            {"sheet.XLS", DocumentType::Excel},      {"slides.pptx", DocumentType::Ole},
            {"slides.ppt", DocumentType::Ole},       {"text.odt", DocumentType::Ole},
            {"calc.ods", DocumentType::Ole},         {"show.odp", DocumentType::Ole},
            {"draw.odg", DocumentType::Ole},         {"memo.rtf", DocumentType::Ole},
            {"plan.vsd", DocumentType::Ole},         {"plan.vsdx", DocumentType::Ole},
            {"old.wri", DocumentType::Ole},          {"song.mp3", DocumentType::Multimedia},
            {"film.mp4", DocumentType::Multimedia},  {"film.mpeg", DocumentType::Multimedia},
            {"film.mov", DocumentType::Multimedia},  {"tune.mid", DocumentType::Multimedia},
            {"tune.midi", DocumentType::Multimedia}, {"page.xhtml", DocumentType::Internet},
            {"page.html", DocumentType::Internet},   {"paper.pdf", DocumentType::Internet},
            {"logo.svg", DocumentType::Internet},    {"data.csv", DocumentType::Text},
            {"data.json", DocumentType::Text},       {"run.log", DocumentType::Text},
            {"code.hpp", DocumentType::Text},        {"notes.txt", DocumentType::Text},
            {"archive.docm", DocumentType::Unknown}, {"sheet.xlsb", DocumentType::Unknown},
        };
        // QVERIFY2 prints the file name, so the first failing case is named though all of them run
        // in one slot.
        for (const auto& c : cases)
            QVERIFY2(GetDocumentType(c.name, *lists) == c.type, c.name);
    }
};

// Both classes are handed to one main; the .moc include is needed because these Q_OBJECT classes
// are declared in this .cpp.
ORVO_TEST_GUILESS_MAIN(TstDocumentType, TstDocumentTypeLists)
#include "tst_document_type.moc"
