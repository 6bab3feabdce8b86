#include "image_canvas.h"
#include "page_commands_fixture.h"
#include "trash_bin.h"
#include "trash_dlg.h"
#include "trash_purge.h"
#include "trash_view_model.h"

#include <QSignalSpy>
#include <QTableWidget>

namespace {
const QString kCheckOutA = QStringLiteral("UPDATE doc_depot SET CHECK_BY = 'other' WHERE DD_PAGEID = (SELECT "
                                          "LinkPageID FROM pages WHERE OrvName = 'a.txt')");
} // namespace

// The trash as the user meets it: Delete Folder and Delete Pages move to it, the Trash window
// restores and deletes for good, Ctrl+Z in the explorer brings back the session's last deletion
// and leaves the viewer's Undo alone, and each refusal says why.
class TstTrashWindow : public PageCommandsFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES); }
    void init() {
        setUp();
        DbEngine db("fixture");
        QVERIFY(db.open("ORVO_ORACLE", "", "", "", nullptr));
        QVERIFY(setTrashRetentionDays(db, kDefaultTrashDays));
        // Letters holds the folder Sub with the page d.txt.
        QVERIFY(test::World(db).addFolder(3, 2, "Sub", ":0001:0002:0003:"));
        QVERIFY(test::World(db).setLastFolder(4));
        AuditTrail audit;
        Depot depot(db, audit, LoggedOnUser{"admin", 1, ":0001:"}, Workspace::at(m_env->path("data/orvo")));
        QVERIFY(test::storeFile(depot, db, m_env->file("in/d.txt", "d.txt"), QString(), 3, "t"));
    }
    void cleanup() { tearDown(); }

    // The folder leaves the tree with its sub-folder at once, the Trash window lists it, and
    // Restore puts it back in the tree with its pages.
    void folderGoesWithItsSubTreeAndComesBack() {
        logOnAndOpen("admin", "qolst");
        FolderPane* tree = m_main->explorer()->folderPane();
        m_main->command("sbt3")->trigger(); // Letters, open and selected
        QVERIFY(!tree->findFolder(2).isValid());
        QVERIFY(!tree->findFolder(3).isValid());
        QVERIFY(names().isEmpty());
        QCOMPARE(m_main->windowTitle(), QString("Orvo"));
        QCOMPARE(m_main->statusLine()->panelText(5), GetResString(406).arg("Letters").arg(1).arg(4));
        QCOMPARE(livePages(), 0);

        QVERIFY(m_main->command("Trash1")->isEnabled());
        QStringList row;
        QString report;
        test::ModalDriver driver([&](QWidget* w) {
            auto* grid = w->findChild<QTableWidget*>("grdTrash");
            for (int c = 0; c < grid->columnCount(); ++c)
                row << grid->item(0, c)->text();
            // The newest entry comes selected: one click restores it.
            if (!grid->selectionModel()->isRowSelected(0, {}))
                row << "not selected";
            w->findChild<QPushButton*>("btnRestore")->click();
            report = static_cast<TTrashDlg*>(w)->report();
            static_cast<QDialog*>(w)->accept();
        });
        m_main->command("Trash1")->trigger();
        QCOMPARE(row.mid(0, 3), (QStringList{"Letters", GetResString(418).arg(1).arg(4), "Drawer"}));
        QCOMPARE(row.value(4), QString("admin"));
        QCOMPARE(row.size(), 5); // and the row came selected
        QCOMPARE(report, GetResString(407).arg("Letters", "Drawer"));
        QCOMPARE(m_main->statusLine()->panelText(5), report);
        QVERIFY(tree->findFolder(2).isValid());
        QVERIFY(tree->findFolder(3).isValid());
        QCOMPARE(livePages(), 4);
    }

    // Deleted pages leave the list (and the viewer) as one deletion; Ctrl+Z in the list brings them
    // back, and once nothing of the session is left it says so.
    void ctrlZBringsBackTheDeletedPages() {
        logOnAndOpen("admin", "qolst");
        selectPage("a.txt");
        m_main->explorer()->lvDatabaseClick();
        QVERIFY(!m_main->explorer()->viewer()->shownFile().isEmpty());
        PagesPane* list = m_main->explorer()->pagesPane();
        checkOnly("a.txt");
        list->model()->setData(list->model()->index(rowOf("c.txt"), 0), Qt::Checked, Qt::CheckStateRole);
        m_main->command("btnDelete")->trigger();
        QCOMPARE(names(), QStringList{"b.txt"});
        QVERIFY(m_main->explorer()->viewer()->shownFile().isEmpty()); // it showed a deleted page
        QCOMPARE(m_main->statusLine()->panelText(5), GetResString(400).arg(2));
        QCOMPARE(livePages(), 2);
        pressUndoIn(list);
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        QCOMPARE(names(), (QStringList{"a.txt", "b.txt", "c.txt"}));
        QCOMPARE(livePages(), 4);
        QCOMPARE(m_main->statusLine()->panelText(5),
                 GetResString(407).arg(GetResString(426).arg("a.txt").arg(1), "Drawer/Letters"));
        pressUndoIn(m_main->explorer()->folderPane());
        QCOMPARE(m_main->statusLine()->panelText(5), GetResString(420));
    }

    // What a restore had to change on the way back (a name taken meanwhile, a folder gone) is said,
    // and the tree shows the folder as it came back.
    void restoreSaysWhatItChanged_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("shown");
        QTest::newRow("name taken") << "INSERT INTO folders (ID, ParentID, OrvName, SECURITY, Locked) "
                                       "VALUES (9, 2, 'Sub', ':0001:', 0)"
                                    << GetResString(409).arg("Sub → Sub (2)") << "Sub (2)";
        QTest::newRow("place gone") << "DELETE FROM folders WHERE ID = 2"
                                    << GetResString(408).arg("Drawer/Letters") << "Sub";
    }
    void restoreSaysWhatItChanged() {
        QFETCH(QString, meanwhile);
        QFETCH(QString, said);
        QFETCH(QString, shown);
        logOnAndOpen("admin", "qolst");
        FolderPane* tree = m_main->explorer()->folderPane();
        tree->selectFolder(3);
        m_main->command("sbt3")->trigger();
        QVERIFY(!tree->findFolder(3).isValid());
        QSqlQuery q = m_ctx->db.query();
        QVERIFY(q.exec(meanwhile));
        pressUndoIn(tree);
        QCOMPARE(m_main->statusLine()->panelText(5),
                 GetResString(407).arg("Sub", "Drawer/Letters") + ' ' + said);
        QCOMPARE(tree->findFolder(3).data().toString(), shown);
    }

    // In the viewer, editing marks, Ctrl+Z undoes the last mark and brings back nothing.
    void ctrlZInTheViewerUndoesTheMark() {
        addPicture();
        logOnAndOpen("admin", "qolst");
        checkOnly("a.txt");
        m_main->command("btnDelete")->trigger();
        selectPage("scan.png");
        m_main->explorer()->lvDatabaseClick();
        ImagePage* page = m_main->explorer()->viewer()->imagePage();
        QTRY_VERIFY(page->canvas()->hasImage());
        AnnotationTools* tools = page->annotations();
        tools->Toolbox1Click(); // edit mode
        AnnotationMark mark;
        mark.type = AnnotationMark::Type::Rectangle;
        mark.rect = QRectF(2, 2, 10, 10);
        tools->layer()->set()->add(mark);
        pressUndoIn(page->canvas());
        QCOMPARE(tools->layer()->set()->count(), 0);
        QCOMPARE(livePages(), 4); // a.txt stays in the trash
        tools->ViewMode1Click();
    }

    // Delete for Good asks, then the entry's row is gone from the list read again; without the
    // right to delete the page now, the row stays and the window says why.
    void deleteForGood_data() {
        QTest::addColumn<bool>("rightTaken");
        QTest::newRow("the clerk's own deletion") << false;
        QTest::newRow("the delete right taken meanwhile") << true;
    }
    void deleteForGood() {
        QFETCH(bool, rightTaken);
        logOnAndOpen("clerk", "pw");
        checkOnly("a.txt");
        m_main->command("btnDelete")->trigger();
        if (rightTaken) {
            QSqlQuery q = m_ctx->db.query();
            QVERIFY(q.exec("UPDATE pages SET SECURITY = ':0001:0003:' WHERE OrvName = 'a.txt'"));
        }
        TTrashDlg dlg(*m_ctx, m_main->explorer()->rights(), m_main.get());
        dlg.show();
        auto* grid = dlg.findChild<QTableWidget*>("grdTrash");
        QCOMPARE(grid->rowCount(), 1);
        QVERIFY(grid->selectionModel()->isRowSelected(0, {}));
        test::ModalDriver boxes;
        boxes.answer = QMessageBox::Yes;
        // Deleting for good runs on a worker; the window stays free until it reports the end.
        QSignalSpy ended(&dlg, &TTrashDlg::purgeFinished);
        dlg.findChild<QPushButton*>("btnPurge")->click();
        QCOMPARE(boxes.messages, QStringList{GetResString(413).arg(1)});
        QVERIFY(ended.wait(20000));
        QCOMPARE(grid->rowCount(), rightTaken ? 1 : 0);
        QCOMPARE(dlg.report(), GetResString(rightTaken ? 415 : 414).arg("a.txt"));
        QCOMPARE(dlg.findChild<QLabel*>("lblEmpty")->isVisibleTo(&dlg), !rightTaken);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages WHERE OrvName = 'a.txt'"),
                 rightTaken ? 1 : 0);
    }

    // Each refusal of Delete Folder and Delete Pages says why, and nothing goes.
    void refusalsSayWhy_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("message");
        QTest::addColumn<bool>("inABox");
        QTest::newRow("locked sub-folder") << "admin"
                                           << "UPDATE folders SET Locked = 1 WHERE ID = 3"
                                           << "sbt3" << 5 << false;
        QTest::newRow("a page the clerk may only view") << "clerk"
                                                        << "SELECT 1"
                                                        << "sbt3" << 402 << false;
        QTest::newRow("a document checked out, folder") << "admin" << kCheckOutA << "sbt3" << 403 << true;
        QTest::newRow("a document checked out, pages") << "admin" << kCheckOutA << "btnDelete" << 401 << true;
    }
    void refusalsSayWhy() {
        QFETCH(QString, user);
        QFETCH(QString, change);
        QFETCH(QString, command);
        QFETCH(int, message);
        QFETCH(bool, inABox);
        {
            DbEngine db("fixture");
            QVERIFY(db.open("ORVO_ORACLE", "", "", "", nullptr));
            QSqlQuery q = db.query();
            QVERIFY(q.exec(change));
        }
        logOnAndOpen(user, user == "admin" ? "qolst" : "pw");
        checkOnly("a.txt");
        test::ModalDriver boxes;
        m_main->command(command)->trigger();
        if (inABox) {
            QCOMPARE(boxes.messages.size(), 1);
            QCOMPARE(boxes.messages.first(), GetResString(message) + "\n\na.txt");
        } else {
            QVERIFY(boxes.messages.isEmpty());
            QCOMPARE(m_main->statusLine()->panelText(5), GetResString(message));
        }
        QVERIFY(m_main->explorer()->folderPane()->findFolder(2).isValid());
        QVERIFY(names().contains("a.txt"));
        QCOMPARE(livePages(), 4);
    }

    // At logon what stayed in the trash longer than its days is deleted for good; the rest stays.
    void expiredEntriesGoAtLogon() {
        {
            DbEngine db("fixture");
            QVERIFY(db.open("ORVO_ORACLE", "", "", "", nullptr));
            QVERIFY(test::World(db).addFolder(5, 1, "Young", ":0001:"));
            QVERIFY(test::World(db).setLastFolder(6));
            AuditTrail audit;
            const LoggedOnUser admin{"admin", 1, ":0001:", true};
            TrashBin bin(db, audit, admin);
            const RightsMap all = RightsMap::build({{1, 0x7FFFFFFF}}, ":0001:");
            const int old = bin.trashFolder(3, all).entryId; // Sub with d.txt
            QVERIFY(old > 0);
            QVERIFY(bin.trashFolder(5, all).entryId > 0);
            QSqlQuery q = db.query();
            QVERIFY(execBound(q, "UPDATE trash SET DELETED_AT = ? WHERE ID = ?",
                              {QDateTime::currentDateTime().addDays(-kDefaultTrashDays - 1), old}));
        }
        logOnAndOpen("admin", "qolst");
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM trash"), 1);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM folders WHERE ID = 3"), 0);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages WHERE OrvName = 'd.txt'"), 0);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM folders WHERE ID = 5"), 1);
    }

private:
    int livePages() { return test::count(m_ctx->db, "SELECT COUNT(*) FROM live_pages"); }

    // Ctrl+Z as the user presses it, in the widget that has the focus.
    void pressUndoIn(QWidget* widget) {
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        widget->setFocus();
        QTRY_VERIFY(widget->hasFocus());
        QTest::keySequence(widget, QKeySequence::Undo);
    }
};

QTEST_MAIN(TstTrashWindow)
#include "tst_trash_window.moc"
