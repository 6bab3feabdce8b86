/*
 * Checks that a stored picture whose saved annotation set holds a black redaction box leaves the
 * system with the box painted into its pixels, by each of ten ways out. Before each row, init
 * builds a fresh environment: a fixture database with clerks and a receiver user, the green 80x60
 * PNG stored through a Depot, and the redaction saved against its linked page. handOut drives one
 * path and returns the image as it left, or a null image. The path is a main-window command with a
 * ModalDriver answering its dialogs, the clipboard, a message routed to the receiver, or an
 * external program. The test then judges every pixel: black inside the box, green outside, within
 * a per-row tolerance and with an unjudged band along the box's edges.
 */
#include "all_n_one_dlg.h"
#include "annotation_store.h"
#include "app_context.h"
#include "app_main.h"
#include "checkout_errors_dlg.h"
#include "depot.h"
#include "document_type.h"
#include "folder_pane.h"
#include "importer.h"
#include "mailbox_pane.h"
#include "main_window_fixture.h"
#include "message_sending.h"
#include "modal_driver.h"
#include "pages_pane.h"
#include "print_dialogs.h"
#include "store_file.h"
#include "test_db.h"
#include "test_desktop.h"
#include "test_env.h"
#include "viewer_pane.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace orvo;

namespace {

// Every way a document leaves the system, from the window and from the programs.
enum class Path {
    ProcessFiles,
    EditFiles,
    PrintFiles,
    ExportGraphics,
    CheckOut,
    Clipboard,
    RoutedExport,
    RoutedClipboard,
    // The last two paths run separate programs through run rather than driving the main window.
    ExportTool,
    Publisher,
};

// The green picture every case hands out, and the box its saved set blacks out.
const QSize kPicture(80, 60);
// Covers x 10..39 and y 10..29 of the 80x60 picture, well clear of its borders.
const QRect kBox(10, 10, 30, 20);
const QColor kGreen(Qt::green);

} // namespace

// Lets QTest::addColumn<Path> and QFETCH carry the enum in the data table.
Q_DECLARE_METATYPE(Path)

// An image whose saved set holds a black redaction leaves by every path with the box burnt into its
// pixels: black under the box, the picture as it was around it.
class TstHandOuts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Set before anything reads it; run starts its programs from the system environment, so they
    // find the same resources.
    void initTestCase() { qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES); }

    void init() {
        m_env = std::make_unique<test::TestEnv>();
        DbEngine db("fixture");
        QVERIFY(test::prepareEmbeddedDatabase(*m_env, db));
        QVERIFY(test::addClerks(db, 257));
        QVERIFY(test::World(db).addUser(4, "receiver", "pw", ":0001:"));
        AuditTrail audit;
        const LoggedOnUser user{"admin", 1, ":0001:"};
        const Workspace workspace = Workspace::at(m_env->path("data/orvo"));
        Depot depot(db, audit, user, workspace);
        QImage picture(kPicture, QImage::Format_RGB32);
        picture.fill(kGreen);
        QVERIFY(QDir().mkpath(m_env->path("in")));
        QVERIFY(picture.save(m_env->path("in/scan.png")));
        QVERIFY(test::storeFile(depot, db, m_env->path("in/scan.png"), QString(), 2, "t"));
        // test::count returns the single value the query selects, here the stored page's id.
        m_pageId = test::count(db, "SELECT PAGEID FROM pages WHERE OrvName = 'scan.png'");
        // The annotation set is saved against this linked id, not against PAGEID.
        m_depotId = test::count(db, "SELECT LinkPageID FROM pages WHERE OrvName = 'scan.png'");
        AnnotationMark redaction;
        redaction.type = AnnotationMark::Type::Redaction;
        redaction.rect = kBox;
        // Saved once per row, so every path that reads the annotation set for this page sees the
        // one redaction.
        QVERIFY(AnnotationStore(db, audit, user, workspace).save(m_depotId, {redaction}, "scan.png", false));
        m_out = m_env->path("out");
        QVERIFY(QDir().mkpath(m_out));
    }
    void cleanup() {
        m_main.reset();
        m_ctx.reset();
        m_env.reset();
    }

    void everyPathBurnsTheMarksIn_data() {
        QTest::addColumn<Path>("path");
        QTest::addColumn<int>("tolerance"); // per colour channel: lossy formats and printing
        QTest::addColumn<int>("margin");    // pixels left unjudged along the box's edges
        QTest::addColumn<bool>("leaves");   // false: the path keeps images in, nothing of them leaves
        QTest::newRow("Process Files") << Path::ProcessFiles << 0 << 0 << true;
        QTest::newRow("Edit Files") << Path::EditFiles << 0 << 0 << true;
        // The picture is rendered from a PDF at three pixels per point and scaled back, so colours
        // drift and edges blur by a pixel or two.
        QTest::newRow("Print Files") << Path::PrintFiles << 60 << 2 << true;
        QTest::newRow("Export Graphics") << Path::ExportGraphics << 0 << 0 << true;
        // leaves is false, so the row passes only if handOut returns a null image.
        QTest::newRow("Check Out") << Path::CheckOut << 0 << 0 << false;
        QTest::newRow("Copy") << Path::Clipboard << 0 << 0 << true;
        QTest::newRow("routed message, Export") << Path::RoutedExport << 0 << 0 << true;
        QTest::newRow("routed message, Copy") << Path::RoutedClipboard << 0 << 0 << true;
        QTest::newRow("orvo_export") << Path::ExportTool << 0 << 0 << true;
        // The publisher writes JPEG at quality 90, whose compression shifts colours and smears the
        // box's edges.
        QTest::newRow("orvo_cdpub") << Path::Publisher << 40 << 3 << true;
    }
    void everyPathBurnsTheMarksIn() {
        QFETCH(Path, path);
        QFETCH(int, tolerance);
        QFETCH(int, margin);
        QFETCH(bool, leaves);
        const QImage handedOut = handOut(path);
        // A failed QVERIFY inside handOut returns only from the helper that ran it, so the test
        // stops here instead of judging a stale image.
        QVERIFY(!QTest::currentTestFailed());
        if (!leaves) {
            QVERIFY(handedOut.isNull());
            return;
        }
        QCOMPARE(handedOut.size(), kPicture);
        for (int y = 0; y < handedOut.height(); ++y) {
            for (int x = 0; x < handedOut.width(); ++x) {
                const QPoint at(x, y);
                const QColor pixel = handedOut.pixelColor(at);
                // With margin 2 the black test covers x 12..37, y 12..27, and the green test skips
                // x 8..41, y 8..31; the two-pixel rings between are not judged. With margin 0 both
                // rectangles are kBox, so every pixel is judged.
                if (kBox.adjusted(margin, margin, -margin, -margin).contains(at))
                    QVERIFY2(
                        near(pixel, Qt::black, tolerance),
                        qPrintable(QString("%1,%2 under the box is %3").arg(x).arg(y).arg(pixel.name())));
                else if (!kBox.adjusted(-margin, -margin, margin, margin).contains(at))
                    QVERIFY2(
                        near(pixel, kGreen, tolerance),
                        qPrintable(QString("%1,%2 outside the box is %3").arg(x).arg(y).arg(pixel.name())));
            }
        }
    }

private:
    // Only red, green and blue are compared; alpha is ignored.
    static bool near(const QColor& a, const QColor& b, int tolerance) {
        return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
               qAbs(a.blue() - b.blue()) <= tolerance;
    }

    // Hands the picture out by the path; the copy as it left.
    QImage handOut(Path path) {
        // Queued, so accept runs once control is back in the event loop that a modal dialog's exec
        // runs, not while the dialog is still being set up.
        const auto accept = [](QWidget* w) { QMetaObject::invokeMethod(w, "accept", Qt::QueuedConnection); };
        switch (path) {
        case Path::ProcessFiles: {
            logOnAndOpen("admin", "qolst");
            checkScan();
            test::ModalDriver driver(accept);
            m_main->command("btnProcess")->trigger();
            // A missing file gives a null QImage, which fails the size comparison.
            return QImage(m_ctx->workspace.process + "/scan.TIF");
        }
        case Path::EditFiles: {
            test::TestDesktop desktop("true");
            logOnAndOpen("admin", "qolst");
            showScan();
            m_main->btnEditClick();
            QSqlQuery q = m_ctx->db.query();
            // The path handed out is read back from the audit row with this OpCode; no row gives a
            // null image.
            if (!q.exec("SELECT SourcePath FROM audit_ WHERE OpCode = 24") || !q.next())
                return {};
            return QImage(q.value(0).toString());
        }
        case Path::PrintFiles:
            return printed();
        case Path::ExportGraphics:
            logOnAndOpen("admin", "qolst");
            checkScan();
            return exported("btnExport");
        case Path::Clipboard:
            logOnAndOpen("admin", "qolst");
            showScan();
            // Cleared first, so an image left by an earlier row cannot pass for this copy.
            QGuiApplication::clipboard()->clear();
            if (!m_main->explorer()->Copy1Click())
                return {};
            return QGuiApplication::clipboard()->image();
        case Path::RoutedExport: {
            openRoutedScan();
            return exported("Export1");
        }
        case Path::RoutedClipboard:
            openRoutedScan();
            QGuiApplication::clipboard()->clear();
            if (!m_main->explorer()->Copy1Click())
                return {};
            return QGuiApplication::clipboard()->image();
        case Path::ExportTool:
            // Picks the one stored page by id; the password reaches the program through the
            // environment run sets.
            run(ORVO_EXPORT_PROGRAM, {"--user", "admin", "--page", QString::number(m_pageId), "--to", m_out});
            return QImage(m_out + "/scan.TIF");
        case Path::Publisher: {
            run(ORVO_CDPUB_PROGRAM,
                {"--user", "admin", "--folder", "Drawer/Letters", "--quality", "90", "--to", m_out});
            QStringList pictures;
            // Searches subdirectories too, in either case of extension, since the publisher's
            // layout under m_out is not fixed here.
            for (QDirIterator it(m_out, {"*.jpg", "*.JPG"}, QDir::Files, QDirIterator::Subdirectories);
                 it.hasNext();)
                pictures << it.next();
            // Exactly one picture is expected; none or several yield a null image.
            if (pictures.size() != 1)
                return {};
            return QImage(pictures.first());
        }
        case Path::CheckOut:
            // checkOut does its own checks; the path then falls through to the null image that
            // leaves=false expects.
            checkOut();
            break;
        }
        return {};
    }

    // Exports the queued picture as PNG by the command.
    QImage exported(const char* command) {
        // Only the export dialog is filled in; it is pointed at m_out, set to PNG and sent.
        test::ModalDriver driver([&](QWidget* w) {
            if (w->objectName() == "TExportDlg") {
                w->findChild<QLineEdit*>("edtExportDir")->setText(m_out);
                w->findChild<QRadioButton*>("RadioButton7")->click(); // PNG
                w->findChild<QPushButton*>("btnExport")->click();
            }
        });
        m_main->command(command)->trigger();
        // The export keeps the stored name with an upper-case extension.
        return QImage(m_out + "/scan.PNG");
    }

    // Check-out keeps images in the repository: the picture is named in the report and nothing of it
    // is written.
    void checkOut() {
        logOnAndOpen("admin", "qolst");
        checkScan();
        // Counts error reports so that exactly one is required, not merely any.
        int reports = 0;
        test::ModalDriver driver([&](QWidget* w) {
            if (auto* chooser = qobject_cast<QFileDialog*>(w))
                test::chooseDirectory(chooser, m_out);
            else if (auto* report = qobject_cast<TCheckoutErrorsDlg*>(w)) {
                ++reports;
                QMetaObject::invokeMethod(report, "accept", Qt::QueuedConnection);
            }
        });
        m_main->command("CheckOut2")->trigger();
        QCOMPARE(reports, 1);
        // Hidden files are listed too, so no file of any kind may be written.
        QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Prints the picture into a PDF and gives back the picture's part of the rendered page, at the
    // picture's size.
    QImage printed() {
        logOnAndOpen("admin", "qolst");
        checkScan();
        const QString pdf = m_env->path("printed.pdf");
        test::ModalDriver driver([&](QWidget* w) {
            if (auto* dialog = qobject_cast<TPrinterSetupDlg*>(w)) {
                // Printing into a PDF file lets the page be rendered back and judged.
                dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
                dialog->printer()->setOutputFileName(pdf);
                dialog->accept();
            }
        });
        m_main->command("btnPrint")->trigger();
        QPdfDocument document;
        if (document.load(pdf) != QPdfDocument::Error::None || document.pageCount() != 1)
            return {};
        const QSizeF points = document.pagePointSize(0);
        // The rendering leaves the paper transparent: it is laid on white.
        QImage page((points * 3).toSize(), QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter(&page).drawImage(0, 0, document.render(0, page.size()));
        // The picture is what is not paper.
        QRect drawn;
        // The union of every pixel not near white gives the bounding box of what was printed.
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (!near(page.pixelColor(x, y), Qt::white, 20))
                    drawn |= QRect(x, y, 1, 1);
        // Scaled to exactly 80x60 with the aspect ratio ignored, so pixel positions line up with
        // kBox for the judgement.
        return page.copy(drawn).scaled(kPicture, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    // The admin sends the picture to the receiver, who opens it from the message.
    void openRoutedScan() {
        logOnAndOpen("admin", "qolst");
        {
            // Scoped, so the depot, importer and sending are destroyed before the receiver logs on
            // in place of the admin.
            Depot depot(m_ctx->db, m_ctx->audit, m_ctx->user, m_ctx->workspace);
            Importer importer(depot, m_ctx->workspace, *readDocumentTypeLists(m_ctx->db), 1,
                              attachmentSource(m_ctx->user.name));
            MessageSending sending(mailbox()->mailbox(), importer);
            QSignalSpy finished(&sending, &MessageSending::finished);
            const PageRef page{m_pageId, m_depotId, "scan.png", "png", ":0001:0002:0003:"};
            QCOMPARE(
                sending.start({"receiver", {}, "Scan", ""}, -1, {}, {page}, &m_main->explorer()->rights()),
                RoutingResult::Done);
            // finished may already have been emitted during start; otherwise the send is given up
            // to 30 seconds.
            QVERIFY(!finished.isEmpty() || finished.wait(30000));
        }
        // Replaces m_ctx and m_main with the receiver's session.
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, "receiver", "pw"));
        m_main->command("Routing1")->trigger();
        auto* docs = mailbox()->findChild<QListWidget*>("lbDocs");
        QCOMPARE(docs->count(), 1);
        docs->setCurrentRow(0);
        // Emitted directly, as a click would, so the viewer opens the message's document; a
        // non-empty shownFile confirms it opened.
        Q_EMIT docs->itemClicked(docs->item(0));
        QVERIFY(!m_main->explorer()->viewer()->shownFile().isEmpty());
    }

    // Runs a program on the world's database as the admin, as from a shell.
    void run(const char* program, const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVO_PASSWORD", "qolst");
        p.setProcessEnvironment(env);
        p.start(program, args);
        // Up to two minutes; a non-zero exit or crash fails with the program's error output as the
        // message.
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                 p.readAllStandardError().constData());
    }

    // Null if the explorer holds no mailbox pane.
    TMailboxPane* mailbox() const { return m_main->explorer()->findChild<TMailboxPane*>(); }

    void logOnAndOpen(const QString& name, const QString& password) {
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, name, password));
        m_main->explorer()->folderPane()->selectFolder(2);
        m_main->explorer()->tvDatabaseClick();
        // Waits for the listing to fill before the pages pane is read.
        QVERIFY(test::waitUntilListed(m_main->explorer()));
    }
    void checkScan() {
        QAbstractItemModel* m = m_main->explorer()->pagesPane()->model();
        // The stored scan must be the only row; checking it selects it for commands that act on
        // checked pages.
        QCOMPARE(m->rowCount(), 1);
        m->setData(m->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    }
    // For paths that act on the page shown in the viewer rather than on checked pages.
    void showScan() {
        PagesPane* list = m_main->explorer()->pagesPane();
        list->setCurrentIndex(list->model()->index(0, 0));
        m_main->explorer()->lvDatabaseClick();
    }

    // Held by pointer so each init builds a fresh environment and cleanup can drop it after the
    // window and context.
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<TAppMain> m_main;
    int m_pageId = 0;
    int m_depotId = 0;
    QString m_out;
};

QTEST_MAIN(TstHandOuts)
#include "tst_hand_outs.moc"
