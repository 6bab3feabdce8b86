/*
 * Drives the main window's routing view end to end, on an embedded database that is built fresh
 * for each test. init sets up the fixture: the users O'Brien and carl, folder 1 "X", the last
 * folder set to 5, and two input files, a text and a red PNG. Each test logs on through logOn,
 * which also opens the routing tab, and then works the mailbox pane, its commands and the dialogs
 * they open; ModalDriver callbacks answer each modal window as it appears. The checks read both
 * the widgets and the tables routing, pages, doc_depot, history and audit_.
 */
#include "all_n_one_dlg.h"
#include "annotation_tools.h"
#include "app_context.h"
#include "app_main.h"
#include "archive_message_dlg.h"
#include "depot.h"
#include "doc_history_dlg.h"
#include "document_type.h"
#include "folder_pane.h"
#include "history_dlg.h"
#include "image_page.h"
#include "importer.h"
#include "mailbox_pane.h"
#include "main_window_fixture.h"
#include "message_sending.h"
#include "modal_driver.h"
#include "new_msg_dlg.h"
#include "page_picker_dlg.h"
#include "pages_pane.h"
#include "rights.h"
#include "status_line.h"
#include "test_db.h"
#include "test_files.h"
#include "users_dlg.h"
#include "viewer_pane.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace orvo;

// The mailbox in the real main window: a message composed with a receiver, a copy and two
// attachments, read, sorted and filed by its receiver, and a filed message's documents.
class TstRoutingWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before every test function, so the variable is already set when any window looks
    // up its resource texts.
    void initTestCase() { qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES); }

    // Runs before each test: a new TestEnv and database, so no rows or files carry over from one
    // test to the next. The window itself is built later, by logOn.
    void init() {
        m_env = std::make_unique<test::TestEnv>();
        DbEngine db("fixture");
        QVERIFY(test::prepareEmbeddedDatabase(*m_env, db));
        test::World world(db);
        // Both users get the password "pw", which logOn passes for any name but admin, and the
        // group string ":0001:". The apostrophe in O'Brien is kept as-is in every exact-match
        // lookup and query below.
        QVERIFY(world.addUser(2, "O'Brien", "pw", ":0001:") && world.addUser(3, "carl", "pw", ":0001:"));
        QVERIFY(world.addFolder(1, 0, "X", ":0001:"));
        // The two attachments of the message composed in composeReadAndFile are later counted
        // under FolderID = 5.
        QVERIFY(world.setLastFolder(5));
        QVERIFY(test::writeFile(m_env->path("in/notes.txt"), "notes"));
        // A 300x200 picture, so scan.png opens in the image page, where annotation marks can be
        // drawn.
        QImage scan(300, 200, QImage::Format_RGB32);
        scan.fill(Qt::red);
        QVERIFY(scan.save(m_env->path("in/scan.png")));
    }
    void cleanup() {
        // Teardown runs in the reverse order of creation: the window first, then the context it
        // uses, then the environment whose files both of them use.
        m_main.reset();
        m_ctx.reset();
        m_env.reset();
    }

    void composeReadAndFile() {
        logOn("admin");
        // The new-message dialog reaches the driver more than once, so this flag makes sure it is
        // composed only once.
        bool composing = false;
        // The users dialog is answered by picking O'Brien as the receiver, ticking carl as the
        // copy and pressing OK.
        test::ModalDriver driver([&](QWidget* w) {
            if (auto* users = qobject_cast<TUsersDlg*>(w)) {
                auto* to = users->findChild<QListWidget*>("lbTo");
                to->setCurrentItem(to->findItems("O'Brien", Qt::MatchExactly).value(0));
                users->findChild<QListWidget*>("clbCC")
                    ->findItems("carl", Qt::MatchExactly)
                    .value(0)
                    ->setCheckState(Qt::Checked);
                users->findChild<QPushButton*>("btnOk")->click();
            } else if (auto* dlg = qobject_cast<TNewMsgDlg*>(w); dlg && !composing) {
                // Once (the driver meets the dialog again when the users dialog closes), and queued,
                // so that the driver is free to answer the users dialog it opens.
                composing = true;
                QMetaObject::invokeMethod(
                    dlg, [this, dlg] { compose(dlg); }, Qt::QueuedConnection);
            }
        });
        // trigger returns only after the whole modal chain has closed. By then compose has run,
        // and m_refusal holds the text shown for the send that had no receiver.
        m_main->command("NewMessage1")->trigger();
        QCOMPARE(m_refusal, GetResString(100));
        // One message with a receiver and a copy gives two routing rows, and both rows carry carl
        // as the copy and admin as the sender.
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM routing"), 2);
        QCOMPARE(
            test::count(m_ctx->db, "SELECT COUNT(*) FROM routing WHERE OrvCC = 'carl' AND OrvFrom = 'admin'"),
            2);
        // Two pages, for notes.txt and scan.png; the missing gone.txt adds none.
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages WHERE FolderID = 5"), 2);
        // The outbox lists the message once.
        pane()->findChild<QTabWidget*>("PageControl3")->setCurrentIndex(1);
        // The outbox shows one row, even though routing holds two rows for the message.
        QCOMPARE(pane()->findChild<QTableView*>("DBGrid2")->model()->rowCount(), 1);
        QVERIFY(!m_main->command("Forward1")->isEnabled());

        // After each logOn, the pane and its widgets are looked up again through the current
        // m_main, never reused from the previous logon.
        logOn("O'Brien");
        auto* inbox = pane()->findChild<QTableView*>("DBGrid1");
        QCOMPARE(inbox->model()->rowCount(), 1);
        QVERIFY(m_main->command("Forward1")->isEnabled());
        QVERIFY(m_main->command("Archive2")->isEnabled());
        // The receiver sees the copy's name in lblCC.
        QCOMPARE(pane()->findChild<QLabel*>("lblCC")->text(), QString("carl"));
        auto* docs = pane()->findChild<QListWidget*>("lbDocs");
        QCOMPARE(docs->count(), 2);
        // The sort column's title is bold.
        const auto bold = [&](int column) {
            // A column counts as the sort column when its header's FontRole font is bold.
            return inbox->model()->headerData(column, Qt::Horizontal, Qt::FontRole).value<QFont>().bold();
        };
        QVERIFY(bold(1) && !bold(0));
        // Emitting the header signal directly runs the pane's sort handler, which moves the bold
        // title from column 1 to column 0.
        inbox->horizontalHeader()->sectionClicked(0);
        QVERIFY(bold(0) && !bold(1));

        // Filing asks for a folder first; then the documents go into it.
        QString noFolder;
        // Archive is clicked first with no folder selected, to record the refusal text; then
        // folder 1 is selected and Archive is clicked again to file the message.
        test::ModalDriver filing([&](QWidget* w) {
            if (auto* dlg = qobject_cast<TArchiveMessageDlg*>(w)) {
                dlg->findChild<QPushButton*>("btnArchive")->click();
                noFolder = dlg->findChild<QLabel*>("lblStatus")->text();
                dlg->tree()->selectFolder(1);
                dlg->findChild<QPushButton*>("btnArchive")->click();
            }
        });
        m_main->command("Archive2")->trigger();
        QCOMPARE(noFolder, GetResString(104));
        // Status panel 5 shows the filed text followed by the target folder's name, "X".
        QCOMPARE(statusText(), GetResString(268) + " X");
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages WHERE FolderID = 1"), 2);
        // Filing marks both routing rows of the message, not only the receiver's row.
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM routing WHERE Archived = '1'"), 2);
        QVERIFY(!m_main->command("Forward1")->isEnabled());
        QVERIFY(!m_main->command("Archive2")->isEnabled());

        // A filed message's documents show the help page instead.
        docs->setCurrentRow(0);
        // Emitting itemClicked runs the same handler a mouse click would; the viewer then shows a
        // file whose text contains resource 40, not the attachment.
        Q_EMIT docs->itemClicked(docs->item(0));
        QFile shown(m_main->explorer()->viewer()->shownFile());
        QVERIFY(shown.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(shown.readAll()).contains(GetResString(40)));
    }

    // Check-out in the routing view takes the document selected in the message, whatever the
    // rights of the pages, and marks it held as a routed document.
    void checkOutFromAMessage() {
        // Here the message is sent through MessageSending directly, with no dialogs, from admin to
        // carl with one attachment.
        logOn("admin");
        {
            // The scope destroys the depot, the importer and the sending object before logOn
            // replaces the window whose mailbox they use.
            Depot depot(m_ctx->db, m_ctx->audit, m_ctx->user, m_ctx->workspace);
            Importer importer(depot, m_ctx->workspace, *readDocumentTypeLists(m_ctx->db), 1,
                              attachmentSource("admin"));
            MessageSending sending(pane()->mailbox(), importer);
            QSignalSpy finished(&sending, &MessageSending::finished);
            // start returns Done right away, and the finished signal comes later, so the test
            // waits up to 30 s for it.
            QCOMPARE(sending.start({"carl", {}, "Contract", ""}, -1, {m_env->path("in/notes.txt")}),
                     RoutingResult::Done);
            QVERIFY(finished.wait(30000));
        }
        logOn("carl");
        auto* docs = pane()->findChild<QListWidget*>("lbDocs");
        QCOMPARE(docs->count(), 1);
        docs->setCurrentRow(0);
        const QString out = m_env->path("out");
        // The folder has to exist before the file dialog is answered with it.
        QVERIFY(QDir().mkpath(out));
        test::ModalDriver driver([&](QWidget* w) {
            if (auto* chooser = qobject_cast<QFileDialog*>(w)) {
                test::chooseDirectory(chooser, out);
            }
        });
        // Check-out writes the selected attachment into the chosen folder under its own name.
        m_main->command("CheckOut2")->trigger();
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{"notes.txt"});
        // The stored document is marked as checked out by carl, and exactly one audit row is
        // written under each of the two operation codes, both named after the document.
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM doc_depot WHERE CHECK_BY = 'carl'"), 1);
        QCOMPARE(test::count(m_ctx->db,
                             "SELECT COUNT(*) FROM audit_ WHERE OpCode = 23 AND ObjectName = 'notes.txt'"),
                 1);
        QCOMPARE(test::count(m_ctx->db,
                             "SELECT COUNT(*) FROM audit_ WHERE OpCode = 19 AND ObjectName = 'notes.txt'"),
                 1);
    }

    // A page checked in the page list goes with a new message; its receiver opens it from the
    // message, on the same stored document.
    void repositoryPageTravelsWithMessage() {
        logOn("admin");
        // The page is imported into folder 1 as admin, then listed in the database view so it can
        // be ticked in the page list.
        QVERIFY(importInto(1, m_env->path("in/notes.txt")) > 0);
        m_main->command("Database2")->trigger();
        m_main->explorer()->folderPane()->selectFolder(1);
        m_main->explorer()->tvDatabaseClick();
        // The listing finishes asynchronously, so the test waits for it before it reads the model.
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        PagesPane* list = m_main->explorer()->pagesPane();
        QCOMPARE(list->model()->rowCount(), 1);
        // Ticking column 0's check state is what marks the page as checked.
        list->model()->setData(list->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        m_main->command("Routing1")->trigger();
        QStringList listed;
        bool composing = false;
        test::ModalDriver driver([&](QWidget* w) {
            if (auto* users = qobject_cast<TUsersDlg*>(w)) {
                auto* to = users->findChild<QListWidget*>("lbTo");
                to->setCurrentItem(to->findItems("O'Brien", Qt::MatchExactly).value(0));
                users->findChild<QPushButton*>("btnOk")->click();
            } else if (auto* dlg = qobject_cast<TNewMsgDlg*>(w); dlg && !composing) {
                composing = true;
                QMetaObject::invokeMethod(
                    dlg,
                    [&listed, dlg] {
                        // Checked pages taken once more are listed once.
                        dlg->findChild<QPushButton*>("btnAddChecked")->click();
                        auto* docs = dlg->findChild<QListWidget*>("lbDocs");
                        for (int i = 0; i < docs->count(); ++i)
                            listed << docs->item(i)->text();
                        // btnTo opens the users dialog, which the driver answers with O'Brien;
                        // then the message is sent.
                        dlg->findChild<QPushButton*>("btnTo")->click();
                        dlg->findChild<QPushButton*>("btnSend")->click();
                    },
                    Qt::QueuedConnection);
            }
        });
        m_main->command("NewMessage1")->trigger();
        QCOMPARE(listed, QStringList{"notes.txt"});
        // Status panel 5 shows the sent text followed by the receiver's name.
        QCOMPARE(statusText(), GetResString(267) + " O'Brien");
        // The message shares the stored document.
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM doc_depot"), 1);
        // There is still one stored document, but its reference count is 2: one reference from the
        // page and one from the message.
        QCOMPARE(test::count(m_ctx->db, "SELECT REF_COUNT FROM doc_depot"), 2);

        logOn("O'Brien");
        auto* docs = pane()->findChild<QListWidget*>("lbDocs");
        QCOMPARE(docs->count(), 1);
        QCOMPARE(docs->item(0)->text(), QString("notes.txt"));
        docs->setCurrentRow(0);
        Q_EMIT docs->itemClicked(docs->item(0));
        QFile shown(m_main->explorer()->viewer()->shownFile());
        QVERIFY(shown.open(QIODevice::ReadOnly));
        // The receiver's viewer shows exactly the bytes that were imported.
        QCOMPARE(shown.readAll(), QByteArray("notes"));
    }

    // A page the sender may not view is neither offered by the picker nor taken into a message.
    void pagesTheSenderMayNotView_data() {
        // Two rows: in the first, the page sits in folder 2, whose group ":0077:" carl is not in;
        // in the second, the page sits in folder 1 but its own SECURITY is set to ":0077:".
        QTest::addColumn<int>("folder");
        QTest::addColumn<QString>("pageGroups");
        QTest::newRow("in a folder hidden from him") << 2 << QString();
        QTest::newRow("its own list refuses him") << 1 << QString(":0077:");
    }
    void pagesTheSenderMayNotView() {
        QFETCH(int, folder);
        QFETCH(QString, pageGroups);
        logOn("carl");
        // The hidden folder is added after logon, directly in the database of the running context.
        QVERIFY(test::World(m_ctx->db).addFolder(2, 0, "Hidden", ":0077:"));
        const int pageId = importInto(folder, m_env->path("in/notes.txt"));
        QVERIFY(pageId > 0);
        // Only the second row overwrites the page's security; the check on the next lines requires
        // that exactly one page was changed.
        if (!pageGroups.isEmpty()) {
            QSqlQuery q = m_ctx->db.query();
            QVERIFY(q.prepare("UPDATE pages SET SECURITY = ? WHERE PAGEID = ?"));
            q.addBindValue(pageGroups);
            q.addBindValue(pageId);
            QVERIFY(q.exec() && q.numRowsAffected() == 1);
        }
        // The picker and the dialog both use the explorer's rights for carl.
        const RightsMap& rights = m_main->explorer()->rights();

        TPagePickerDlg picker(m_ctx->db, rights);
        // The hidden folder is not in the picker's tree at all. Listing folder 1 gives no rows in
        // either data row: in the first it holds no page, and in the second its page refuses carl.
        QCOMPARE(picker.tree()->findFolder(2).isValid(), false);
        picker.tree()->selectFolder(1);
        picker.tvFoldersClick();
        QCOMPARE(picker.pages()->model()->rowCount(), 0);

        Depot depot(m_ctx->db, m_ctx->audit, m_ctx->user, m_ctx->workspace);
        Importer importer(depot, m_ctx->workspace, *readDocumentTypeLists(m_ctx->db), 1,
                          attachmentSource("carl"));
        TNewMsgDlg dlg(pane()->mailbox(), importer, -1);
        dlg.setRepository(m_ctx->db, rights, {});
        // test::count is used here to read the single value LinkPageID, which is the page's
        // document ID.
        const int documentId =
            test::count(m_ctx->db, "SELECT LinkPageID FROM pages WHERE PAGEID = ?", {pageId});
        // The reference passes carl's own group string as the page security, yet the page is still
        // left out, and the status line names it after resource 260.
        dlg.addPages({PageRef{pageId, documentId, "notes.txt", "txt", ":0001:"}});
        QCOMPARE(dlg.findChild<QListWidget*>("lbDocs")->count(), 0);
        QCOMPARE(dlg.findChild<QLabel*>("lblStatus")->text(), GetResString(260) + " notes.txt");
    }

    // Cancel in the filing dialog files nothing: the message stays with its holder, unfiled.
    void cancelFilingChangesNothing() {
        logOn("admin");
        sendWithNotes("O'Brien");
        logOn("O'Brien");
        // The folder is selected before Cancel, so the test shows that a selection alone files
        // nothing.
        test::ModalDriver filing([&](QWidget* w) {
            if (auto* dlg = qobject_cast<TArchiveMessageDlg*>(w)) {
                dlg->tree()->selectFolder(1);
                dlg->findChild<QPushButton*>("btnCancel")->click();
            }
        });
        m_main->command("Archive2")->trigger();
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM pages WHERE FolderID = 1"), 0);
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM routing WHERE Archived = '1'"), 0);
        // The message can still be forwarded and filed.
        QVERIFY(m_main->command("Forward1")->isEnabled());
        QVERIFY(m_main->command("Archive2")->isEnabled());
    }

    // The receiver of a picture and a text changes the picture's marks in the routing view and
    // saves them as its new set, audited under the document's name; Revisions > History shows the
    // picture's sets and the text's versions, as for a page in the database view. Once the thread
    // is filed its documents' history is no longer offered.
    void routedDocumentsMarksAndHistory() {
        logOn("admin");
        // One message carries two attachments: a text and a picture.
        QCOMPARE(sendWithAttachments("O'Brien", {m_env->path("in/notes.txt"), m_env->path("in/scan.png")}),
                 RoutingResult::Done);
        logOn("O'Brien");
        auto* docs = pane()->findChild<QListWidget*>("lbDocs");
        QCOMPARE(docs->count(), 2);
        // The order of the attachment list is not assumed; the picture's row is looked up by its
        // name.
        const int picture = docs->row(docs->findItems("scan.png", Qt::MatchExactly).value(0));
        QVERIFY(picture >= 0);
        QVERIFY(!m_main->command("History1")->isEnabled()); // nothing selected yet
        docs->setCurrentRow(picture);
        Q_EMIT docs->itemClicked(docs->item(picture));
        ViewerPane* viewer = m_main->explorer()->viewer();
        QCOMPARE(viewer->currentPage(), ViewerPage::Image);
        // The annotation button is shown for the image page.
        AnnotationTools* tools = viewer->imagePage()->annotations();
        QVERIFY(tools->button()->isVisibleTo(viewer));
        AnnotationMark box;
        box.type = AnnotationMark::Type::Redaction;
        box.rect = QRectF(10, 10, 50, 20);
        // Marks can be added only after ViewMode1 switches the tools to edit mode.
        tools->menu()->findChild<QAction*>("ViewMode1")->trigger(); // edit mode
        tools->layer()->set()->add(box);
        // Saving writes a new set of marks, shows the document's name on the status line and
        // clears the modified flag.
        tools->menu()->findChild<QAction*>("Save1")->trigger();
        QCOMPARE(statusText(), GetResString(360).arg("scan.png"));
        QVERIFY(!tools->layer()->set()->modified());
        // The list items carry the document ID under Qt::UserRole + 1.
        const int documentId = docs->item(picture)->data(Qt::UserRole + 1).toInt();
        // After this one save there are two SAF history rows for the document, the same two sets
        // the history dialog shows below.
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM history WHERE DOCID = ? AND TYPE_ = 'SAF'",
                             {documentId}),
                 2);
        // The save writes one audit row under code 15, with the document's name and ID.
        QCOMPARE(test::count(m_ctx->db,
                             "SELECT COUNT(*) FROM audit_ WHERE OpCode = 15 AND ObjectName = 'scan.png' AND "
                             "ObjectID = ?",
                             {documentId}),
                 1);

        // History: the picture's two sets, then the text's one version.
        QVERIFY(m_main->command("History1")->isEnabled());
        // Starting at -1 shows whether the matching dialog ever opened.
        int sets = -1, versions = -1;
        test::ModalDriver driver([&](QWidget* w) {
            // The picture's history opens THistoryDlg, and the text's history opens
            // TDocHistoryDlg; each dialog is read and then accepted.
            if (auto* dlg = qobject_cast<THistoryDlg*>(w)) {
                sets = dlg->findChild<QTableWidget*>()->rowCount();
                dlg->accept();
            } else if (auto* dlg = qobject_cast<TDocHistoryDlg*>(w)) {
                versions = dlg->findChild<QTableWidget*>("grdHistory")->rowCount();
                dlg->accept();
            }
        });
        m_main->command("History1")->trigger();
        QCOMPARE(sets, 2);
        // Leaving the picture with a new mark asks first; Save stores a third set.
        tools->layer()->set()->add(box);
        // This works because there are exactly two rows: picture 0 gives text 1, and picture 1
        // gives text 0.
        const int text = 1 - picture;
        driver.answer = QMessageBox::Save;
        docs->setCurrentRow(text);
        Q_EMIT docs->itemClicked(docs->item(text));
        QCOMPARE(driver.messages.size(), 1);
        // The answer Save stored the third set before the text was shown.
        QCOMPARE(test::count(m_ctx->db, "SELECT COUNT(*) FROM history WHERE DOCID = ? AND TYPE_ = 'SAF'",
                             {documentId}),
                 3);
        QVERIFY(viewer->shownFile().endsWith("/notes.txt"));
        m_main->command("History1")->trigger();
        QCOMPARE(versions, 1);

        // Filed: the documents no longer open from the message, nor their history.
        QSqlQuery q = m_ctx->db.query();
        // Every routing row is marked filed directly in the table, without the filing dialog, and
        // the picture is then clicked again.
        QVERIFY(q.exec("UPDATE routing SET Archived = '1'"));
        docs->setCurrentRow(picture);
        Q_EMIT docs->itemClicked(docs->item(picture));
        QVERIFY(!m_main->command("History1")->isEnabled());
    }

    // In the second language the mailbox's pages and columns take their translated texts.
    void secondLanguage() {
        logOn("admin");
        // Switching language relabels the open mailbox in place, with no new logon.
        m_main->Arabic1Click();
        auto* inbox = pane()->findChild<QTableView*>("DBGrid1");
        auto* boxes = pane()->findChild<QTabWidget*>("PageControl3");
        // Tab 1 and header column 0 are compared with their second-language texts.
        QCOMPARE(boxes->tabText(1), QString("ال&صادر"));
        QCOMPARE(inbox->model()->headerData(0, Qt::Horizontal).toString(), QString("من"));
        // Switching back restores the English header.
        m_main->English1Click();
        QCOMPARE(inbox->model()->headerData(0, Qt::Horizontal).toString(), QString("From"));
    }

private:
    // Sending without a receiver writes nothing and keeps the dialog; then a message to O'Brien
    // with a copy to carl and three attachments, one of them gone.
    void compose(TNewMsgDlg* dlg) {
        // The first send has no receiver. The dialog stays open and shows its refusal in
        // lblStatus, which the test reads after trigger returns.
        dlg->findChild<QPushButton*>("btnSend")->click();
        m_refusal = dlg->findChild<QLabel*>("lblStatus")->text();
        dlg->addAttachment(m_env->path("in/notes.txt"));
        dlg->addAttachment(m_env->path("in/scan.png"));
        // gone.txt was never written to in/, so this attachment adds no page.
        dlg->addAttachment(m_env->path("in/gone.txt"));
        dlg->findChild<QLineEdit*>("edtSubject")->setText("Invoice");
        // btnTo opens the users dialog, which the driver answers before the second send.
        dlg->findChild<QPushButton*>("btnTo")->click();
        dlg->findChild<QPushButton*>("btnSend")->click();
    }
    // Imports the file into the folder as the logged-on user; the new page's ID.
    int importInto(int folderId, const QString& path) {
        Depot depot(m_ctx->db, m_ctx->audit, m_ctx->user, m_ctx->workspace);
        Importer importer(depot, m_ctx->workspace, *readDocumentTypeLists(m_ctx->db), 1, QString("test"));
        // Returns the new page's ID; the callers check that it is above 0.
        return importer.importFile(path, folderId);
    }
    // Sends the files as the logged-on user to the receiver.
    RoutingResult sendWithAttachments(const QString& to, const QStringList& files) {
        Depot depot(m_ctx->db, m_ctx->audit, m_ctx->user, m_ctx->workspace);
        Importer importer(depot, m_ctx->workspace, *readDocumentTypeLists(m_ctx->db), 1,
                          attachmentSource(m_ctx->user.name));
        MessageSending sending(pane()->mailbox(), importer);
        QSignalSpy finished(&sending, &MessageSending::finished);
        const RoutingResult result = sending.start({to, {}, "Scans", ""}, -1, files);
        // Only a Done start is waited on; if finished does not come within 30 s the result becomes
        // Failed, and any other result is returned as-is.
        if (result == RoutingResult::Done && !finished.wait(30000))
            return RoutingResult::Failed;
        return result;
    }
    // Sends the notes as the logged-on user to the receiver.
    void sendWithNotes(const QString& to) {
        Depot depot(m_ctx->db, m_ctx->audit, m_ctx->user, m_ctx->workspace);
        Importer importer(depot, m_ctx->workspace, *readDocumentTypeLists(m_ctx->db), 1,
                          attachmentSource(m_ctx->user.name));
        MessageSending sending(pane()->mailbox(), importer);
        QSignalSpy finished(&sending, &MessageSending::finished);
        QCOMPARE(sending.start({to, {}, "Contract", ""}, -1, {m_env->path("in/notes.txt")}),
                 RoutingResult::Done);
        QVERIFY(finished.wait(30000));
    }
    void logOn(const QString& name) {
        // Only admin has its own password; every other user was given "pw" in init. Each logon
        // then opens the routing view and checks that its tab is active.
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, name, name == "admin" ? "qolst" : "pw"));
        m_main->command("Routing1")->trigger();
        QCOMPARE(m_main->explorer()->activeTab(), QString("TabSheetWorkflow"));
    }
    // The status line's panel 5 holds the messages these tests compare.
    QString statusText() const { return m_main->findChild<StatusLine*>()->panelText(5); }
    TMailboxPane* pane() const { return m_main->explorer()->findChild<TMailboxPane*>(); }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<TAppMain> m_main;
    // Filled by compose in its queued call, and read once the NewMessage1 trigger has returned.
    QString m_refusal;
};

QTEST_MAIN(TstRoutingWindow)
#include "tst_routing_window.moc"
