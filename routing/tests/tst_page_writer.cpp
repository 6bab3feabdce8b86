/*
 * Each row opens a fresh database seeded by open() with one document, its page in the clerk's
 * thread, and a target folder. It then puts a second page on the document, either by copyPages()
 * or by filing the thread through Mailbox. writeAsBefore() writes a third page from the literal
 * statements under a fixed ID. columns(), groups() and refCount() read the rows back for the
 * comparison.
 */
#include "audit.h"
#include "db_engine.h"
#include "mailbox.h"
#include "page_edits.h"
#include "rights.h"
#include "schema.h"
#include "test_env.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace orvo;

// Every path that puts a new page on an existing document writes it through addDocumentPage.
// Each must make the rows its own statements made before there was one writer: those statements
// are kept here as the reference, run on the same source beside the path, and the two new pages
// compared column by column, with their group rows and the document's reference count, on both
// databases, in a database's own tables and in an owner's.
class TstPageWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The database is released before the test environment, the reverse of the order open() made
    // them in.
    void cleanup() {
        m_db.reset();
        m_env.reset();
    }

    // Each dialect gets four rows: its own tables or those under the "ADMIN." owner, times the
    // copy and file paths.
    void eachPathWritesTheRowsItDidBefore_data() {
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("path");
        for (const QString& d : test::TestEnv::dialects())
            for (const QString& owner : {QString(), QStringLiteral("ADMIN.")})
                for (const char* path : {"copy", "file"})
                    QTest::newRow(qPrintable(
                        QStringLiteral("%1:%2:%3")
                            .arg(d, owner.isEmpty() ? "own tables" : "owner's tables", QLatin1String(path))))
                        << d << owner << QString::fromLatin1(path);
    }
    void eachPathWritesTheRowsItDidBefore() {
        QFETCH(QString, dialect);
        QFETCH(QString, owner);
        QFETCH(QString, path);
        ORVO_REQUIRE_DIALECT(dialect);
        open(dialect, owner);
        // open() inserts the document with a reference count of 1.
        QCOMPARE(refCount(), 1);

        QVector<int> made;
        if (path == "copy") {
            made = copyPages(*m_db, m_audit, {PageRef{kSource, kDocument, "a.tif"}}, kTarget);
        } else {
            Mailbox mailbox(*m_db, m_audit, "clerk");
            // The clerk holds thread 7 through the routing row from open(), and group 0001's
            // rights match the target folder's list ":0001:".
            QCOMPARE(mailbox.file(kThread, kTarget, RightsMap::FillUserGroupsACLMap(*m_db, ":0001:"), &made),
                     RoutingResult::Done);
        }
        // open() sets control's LASTIMAGE to 100, and the one new page must take exactly that ID.
        QCOMPARE(made, QVector<int>{kFirstNewId}); // taken from the counter
        QCOMPARE(refCount(), 2);

        // The reference page takes ID 900 directly, not from the counter, so it cannot collide
        // with the path's page.
        QVERIFY(writeAsBefore(path, kReferenceId));
        // Each writer adds one reference: 1 after open(), 2 after the path, 3 after the reference
        // statements.
        QCOMPARE(refCount(), 3);
        const QStringList written = columns(kFirstNewId);
        // A missing row gives an empty list; without this check two missing pages would compare
        // equal.
        QVERIFY(!written.isEmpty());
        QCOMPARE(written, columns(kReferenceId));
        QCOMPARE(groups(kFirstNewId), groups(kReferenceId));
        // Checked after the comparison so that two empty group lists cannot pass as a match.
        QVERIFY(!groups(kFirstNewId).isEmpty());
    }

    // A document whose last page is being deleted elsewhere (its row has gone before the page's)
    // gets no new page on either path; filing then leaves the whole thread as it was.
    void aDocumentGoingGetsNoPage_data() {
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<QString>("path");
        for (const QString& d : test::TestEnv::dialects())
            for (const char* path : {"copy", "file"})
                QTest::newRow(qPrintable(d + ':' + QLatin1String(path))) << d << QString::fromLatin1(path);
    }
    void aDocumentGoingGetsNoPage() {
        QFETCH(QString, dialect);
        QFETCH(QString, path);
        ORVO_REQUIRE_DIALECT(dialect);
        open(dialect, QString());
        QSqlQuery q = m_db->query();
        // The document's doc_depot row goes while its source page stays, as when its last page is
        // being deleted elsewhere.
        QVERIFY(execBound(q, "DELETE FROM doc_depot WHERE DD_PAGEID = ?", {kDocument}));
        if (path == "copy") {
            QVERIFY(copyPages(*m_db, m_audit, {PageRef{kSource, kDocument, "a.tif"}}, kTarget).isEmpty());
        } else {
            Mailbox mailbox(*m_db, m_audit, "clerk");
            // Filing fails as a whole: the clerk stays the holder, so the thread is not marked
            // archived.
            QCOMPARE(mailbox.file(kThread, kTarget, RightsMap::FillUserGroupsACLMap(*m_db, ":0001:")),
                     RoutingResult::Failed);
            QCOMPARE(mailbox.holder(kThread), QString("clerk"));
        }
        // Neither path may leave a page in the target folder.
        QVERIFY(execBound(q, "SELECT COUNT(*) FROM pages WHERE FolderID = ?", {kTarget}) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }

private:
    // The source page 11 sits in the message folder 7 of thread 7, on document 10; folder 2 is the
    // target.
    static constexpr int kDocument = 10, kSource = 11, kTarget = 2, kThread = 7;
    static constexpr int kFirstNewId = 100, kReferenceId = 900;

    // A document with one page in a message folder whose thread the clerk holds, and a folder to
    // copy or file it into; the source row has every column set, none to what a new page gets.
    void open(const QString& dialect, const QString& owner) {
        m_env = std::make_unique<test::TestEnv>();
        m_db = std::make_unique<DbEngine>("page-writer-test");
        QVERIFY(m_env->openFresh(*m_db, dialect, owner));
        QVERIFY(InitDatabase(*m_db, "qolst")); // the group Admins is 0001
        QSqlQuery q = m_db->query();
        // Group 5 is named in the source page's own list ":0005:0001:", so the copy path, which
        // keeps that list, gives a new page two group rows.
        QVERIFY(execBound(q, QStringLiteral("INSERT INTO %1 (ID, OrvName, ACL) VALUES (5, 'Clerks', 0)")
                                 .arg(m_db->table("groups"))));
        QVERIFY(execBound(q,
                          QStringLiteral("INSERT INTO %1 (ID, ParentID, OrvName, SECURITY) VALUES (?, 0, "
                                         "'Bills', ':0001:')")
                              .arg(m_db->table("folders")),
                          {kTarget}));
        // REF_COUNT starts at 1 for the one source page.
        QVERIFY(
            execBound(q,
                      QStringLiteral("INSERT INTO %1 (DD_PAGEID, REF_COUNT, FILE_NAME, EXT, USER_ID, "
                                     "DATE_TIME, SOURCE) VALUES (?, 1, 'a.tif', '.tif', 'boss', ?, 'scan')")
                          .arg(m_db->table("doc_depot")),
                      {kDocument, QDateTime(QDate(2024, 3, 4), QTime(0, 0))}));
        // Every flag is 1 and every text is set, so a writer that copied them instead of resetting
        // them would differ from the reference.
        QVERIFY(execBound(
            q,
            QStringLiteral(
                "INSERT INTO %1 (PAGEID, FolderID, LinkPageID, OrvName, Ext, Description, Keywords, "
                "SECURITY, Date1, UserDate1, Locked, NLinks, Linked, Imported, LinkFolderID, Deleted, "
                "LinkPath, FolderName) VALUES (?, ?, ?, 'a.tif', 'tif', 'first', 'kw', ':0005:0001:', "
                "?, ?, 1, 2, 1, 1, 3, 1, 'there', 'Inbox')")
                .arg(m_db->table("pages")),
            {kSource, kThread, kDocument, QDateTime(QDate(2024, 3, 4), QTime(5, 6, 7)),
             QDateTime(QDate(2024, 1, 2), QTime(0, 0))}));
        // Archived '0' and OrvTo 'clerk' make the clerk the thread's holder, which Mailbox::file
        // requires.
        QVERIFY(
            execBound(q,
                      QStringLiteral("INSERT INTO %1 (ID, FOLDERID, Subject, Message, OrvFrom, OrvTo, OrvCC, "
                                     "OrvDate, R, D1, D2, CC, Archived) VALUES (1, ?, 'Bills', 'for you', "
                                     "'boss', 'clerk', '', ?, '0', '0', '0', '0', '0')")
                          .arg(m_db->table("routing")),
                      {kThread, QDateTime::currentDateTime()}));
        // The counter the paths take their new page ID from.
        QVERIFY(execBound(q, QStringLiteral("UPDATE %1 SET LASTIMAGE = ?").arg(m_db->table("control")),
                          {kFirstNewId}));
        QVERIFY(m_audit.open(m_db.get()));
        // Audit records written by the paths carry user 2, the clerk.
        m_audit.setUser(2, "clerk");
    }

    // The statements the path ran before it wrote through the one writer.
    bool writeAsBefore(const QString& path, int pageId) {
        QSqlQuery q = m_db->query();
        const QString pages = m_db->table("pages");
        bool ok = false;
        if (path == "copy") {
            // The copy keeps the source's Description, SECURITY and Keywords and dates UserDate1
            // today at midnight. Date1 is not named, so it gets the column's default. The
            // LinkPageID condition inserts nothing for a page on another document.
            ok = execBound(
                q,
                QStringLiteral("INSERT INTO %1 (PAGEID, FolderID, LinkPageID, OrvName, Ext, Description, "
                               "SECURITY, Keywords, UserDate1, Locked, NLinks, Linked, Imported, "
                               "LinkFolderID, Deleted, LinkPath, FolderName) "
                               "SELECT ?, ?, LinkPageID, OrvName, Ext, Description, SECURITY, Keywords, "
                               "?, 0, 0, 0, 0, 0, 0, '_', '_' FROM %1 WHERE PAGEID = ? AND LinkPageID = ?")
                    .arg(pages),
                {pageId, kTarget, QDateTime(QDate::currentDate(), QTime(0, 0)), kSource, kDocument});
        } else {
            // Filing gives the page the target folder's list instead of the page's own, and '_' as
            // Description and Keywords.
            if (!execBound(q,
                           QStringLiteral("SELECT SECURITY FROM %1 WHERE ID = ?").arg(m_db->table("folders")),
                           {kTarget}) ||
                !q.next())
                return false;
            const QString security = q.value(0).toString();
            ok = execBound(
                q,
                QStringLiteral(
                    "INSERT INTO %1 (PAGEID, FolderID, LinkPageID, OrvName, Ext, Description, SECURITY, "
                    "Keywords, Locked, NLinks, Linked, Imported, LinkFolderID, Deleted, LinkPath, "
                    "FolderName) SELECT ?, ?, LinkPageID, OrvName, Ext, '_', ?, '_', 0, 0, 0, 0, 0, "
                    "0, '_', '_' FROM %1 WHERE PAGEID = ?")
                    .arg(pages),
                {pageId, kTarget, security, kSource});
        }
        // One inserted row proves the source page was found. The REF_COUNT > 0 condition leaves a
        // count of zero untouched, so the reference then fails.
        return ok && q.numRowsAffected() == 1 &&
               execBound(q,
                         QStringLiteral(
                             "UPDATE %1 SET REF_COUNT = REF_COUNT + 1 WHERE DD_PAGEID = ? AND REF_COUNT > 0")
                             .arg(m_db->table("doc_depot")),
                         {kDocument}) &&
               q.numRowsAffected() == 1;
    }

    // Every column of the page but its key, named, as the database gives it back.
    QStringList columns(int pageId) {
        QSqlQuery q = m_db->query();
        if (!execBound(q, QStringLiteral("SELECT * FROM %1 WHERE PAGEID = ?").arg(m_db->table("pages")),
                       {pageId}) ||
            !q.next())
            return {};
        QStringList out;
        const QSqlRecord record = q.record();
        for (int i = 0; i < record.count(); ++i) {
            // Matched without case, since the dialects may report the key's name in different
            // case. The IDs differ by design, so the key is left out.
            if (record.fieldName(i).compare("PAGEID", Qt::CaseInsensitive) == 0)
                continue;
            const QVariant v = q.value(i);
            // NULL is written out so that it stays distinct from an empty text, which toString()
            // would also give.
            out << record.fieldName(i) + '=' + (v.isNull() ? QStringLiteral("NULL") : v.toString());
        }
        return out;
    }
    // The groups whose rights the page follows, as the triggers keep them.
    QList<int> groups(int pageId) {
        // Sorted by GROUPID so the lists compare regardless of the order the rows were written; a
        // failed query gives an empty list.
        QSqlQuery q = m_db->query();
        QList<int> out;
        if (execBound(q,
                      QStringLiteral("SELECT GROUPID FROM %1 WHERE PAGEID = ? ORDER BY GROUPID")
                          .arg(m_db->table("page_groups")),
                      {pageId}))
            while (q.next())
                out << q.value(0).toInt();
        return out;
    }
    // Gives -1 when the document's row is missing, as after aDocumentGoingGetsNoPage deletes it.
    int refCount() {
        QSqlQuery q = m_db->query();
        return execBound(q,
                         QStringLiteral("SELECT REF_COUNT FROM %1 WHERE DD_PAGEID = ?")
                             .arg(m_db->table("doc_depot")),
                         {kDocument}) &&
                       q.next()
                   ? q.value(0).toInt()
                   : -1;
    }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<DbEngine> m_db;
    AuditTrail m_audit;
};

QTEST_GUILESS_MAIN(TstPageWriter)
#include "tst_page_writer.moc"
