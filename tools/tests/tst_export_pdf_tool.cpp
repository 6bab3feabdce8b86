// orvo_export --pdf as a program, on real databases of both dialects: what a redaction covers is
// neither seen nor found in the PDF it writes.
#include "annotation_format.h"
#include "import_tools_fixture.h"
#include "pdf_pages.h"
#include "pdf_text.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

using test::pdfLibraryText;
using test::popplerText;

} // namespace

class TstExportPdfTool : public ImportExportToolsFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }
    void initTestCase() {
        umask(022);
        QVERIFY2(!QStandardPaths::findExecutable("tesseract").isEmpty(), "tesseract is missing");
        QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(), "pdftotext is missing");
    }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // A scanned line of three words with a saved redaction over the middle one: in the PDF the
    // box is uniformly black in the rendered pixels, the other words are found by both text tools
    // and the covered one by neither; a text document of the same name follows as "page (2).PDF",
    // and each PDF is audited as an export.
    void redactedWordIsGoneFromThePdf() {
        prepare(test::dialect());
        QImage page(1500, 420, QImage::Format_RGB32);
        page.fill(Qt::white);
        QFont font("DejaVu Sans");
        font.setPixelSize(80);
        const QFontMetrics metrics(font);
        QRect covered;
        {
            QPainter p(&page);
            p.setFont(font);
            p.setPen(Qt::black);
            int x = 60;
            for (const QString& word : {QString("Invoice"), QString("Kestrel"), QString("Settled")}) {
                p.drawText(x, 220, word);
                if (word == "Kestrel")
                    covered = metrics.boundingRect(word).translated(x, 220).adjusted(-20, -20, 20, 20);
                x += metrics.horizontalAdvance(word) + 120;
            }
        }
        page = page.convertToFormat(QImage::Format_Grayscale8);
        page.setDotsPerMeterX(11811); // 300 dpi
        page.setDotsPerMeterY(11811);
        QVERIFY(page.save(m_env->path("disk/page.png")));
        QVERIFY(test::writeFile(m_env->path("disk/page.txt"), "Plover\n"));
        const Run in = run(kImport,
                           {"--user", "clerk", "--folder", "Inbox", m_env->path("disk/page.png"),
                            m_env->path("disk/page.txt")},
                           "pw");
        QVERIFY2(in.exitCode == 0, qPrintable(in.err));
        const int picture = pageIdOf("page.png"), text = pageIdOf("page.txt");
        QSqlQuery q = m_db->query();
        QVERIFY(execBound(q, "SELECT LinkPageID FROM pages WHERE PAGEID = ?", {picture}) && q.next());
        const int documentId = q.value(0).toInt();
        q.finish();
        AnnotationMark box;
        box.type = AnnotationMark::Type::Redaction;
        box.rect = covered;
        QVERIFY(execBound(q,
                          "INSERT INTO history (Signature, DOCID, TYPE_, OrvUser, OrvDate, Document) "
                          "VALUES ('redaction-of-the-test', ?, 'SAF', 'clerk', ?, ?)",
                          {documentId, QDateTime::currentDateTime(), annotations::write({box})}));
        q.finish();

        const Run out = run(kExport,
                            {"--user", "clerk", "--page", QString::number(picture), QString::number(text),
                             "--pdf", "--to", m_env->path("out")},
                            "pw");
        QVERIFY2(out.exitCode == 0 && out.err.isEmpty(), qPrintable(out.err));
        QCOMPARE(QDir(m_env->path("out")).entryList(QDir::Files), (QStringList{"page (2).PDF", "page.PDF"}));
        const QString pdf = m_env->path("out/page.PDF");
        for (const QStringList& pages : {pdfLibraryText(pdf), popplerText(pdf)}) {
            QCOMPARE(pages.size(), 1);
            QVERIFY2(pages.first().contains("Invoice", Qt::CaseInsensitive) &&
                         pages.first().contains("Settled", Qt::CaseInsensitive),
                     qPrintable(pages.first()));
            QVERIFY2(!pages.first().contains("Kestrel", Qt::CaseInsensitive) &&
                         !pages.first().contains("Kest", Qt::CaseInsensitive),
                     qPrintable(pages.first()));
        }
        // Rendered at the scan's resolution the page's pixels are the picture's.
        imaging::PdfPageSource rendered;
        QString error;
        QVERIFY2(rendered.open(pdf, &error), qPrintable(error));
        const QImage shown = rendered.render(0, 300, &error);
        QVERIFY2(!shown.isNull(), qPrintable(error));
        QCOMPARE(shown.size(), page.size());
        int lightest = 0;
        for (int y = covered.top() + 2; y < covered.bottom() - 1; ++y)
            for (int x = covered.left() + 2; x < covered.right() - 1; ++x)
                lightest = std::max(lightest, qGray(shown.pixel(x, y)));
        QVERIFY2(lightest <= 8, qPrintable(QString::number(lightest)));
        int ink = 0; // the first word is still there
        for (int y = 100; y < 260; ++y)
            for (int x = 60; x < covered.left() - 60; ++x)
                ink += qGray(shown.pixel(x, y)) < 128;
        QVERIFY2(ink > 500, qPrintable(QString::number(ink)));

        const QStringList second = popplerText(m_env->path("out/page (2).PDF"));
        QVERIFY(second.size() == 1 && second.first().contains("Plover"));
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 27"), 2);
    }
};

QTEST_MAIN(TstExportPdfTool)
#include "tst_export_pdf_tool.moc"
