#include "process_queue.h"
#include "routing_fixture.h"

using namespace orvo;

// The mailbox of several users on both databases: sending with copies and attachments,
// forwarding, hiding rows, filing, sorting, and names that hold quotes.
class TstMailbox : public RoutingFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }
    void initTestCase() { useShippedCatalog(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // A sends to B with copies to C and D and two attachments; the names come in two sets, the
    // second with quotes that a statement built from text would break on.
    void sendWithCopiesAndAttachments_data() { namedRows(); }
    void sendWithCopiesAndAttachments() {
        const QString dialect = test::dialect();
        QFETCH(QStringList, names);
        QVERIFY(open(dialect));
        const QString a = names[0], b = names[1], c = names[2], d = names[3];
        const int thread = send(a, {b, {c, d}, "Invoice", "Please check"}, attachments());
        QVERIFY(thread >= 10); // from the folder counter, past the folders

        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM routing WHERE FOLDERID = ?", {thread}), 3);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM routing"), 3);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM routing WHERE OrvCC = ?", {c + ';' + d}), 3);
        QCOMPARE(test::count(*m_db,
                             "SELECT COUNT(*) FROM routing WHERE CC = '1' AND R = '1' AND OrvTo IN (?, ?)",
                             {c, d}),
                 2);
        // One record per copy, naming the copy's row; none for the main delivery.
        QCOMPARE(
            test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 28 AND ObjectType = 'MESSAGE'"),
            2);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM audit_ a WHERE OpCode = 28 AND EXISTS (SELECT 1 "
                                    "FROM routing r WHERE r.ID = a.ObjectID "
                                    "AND r.CC = '1')"),
                 2);
        // The attachments are documents of the message folder, with their origin.
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages WHERE FolderID = ?", {thread}), 2);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM doc_depot"), 2);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM doc_depot WHERE THUMB IS NOT NULL"), 1);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM doc_depot WHERE SOURCE = ?", {attachmentSource(a)}),
                 2);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM history WHERE Subject = ?", {attachmentSource(a)}),
                 1); // the text's first version
        QCOMPARE(mailbox(a).documents(thread).size(), 2);

        for (const QString& who : {b, c, d})
            QCOMPARE(folders(mailbox(who).box(MailBox::Inbox, 1)), QVector<int>{thread});
        QCOMPARE(folders(mailbox(a).box(MailBox::Outbox, 1)), QVector<int>{thread});
        QVERIFY(mailbox(a).box(MailBox::Inbox, 1).isEmpty());
        // Only the receiver holds it; the copies' receivers only read it.
        QCOMPARE(mailbox(a).holder(thread), b);
        QVERIFY(mailbox(b).mayForward(thread));
        for (const QString& who : {a, c, d})
            QVERIFY(!mailbox(who).mayForward(thread));
    }

    // B forwards to E; E files into X; the former holder's window acts too late.
    void forwardThenFile_data() { namedRows(); }
    void forwardThenFile() {
        const QString dialect = test::dialect();
        QFETCH(QStringList, names);
        QVERIFY(open(dialect));
        const QString a = names[0], b = names[1], c = names[2], e = names[4];
        const int thread = send(a, {b, {c}, "Invoice", "text"}, attachments());
        QVERIFY(thread > 0);
        const int documents = test::count(*m_db, "SELECT COUNT(*) FROM doc_depot");

        QCOMPARE(send(b, {e, {}, "Invoice", "for you"}, {}, thread), thread);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM routing WHERE FOLDERID = ?", {thread}), 3);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM doc_depot"), documents);
        QCOMPARE(senders(mailbox(e).flow(thread)), (QStringList{a + '>' + b, b + '>' + e}));
        QVERIFY(mailbox(e).mayForward(thread));
        QVERIFY(!mailbox(b).mayForward(thread));

        // B's window still shows him as the holder: neither a forward nor filing goes through.
        QCOMPARE(mailbox(b).send({c, {}, "Invoice", "stale"}, thread), RoutingResult::NotHolder);
        QCOMPARE(mailbox(b).file(thread, 1, rights()), RoutingResult::NotHolder);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM routing WHERE FOLDERID = ?", {thread}), 3);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM routing WHERE Archived = '1'"), 0);

        // Without a folder nothing is filed and the thread stays open.
        QCOMPARE(mailbox(e).file(thread, -1, rights()), RoutingResult::NoFolder);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM routing WHERE Archived = '1'"), 0);
        // Nor into a folder E may not archive into.
        QCOMPARE(mailbox(e).file(thread, 2, rights()), RoutingResult::NotAllowed);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM routing WHERE Archived = '1'"), 0);
        // Nor into a folder in the trash, as into one that is gone, until it is restored.
        test::World world(*m_db);
        QVERIFY(world.setTrashed({1}, {}));
        QCOMPARE(mailbox(e).file(thread, 1, rights()), RoutingResult::NotAllowed);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM routing WHERE Archived = '1'"), 0);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages WHERE FolderID = 1"), 0);
        QVERIFY(world.setTrashed({1}, {}, false));

        QVector<int> made;
        QCOMPARE(mailbox(e).file(thread, 1, rights(), &made), RoutingResult::Done);
        QCOMPARE(made.size(), 2);
        QCOMPARE(
            test::count(
                *m_db,
                "SELECT COUNT(*) FROM pages WHERE FolderID = 1 AND SECURITY = ':0001:' AND Keywords = '_'"),
            2);
        QCOMPARE(test::count(*m_db,
                             "SELECT COUNT(*) FROM pages p JOIN pages m ON m.LinkPageID = p.LinkPageID WHERE "
                             "p.FolderID = 1 AND m.FolderID = ?",
                             {thread}),
                 2);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM doc_depot WHERE REF_COUNT = 2"), 2);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM routing WHERE FOLDERID = ? AND Archived = '1'",
                             {thread}),
                 3);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 26"), 2);
        QVERIFY(!mailbox(e).isViewable(thread));
        QVERIFY(!mailbox(e).mayForward(thread));
        // Filed once: the rows stay readable, nothing acts on them again.
        QCOMPARE(mailbox(e).file(thread, 1, rights()), RoutingResult::NotHolder);
        QCOMPARE(mailbox(e).send({a, {}, "again", ""}, thread), RoutingResult::NotHolder);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages WHERE FolderID = 1"), 2);
        QCOMPARE(folders(mailbox(e).box(MailBox::Inbox, 1)), QVector<int>{thread});
    }

    // Deleting hides a row from one box of one user.
    void deleteHidesFromOneBox() {
        const QString dialect = test::dialect();
        QVERIFY(open(dialect));
        const int thread = send("anna", {"bob", {"carl"}, "Minutes", ""});
        const RoutingRow toBob = mailbox("bob").box(MailBox::Inbox, 1).value(0);
        QCOMPARE(toBob.folderId, thread);
        // Not a row of carl's inbox, nor of bob's outbox.
        QVERIFY(!mailbox("carl").hide(toBob.id, MailBox::Inbox));
        QVERIFY(!mailbox("bob").hide(toBob.id, MailBox::Outbox));
        QVERIFY(mailbox("bob").hide(toBob.id, MailBox::Inbox));
        QVERIFY(mailbox("bob").box(MailBox::Inbox, 1).isEmpty());
        QCOMPARE(folders(mailbox("anna").box(MailBox::Outbox, 1)), QVector<int>{thread});
        QCOMPARE(folders(mailbox("carl").box(MailBox::Inbox, 1)), QVector<int>{thread});
        QCOMPARE(
            test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 21 AND ObjectID = ?", {toBob.id}),
            1);
        QVERIFY(mailbox("anna").hide(toBob.id, MailBox::Outbox));
        QVERIFY(mailbox("anna").box(MailBox::Outbox, 1).isEmpty());
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM routing"), 2); // rows are never deleted
    }

    // Each column sorts its values A to Z (the date newest first), each group newest first.
    void sortByColumn_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("inbox"); // "sender subject", top to bottom
        QTest::newRow("from") << 0 << QStringList{"anna b", "bob d", "bob a", "carl c"};
        QTest::newRow("received") << 1 << QStringList{"anna b", "bob d", "carl c", "bob a"};
        QTest::newRow("subject") << 2 << QStringList{"bob a", "anna b", "carl c", "bob d"};
    }
    void sortByColumn() {
        const QString dialect = test::dialect();
        QFETCH(int, column);
        QFETCH(QStringList, inbox);
        QVERIFY(open(dialect));
        for (const auto& [from, subject] :
             {std::pair{"bob", "a"}, {"carl", "c"}, {"bob", "d"}, {"anna", "b"}})
            QVERIFY(send(from, {"dora", {}, subject, ""}) > 0);
        QStringList shown;
        for (const RoutingRow& r : mailbox("dora").box(MailBox::Inbox, column))
            shown << r.from + ' ' + r.subject;
        QCOMPARE(shown, inbox);
    }

    // A message needs its receiver; subject and CC text are kept within their columns.
    void receiverRequiredAndWidthsKept() {
        const QString dialect = test::dialect();
        QVERIFY(open(dialect));
        QCOMPARE(mailbox("anna").send({"", {"bob"}, "s", ""}, -1), RoutingResult::NoReceiver);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM routing"), 0);
        QStringList many;
        for (int i = 0; i < 30; ++i)
            many << QStringLiteral("user%1").arg(i, 2, 10, QChar('0'));
        QVERIFY(send("anna", {"bob", many, QString(100, 's'), ""}) > 0);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM routing WHERE OrvTo = 'user29'"), 1);
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("SELECT Subject, OrvCC FROM routing WHERE CC = '0'") && q.next());
        QCOMPARE(q.value(0).toString(), QString(64, 's'));
        QCOMPARE(q.value(1).toString(), Mailbox::ccText(many).left(255));
    }

    // The document selected in a message is queued for a page command without a rights check,
    // fetched into Temp, and audited as a routed document; the import takes none.
    void routedDocumentIsQueued() {
        const QString dialect = test::dialect();
        QVERIFY(open(dialect));
        const int thread = send("anna", {"bob", {}, "Minutes", ""}, attachments());
        const PageRef doc = mailbox("bob").documents(thread).value(0);
        QCOMPARE(doc.name, QString("notes.txt"));
        Station& bob = as("bob");
        const RightsMap none = RightsMap::FillUserGroupsACLMap(*m_db, ":0077:");
        ProcessQueue q = FillProcessFiles(ExplorerMode::Routing, right::CheckoutPage, {doc}, {}, none,
                                          *bob.depot, bob.audit, m_ws.temp);
        QCOMPARE(q.files.size(), 1);
        QVERIFY(q.files[0].path.startsWith(m_ws.temp));
        QFile fetched(q.files[0].path);
        QVERIFY(fetched.open(QIODevice::ReadOnly));
        QCOMPARE(fetched.readAll(), QByteArray("the notes"));
        QCOMPARE(q.pages, (QVector<PageRef>{PageRef{0, doc.documentId, doc.name, doc.ext, QString()}}));
        QCOMPARE(
            test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 23 AND ObjectName = 'notes.txt'"),
            1);
        q = FillProcessFiles(ExplorerMode::Routing, -1, {doc}, {}, none, *bob.depot, bob.audit, m_ws.temp);
        QVERIFY(q.isEmpty());
    }

    // A repository page goes with a message as a page of the thread on the same stored document,
    // kept as attached files are; a page the sender may not view stops the message unsent.
    void repositoryPagesTravel_data() {
        QTest::addColumn<int>("folder");
        QTest::addColumn<QString>("pageGroups"); // the page's own list, when not its folder's
        QTest::addColumn<bool>("goes");
        QTest::newRow("a page the sender views") << 1 << QString() << true;
        QTest::newRow("in a folder hidden from him") << 2 << QString() << false;
        QTest::newRow("its own list refuses him") << 1 << QString(":0077:") << false;
    }
    void repositoryPagesTravel() {
        const QString dialect = test::dialect();
        QFETCH(int, folder);
        QFETCH(QString, pageGroups);
        QFETCH(bool, goes);
        QVERIFY(open(dialect));
        const int pageId = as("anna").importer->importFile(attachments().first(), folder);
        QVERIFY(pageId > 0);
        if (!pageGroups.isEmpty()) {
            QSqlQuery q = m_db->query();
            QVERIFY(q.prepare("UPDATE pages SET SECURITY = ? WHERE PAGEID = ?"));
            q.addBindValue(pageGroups);
            q.addBindValue(pageId);
            QVERIFY(q.exec());
        }
        const int documentId = test::count(*m_db, "SELECT LinkPageID FROM pages WHERE PAGEID = ?", {pageId});
        const RightsMap anna = rights();
        MessageSending& sending = *as("anna").sending;
        QSignalSpy finished(&sending, &MessageSending::finished);
        const RoutingResult result = sending.start(
            {"bob", {}, "Pages", ""}, -1, {}, {PageRef{pageId, documentId, "notes.txt", "txt", {}}}, &anna);
        if (!goes) {
            QCOMPARE(result, RoutingResult::NotAllowed);
            QCOMPARE(Mailbox::pageNames(sending.refusedPages()), QString("notes.txt"));
            QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM routing"), 0);
            QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM pages"), 1);
            QCOMPARE(test::count(*m_db, "SELECT REF_COUNT FROM doc_depot"), 1);
            return;
        }
        QCOMPARE(result, RoutingResult::Done);
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().first().toString(), QString());
        const int thread = sending.folderId();
        const QVector<PageRef> docs = mailbox("bob").documents(thread);
        QCOMPARE(docs.size(), 1);
        QCOMPARE(docs[0].documentId, documentId);
        QCOMPARE(docs[0].name, QString("notes.txt"));
        QCOMPARE(test::count(*m_db, "SELECT REF_COUNT FROM doc_depot"), 2);
        // No group list: the message's page shows in no folder listing, as an attached file.
        QCOMPARE(test::count(*m_db,
                             "SELECT COUNT(*) FROM pages WHERE FolderID = ? AND COALESCE(SECURITY, '') = ''",
                             {thread}),
                 1);
        QString error;
        QFile fetched(as("bob").depot->GetDocumentFromServer(documentId, m_ws.temp, &error));
        QVERIFY2(fetched.open(QIODevice::ReadOnly), qPrintable(error));
        QCOMPARE(fetched.readAll(), QByteArray("the notes"));
    }

    // Its holder forwards a thread with a page of the repository, which joins the thread's
    // documents; someone who no longer holds it adds nothing.
    void forwardCarriesAPage() {
        const QString dialect = test::dialect();
        QVERIFY(open(dialect));
        const int thread = send("anna", {"bob", {}, "Plan", ""});
        QVERIFY(thread > 0);
        const int pageId = as("bob").importer->importFile(attachments().first(), 1);
        QVERIFY(pageId > 0);
        const int documentId = test::count(*m_db, "SELECT LinkPageID FROM pages WHERE PAGEID = ?", {pageId});
        const RightsMap r = rights();
        const PageRef page{pageId, documentId, "notes.txt", "txt", {}};
        QCOMPARE(as("anna").sending->start({"dora", {}, "Plan", ""}, thread, {}, {page}, &r),
                 RoutingResult::NotHolder);
        QVERIFY(mailbox("bob").documents(thread).isEmpty());
        MessageSending& sending = *as("bob").sending;
        QSignalSpy finished(&sending, &MessageSending::finished);
        QCOMPARE(sending.start({"carl", {}, "Plan", ""}, thread, {}, {page}, &r), RoutingResult::Done);
        QVERIFY(finished.wait(30000));
        QCOMPARE(mailbox("carl").documents(thread).size(), 1);
        QCOMPARE(mailbox("carl").documents(thread).first().documentId, documentId);
        QCOMPARE(test::count(*m_db, "SELECT REF_COUNT FROM doc_depot"), 2);
    }

    // What a user may do with a document of a message is what the database view grants him: the
    // rights of the repository's pages on the same stored document that he sees, those of his
    // groups for a document kept only in messages; nothing once the thread is filed, nor for a
    // thread he has no part in. Bob is a clerk (may change annotations) and a viewer.
    void documentRightsFollowTheDatabaseView_data() {
        QTest::addColumn<QList<int>>("folders"); // repository folders with a page on the document
        QTest::addColumn<QString>("pageGroups"); // those pages' own list
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("filed");
        QTest::addColumn<int>("expected"); // -1: none at all
        const int clerk = kView | 1 << right::ModifyAnnotations | 1 << right::AnnotationHistory;
        QTest::newRow("only in messages: his groups' rights") << QList<int>{} << ""
                                                              << "bob" << false << clerk;
        QTest::newRow("in a folder he views") << QList<int>{3} << ":0003:"
                                              << "bob" << false << kView;
        QTest::newRow("in a folder he views and one hidden") << QList<int>{3, 2} << ":0003:"
                                                             << "bob" << false << kView;
        QTest::newRow("only in a folder hidden from him") << QList<int>{2} << ":0003:"
                                                          << "bob" << false << 0;
        QTest::newRow("its page's list refuses him") << QList<int>{3} << ":0077:"
                                                     << "bob" << false << 0;
        QTest::newRow("the sender's own message") << QList<int>{} << ""
                                                  << "anna" << false << clerk;
        QTest::newRow("the thread is filed") << QList<int>{} << ""
                                             << "bob" << true << -1;
        QTest::newRow("not his thread") << QList<int>{} << ""
                                        << "carl" << false << -1;
    }
    void documentRightsFollowTheDatabaseView() {
        const QString dialect = test::dialect();
        QFETCH(QList<int>, folders);
        QFETCH(QString, pageGroups);
        QFETCH(QString, who);
        QFETCH(bool, filed);
        QFETCH(int, expected);
        QVERIFY(open(dialect));
        test::World world(*m_db);
        QVERIFY(world.addGroup(2, "Clerks",
                               kView | 1 << right::ModifyAnnotations | 1 << right::AnnotationHistory) &&
                world.addGroup(3, "Viewers", kView) && world.addFolder(3, 0, "Z", ":0003:"));
        const int thread = send("anna", {"bob", {}, "Scan", ""}, attachments());
        const PageRef doc = mailbox("bob").documents(thread).value(0);
        QVERIFY(doc.documentId > 0);
        int pageId = 900;
        for (int folder : folders)
            QVERIFY(world.addPage(pageId++, folder, doc.documentId, doc.name, doc.ext, pageGroups));
        if (filed) {
            QSqlQuery q = m_db->query();
            QVERIFY(execBound(q, "UPDATE routing SET Archived = '1' WHERE FOLDERID = ?", {thread}));
        }
        const RightsMap rights = RightsMap::FillUserGroupsACLMap(*m_db, ":0002:0003:");
        QCOMPARE(mailbox(who).documentRights(thread, doc.documentId, rights).value_or(-1), expected);
        // Only the thread's own documents.
        QCOMPARE(mailbox(who).documentRights(thread + 1, doc.documentId, rights).value_or(-1), -1);
    }

private:
    static constexpr int kView = 1 << right::ViewFolder | 1 << right::ViewPage;

    // Plain names, and names with quotes.
    static void namedRows() {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("plain") << QStringList{"A", "B", "C", "D", "E"};
        QTest::newRow("quotes") << QStringList{"O'Brien", "d'Arcy", "Ann \"Q\"", "x';--", "E'"};
    }
};

QTEST_GUILESS_MAIN(TstMailbox)
#include "tst_mailbox.moc"
