/*
 * Drives the main window through the page list's and the folder tree's commands and checks each
 * outcome in three places: the widgets, the status line's panels and the rows of the pages,
 * doc_depot, folders and audit_ tables. QtTest calls init before and cleanup after every test
 * function, so each test starts from a fresh fixture and must log on through logOnAndOpen before
 * it uses m_main or m_ctx. Commands are reached by triggering named actions, by calling slots by
 * name through the meta-object system, or by emitting a pane's signals directly, which leaves out
 * the mouse. Modal windows are answered by test::ModalDriver so that no test waits on a user.
 */
#include "page_commands_fixture.h"

// The page list's and the folder tree's own commands: the desktop view's files and archives,
// copying and dragging pages, renaming in place, pages deleted meanwhile, deleting and moving folders.
class TstListCommands : public PageCommandsFixture {
    Q_OBJECT
private Q_SLOTS:
    // ORVO_RESOURCE_DIR is set once, before any test logs on, so every window built later in the
    // run sees the same value.
    void initTestCase() { qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES); }
    // QtTest runs this before every test function;
    // folderWithPagesIsDeletedWithThemOnlyWhenAllMayGo also calls it by hand to start over in the
    // middle of a test.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // Clerks lack the open right: neither the menu, the toolbar nor the viewer's own "Edit Files"
    // button opens the page or writes its audit record.
    // On the Desktop page the selection commands work on the file list.
    void selectionCommandsWorkOnTheDesktopFiles() {
        // Each of the three files holds its own relative path as its text; only the count of files
        // matters here.
        logOnAndOpen("admin", "qolst");
        QDir().mkpath(m_env->path("disk"));
        for (const char* name : {"disk/one.txt", "disk/two.txt", "disk/three.txt"})
            m_env->file(name, name);
        m_main->command("btnExplorer")->trigger();
        DesktopPane* desk = m_main->explorer()->desktopPane();
        desk->setCurrentDirectory(m_env->path("disk"));
        QListView* files = desk->fileList();
        // QTRY_COMPARE polls up to its default timeout because the rows need not be there yet when
        // setCurrentDirectory returns.
        QTRY_COMPARE(files->model()->rowCount(files->rootIndex()), 3);
        m_main->command("SelectAll1")->trigger();
        QCOMPARE(m_main->explorer()->desktopSelection().size(), 3);
        // Panel 3 shows the count followed by catalog string 20, so all three selected reads "3 "
        // plus that string.
        QCOMPARE(m_main->statusLine()->panelText(3), "3 " + GetResString(20));
        m_main->command("InvertSelection1")->trigger();
        QVERIFY(m_main->explorer()->desktopSelection().isEmpty());
        QCOMPARE(m_main->statusLine()->panelText(3), "0 " + GetResString(20));
        // With one of the three rows selected, inverting must leave the other two, which tells an
        // inversion apart from a plain clear.
        files->selectionModel()->select(files->model()->index(0, 0, files->rootIndex()),
                                        QItemSelectionModel::Select);
        m_main->command("InvertSelection1")->trigger();
        QCOMPARE(m_main->explorer()->desktopSelection().size(), 2);
        QCOMPARE(m_main->statusLine()->panelText(3), "2 " + GetResString(20));
        m_main->command("DeselectAll1")->trigger();
        QVERIFY(m_main->explorer()->desktopSelection().isEmpty());
    }

    // The same deletion is run twice: as a clerk, who may not delete b.txt, and then as admin, to
    // show that pages go only together with their folder.
    void folderWithPagesIsDeletedWithThemOnlyWhenAllMayGo() {
        logOnAndOpen("clerk", "pw");
        FolderPane* tree = m_main->explorer()->folderPane();
        m_main->command("sbt3")->trigger();                 // Letters, open and selected
        QVERIFY(test::waitUntilListed(m_main->explorer())); // its pages go once listed
        QVERIFY(tree->findFolder(2).isValid());             // b.txt may not be deleted by clerks
        // Panel 5 carries catalog string 56 whenever the folder stays; the same check appears in
        // folderWithSubFoldersKeepsItsPages and in bringIntoState of the language tests.
        QCOMPARE(m_main->statusLine()->panelText(5), GetResString(56));
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages"),
                 3); // the folder cannot go, so nothing went
        // cleanup then init tear the fixture down and build a new one inside this test, so the
        // admin run starts again from three pages rather than from what the clerk run left.
        cleanup();
        init();
        logOnAndOpen("admin", "qolst");
        m_main->command("sbt3")->trigger();
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        QVERIFY(!m_main->explorer()->folderPane()->findFolder(2).isValid());
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages"), 0);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM doc_depot"), 0);
        // Once the open folder is gone the caption falls back to the plain program name.
        QCOMPARE(m_main->windowTitle(), QString("Orvo")); // not the deleted folder's path
    }

    // A folder with a sub-folder, shown or hidden from the user, keeps its pages: nothing is
    // deleted when the folder itself cannot go.
    void folderWithSubFoldersKeepsItsPages_data() {
        QTest::addColumn<QString>("security");
        QTest::newRow("shown") << ":0001:";
        QTest::newRow("hidden") << ":0009:";
    }

    // Folder 3 goes under folder 2 with the security string of the data row, so both a visible and
    // a hidden sub-folder are tried.
    void folderWithSubFoldersKeepsItsPages() {
        QFETCH(QString, security);
        {
            // The connection lives only in this block, so it is closed before the window logs on
            // with its own.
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
        // The archive holds only notes.txt, so the folder ends with three entries: two plain files
        // and bundle.zip.
        QVERIFY(zip::packFile(m_env->path("disk/notes.txt"), m_env->path("disk/bundle.zip")));
        m_main->command("btnExplorer")->trigger();
        DesktopPane* desk = m_main->explorer()->desktopPane();
        desk->setCurrentDirectory(m_env->path("disk"));
        QListView* files = desk->fileList();
        QTRY_COMPARE(files->model()->rowCount(files->rootIndex()), 3);

        // Clicking an archive unpacks it into workspace.zipFiles1, so notes.txt appearing there is
        // the evidence it was read.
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
        // btnUnzipClick is reached by name through QMetaObject::invokeMethod, which finds only
        // slots and Q_INVOKABLE methods, so it must stay one of those on the main window.
        QMetaObject::invokeMethod(m_main.get(), "btnUnzipClick");
        QVERIFY(QFile::exists(m_ctx->workspace.zipFiles1 + "/notes.txt"));
        files->clearSelection();

        // A file with the .zip ending that is not an archive puts catalog string 58 in panel 5.
        m_env->file("disk/broken.zip", "not an archive");
        m_main->explorer()->PTxShList1Click(m_env->path("disk/broken.zip"));
        QCOMPARE(m_main->statusLine()->panelText(5), GetResString(58));

        // broken.zip has made it four entries: notes.txt, photo.txt, bundle.zip and broken.zip.
        QTRY_COMPARE(files->model()->rowCount(files->rootIndex()), 4);
        files->selectAll();
        // With every file selected, the queue takes all four; photo.txt is queued with page id 0,
        // the value it carries as a desktop file rather than a stored page, and none are refused.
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
        // Files are written straight into workspace.zipFiles1 and zipEntryClicked is emitted by
        // hand, so no real archive is needed to reach the light viewer.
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
        // Panel 5 is cleared first, so its being empty after the click shows that the light viewer
        // wrote nothing there, not that nothing was there before.
        m_main->statusLine()->setPanelText(5, QString());

        Q_EMIT desk->zipEntryClicked(zipDir + "/scan.png");
        QCOMPARE(QString(pageObjectName(viewer->currentPage())), QString("TabViewer"));
        QVERIFY(m_main->statusLine()->panelText(0).isEmpty());
        QVERIFY(m_main->statusLine()->panelText(5).isEmpty());
        Q_EMIT desk->zipEntryClicked(zipDir + "/notes.txt");
        QCOMPARE(QString(pageObjectName(viewer->currentPage())), QString("TabText"));
        // An unknown ending must switch to TabUnknown; staying on TabText from notes.txt would
        // mean the previous page was kept.
        Q_EMIT desk->zipEntryClicked(zipDir + "/data.xyz");
        QCOMPARE(QString(pageObjectName(viewer->currentPage())), QString("TabUnknown"));
    }

    // Copying works on the highlighted entries, deleting on the checked ones.
    void copyTakesTheHighlightedPagesDeleteTheChecked() {
        // Both a.txt and b.txt are highlighted while only a.txt is checked, so the copy and the
        // delete that follow act on different sets.
        logOnAndOpen("admin", "qolst");
        PagesPane* list = m_main->explorer()->pagesPane();
        for (const char* name : {"a.txt", "b.txt"})
            list->selectionModel()->select(list->model()->index(rowOf(name), 0), QItemSelectionModel::Select);
        checkOnly("a.txt");
        // Dropping on folder 1 copies the two highlighted pages: two new rows in folder 1, both
        // documents now referenced twice, and four audit rows with OpCode 11 or 12 between them.
        Q_EMIT m_main->explorer()->folderPane()->pagesDropped(1);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages WHERE FolderID = 1"), 2);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM doc_depot WHERE REF_COUNT = 2"), 2);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM audit_ WHERE OpCode IN (11, 12)"), 4);
        QCOMPARE(names(), (QStringList{"a.txt", "b.txt", "c.txt"})); // the list is not refreshed

        // Only the checked a.txt leaves the list; b.txt, though highlighted, stays.
        m_main->command("btnDelete")->trigger();
        QCOMPARE(names(), (QStringList{"b.txt", "c.txt"}));
        // The copy keeps the document, now with one reference, and still opens.
        QCOMPARE(test::count(m_ctx->db,
                             "SELECT d.REF_COUNT FROM doc_depot d JOIN pages p ON p.LinkPageID = d.DD_PAGEID "
                             "WHERE p.FolderID = 1 AND p.OrvName = 'a.txt'"),
                 1);
        FolderPane* tree = m_main->explorer()->folderPane();
        // Folder 1 is opened and its copy of a.txt shown; the stored text is "a.txt", so reading
        // it proves the copy still reaches the document the deleted page shared.
        tree->selectFolder(1);
        m_main->explorer()->tvDatabaseClick();
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        selectPage("a.txt");
        m_main->explorer()->lvDatabaseClick();
        QCOMPARE(test::readFile(m_main->explorer()->viewer()->shownFile()), QByteArray("a.txt"));
    }

    void copyPutsTheShownPictureOnTheClipboard() {
        // The picture is added before logging on, so scan.png is among the pages when the folder
        // is first listed.
        addPicture();
        logOnAndOpen("admin", "qolst");
        QGuiApplication::clipboard()->clear();
        // Copy1Click reports false and leaves the clipboard empty while the viewer shows nothing.
        QVERIFY(!m_main->explorer()->Copy1Click()); // nothing shown yet
        selectPage("scan.png");
        m_main->explorer()->lvDatabaseClick();
        QVERIFY(m_main->explorer()->Copy1Click());
        const QImage copied = QGuiApplication::clipboard()->image();
        QCOMPARE(copied.size(), QSize(40, 30));
        // The 40 by 30 image is checked at its centre pixel, (20, 15), as well as by its size.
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
        // The key click reaches the window's shortcut only once the window is active, so the test
        // waits for that first.
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        QTest::keyClick(m_main.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(40, 30));
    }

    void copyOntoTheListedFolderShowsHelp() {
        logOnAndOpen("admin", "qolst");
        selectPage("a.txt");
        // Folder 2 is the one listed, so the drop copies nothing: the count stays 3 and the viewer
        // shows orvo_hlp.htm from the workspace root instead.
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
        // Dragging is switched on or off in both panes by the user's rights at log on, not checked
        // at drop time.
        QCOMPARE(m_main->explorer()->pagesPane()->dragEnabled(), allowed);
        QCOMPARE(m_main->explorer()->folderPane()->dragEnabled(), allowed);
    }

    void renamingAPageInPlace() {
        logOnAndOpen("admin", "qolst");
        QAbstractItemModel* m = m_main->explorer()->pagesPane()->model();
        // Editing the model's cell renames the page row, while the document in doc_depot keeps its
        // old file name; audit_ gets one OpCode 14 row with both names.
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
        // A 65-character name is refused: the caption and the row stay c.txt, panel 5 mentions 64,
        // and no second OpCode 14 row is written.
        QCOMPARE(names(), (QStringList{"Invoice", "b.txt", "c.txt"}));
        QVERIFY2(m_main->statusLine()->panelText(5).contains("64"),
                 qPrintable(m_main->statusLine()->panelText(5)));
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages WHERE OrvName = 'c.txt'"), 1);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 14"), 1);
    }

    // A page another workstation deleted meanwhile is not refused by the command that finds it
    // gone: it leaves the list, and the status line says it no longer exists.
    void aPageDeletedMeanwhileLeavesTheList_data() {
        // Seven rows, each a different way of reaching a page that vanished: five commands, the
        // in-place rename and the properties dialog's Apply.
        QTest::addColumn<QString>("command");
        for (const char* command :
             {"btnDelete", "btnProcess", "btnPrint", "btnEdit", "History1", "rename", "properties"})
            QTest::newRow(command) << command;
    }

    void aPageDeletedMeanwhileLeavesTheList() {
        QFETCH(QString, command);
        logOnAndOpen("admin", "qolst");
        // The properties dialog is opened before the page is shown, so it holds b.txt for the
        // properties row.
        m_main->command("Properties1")->trigger();
        selectPage("b.txt");
        m_main->explorer()->lvDatabaseClick(); // shown, and in the properties dialog
        checkOnly("b.txt");
        // b.txt is removed behind the window's back; the list still shows it until a command finds
        // it gone.
        deleteElsewhere("b.txt");

        // Any modal window is rejected through a queued call, so it closes once its own event loop
        // runs instead of blocking the test; driver.messages being empty afterwards shows no
        // message box came up.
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
            // The remaining rows name slots such as btnDeleteClick, called by name on the main
            // window.
            QMetaObject::invokeMethod(m_main.get(), qPrintable(command + "Click"));
        }
        // Polled, because the list may drop the row only after the command's work has finished.
        QTRY_COMPARE(names(), (QStringList{"a.txt", "c.txt"}));
        const QString status = m_main->statusLine()->panelText(5);
        QVERIFY2(status.startsWith("No longer exists") && status.contains("b.txt"), qPrintable(status));
        QVERIFY(driver.messages.isEmpty());
        // The page that disappeared must not lead the viewer to orvo_alrt.htm.
        QVERIFY(m_main->explorer()->viewer()->shownFile() != m_ctx->workspace.root + "/orvo_alrt.htm");
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages WHERE OrvName = 'Other'"), 0);
    }

    void movingFolders() {
        {
            DbEngine db("fixture");
            QVERIFY(db.open("ORVO_ORACLE", "", "", "", nullptr));
            // Folder 3, Old, goes under Letters, and folder 4, Archive, at the top level, so there
            // is both a descendant to refuse and a drawer to accept a drop.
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
        // The refused move writes no audit row with OpCode 9 or 10, the codes a real move writes
        // below.
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM audit_ WHERE OpCode IN (9, 10)"), 0);

        // On a drawer's label the drop lands; right of the label and on an expand button it does not.
        const QRect archive = tree->visualRect(tree->findFolder(4));
        // The point lies half an icon plus 24 pixels right of the row's left edge, on the label of
        // Archive, so the drop lands there.
        const QPoint label(archive.left() + tree->iconSize().width() / 2 + 24, archive.center().y());
        QCOMPARE(tree->folderDropTarget(label), 4);
        // Two pixels inside the row's right edge is past the label, so no drop target is found and
        // -1 comes back.
        QCOMPARE(tree->folderDropTarget(QPoint(archive.right() - 2, archive.center().y())), -1);
        const QRect letters = tree->visualRect(tree->findFolder(2));
        // Four pixels left of the indented Letters row is the expand button's area and gives -1;
        // four pixels right of it is on the row and gives 2.
        QCOMPARE(tree->folderDropTarget(QPoint(letters.left() - 4, letters.center().y())), -1);
        QCOMPARE(tree->folderDropTarget(QPoint(letters.left() + 4, letters.center().y())), 2);

        // Moving Old under Archive re-parents it in both the tree and the folders table and writes
        // one OpCode 9 row for the moved folder and one OpCode 10 row for the new parent.
        Q_EMIT tree->folderDropped(3, tree->folderDropTarget(label));
        QCOMPARE(tree->findFolder(3).parent(), tree->findFolder(4));
        QCOMPARE(test::count(m_ctx->db, "SELECT ParentID FROM folders WHERE ID = 3"), 4);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 9 AND ObjectID = 3"), 1);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 10 AND ObjectID = 4"), 1);

        // The open folder moved: the caption shows its new path.
        Q_EMIT tree->folderDropped(2, 4);
        // Letters, the open folder, now sits under Archive, so the caption follows with its new
        // path.
        QCOMPARE(m_main->windowTitle(), QString("Orvo - Archive/Letters"));
    }
};

// QTEST_MAIN builds the application object and runs every private slot as a test; the moc include
// is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstListCommands)
#include "tst_list_commands.moc"
