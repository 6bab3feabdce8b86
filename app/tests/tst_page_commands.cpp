#include "page_commands_fixture.h"

// The commands on checked pages: Delete Pages, Print, annotations, properties, Export Graphics,
// Process Files, Edit Files, and what logon and plug-ins see of them.
class TstPageCommands : public PageCommandsFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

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
};

QTEST_MAIN(TstPageCommands)
#include "tst_page_commands.moc"
