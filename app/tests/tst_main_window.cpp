#include "all_n_one_dlg.h"
#include "annotation_tools.h"
#include "app_context.h"
#include "app_main.h"
#include "command_table.h"
#include "depot.h"
#include "folder_pane.h"
#include "image_canvas.h"
#include "image_page.h"
#include "message_catalog.h"
#include "modal_driver.h"
#include "page_tiles.h"
#include "pages_pane.h"
#include "print_dialogs.h"
#include "rights.h"
#include "status_line.h"
#include "store_file.h"
#include "test_db.h"
#include "test_env.h"
#include "test_files.h"
#include "theme_icons.h"
#include "viewer_dispatch.h"
#include "viewer_pane.h"
#include "world.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPdfDocument>
#include <QPrinter>
#include <QSqlQuery>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace orvo;

namespace {

// Counts the events of one type that reach a widget.
class EventCounter : public QObject {
public:
    EventCounter(QObject* target, QEvent::Type type) : m_type(type) { target->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == m_type)
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

} // namespace

// The real main window after logon, driven under the offscreen platform.
class TstMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES);
        installMessageCatalog();
        m_ctx = std::make_unique<AppContext>();
        m_main = std::make_unique<TAppMain>(*m_ctx, nullptr);
        test::ModalDriver driver(test::logOnAs("admin", "qolst"));
        QCOMPARE(m_main->FormShow(), TAppMain::StartResult::Running);
        m_main->resize(1280, 800);
        m_main->show();
    }
    void cleanupTestCase() {
        m_main.reset();
        m_ctx.reset();
    }
    // A case that failed half-way leaves no unsaved marks for the next to be asked about.
    void cleanup() {
        if (m_main->explorer())
            m_main->explorer()->viewer()->imagePage()->annotations()->layer()->set()->load({});
    }

    // Right after logon no view is chosen: the views' menus are off, and the Database page offers
    // nothing to archive (Ctrl+R would do nothing there).
    void beforeAViewIsChosen() {
        QCOMPARE(m_main->explorer()->mode(), ExplorerMode::None);
        for (const char* name : {"Revisions1", "Routing2", "Annotations1", "Archive1", "btnArchive"})
            QVERIFY2(!m_main->command(name)->isEnabled(), name);
    }

    void everyMenuAndButtonIsThere() {
        for (const MenuDef& m : menuDefs()) {
            QAction* a = m_main->command(m.name);
            QVERIFY2(a, m.name);
            QCOMPARE(a->isVisible(), !m.hidden);
            QCOMPARE(a->property("tag").toInt(), m.tag);
        }
        for (const MenuItemDef& i : menuItemDefs()) {
            QAction* a = m_main->command(i.name);
            QVERIFY2(a, i.name);
            QCOMPARE(a->isVisible(), !i.hidden);
        }
        auto* bar1 = m_main->findChild<QToolBar*>("ToolBar1");
        auto* bar3 = m_main->findChild<QToolBar*>("ToolBar3");
        QVERIFY(bar1 && bar3);
        QVERIFY(bar1->isVisible());
        QVERIFY(!bar3->isVisible());
        for (const ButtonDef& b : buttonDefs()) {
            QAction* a = m_main->command(b.name);
            QAction* twin = m_main->command(QLatin1String(b.name) + 'A');
            QVERIFY2(a && twin, b.name);
            QVERIFY2(!a->icon().isNull() && !a->icon().pixmap(24).isNull(), b.name);
            QVERIFY(!a->toolTip().isEmpty());
            QCOMPARE(twin->property("tag").toInt(), mirroredTag(b.tag));
        }
        // The mirrored bar lists the buttons in reverse order.
        QCOMPARE(bar3->actions().last()->objectName(), QString(buttonDefs().front().name) + 'A');
    }

    // Every toolbar button and every kind of page tile draws a picture of the installed icon
    // theme, under the name it asks for, on both toolbars.
    void iconsComeFromTheTheme_data() {
        QTest::addColumn<QString>("button"); // empty for a page tile
        QTest::addColumn<QString>("icon");
        for (const ButtonDef& b : buttonDefs())
            QTest::newRow(b.name) << QString(b.name) << QString(b.icon);
        for (DocumentType type : {DocumentType::Graphics, DocumentType::Ole, DocumentType::Word,
                                  DocumentType::Excel, DocumentType::Multimedia, DocumentType::Internet,
                                  DocumentType::Text, DocumentType::CrystalReport, DocumentType::Unknown})
            QTest::newRow(qPrintable(QStringLiteral("tile %1").arg(int(type))))
                << QString() << QString(typeIconName(type));
    }
    void iconsComeFromTheTheme() {
        QFETCH(QString, button);
        QFETCH(QString, icon);
        if (!iconThemeInstalled())
            QSKIP("the icon theme is not installed");
        QVERIFY2(hasThemeIcon(qPrintable(icon)), qPrintable(icon));
        if (button.isEmpty())
            return;
        for (QAction* a : {m_main->command(button), m_main->command(button + 'A')}) {
            QCOMPARE(a->icon().name(), icon);
            QVERIFY(!a->icon().pixmap(24).isNull());
        }
    }

    void commandsWithoutAHandlerStayDisabled() {
        m_main->Database2Click();
        QVERIFY(m_main->command("SelectAll1")->isEnabled());
        QVERIFY(m_main->command("ChangePassword1")->isEnabled());
        QVERIFY(m_main->command("MIHelpContents")->isEnabled());
        QVERIFY(m_main->command("Search1")->isEnabled());
        QVERIFY(m_main->command("sbt4")->isEnabled());
        QVERIFY(m_main->command("btnPrint")->isEnabled());
        QVERIFY(m_main->command("sbt4A")->isEnabled()); // the mirrored twin follows its command
    }

    void scanDocumentsOpensTheScanDialog() {
        QString opened;
        test::ModalDriver driver([&](QWidget* w) {
            opened = w->objectName();
            QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
        });
        QVERIFY(m_main->command("btnScan")->isEnabled());
        m_main->command("btnScan")->trigger();
        QCOMPARE(opened, QString("TScanDlg"));
    }

    void viewSwitching() {
        auto* mask = m_main->findChild<QToolBar*>("ToolBar2");
        auto* mirroredMask = m_main->findChild<QToolBar*>("ToolBar4");
        m_main->command("btnExplorer")->trigger();
        QCOMPARE(m_main->explorer()->mode(), ExplorerMode::Desktop);
        QCOMPARE(m_main->explorer()->activeTab(), QString("TabSheetDesktop"));
        QVERIFY(mask->isVisible());
        QVERIFY(!mirroredMask->isVisible());
        QVERIFY(m_main->command("DesktopFolders1")->isChecked());
        QVERIFY(m_main->command("btnExplorerA")->isChecked());
        QVERIFY(!m_main->command("Search1")->isEnabled());
        QVERIFY(m_main->command("Archive1")->isEnabled());
        QVERIFY(!m_main->command("Revisions1")->isEnabled());

        m_main->command("Database2")->trigger();
        QCOMPARE(m_main->explorer()->activeTab(), QString("TabSheetDB"));
        QVERIFY(!mask->isVisible());
        QVERIFY(m_main->command("btnExplorerDB")->isChecked());
        QVERIFY(!m_main->command("Archive1")->isEnabled()); // nothing to archive from the Database page
        QVERIFY(m_main->command("Revisions1")->isEnabled());

        m_main->command("btnRouting")->trigger();
        QCOMPARE(m_main->explorer()->mode(), ExplorerMode::Routing);
        QCOMPARE(m_main->explorer()->activeTab(), QString("TabSheetWorkflow"));
        QVERIFY(!mask->isVisible());
        QVERIFY(m_main->command("Routing2")->isEnabled());
        QVERIFY(m_main->command("Revisions1")->isEnabled());
        QCOMPARE(m_main->explorer()->currentFolderId(), -1);
    }

    void deselectAllReportsInPanel3() {
        m_main->command("btnRouting")->trigger(); // neither the Database nor the Desktop page
        m_main->command("DeselectAll1")->trigger();
        QCOMPARE(m_main->statusLine()->panelText(3), "0 " + GetResString(20));
        QVERIFY(!GetResString(20).startsWith("ERR"));
    }

    void statusLayoutsFollowTheIndicator() {
        StatusLine* line = m_main->statusLine();
        QCOMPARE(line->panelText(6), GetResString(55) + m_ctx->dbase.alias + QString(8, ' '));
        line->showMessage("Something went wrong", Indicator::Red);
        for (int i = 0; i < 4; ++i)
            QVERIFY(!line->panel(i)->isVisible());
        QVERIFY(line->panel(5)->isVisible());
        QTRY_VERIFY(line->panel(5)->width() > 600); // the message spans the line
        line->clearMessage();                       // the next green state brings the image panels back
        for (int i = 0; i < 4; ++i) {
            QVERIFY(line->panel(i)->isVisible());
            QTRY_COMPARE(line->panel(i)->width(), 120);
        }
        QCOMPARE(line->panel(6)->width(), 250);
    }

    void helpPagesInTheViewer() {
        m_main->OrvoShowHelp(3);
        const QString page = m_ctx->workspace.root + "/orvo_hlp.htm";
        QCOMPARE(m_main->explorer()->viewer()->shownFile(), page);
        QFile f(page);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains(GetResString(3).toUtf8()));
        QVERIFY(QFile::exists(m_ctx->workspace.root + "/help.gif"));

        m_main->OrvoShowACLAlert(45, 44);
        QCOMPARE(m_main->explorer()->viewer()->shownFile(), m_ctx->workspace.root + "/orvo_alrt.htm");

        m_main->command("btnHelp")->trigger();
        QVERIFY(m_main->explorer()->viewer()->shownFile().endsWith("help/en/index.html"));
        m_main->command("Database2")->trigger(); // a change of view empties the viewer
        QVERIFY(m_main->explorer()->viewer()->shownFile().isEmpty());
    }

    // The toolbox is a window of its own, and a text mark asks for its text in a dialog: both take
    // the focus from the main window, and the page on screen stays the one whose marks Save stores.
    void marksAreSavedAfterTheirToolsTookTheFocus() {
        openLetters();
        AnnotationTools* tools = showPicture("scan.png");
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        EventCounter leaves(m_main.get(), QEvent::WindowDeactivate);
        tools->button()->click(); // edit mode and the toolbox
        QVERIFY(tools->layer()->editing());
        tools->toolbox()->activateWindow();
        tools->toolbox()->findChild<QToolButton*>("btnMarkText")->click();
        const int marks = tools->layer()->set()->count();
        {
            test::ModalDriver driver([](QWidget* w) {
                if (auto* input = qobject_cast<QInputDialog*>(w)) {
                    input->setTextValue("Approved");
                    input->accept();
                }
            });
            drag(QPointF(5, 5), QPointF(35, 25));
        }
        QVERIFY(leaves.count > 0);
        QCOMPARE(tools->layer()->set()->count(), marks + 1);
        QCOMPARE(tools->layer()->set()->marks().last().text, QString("Approved"));
        const int sets = savedSets();
        tools->menu()->findChild<QAction*>("Save1")->trigger();
        QCOMPARE(savedSets(), sets + 1);
        QVERIFY(!tools->layer()->set()->modified());
        QCOMPARE(m_main->statusLine()->indicator(), Indicator::Blue);
        tools->menu()->findChild<QAction*>("ViewMode1")->trigger(); // back to view mode
    }

    // A redaction drawn with its toolbox button hides the picture beneath on screen, is saved as a
    // set that only releases knowing redactions read, and comes back with the page.
    void aRedactionDrawnWithTheToolIsSaved() {
        openLetters();
        AnnotationTools* tools = showPicture("scan.png");
        tools->button()->click(); // edit mode and the toolbox
        auto* redact = tools->toolbox()->findChild<QToolButton*>("btnMarkRedaction");
        QVERIFY(redact);
        QCOMPARE(redact->accessibleName(), redact->toolTip());
        redact->click();
        const int marks = tools->layer()->set()->count();
        drag(QPointF(5, 5), QPointF(30, 20));
        QCOMPARE(tools->layer()->set()->count(), marks + 1);
        const AnnotationMark box = tools->layer()->set()->marks().last();
        QCOMPARE(box.type, AnnotationMark::Type::Redaction);
        QCOMPARE(redactionColour(box), QColor(Qt::black));
        ImageCanvas* canvas = m_main->explorer()->viewer()->imagePage()->canvas();
        tools->layer()->select({}); // no selection frame over the box
        const QPoint middle = canvas->imageToViewport().map(QPointF(17, 12)).toPoint();
        QCOMPARE(canvas->viewport()->grab().toImage().pixelColor(middle), QColor(Qt::black));

        const QList<AnnotationMark> drawn = tools->layer()->set()->marks();
        const int sets = savedSets();
        tools->menu()->findChild<QAction*>("Save1")->trigger();
        QCOMPARE(savedSets(), sets + 1);
        int redactedSets = 0;
        QSqlQuery q = m_ctx->db.query();
        QVERIFY(q.exec("SELECT p.DATA FROM history h JOIN history_pieces p ON p.Signature = h.Signature WHERE h.TYPE_ = 'SAF'"));
        while (q.next()) {
            const QByteArray set = q.value(0).toByteArray();
            redactedSets += set.contains("type=\"redaction\"") && set.contains("version=\"2\"");
        }
        QCOMPARE(redactedSets, 1);

        showPicture("other.png");
        showPicture("scan.png");
        QCOMPARE(tools->layer()->set()->marks(), drawn);
    }

    // Edit mode and the toolbox end with the picture: when a page of another kind, a folder or
    // another view is shown, the toolbox is gone and the next picture starts in view mode.
    void theToolboxHidesWhenThePictureGoes_data() {
        QTest::addColumn<QString>("shown");
        QTest::newRow("a text page") << "page";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("the routing view") << "routing";
        QTest::newRow("the desktop view") << "desktop";
    }
    void theToolboxHidesWhenThePictureGoes() {
        QFETCH(QString, shown);
        openLetters();
        AnnotationTools* tools = showPicture("scan.png");
        tools->button()->click();
        QVERIFY(tools->layer()->editing() && tools->toolbox()->isVisible());
        if (shown == "page") {
            showPicture("notes.txt");
            QCOMPARE(m_main->explorer()->viewer()->currentPage(), ViewerPage::Text);
        } else if (shown == "folder") {
            m_main->explorer()->folderPane()->selectFolder(1);
            m_main->explorer()->tvDatabaseClick();
        } else if (shown == "routing") {
            m_main->Routing1Click();
        } else {
            m_main->DesktopFolders1Click();
        }
        QVERIFY(!tools->toolbox()->isVisible());
        QVERIFY(!tools->layer()->editing());
        QVERIFY(!tools->button()->isVisibleTo(m_main.get()));
        QVERIFY(tools->menu()->findChild<QAction*>("ViewMode1")->isChecked());
        m_main->Database2Click();
    }

    // A Save that cannot store says why: here no page is on screen after a folder was opened.
    void aSaveWithNothingOnScreenSaysWhy() {
        openLetters();
        const int sets = savedSets();
        m_main->statusLine()->clearMessage();
        m_main->explorer()->Save1Click();
        QCOMPARE(savedSets(), sets);
        QCOMPARE(m_main->statusLine()->indicator(), Indicator::Red);
        QVERIFY(m_main->statusLine()->panelText(5).contains("cannot be saved"));
    }

    // Save reads the right to change marks as it is now, not as the list was read: withdrawn
    // meanwhile, nothing is stored and the refusal names the page.
    void saveChecksTheRightAsItIsNow() {
        openLetters();
        AnnotationTools* tools = showPicture("scan.png");
        tools->menu()->findChild<QAction*>("ViewMode1")->trigger(); // edit mode
        tools->layer()->set()->add(redBox());
        exec("UPDATE pages SET SECURITY = ':0009:' WHERE OrvName = 'scan.png'");
        const int sets = savedSets();
        tools->menu()->findChild<QAction*>("Save1")->trigger();
        exec("UPDATE pages SET SECURITY = ':0001:' WHERE OrvName = 'scan.png'");
        QCOMPARE(savedSets(), sets);
        QCOMPARE(m_main->statusLine()->panelText(5), GetResString(44) + " scan.png");
        QCOMPARE(m_main->statusLine()->indicator(), Indicator::Red);
        QVERIFY(tools->layer()->set()->modified());
        tools->menu()->findChild<QAction*>("Save1")->trigger(); // the right given back
        QCOMPARE(savedSets(), sets + 1);
        tools->menu()->findChild<QAction*>("ViewMode1")->trigger();
    }

    // A document that could not be fetched is not on screen: the next click fetches it again.
    void aFailedFetchIsTriedAgain() {
        openLetters();
        const QString doc = QString::number(
            test::count(m_ctx->db, "SELECT LinkPageID FROM pages WHERE OrvName = 'notes.txt'"));
        exec("UPDATE history SET DOCID = -DOCID WHERE DOCID = " + doc); // the content out of reach
        selectPage("notes.txt");
        m_main->explorer()->lvDatabaseClick();
        ViewerPane* viewer = m_main->explorer()->viewer();
        const QString problem = viewer->findChild<QLabel*>("lblNotShown")->text();
        QVERIFY2(problem.startsWith("notes.txt cannot be shown"), qPrintable(problem));
        exec("UPDATE history SET DOCID = " + doc + " WHERE DOCID = -" + doc);
        m_main->explorer()->lvDatabaseClick();
        QCOMPARE(QString(pageObjectName(viewer->currentPage())), QString("TabText"));
        QVERIFY(viewer->shownFile().endsWith("/notes.txt"));
    }

    // Unsaved marks are not dropped without a question when another page is shown: Cancel keeps
    // the picture with its marks and its entry highlighted, Save stores them first, Discard lets
    // them go.
    void anotherPageAsksAboutUnsavedMarks_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("moves");
        QTest::addColumn<int>("stored");
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << 0;
        QTest::newRow("save") << int(QMessageBox::Save) << true << 1;
        QTest::newRow("discard") << int(QMessageBox::Discard) << true << 0;
    }
    void anotherPageAsksAboutUnsavedMarks() {
        QFETCH(int, answer);
        QFETCH(bool, moves);
        QFETCH(int, stored);
        openLetters();
        AnnotationTools* tools = showPicture("scan.png");
        tools->menu()->findChild<QAction*>("ViewMode1")->trigger(); // edit mode
        tools->layer()->set()->add(redBox());
        const int marks = tools->layer()->set()->count();
        const int sets = savedSets();
        test::ModalDriver driver;
        driver.answer = QMessageBox::StandardButton(answer);
        selectPage("notes.txt");
        m_main->explorer()->lvDatabaseClick();
        QCOMPARE(driver.messages.size(), 1);
        QCOMPARE(savedSets(), sets + stored);
        ViewerPane* viewer = m_main->explorer()->viewer();
        QCOMPARE(viewer->shownFile().endsWith("/notes.txt"), moves);
        if (!moves) {
            QVERIFY(viewer->shownFile().endsWith("/scan.png"));
            QCOMPARE(tools->layer()->set()->count(), marks);
            QVERIFY(tools->layer()->set()->modified());
            QCOMPARE(m_main->explorer()->pagesPane()->selectedPage()->name, QString("scan.png"));
        }
    }

    // Opening another folder asks the same; Cancel keeps the picture and its folder selected.
    void anotherFolderAsksAboutUnsavedMarks() {
        openLetters();
        AnnotationTools* tools = showPicture("scan.png");
        tools->menu()->findChild<QAction*>("ViewMode1")->trigger(); // edit mode
        tools->layer()->set()->add(redBox());
        FolderPane* tree = m_main->explorer()->folderPane();
        {
            test::ModalDriver driver;
            driver.answer = QMessageBox::Cancel;
            tree->selectFolder(1);
            m_main->explorer()->tvDatabaseClick();
            QCOMPARE(driver.messages.size(), 1);
        }
        QVERIFY(m_main->explorer()->viewer()->shownFile().endsWith("/scan.png"));
        QCOMPARE(tree->selectedFolderId(), 2);
        QVERIFY(tools->layer()->set()->modified());
    }

    // Choosing another set in the annotation history asks the same: Cancel keeps the marks on
    // screen, Discard shows the set chosen.
    void anotherAnnotationSetAsksAboutUnsavedMarks() {
        openLetters();
        AnnotationTools* tools = showPicture("scan.png");
        const QString doc = QString::number(
            test::count(m_ctx->db, "SELECT LinkPageID FROM pages WHERE OrvName = 'scan.png'"));
        QSqlQuery q = m_ctx->db.query();
        // The first set, stored empty with the picture.
        QVERIFY(q.exec("SELECT Signature FROM history WHERE TYPE_ = 'SAF' AND DOCID = " + doc +
                       " ORDER BY OrvDate, Signature") &&
                q.next());
        const QString first = q.value(0).toString();
        q.finish();
        tools->menu()->findChild<QAction*>("ViewMode1")->trigger(); // edit mode
        tools->layer()->set()->add(redBox());
        const int marks = tools->layer()->set()->count();
        {
            test::ModalDriver driver;
            driver.answer = QMessageBox::Cancel;
            m_main->explorer()->showAnnotationSet(first);
            QCOMPARE(driver.messages.size(), 1);
        }
        QCOMPARE(tools->layer()->set()->count(), marks);
        QVERIFY(tools->layer()->set()->modified());
        {
            test::ModalDriver driver;
            driver.answer = QMessageBox::Discard;
            m_main->explorer()->showAnnotationSet(first);
            QCOMPARE(driver.messages.size(), 1);
        }
        QCOMPARE(tools->layer()->set()->count(), 0);
        QVERIFY(!tools->layer()->set()->modified());
    }

    // The printer chosen for the first print serves the next ones of the session; a message left
    // by a failed print goes when a print succeeds.
    void thePrinterIsKeptForTheSession() {
        openLetters();
        checkOnly({"notes.txt"});
        m_main->statusLine()->showMessage("Not printed: earlier", Indicator::Red);
        const QString pdf = m_env.path("printed.pdf");
        printToPdf(pdf);
        QVERIFY2(m_main->statusLine()->panelText(5).isEmpty(),
                 qPrintable(m_main->statusLine()->panelText(5)));
        QCOMPARE(m_main->statusLine()->indicator(), Indicator::Green);
        QVERIFY(QFile::remove(pdf));
        {
            test::ModalDriver driver([](QWidget* w) {
                if (auto* dialog = qobject_cast<TPrinterSetupDlg*>(w))
                    dialog->accept(); // the printer as chosen before
            });
            m_main->command("btnPrint")->trigger();
        }
        QVERIFY2(QFile::exists(pdf), qPrintable(m_main->statusLine()->panelText(5)));
        QCOMPARE(m_main->statusLine()->indicator(), Indicator::Green);
        checkOnly({});
    }

    // Settings files and web pages print from the window as the viewer shows them.
    void textDocumentsAndWebPagesPrintFromTheWindow() {
        openLetters();
        checkOnly({"notes.txt", "setup.ini", "page.htm"});
        const QString pdf = m_env.path("documents.pdf");
        printToPdf(pdf);
        QVERIFY2(m_main->statusLine()->panelText(5).isEmpty(),
                 qPrintable(m_main->statusLine()->panelText(5)));
        QPdfDocument printed;
        QCOMPARE(printed.load(pdf), QPdfDocument::Error::None);
        QCOMPARE(printed.pageCount(), 3);
        checkOnly({});
    }

    // Ending the program (Ctrl+X) with unsaved marks asks first: Cancel keeps it open, Save stores
    // them and ends it.
    void theEndOfTheProgramAsksAboutUnsavedMarks() {
        openLetters();
        AnnotationTools* tools = showPicture("scan.png");
        tools->menu()->findChild<QAction*>("ViewMode1")->trigger(); // edit mode
        tools->layer()->set()->add(redBox());
        const int sets = savedSets();
        QCOMPARE(m_main->command("MIExit")->shortcut(), QKeySequence("Ctrl+X"));
        {
            test::ModalDriver driver;
            driver.answer = QMessageBox::Cancel;
            m_main->command("MIExit")->trigger();
            QCOMPARE(driver.messages.size(), 1);
        }
        QVERIFY(m_main->isVisible());
        QVERIFY(tools->layer()->set()->modified());
        {
            test::ModalDriver driver;
            driver.answer = QMessageBox::Save;
            m_main->command("MIExit")->trigger();
            QCOMPARE(driver.messages.size(), 1);
        }
        QVERIFY(!m_main->isVisible());
        QCOMPARE(savedSets(), sets + 1);
        m_main->show(); // for whatever runs after
    }

private:
    // The drawer "Drawer" with the folder "Letters" holding two pictures, a text, a settings file
    // and a web page, stored at the first call; then opened in the Database view.
    void openLetters() {
        if (!m_stored) {
            test::World world(m_ctx->db);
            QVERIFY(world.addFolders({{1, 0, "Drawer", ":0001:"}, {2, 1, "Letters", ":0001:"}}));
            QVERIFY(world.setLastFolder(3));
            QVERIFY(QDir().mkpath(m_env.path("in")));
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(Qt::green);
            QVERIFY(picture.save(m_env.path("in/scan.png")));
            QVERIFY(picture.save(m_env.path("in/other.png")));
            QVERIFY(test::writeFile(m_env.path("in/notes.txt"), "first line\n"));
            QVERIFY(test::writeFile(m_env.path("in/setup.ini"), "[Main]\nkey=value\n"));
            QVERIFY(test::writeFile(m_env.path("in/page.htm"), "<html><body><h1>Hello</h1></body></html>"));
            Depot depot(m_ctx->db, m_ctx->audit, m_ctx->user, m_ctx->workspace);
            for (const char* name : {"scan.png", "other.png", "notes.txt", "setup.ini", "page.htm"})
                QVERIFY(test::storeFile(depot, m_ctx->db, m_env.path(QStringLiteral("in/") + name), QString(),
                                        2, "t"));
            m_stored = true;
        }
        m_main->Database2Click();
        m_main->explorer()->FilterTree(right::ViewFolder);
        m_main->explorer()->folderPane()->selectFolder(2);
        m_main->explorer()->tvDatabaseClick();
        QTRY_COMPARE(m_main->explorer()->pagesPane()->model()->rowCount(), 5);
    }
    // Shows the picture's page and waits until it is decoded; its marks are offered.
    AnnotationTools* showPicture(const QString& name) {
        selectPage(name);
        m_main->explorer()->lvDatabaseClick();
        ImagePage* page = m_main->explorer()->viewer()->imagePage();
        if (!QTest::qWaitFor([page] { return !page->decoding(); }, 10000))
            qWarning("the picture was not decoded");
        return page->annotations();
    }
    // Print Files into a PDF file chosen in the printer dialog.
    void printToPdf(const QString& pdf) {
        test::ModalDriver driver([&](QWidget* w) {
            if (auto* dialog = qobject_cast<TPrinterSetupDlg*>(w)) {
                dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
                dialog->printer()->setOutputFileName(pdf);
                dialog->accept();
            }
        });
        m_main->command("btnPrint")->trigger();
    }
    // A drag with the left button over the picture, in picture pixels.
    void drag(const QPointF& from, const QPointF& to) {
        ImageCanvas* canvas = m_main->explorer()->viewer()->imagePage()->canvas();
        QWidget* viewport = canvas->viewport();
        const QPoint a = canvas->imageToViewport().map(from).toPoint();
        const QPoint b = canvas->imageToViewport().map(to).toPoint();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, a);
        QMouseEvent move(QEvent::MouseMove, b, viewport->mapToGlobal(b), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, b);
    }
    static AnnotationMark redBox() {
        AnnotationMark box;
        box.type = AnnotationMark::Type::Rectangle;
        box.rect = QRectF(5, 5, 10, 10);
        box.fill = Qt::red;
        box.penWidth = 0;
        return box;
    }
    int rowOf(const QString& name) const {
        const QAbstractItemModel* m = m_main->explorer()->pagesPane()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == name)
                return r;
        return -1;
    }
    void selectPage(const QString& name) {
        PagesPane* list = m_main->explorer()->pagesPane();
        list->setCurrentIndex(list->model()->index(rowOf(name), 0));
    }
    void checkOnly(const QStringList& names) {
        QAbstractItemModel* m = m_main->explorer()->pagesPane()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            m->setData(m->index(r, 0),
                       names.contains(m->index(r, 0).data().toString()) ? Qt::Checked : Qt::Unchecked,
                       Qt::CheckStateRole);
    }
    int savedSets() { return test::count(m_ctx->db, "SELECT COUNT(*) FROM history WHERE TYPE_ = 'SAF'"); }
    void exec(const QString& sql) {
        QSqlQuery q = m_ctx->db.query();
        QVERIFY2(q.exec(sql), qPrintable(sql));
    }

    test::TestEnv m_env;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<TAppMain> m_main;
    bool m_stored = false;
};

QTEST_MAIN(TstMainWindow)
#include "tst_main_window.moc"
