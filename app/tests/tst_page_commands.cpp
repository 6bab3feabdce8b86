#include "all_n_one_dlg.h"
#include "annotation_tools.h"
#include "app_context.h"
#include "app_main.h"
#include "app_settings.h"
#include "audit.h"
#include "depot.h"
#include "desktop_pane.h"
#include "folder_pane.h"
#include "image_page.h"
#include "main_window_fixture.h"
#include "message_catalog.h"
#include "modal_driver.h"
#include "pages_pane.h"
#include "pdf_pages.h"
#include "print_dialogs.h"
#include "properties_dlg.h"
#include "schema.h"
#include "startup.h"
#include "status_line.h"
#include "store_file.h"
#include "test_db.h"
#include "test_desktop.h"
#include "test_env.h"
#include "test_files.h"
#include "viewer_pane.h"
#include "zip_archive.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

using namespace orvo;

// Delete Pages, Process Files, deleting a folder with pages, and the desktop view's files and archives.
class TstPageCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES); }

    void init() {
        m_env = std::make_unique<test::TestEnv>();
        AppSettings settings;
        settings.ConfDelF = 0;
        DbEngine db("fixture");
        QVERIFY(test::prepareEmbeddedDatabase(*m_env, db, settings));
        // Clerks may view, delete and process pages and delete folders; Viewers may only look.
        const int clerks = (1 << 0) | (1 << 2) | (1 << 8) | (1 << 11) | (1 << 12);
        QVERIFY(test::addClerks(db, clerks));
        QSqlQuery q = db.query();
        AuditTrail audit;
        const LoggedOnUser user{"admin", 1, ":0001:"};
        const Workspace ws = Workspace::at(m_env->path("data/orvo"));
        Depot depot(db, audit, user, ws);
        QDir().mkpath(m_env->path("in"));
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            QVERIFY(test::storeFile(depot, db, m_env->file(QStringLiteral("in/") + name, name), QString(), 2,
                                    "t"));
        QVERIFY(q.exec(
            "UPDATE pages SET SECURITY = ':0001:0003:' WHERE OrvName = 'b.txt'")); // clerks may only view it
    }

    void cleanup() {
        m_main.reset();
        m_ctx.reset();
        m_env.reset();
    }

    void deletePagesLeavesTheRefusedOneAndNamesIt() {
        logOnAndOpen("clerk", "pw");
        checkAll();
        m_main->command("btnDelete")->trigger();
        QCOMPARE(names(), QStringList{"b.txt"});
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages"), 1);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM doc_depot"),
                 1); // the last reference took its document along
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM history"), 1);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 8"), 2);
        const QString alert = m_ctx->workspace.root + "/orvo_alrt.htm";
        QCOMPARE(m_main->explorer()->viewer()->shownFile(), alert);
        QFile f(alert);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray page = f.readAll();
        QVERIFY(page.contains("b.txt"));
        QVERIFY(page.contains(GetResString(46).toUtf8()));
    }

    void nothingCheckedShowsTheHelpPage() {
        logOnAndOpen("clerk", "pw");
        m_main->command("btnDelete")->trigger();
        QCOMPARE(m_main->explorer()->viewer()->shownFile(), m_ctx->workspace.root + "/orvo_hlp.htm");
        QCOMPARE(names().size(), 3);
    }

    // Print Files: the checked pages the user may print, each copy audited; a refused page named.
    void printFilesPrintsTheCheckedPages() {
        logOnAndOpen("clerk", "pw"); // clerks may not print
        checkAll();
        test::ModalDriver refused;
        m_main->command("btnPrint")->trigger();
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 13"), 0);
        cleanup();
        init();
        logOnAndOpen("admin", "qolst");
        checkAll();
        const QString pdf = m_env->path("printed.pdf");
        test::ModalDriver driver([&](QWidget* w) {
            if (auto* dialog = qobject_cast<TPrinterSetupDlg*>(w)) {
                dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
                dialog->printer()->setOutputFileName(pdf);
                dialog->findChild<QSpinBox*>("edtCopies")->setValue(2);
                dialog->accept();
            }
        });
        m_main->command("btnPrint")->trigger();
        QTRY_COMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 13"),
                     6); // three pages, two copies
        QPdfDocument printed;
        QCOMPARE(printed.load(pdf), QPdfDocument::Error::None);
        QCOMPARE(printed.pageCount(), 6);
    }

    // Marks on a picture of the repository: drawn, saved as a new set (audited), loaded again next
    // time, and burnt into the copy Process Files hands out; users without the right see no button.
    void annotationsAreSavedLoadedAndHandedOut() {
        addPicture();
        logOnAndOpen("admin", "qolst");
        selectPage("scan.png");
        m_main->explorer()->lvDatabaseClick();
        ImagePage* page = m_main->explorer()->viewer()->imagePage();
        QTRY_VERIFY(!page->decoding());
        AnnotationTools* tools = page->annotations();
        QVERIFY(tools->button()->isVisibleTo(m_main.get()));
        AnnotationMark box;
        box.type = AnnotationMark::Type::Rectangle;
        box.rect = QRectF(5, 5, 10, 10);
        box.fill = Qt::red;
        box.penWidth = 0;
        tools->layer()->set()->add(box);
        tools->menu()->findChild<QAction*>("ViewMode1")->trigger(); // edit mode: Save is offered
        tools->menu()->findChild<QAction*>("Save1")->trigger();
        // The first, empty set came with the import, unaudited; the save adds the second.
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM history WHERE TYPE_ = 'SAF'"), 2);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 15"), 1);

        selectPage("a.txt");
        m_main->explorer()->lvDatabaseClick();
        selectPage("scan.png");
        m_main->explorer()->lvDatabaseClick();
        QCOMPARE(tools->layer()->set()->marks(), QList<AnnotationMark>{box});

        checkOnly("scan.png");
        test::ModalDriver driver(
            [](QWidget* w) { QMetaObject::invokeMethod(w, "accept", Qt::QueuedConnection); });
        m_main->command("btnProcess")->trigger();
        const QImage handedOut(m_ctx->workspace.process + "/scan.TIF");
        QCOMPARE(handedOut.pixelColor(10, 10), QColor(Qt::red));
        QCOMPARE(handedOut.pixelColor(30, 20), QColor(Qt::green));

        cleanup();
        init();
        addPicture();
        logOnAndOpen("clerk", "pw"); // clerks may not change marks
        selectPage("scan.png");
        m_main->explorer()->lvDatabaseClick();
        QVERIFY(
            !m_main->explorer()->viewer()->imagePage()->annotations()->button()->isVisibleTo(m_main.get()));
    }

    // The properties dialog follows the folder and the pages opened without blocking the window;
    // a group's names are numbered in list order; a date that is no date writes nothing.
    void propertiesFollowTheSelection() {
        logOnAndOpen("admin", "qolst");
        m_main->command("Properties1")->trigger();
        TPropDlg* props = m_main->explorer()->propertiesDialog();
        QVERIFY(props->isVisible() && !props->isModal());
        QVERIFY(!m_main->command("Properties1")->isEnabled());
        m_main->explorer()->forgetCurrent();
        m_main->explorer()->tvDatabaseClick();
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        QCOMPARE(props->shown(), TPropDlg::Shown::Folder);
        QCOMPARE(props->findChild<QLineEdit*>("edtfName")->text(), QString("Letters"));

        selectPage("b.txt");
        m_main->explorer()->lvDatabaseClick();
        QCOMPARE(props->shown(), TPropDlg::Shown::Page);
        QCOMPARE(props->findChild<QLineEdit*>("edtpName")->text(), QString("b.txt"));
        props->findChild<QLineEdit*>("edtpDate")->setText("no date");
        test::ModalDriver box;
        props->btnApplyClick();
        QCOMPARE(box.messages.size(), 1);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages WHERE UserDate1 IS NULL"),
                 0); // nothing written

        PagesPane* list = m_main->explorer()->pagesPane();
        list->selectAll();
        m_main->explorer()->lvDatabaseClick();
        QCOMPARE(props->shown(), TPropDlg::Shown::Group);
        props->findChild<QCheckBox*>("cbgName")->setChecked(true);
        props->findChild<QLineEdit*>("edtgName")->setText("Invoice-");
        props->findChild<QLineEdit*>("edtgStart")->setText("0008");
        props->findChild<QLineEdit*>("edtgInc")->setText("2");
        props->btnOkClick();
        QVERIFY(test::waitUntilListed(m_main->explorer())); // the new names are listed afresh
        QCOMPARE(names(), (QStringList{"Invoice-0008", "Invoice-0010", "Invoice-0012"}));
        QVERIFY(!props->isVisible());
        QVERIFY(m_main->command("Properties1")->isEnabled());
    }

    // Empty texts show as empty fields however they are stored ("_", or the words a new folder
    // is written with), and a field left as shown keeps what was stored; a text typed is written.
    void propertiesShowStandInsEmpty() {
        logOnAndOpen("admin", "qolst");
        QVERIFY(m_ctx->db.query().exec(
            "UPDATE folders SET Description = 'Description', Keywords = 'Keywords' WHERE ID = 2"));
        m_main->command("Properties1")->trigger();
        TPropDlg* props = m_main->explorer()->propertiesDialog();
        m_main->explorer()->forgetCurrent();
        m_main->explorer()->tvDatabaseClick();
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        QCOMPARE(props->shown(), TPropDlg::Shown::Folder);
        QCOMPARE(props->findChild<QLineEdit*>("edtfDescription")->text(), QString());
        QCOMPARE(props->findChild<QPlainTextEdit*>("edtfKeywords")->toPlainText(), QString());
        props->findChild<QLineEdit*>("edtfName")->setText("Letters 2");
        props->btnApplyClick();
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM folders WHERE ID = 2 AND OrvName = 'Letters 2' "
                                        "AND Description = 'Description' AND Keywords = 'Keywords'"),
                 1);

        selectPage("b.txt");
        m_main->explorer()->lvDatabaseClick();
        QCOMPARE(props->shown(), TPropDlg::Shown::Page);
        QCOMPARE(props->findChild<QLineEdit*>("edtpDescription")->text(), QString());
        QCOMPARE(props->findChild<QPlainTextEdit*>("edtpKeywords")->toPlainText(), QString());
        props->findChild<QLineEdit*>("edtpDescription")->setText("Signed");
        props->btnApplyClick();
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages WHERE OrvName = 'b.txt' "
                                        "AND Description = 'Signed' AND Keywords = '_'"),
                 1);
    }

    // A name longer than its column cannot be typed, a keywords text or a numbered name that would
    // not fit is refused with the reason, and a save the database refuses says the database's
    // reason: nothing is cut or lost without a word, and the dialog stays open.
    void propertiesRefuseWhatDoesNotFitAndSayWhy() {
        logOnAndOpen("admin", "qolst");
        m_main->command("Properties1")->trigger();
        TPropDlg* props = m_main->explorer()->propertiesDialog();
        selectPage("b.txt");
        m_main->explorer()->lvDatabaseClick();
        auto* name = props->findChild<QLineEdit*>("edtpName");
        QCOMPARE(name->maxLength(), 64);
        QVERIFY(name->toolTip().contains("64"));
        auto* keywords = props->findChild<QPlainTextEdit*>("edtpKeywords");
        QVERIFY(keywords->toolTip().contains("255"));
        keywords->setPlainText(QString(300, 'k'));
        {
            test::ModalDriver box;
            props->btnOkClick();
            QCOMPARE(box.messages.size(), 1);
            QVERIFY2(box.messages.first().contains("255"), qPrintable(box.messages.first()));
        }
        QVERIFY(props->isVisible());
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages WHERE LENGTH(Keywords) > 200"), 0);

        PagesPane* list = m_main->explorer()->pagesPane();
        list->selectAll();
        m_main->explorer()->lvDatabaseClick();
        props->findChild<QCheckBox*>("cbgName")->setChecked(true);
        props->findChild<QLineEdit*>("edtgName")->setText(QString(61, 'n')); // 65 with the number
        {
            test::ModalDriver box;
            props->btnApplyClick();
            QCOMPARE(box.messages.size(), 1);
            QVERIFY2(box.messages.first().contains("64"), qPrintable(box.messages.first()));
        }
        QCOMPARE(names(), (QStringList{"a.txt", "b.txt", "c.txt"}));

        {
            DbEngine db("elsewhere");
            QVERIFY(db.open("ORVO_ORACLE", "", "", "", nullptr));
            QVERIFY(db.query().exec("CREATE TRIGGER frozen BEFORE UPDATE ON pages BEGIN "
                                    "SELECT RAISE(ABORT, 'pages are frozen'); END"));
        }
        selectPage("b.txt");
        m_main->explorer()->lvDatabaseClick();
        name->setText("Other");
        keywords->setPlainText("short");
        {
            test::ModalDriver box;
            props->btnApplyClick();
            QCOMPARE(box.messages.size(), 1);
            QVERIFY2(box.messages.first().contains("pages are frozen"), qPrintable(box.messages.first()));
        }
        QCOMPARE(names(), (QStringList{"a.txt", "b.txt", "c.txt"}));
    }

    // Export Graphics: pictures written in the chosen format, one audit record each.
    void exportGraphicsWritesThePictures() {
        addPicture();
        logOnAndOpen("admin", "qolst");
        checkOnly("scan.png");
        const QString out = m_env->path("exported");
        test::ModalDriver driver([&](QWidget* w) {
            if (w->objectName() == "TExportDlg") {
                w->findChild<QLineEdit*>("edtExportDir")->setText(out);
                w->findChild<QRadioButton*>("RadioButton7")->click(); // PNG
                w->findChild<QPushButton*>("btnExport")->click();
            }
        });
        m_main->command("btnExport")->trigger();
        QCOMPARE(QImage(out + "/scan.PNG").size(), QSize(40, 30));
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 27"), 1);
    }

    // Export as PDF: each checked document as one PDF, the picture through OCR and the text through
    // LibreOffice, one audit record each, and no message.
    void exportAsPdfWritesOnePdfEach() {
        addPicture();
        logOnAndOpen("admin", "qolst");
        checkOnly("scan.png");
        QAbstractItemModel* m = m_main->explorer()->pagesPane()->model();
        m->setData(m->index(rowOf("a.txt"), 0), Qt::Checked, Qt::CheckStateRole);
        const QString out = m_env->path("pdfs");
        test::ModalDriver driver([&](QWidget* w) {
            if (w->objectName() == "TExportDlg") {
                w->findChild<QLineEdit*>("edtExportDir")->setText(out);
                w->findChild<QRadioButton*>("RadioButton10")->click(); // PDF
                w->findChild<QPushButton*>("btnExport")->click();
            }
        });
        m_main->command("btnExport")->trigger();
        QVERIFY2(driver.messages.isEmpty(), qPrintable(driver.messages.join('\n')));
        QCOMPARE(QDir(out).entryList(QDir::Files), (QStringList{"a.PDF", "scan.PDF"}));
        for (const QString& name : {QString("a.PDF"), QString("scan.PDF")}) {
            imaging::PdfPageSource pdf;
            QVERIFY2(pdf.open(out + "/" + name, nullptr), qPrintable(name));
            QCOMPARE(pdf.count(), 1);
        }
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 27"), 2);
    }

    void processFilesHandsOutCopies() {
        logOnAndOpen("admin", "qolst");
        checkAll();
        QFile stale(m_ctx->workspace.process + "/old.txt");
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        test::ModalDriver driver(
            [](QWidget* w) { QMetaObject::invokeMethod(w, "accept", Qt::QueuedConnection); });
        m_main->command("btnProcess")->trigger();
        QCOMPARE(QDir(m_ctx->workspace.process).entryList(QDir::Files),
                 QStringList({"a.txt", "b.txt", "c.txt"}));
        QCOMPARE(test::readFile(m_ctx->workspace.process + "/c.txt"), QByteArray("c.txt"));
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 22"), 3);
    }

    // Two pages whose documents share a file name are both handed out, the second under a numbered name.
    void processFilesKeepsPagesThatShareAName() {
        {
            DbEngine db("fixture");
            QVERIFY(db.open("ORVO_ORACLE", "", "", "", nullptr));
            AuditTrail audit;
            const LoggedOnUser user{"admin", 1, ":0001:"};
            const Workspace workspace = Workspace::at(m_env->path("data/orvo"));
            Depot depot(db, audit, user, workspace);
            QDir().mkpath(m_env->path("other"));
            QVERIFY(test::storeFile(depot, db, m_env->file("other/a.txt", "other a"), QString(), 2, "t"));
        }
        logOnAndOpen("admin", "qolst");
        checkAll();
        test::ModalDriver driver(
            [](QWidget* w) { QMetaObject::invokeMethod(w, "accept", Qt::QueuedConnection); });
        m_main->command("btnProcess")->trigger();
        const QString out = m_ctx->workspace.process;
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList({"a (2).txt", "a.txt", "b.txt", "c.txt"}));
        QCOMPARE(QSet<QByteArray>({test::readFile(out + "/a.txt"), test::readFile(out + "/a (2).txt")}),
                 QSet<QByteArray>({"a.txt", "other a"}));
    }

    // Process Files empties only the working copies the program made: the page list's thumbnails,
    // the document on screen, a conversion still running and whatever else lies in Temp stay.
    // At exit the program's own working directory goes, and nothing else in Temp: the working
    // copies of another program on the same data root stay.
    void temporaryFilesAreCleanedAtProcessFilesAndAtExit() {
        logOnAndOpen("admin", "qolst");
        const QString temp = m_ctx->workspace.temp;
        QVERIFY(QDir().mkpath(temp + "/D000000000777") && QDir().mkpath(temp + "/OfficePdf/job-abc") &&
                QDir().mkpath(temp + "/Mine"));
        const QStringList ours{"D000000000777/old.txt", "OfficePdf/old-1.pdf", "ORVOTga.tga",
                               "D000000000777.ZIP"};
        const QStringList thumbs{"I000000000777_t.BMP"};
        const QStringList users{"notes.txt", "Mine/keep.txt", "BUNDLE.ZIP", "D12.ZIP", "I1_t.BMP"};
        for (const QString& name : ours + thumbs + users + QStringList{"OfficePdf/job-abc/part"})
            QVERIFY(QFile(temp + '/' + name).open(QIODevice::WriteOnly));
        PagesPane* list = m_main->explorer()->pagesPane();
        list->setCurrentIndex(list->model()->index(1, 0)); // b.txt on screen
        m_main->explorer()->lvDatabaseClick();
        const QString shown = m_main->explorer()->shownFile();
        QVERIFY(QFile::exists(shown));
        list->model()->setData(list->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        test::ModalDriver driver(
            [](QWidget* w) { QMetaObject::invokeMethod(w, "accept", Qt::QueuedConnection); });
        m_main->command("btnProcess")->trigger();
        QCOMPARE(QDir(m_ctx->workspace.process).entryList(QDir::Files), QStringList{"a.txt"});
        for (const QString& name : ours)
            QVERIFY2(!QFile::exists(temp + '/' + name), qPrintable(name));
        for (const QString& name : thumbs + users + QStringList{"OfficePdf/job-abc/part"})
            QVERIFY2(QFile::exists(temp + '/' + name), qPrintable(name));
        QVERIFY(QFile::exists(shown));

        const QString shared = Workspace::at(m_ctx->workspace.root).temp;
        QCOMPARE(QFileInfo(temp).path(), shared);
        QVERIFY(QDir().mkpath(shared + "/D000000000777"));
        const QStringList another{"D000000000777/old.txt", "I000000000777_t.BMP", "notes.txt"};
        for (const QString& name : another)
            QVERIFY(QFile(shared + '/' + name).open(QIODevice::WriteOnly));
        m_main.reset();
        QVERIFY(!QFileInfo::exists(temp));
        for (const QString& name : another)
            QVERIFY2(QFile::exists(shared + '/' + name), qPrintable(name));
    }

    // The copy Edit Files hands to the desktop's editor outlives the window while the editor
    // holds it open, and goes at a later start once it is closed.
    void editFilesCopyOutlivesTheWindowWhileOpen() {
        test::TestDesktop desktop("true");
        logOnAndOpen("admin", "qolst");
        selectPage("a.txt");
        m_main->explorer()->lvDatabaseClick();
        m_main->btnEditClick();
        QSqlQuery q = m_ctx->db.query();
        QVERIFY(q.exec("SELECT SourcePath FROM audit_ WHERE OpCode = 24") && q.next());
        const QString copy = q.value(0).toString();
        QCOMPARE(test::readFile(copy), QByteArray("a.txt"));
        QVERIFY(!copy.startsWith(m_ctx->workspace.temp + '/'));
        QFile editor(copy);
        QVERIFY(editor.open(QIODevice::ReadOnly));
        m_main.reset();
        QVERIFY(QFile::exists(copy));
        logOnAndOpen("admin", "qolst");
        QVERIFY(QFile::exists(copy));
        editor.close();
        m_main.reset();
        logOnAndOpen("admin", "qolst");
        QVERIFY(!QFileInfo::exists(QFileInfo(copy).path()));
    }

    // The desktop's opener tells only when it ends whether an application took the copy; when none
    // could, the status line says so.
    void editFilesSaysWhenNoApplicationOpensTheFile() {
        test::TestDesktop desktop("false");
        logOnAndOpen("admin", "qolst");
        selectPage("a.txt");
        m_main->explorer()->lvDatabaseClick();
        m_main->btnEditClick();
        QTRY_COMPARE_WITH_TIMEOUT(m_main->statusLine()->panelText(5), GetResString(220) + " a.txt", 20000);
        QCOMPARE(m_main->statusLine()->indicator(), Indicator::Red);
    }

    // Clerks lack the open right: neither the menu, the toolbar nor the viewer's own "Edit Files"
    // button opens the page or writes its audit record.
    // On the Desktop page the selection commands work on the file list.
    void selectionCommandsWorkOnTheDesktopFiles() {
        logOnAndOpen("admin", "qolst");
        QDir().mkpath(m_env->path("disk"));
        for (const char* name : {"disk/one.txt", "disk/two.txt", "disk/three.txt"})
            m_env->file(name, name);
        m_main->command("btnExplorer")->trigger();
        DesktopPane* desk = m_main->explorer()->desktopPane();
        desk->setCurrentDirectory(m_env->path("disk"));
        QListView* files = desk->fileList();
        QTRY_COMPARE(files->model()->rowCount(files->rootIndex()), 3);
        m_main->command("SelectAll1")->trigger();
        QCOMPARE(m_main->explorer()->desktopSelection().size(), 3);
        QCOMPARE(m_main->statusLine()->panelText(3), "3 " + GetResString(20));
        m_main->command("InvertSelection1")->trigger();
        QVERIFY(m_main->explorer()->desktopSelection().isEmpty());
        QCOMPARE(m_main->statusLine()->panelText(3), "0 " + GetResString(20));
        files->selectionModel()->select(files->model()->index(0, 0, files->rootIndex()),
                                        QItemSelectionModel::Select);
        m_main->command("InvertSelection1")->trigger();
        QCOMPARE(m_main->explorer()->desktopSelection().size(), 2);
        QCOMPARE(m_main->statusLine()->panelText(3), "2 " + GetResString(20));
        m_main->command("DeselectAll1")->trigger();
        QVERIFY(m_main->explorer()->desktopSelection().isEmpty());
    }

    // A document left half-stored long ago by a crashed workstation is cleared away at logon; one
    // stored a moment ago (another workstation may be completing it) stays.
    void logonClearsAwayOldOrphans() {
        {
            DbEngine db("fixture");
            QVERIFY(db.open("ORVO_ORACLE", "", "", "", nullptr));
            QSqlQuery q = db.query();
            QVERIFY(q.prepare("INSERT INTO doc_depot (DD_PAGEID, REF_COUNT, DATE_TIME) VALUES (?, 1, ?)"));
            for (const auto& [id, age] : {std::pair{900, 3 * 24 * 3600}, std::pair{902, 60}}) {
                q.addBindValue(id);
                q.addBindValue(QDateTime::currentDateTime().addSecs(-age));
                QVERIFY(q.exec());
            }
        }
        logOnAndOpen("admin", "qolst");
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM doc_depot WHERE DD_PAGEID = 900"), 0);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM doc_depot WHERE DD_PAGEID = 902"), 1);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM doc_depot"), 4);
    }

    // A document whose content cannot be fetched is not shown, and the page says what failed.
    void pageWhoseContentIsGoneSaysWhy() {
        logOnAndOpen("admin", "qolst");
        QVERIFY(m_ctx->db.query().exec("DELETE FROM history")); // the three text documents' content
        PagesPane* list = m_main->explorer()->pagesPane();
        list->setCurrentIndex(list->model()->index(0, 0));
        m_main->explorer()->lvDatabaseClick();
        ViewerPane* viewer = m_main->explorer()->viewer();
        QCOMPARE(QString(pageObjectName(viewer->currentPage())), QString("TabUnknown"));
        const QString problem = viewer->findChild<QLabel*>("lblNotShown")->text();
        QVERIFY2(problem.startsWith("a.txt cannot be shown: ") && problem.contains("no stored content"),
                 qPrintable(problem));
        QCOMPARE(m_main->statusLine()->panelText(5), GetResString(3));
    }

    void pluginsHearOfOpenedFoldersAndDocuments() {
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, "admin", "qolst"));
        QSignalSpy events(m_main->explorer(), &TAllNOneDlg::pluginEvent);
        m_main->explorer()->folderPane()->selectFolder(2);
        m_main->explorer()->tvDatabaseClick();
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        selectPage("a.txt");
        m_main->explorer()->lvDatabaseClick();
        // A document whose content is gone is not opened.
        QVERIFY(m_ctx->db.query().exec("DELETE FROM history"));
        selectPage("b.txt");
        m_main->explorer()->lvDatabaseClick();
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.at(0).at(0).toInt(), 4002);
        QCOMPARE(events.at(1).at(0).toInt(), 4004);
    }

    void editFilesNeedsTheOpenRightOnEveryPath() {
        logOnAndOpen("clerk", "pw");
        PagesPane* list = m_main->explorer()->pagesPane();
        list->setCurrentIndex(list->model()->index(0, 0));
        m_main->explorer()->lvDatabaseClick();
        QVERIFY(!m_main->command("btnEdit")->isEnabled());
        QVERIFY(!m_main->command("Open1")->isEnabled());
        Q_EMIT m_main->explorer()->viewer()->editFilesRequested();
        m_main->btnEditClick();
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 24"), 0);
        QCOMPARE(m_main->statusLine()->panelText(5), GetResString(44) + " a.txt");
        QCOMPARE(m_main->statusLine()->indicator(), Indicator::Red);
    }

    void folderWithPagesIsDeletedWithThemOnlyWhenAllMayGo() {
        logOnAndOpen("clerk", "pw");
        FolderPane* tree = m_main->explorer()->folderPane();
        m_main->command("sbt3")->trigger();                 // Letters, open and selected
        QVERIFY(test::waitUntilListed(m_main->explorer())); // its pages go once listed
        QVERIFY(tree->findFolder(2).isValid());             // b.txt may not be deleted by clerks
        QCOMPARE(m_main->statusLine()->panelText(5), GetResString(56));
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages"),
                 3); // the folder cannot go, so nothing went
        cleanup();
        init();
        logOnAndOpen("admin", "qolst");
        m_main->command("sbt3")->trigger();
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        QVERIFY(!m_main->explorer()->folderPane()->findFolder(2).isValid());
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages"), 0);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM doc_depot"), 0);
        QCOMPARE(m_main->windowTitle(), QString("Orvo")); // not the deleted folder's path
    }

    // A folder with a sub-folder, shown or hidden from the user, keeps its pages: nothing is
    // deleted when the folder itself cannot go.
    void folderWithSubFoldersKeepsItsPages_data() {
        QTest::addColumn<QString>("security");
        QTest::newRow("shown") << ":0001:";
        QTest::newRow("hidden") << ":0009:";
    }
    void folderWithSubFoldersKeepsItsPages() {
        QFETCH(QString, security);
        {
            DbEngine db("fixture");
            QVERIFY(db.open("ORVO_ORACLE", "", "", "", nullptr));
            QVERIFY(test::World(db).addFolder(3, 2, "Sub", security));
        }
        logOnAndOpen("admin", "qolst");
        m_main->command("sbt3")->trigger();
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        QVERIFY(m_main->explorer()->folderPane()->findFolder(2).isValid());
        QCOMPARE(m_main->statusLine()->panelText(5), GetResString(56));
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages"), 3);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 8"), 0);
    }

    void desktopViewFilesAndArchives() {
        logOnAndOpen("admin", "qolst");
        QDir().mkpath(m_env->path("disk"));
        m_env->file("disk/notes.txt", "notes");
        m_env->file("disk/photo.txt", "photo");
        QVERIFY(zip::packFile(m_env->path("disk/notes.txt"), m_env->path("disk/bundle.zip")));
        m_main->command("btnExplorer")->trigger();
        DesktopPane* desk = m_main->explorer()->desktopPane();
        desk->setCurrentDirectory(m_env->path("disk"));
        QListView* files = desk->fileList();
        QTRY_COMPARE(files->model()->rowCount(files->rootIndex()), 3);

        m_main->explorer()->PTxShList1Click(m_env->path("disk/bundle.zip"));
        QVERIFY(QFile::exists(m_ctx->workspace.zipFiles1 + "/notes.txt"));
        QVERIFY(!m_main->command("btnArchive")->isEnabled());
        m_main->explorer()->PTxShList1Click(m_env->path("disk/notes.txt"));
        QVERIFY(!QFile::exists(m_ctx->workspace.zipFiles1 + "/notes.txt")); // a plain file empties the panel

        // The toolbar's hidden "Unzip Archive" unpacks the selected archive the same way.
        CleanDir(m_ctx->workspace.zipFiles1);
        const QModelIndexList bundle = files->model()->match(files->model()->index(0, 0), Qt::DisplayRole,
                                                             "bundle.zip", 1, Qt::MatchExactly);
        QCOMPARE(bundle.size(), 1);
        files->selectionModel()->select(bundle.first(),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QMetaObject::invokeMethod(m_main.get(), "btnUnzipClick");
        QVERIFY(QFile::exists(m_ctx->workspace.zipFiles1 + "/notes.txt"));
        files->clearSelection();

        m_env->file("disk/broken.zip", "not an archive");
        m_main->explorer()->PTxShList1Click(m_env->path("disk/broken.zip"));
        QCOMPARE(m_main->statusLine()->panelText(5), GetResString(58));

        QTRY_COMPARE(files->model()->rowCount(files->rootIndex()), 4);
        files->selectAll();
        m_main->FillProcessFiles(-1);
        QCOMPARE(m_main->processQueue().files.size(), 4);
        const QVector<PageRef> queued = m_main->processQueue().pages;
        QVERIFY(std::any_of(queued.begin(), queued.end(),
                            [](const PageRef& p) { return p.pageId == 0 && p.name == "photo.txt"; }));
        QVERIFY(m_main->processQueue().refused.isEmpty());
    }

    // Files inside an archive take the light viewer: no status texts, and a type it cannot show
    // gives the empty page instead of keeping the page before.
    void zipEntriesUseTheLightViewer() {
        logOnAndOpen("admin", "qolst");
        m_main->command("btnExplorer")->trigger();
        const QString zipDir = m_ctx->workspace.zipFiles1;
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(zipDir + "/scan.png"));
        QDir().mkpath(m_env->path("disk"));
        m_env->file("disk/notes.txt", "notes");
        QFile::copy(m_env->path("disk/notes.txt"), zipDir + "/notes.txt");
        QFile::copy(m_env->path("disk/notes.txt"), zipDir + "/data.xyz");
        ViewerPane* viewer = m_main->explorer()->viewer();
        DesktopPane* desk = m_main->explorer()->desktopPane();
        m_main->statusLine()->setPanelText(5, QString());

        Q_EMIT desk->zipEntryClicked(zipDir + "/scan.png");
        QCOMPARE(QString(pageObjectName(viewer->currentPage())), QString("TabViewer"));
        QVERIFY(m_main->statusLine()->panelText(0).isEmpty());
        QVERIFY(m_main->statusLine()->panelText(5).isEmpty());
        Q_EMIT desk->zipEntryClicked(zipDir + "/notes.txt");
        QCOMPARE(QString(pageObjectName(viewer->currentPage())), QString("TabText"));
        Q_EMIT desk->zipEntryClicked(zipDir + "/data.xyz");
        QCOMPARE(QString(pageObjectName(viewer->currentPage())), QString("TabUnknown"));
    }

    // Copying works on the highlighted entries, deleting on the checked ones.
    void copyTakesTheHighlightedPagesDeleteTheChecked() {
        logOnAndOpen("admin", "qolst");
        PagesPane* list = m_main->explorer()->pagesPane();
        for (const char* name : {"a.txt", "b.txt"})
            list->selectionModel()->select(list->model()->index(rowOf(name), 0), QItemSelectionModel::Select);
        checkOnly("a.txt");
        Q_EMIT m_main->explorer()->folderPane()->pagesDropped(1);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages WHERE FolderID = 1"), 2);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM doc_depot WHERE REF_COUNT = 2"), 2);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM audit_ WHERE OpCode IN (11, 12)"), 4);
        QCOMPARE(names(), (QStringList{"a.txt", "b.txt", "c.txt"})); // the list is not refreshed

        m_main->command("btnDelete")->trigger();
        QCOMPARE(names(), (QStringList{"b.txt", "c.txt"}));
        // The copy keeps the document, now with one reference, and still opens.
        QCOMPARE(test::count(m_ctx->db,
                             "SELECT d.REF_COUNT FROM doc_depot d JOIN pages p ON p.LinkPageID = d.DD_PAGEID "
                             "WHERE p.FolderID = 1 AND p.OrvName = 'a.txt'"),
                 1);
        FolderPane* tree = m_main->explorer()->folderPane();
        tree->selectFolder(1);
        m_main->explorer()->tvDatabaseClick();
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        selectPage("a.txt");
        m_main->explorer()->lvDatabaseClick();
        QCOMPARE(test::readFile(m_main->explorer()->viewer()->shownFile()), QByteArray("a.txt"));
    }

    void copyPutsTheShownPictureOnTheClipboard() {
        addPicture();
        logOnAndOpen("admin", "qolst");
        QGuiApplication::clipboard()->clear();
        QVERIFY(!m_main->explorer()->Copy1Click()); // nothing shown yet
        selectPage("scan.png");
        m_main->explorer()->lvDatabaseClick();
        QVERIFY(m_main->explorer()->Copy1Click());
        const QImage copied = QGuiApplication::clipboard()->image();
        QCOMPARE(copied.size(), QSize(40, 30));
        QCOMPARE(copied.pixelColor(20, 15), QColor(Qt::green));

        // A text document is no picture.
        QGuiApplication::clipboard()->clear();
        selectPage("a.txt");
        m_main->explorer()->lvDatabaseClick();
        QVERIFY(!m_main->explorer()->Copy1Click());
        QVERIFY(QGuiApplication::clipboard()->image().isNull());
    }

    void ctrlCCopiesThePictureThoughItsItemIsHidden() {
        addPicture();
        logOnAndOpen("admin", "qolst");
        selectPage("scan.png");
        m_main->explorer()->lvDatabaseClick();
        QGuiApplication::clipboard()->clear();
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        QTest::keyClick(m_main.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(40, 30));
    }

    void copyOntoTheListedFolderShowsHelp() {
        logOnAndOpen("admin", "qolst");
        selectPage("a.txt");
        Q_EMIT m_main->explorer()->folderPane()->pagesDropped(2);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages"), 3);
        QCOMPARE(m_main->explorer()->viewer()->shownFile(), m_ctx->workspace.root + "/orvo_hlp.htm");
    }

    void dragsFollowTheRights_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("admin") << "admin"
                               << "qolst" << true;
        QTest::newRow("clerk") << "clerk"
                               << "pw" << false; // neither the copy nor the move right
    }
    void dragsFollowTheRights() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, allowed);
        logOnAndOpen(user, password);
        QCOMPARE(m_main->explorer()->pagesPane()->dragEnabled(), allowed);
        QCOMPARE(m_main->explorer()->folderPane()->dragEnabled(), allowed);
    }

    void renamingAPageInPlace() {
        logOnAndOpen("admin", "qolst");
        QAbstractItemModel* m = m_main->explorer()->pagesPane()->model();
        m->setData(m->index(rowOf("a.txt"), 0), "Invoice");
        QCOMPARE(names(), (QStringList{"Invoice", "b.txt", "c.txt"}));
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages WHERE OrvName = 'Invoice'"), 1);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM doc_depot WHERE FILE_NAME = 'a.txt'"), 1);
        QCOMPARE(test::count(m_ctx->db,
                             "SELECT COUNT(*) FROM audit_ WHERE OpCode = 14 AND ObjectName = 'a.txt' AND "
                             "ObjectNewName = 'Invoice'"),
                 1);
        // A name longer than the column keeps the caption, and the status line says why.
        m->setData(m->index(rowOf("c.txt"), 0), QString(65, 'x'));
        QCOMPARE(names(), (QStringList{"Invoice", "b.txt", "c.txt"}));
        QVERIFY2(m_main->statusLine()->panelText(5).contains("64"),
                 qPrintable(m_main->statusLine()->panelText(5)));
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages WHERE OrvName = 'c.txt'"), 1);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 14"), 1);
    }

    // A page another workstation deleted meanwhile is not refused by the command that finds it
    // gone: it leaves the list, and the status line says it no longer exists.
    void aPageDeletedMeanwhileLeavesTheList_data() {
        QTest::addColumn<QString>("command");
        for (const char* command :
             {"btnDelete", "btnProcess", "btnPrint", "btnEdit", "History1", "rename", "properties"})
            QTest::newRow(command) << command;
    }
    void aPageDeletedMeanwhileLeavesTheList() {
        QFETCH(QString, command);
        logOnAndOpen("admin", "qolst");
        m_main->command("Properties1")->trigger();
        selectPage("b.txt");
        m_main->explorer()->lvDatabaseClick(); // shown, and in the properties dialog
        checkOnly("b.txt");
        deleteElsewhere("b.txt");

        test::ModalDriver driver(
            [](QWidget* w) { QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection); });
        if (command == "rename") {
            QAbstractItemModel* m = m_main->explorer()->pagesPane()->model();
            m->setData(m->index(rowOf("b.txt"), 0), "Other");
        } else if (command == "properties") {
            m_main->explorer()->propertiesDialog()->findChild<QLineEdit*>("edtpName")->setText("Other");
            m_main->explorer()->propertiesDialog()->btnApplyClick();
        } else if (command == "History1") {
            m_main->History1Click();
        } else {
            QMetaObject::invokeMethod(m_main.get(), qPrintable(command + "Click"));
        }
        QTRY_COMPARE(names(), (QStringList{"a.txt", "c.txt"}));
        const QString status = m_main->statusLine()->panelText(5);
        QVERIFY2(status.startsWith("No longer exists") && status.contains("b.txt"), qPrintable(status));
        QVERIFY(driver.messages.isEmpty());
        QVERIFY(m_main->explorer()->viewer()->shownFile() != m_ctx->workspace.root + "/orvo_alrt.htm");
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages WHERE OrvName = 'Other'"), 0);
    }

    // Saving marks asks the database for the right as it stands now: a right withdrawn after the
    // page was listed refuses the save, and nothing is stored.
    void annotationSaveChecksTheRightAsItStandsNow() {
        addPicture();
        logOnAndOpen("admin", "qolst");
        selectPage("scan.png");
        m_main->explorer()->lvDatabaseClick();
        ImagePage* page = m_main->explorer()->viewer()->imagePage();
        QTRY_VERIFY(!page->decoding());
        AnnotationTools* tools = page->annotations();
        AnnotationMark box;
        box.type = AnnotationMark::Type::Rectangle;
        box.rect = QRectF(5, 5, 10, 10);
        tools->layer()->set()->add(box);
        {
            // Another workstation leaves the page to the viewers only.
            DbEngine db("elsewhere");
            QVERIFY(db.open("ORVO_ORACLE", "", "", "", nullptr));
            QVERIFY(db.query().exec("UPDATE pages SET SECURITY = ':0003:' WHERE OrvName = 'scan.png'"));
        }
        tools->menu()->findChild<QAction*>("ViewMode1")->trigger();
        tools->menu()->findChild<QAction*>("Save1")->trigger();
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM history WHERE TYPE_ = 'SAF'"),
                 1); // the import's empty set
        QCOMPARE(m_main->statusLine()->panelText(5), GetResString(44) + " scan.png");
        QCOMPARE(m_main->statusLine()->indicator(), Indicator::Red);
    }

    void movingFolders() {
        {
            DbEngine db("fixture");
            QVERIFY(db.open("ORVO_ORACLE", "", "", "", nullptr));
            QVERIFY(test::World(db).addFolders({{3, 2, "Old", ":0001:"}, {4, 0, "Archive", ":0001:"}}));
        }
        logOnAndOpen("admin", "qolst");
        FolderPane* tree = m_main->explorer()->folderPane();
        tree->expandAll();
        // A drawer dropped onto its own sub-folder changes nothing.
        Q_EMIT tree->folderDropped(1, 3);
        QCOMPARE(tree->findFolder(3).parent(), tree->findFolder(2));
        QCOMPARE(tree->findFolder(1).parent(), QModelIndex());
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM folders WHERE ID = 1 AND ParentID = 0"), 1);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM audit_ WHERE OpCode IN (9, 10)"), 0);

        // On a drawer's label the drop lands; right of the label and on an expand button it does not.
        const QRect archive = tree->visualRect(tree->findFolder(4));
        const QPoint label(archive.left() + tree->iconSize().width() / 2 + 24, archive.center().y());
        QCOMPARE(tree->folderDropTarget(label), 4);
        QCOMPARE(tree->folderDropTarget(QPoint(archive.right() - 2, archive.center().y())), -1);
        const QRect letters = tree->visualRect(tree->findFolder(2));
        QCOMPARE(tree->folderDropTarget(QPoint(letters.left() - 4, letters.center().y())), -1);
        QCOMPARE(tree->folderDropTarget(QPoint(letters.left() + 4, letters.center().y())), 2);

        Q_EMIT tree->folderDropped(3, tree->folderDropTarget(label));
        QCOMPARE(tree->findFolder(3).parent(), tree->findFolder(4));
        QCOMPARE(test::count(m_ctx->db, "SELECT ParentID FROM folders WHERE ID = 3"), 4);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 9 AND ObjectID = 3"), 1);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 10 AND ObjectID = 4"), 1);

        // The open folder moved: the caption shows its new path.
        Q_EMIT tree->folderDropped(2, 4);
        QCOMPARE(m_main->windowTitle(), QString("Orvo - Archive/Letters"));
    }

private:
    // Deletes the page as another workstation would, through its own connection.
    void deleteElsewhere(const QString& name) {
        DbEngine db("elsewhere");
        QVERIFY(db.open("ORVO_ORACLE", "", "", "", nullptr));
        AuditTrail audit;
        QVERIFY(audit.open(&db));
        const LoggedOnUser user{"admin", 1, ":0001:"};
        Depot depot(db, audit, user, Workspace::at(m_env->path("data/orvo")));
        QSqlQuery q = db.query();
        QVERIFY(execBound(q, "SELECT PAGEID, LinkPageID FROM pages WHERE OrvName = ?", {name}) && q.next());
        const int pageId = q.value(0).toInt();
        const int documentId = q.value(1).toInt();
        q.finish(); // no read left open to stand in the way of the write
        QVERIFY(depot.DeletePage(pageId, documentId, name));
    }
    // A green 40 x 30 picture "scan.png" stored in the folder Letters.
    void addPicture() {
        DbEngine db("fixture");
        QVERIFY(db.open("ORVO_ORACLE", "", "", "", nullptr));
        AuditTrail audit;
        const LoggedOnUser user{"admin", 1, ":0001:"};
        const Workspace workspace = Workspace::at(m_env->path("data/orvo"));
        Depot depot(db, audit, user, workspace);
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QVERIFY(picture.save(m_env->path("in/scan.png")));
        QVERIFY(test::storeFile(depot, db, m_env->path("in/scan.png"), QString(), 2, "t"));
    }
    int rowOf(const QString& name) const {
        QAbstractItemModel* m = m_main->explorer()->pagesPane()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == name)
                return r;
        return -1;
    }
    void checkOnly(const QString& name) {
        QAbstractItemModel* m = m_main->explorer()->pagesPane()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            m->setData(m->index(r, 0), r == rowOf(name) ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    void selectPage(const QString& name) {
        PagesPane* list = m_main->explorer()->pagesPane();
        list->setCurrentIndex(list->model()->index(rowOf(name), 0));
    }
    void logOnAndOpen(const QString& name, const QString& password) {
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, name, password));
        FolderPane* tree = m_main->explorer()->folderPane();
        tree->selectFolder(2);
        m_main->explorer()->tvDatabaseClick();
        QVERIFY(test::waitUntilListed(m_main->explorer()));
    }
    void checkAll() {
        QAbstractItemModel* m = m_main->explorer()->pagesPane()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            m->setData(m->index(r, 0), Qt::Checked, Qt::CheckStateRole);
    }
    QStringList names() const {
        QStringList out;
        QAbstractItemModel* m = m_main->explorer()->pagesPane()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<TAppMain> m_main;
};

QTEST_MAIN(TstPageCommands)
#include "tst_page_commands.moc"
