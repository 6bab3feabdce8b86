#include "check_in.h"
#include "check_out.h"
#include "content_hash.h"
#include "message_catalog.h"
#include "orvblobs.h"
#include "revisions_fixture.h"
#include "test_db.h"
#include "test_files.h"
#include "version_history.h"

#include <QProcess>
#include <QTest>

using namespace orvo;

// Check-out, check-in, undo and the version history on both databases, with the real transfer
// library and real files.
class TstRevisions : public RevisionsFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }
    void initTestCase() { useShippedCatalog(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // Each document is given by name and holder before the command ("" free, "me" the user, else
    // another user); afterwards its holder, the copy in the folder and the report are checked.
    void checkOutCopiesMarksAndReports_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("holdersBefore");
        QTest::addColumn<QStringList>("holdersAfter");
        QTest::addColumn<QList<int>>("refused"); // the documents the report names, in order
        const struct {
            const char* tag;
            QStringList names, before, after;
            QList<int> refused;
        } cases[] = {
            {"one text document", {"memo.txt"}, {""}, {"me"}, {}},
            {"an image", {"scan.png"}, {""}, {""}, {0}},
            {"held by another", {"memo.txt"}, {"bob"}, {"bob"}, {0}},
            {"three, the middle one held",
             {"a.txt", "b.doc", "c.txt"},
             {"", "bob", ""},
             {"me", "bob", "me"},
             {1}},
            {"held by the user already", {"memo.txt"}, {"me"}, {"me"}, {0}},
        };
        for (const auto& c : cases)
            QTest::newRow(c.tag) << c.names << c.before << c.after << c.refused;
    }
    void checkOutCopiesMarksAndReports() {
        const QString dialect = test::dialect();
        QFETCH(QStringList, names);
        QFETCH(QStringList, holdersBefore);
        QFETCH(QStringList, holdersAfter);
        QFETCH(QList<int>, refused);
        open(dialect);
        QVector<int> ids;
        for (const QString& name : names)
            ids << store(name, "content of " + name.toUtf8());
        for (int i = 0; i < ids.size(); ++i)
            if (!holdersBefore[i].isEmpty())
                setHold(ids[i], user(holdersBefore[i]), m_folder);
        // The user's own working copy holds edits that a second check-out must not overwrite.
        if (holdersBefore.contains("me"))
            QVERIFY(test::writeFile(m_folder + '/' + names[holdersBefore.indexOf("me")], "my edits"));

        const QVector<CheckoutReportRow> report =
            CheckOut(queue(ids), m_folder, false, *m_db, *m_marks, m_audit);

        QVector<CheckoutReportRow> expected;
        for (int i = 0; i < ids.size(); ++i) {
            QCOMPARE(holder(ids[i]), user(holdersAfter[i]));
            const QString copy = m_folder + '/' + names[i];
            if (holdersBefore[i] == "me")
                QCOMPARE(test::readFile(copy), QByteArray("my edits"));
            else if (holdersAfter[i] == "me")
                QCOMPARE(test::readFile(copy), "content of " + names[i].toUtf8());
            else
                QVERIFY2(!QFile::exists(copy), qPrintable(copy));
        }
        // A free document is refused only as an image; a held one names its holder.
        for (int i : refused)
            expected.append({names[i], holdersBefore[i].isEmpty()
                                           ? GetResString(36)
                                           : GetResString(37) + user(holdersBefore[i])});
        QCOMPARE(report, expected);
        QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden).filter("orvo-part"), QStringList());
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 17"), int(ids.size()));
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 18"),
                 int(holdersAfter.count("me") - holdersBefore.count("me")));
    }

    // Two checked pages of one document: the first takes the hold and leaves its copy; the second
    // finds the document held by the user and its copy does not replace the first one.
    void twoPagesOfOneDocument() {
        const QString dialect = test::dialect();
        open(dialect);
        const int id = store("memo.txt", "memo");
        addPage(id, "memo, copy");
        ProcessQueue q = queue({id});
        q.files << HandOutFile::plain(m_depot->GetDocumentFromServer(id, m_ws.temp));
        q.pages << PageRef{9000 + id, id, "memo, copy", "txt", ":0001:"};
        const QVector<CheckoutReportRow> report = CheckOut(q, m_folder, false, *m_db, *m_marks, m_audit);
        QCOMPARE(report, (QVector<CheckoutReportRow>{{"memo.txt", GetResString(37) + "admin"}}));
        QCOMPARE(holder(id), QString("admin"));
        QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList{"memo.txt"});
        QCOMPARE(test::readFile(m_folder + "/memo.txt"), QByteArray("memo"));
    }

    // A folder whose path the hold cannot record whole is refused before anything is copied.
    void aFolderPathTooLongIsRefused() {
        const QString dialect = test::dialect();
        open(dialect);
        const int id = store("memo.txt", "memo");
        const QString deep =
            m_folder + '/' + QString(100, 'a') + '/' + QString(100, 'b') + '/' + QString(60, 'c');
        QVERIFY(deep.size() > HoldMarks::kLocationWidth);
        QVERIFY(QDir().mkpath(deep));
        const QVector<CheckoutReportRow> report =
            CheckOut(queue({id}), deep, false, *m_db, *m_marks, m_audit);
        QCOMPARE(report.size(), 1);
        QCOMPARE(holder(id), QString());
        QVERIFY(QDir(deep).isEmpty());
    }

    // Two workstations checking out one document again and again at the same moment: whoever takes
    // the hold finds his own name in the row, never the other's, until he gives it back.
    void twoProcessesRaceForOneDocument() {
        const QString dialect = test::dialect();
        open(dialect);
        QSqlQuery q = m_db->query();
        QVERIFY(
            q.exec("INSERT INTO doc_depot (DD_PAGEID, REF_COUNT, FILE_NAME) VALUES (1000, 1, 'race.txt')"));
        QProcess alice, bob;
        alice.start(ORVO_HOLD_TAKER, {m_db->alias().name, "alice", "1000", "1500"});
        bob.start(ORVO_HOLD_TAKER, {m_db->alias().name, "bob", "1000", "1500"});
        for (QProcess* p : {&alice, &bob})
            while (!p->canReadLine())
                QVERIFY2(p->waitForReadyRead(60000), qPrintable(p->readAllStandardError()));
        for (QProcess* p : {&alice, &bob}) {
            QCOMPARE(p->readLine(), QByteArray("ready\n"));
            p->write("go\n");
            QVERIFY(p->waitForBytesWritten(10000));
        }
        int taken = 0;
        for (QProcess* p : {&alice, &bob}) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
            const QList<QByteArray> words = p->readAllStandardOutput().trimmed().split(' ');
            QCOMPARE(words.size(), 4);
            QCOMPARE(words[3].toInt(), 0); // takes that found the other's name
            taken += words[1].toInt();
            qInfo() << dialect << "took the hold" << words[1].toInt() << "times";
        }
        QVERIFY(taken > 0);
        QCOMPARE(holder(1000), QString());
    }

    // Check-in stores the working copy as the newest version with its note (an empty one too),
    // deletes the copy and frees the document. Three versions are listed oldest first; the first
    // one can be fetched although later ones exist, and the document's content is the newest.
    void checkInAddsVersions() {
        const QString dialect = test::dialect();
        open(dialect);
        const int id = store("memo.txt", "first");
        const QStringList notes{"", "fixed the dates", ""};
        for (const QByteArray& edit : {QByteArray("second"), QByteArray("third")}) {
            QVERIFY(CheckOut(queue({id}), m_folder, false, *m_db, *m_marks, m_audit).isEmpty());
            QVERIFY(test::writeFile(m_folder + "/memo.txt", edit));
            QString error;
            QCOMPARE(UpdateDocumentRevision(*m_db, *m_marks, m_ws.temp, id,
                                            edit == "second" ? notes[1] : notes[2], &error),
                     CheckInResult::Stored);
            QVERIFY(!QFile::exists(m_folder + "/memo.txt"));
            QCOMPARE(holder(id), QString());
            QVERIFY(m_marks->heldDocuments().isEmpty());
        }
        bool ok = false;
        const QVector<HistoryRow> rows = documentHistory(*m_db, id, &ok);
        QVERIFY(ok);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].note, QString("Imported by:admin"));
        QCOMPARE(rows[1].note, notes[1]);
        QCOMPARE(rows[2].note, QString());
        for (const HistoryRow& r : rows) {
            QCOMPARE(r.user, QString("admin"));
            QVERIFY(r.date.isValid());
        }
        QCOMPARE(test::readFile(GetDocumentVersion(*m_depot, rows[0].signature, id, m_ws.temp)),
                 QByteArray("first"));
        QCOMPARE(test::readFile(GetDocumentVersion(*m_depot, rows[1].signature, id, m_ws.temp)),
                 QByteArray("second"));
        QCOMPARE(test::readFile(m_depot->GetDocumentFromServer(id, m_ws.temp)), QByteArray("third"));
        // Each version keeps the hash of its content, and the document is known by the newest.
        QSqlQuery q = m_db->query();
        QStringList hashes;
        for (const HistoryRow& r : rows)
            if (execBound(q, "SELECT CONTENT_SHA256 FROM history WHERE Signature = ?", {r.signature}) &&
                q.next())
                hashes << q.value(0).toString();
        QCOMPARE(hashes,
                 (QStringList{contentSha256("first"), contentSha256("second"), contentSha256("third")}));
        QVERIFY(execBound(q, "SELECT CONTENT_SHA256 FROM doc_depot WHERE DD_PAGEID = ?", {id}) && q.next());
        QCOMPARE(q.value(0).toString(), contentSha256("third"));
    }

    // A version is zipped as the import zips a document: media, archives and compressed pictures
    // as they are, since deflating them again gains nothing and costs minutes for a large video.
    void checkInStoresCompressedContentAsItIs_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("deflated");
        QTest::newRow("text") << "memo.txt" << true;
        QTest::newRow("video") << "film.mkv" << false;
    }
    void checkInStoresCompressedContentAsItIs() {
        QFETCH(QString, name);
        QFETCH(bool, deflated);
        open(test::dialect());
        const int id = store(name, "first");
        QVERIFY(CheckOut(queue({id}), m_folder, false, *m_db, *m_marks, m_audit).isEmpty());
        const QByteArray edit(256 * 1024, 'x');
        QVERIFY(test::writeFile(m_folder + '/' + name, edit));
        QCOMPARE(UpdateDocumentRevision(*m_db, *m_marks, m_ws.temp, id, "note"), CheckInResult::Stored);
        QSqlQuery q = m_db->query();
        QVERIFY(execBound(q, "SELECT CONTENT_SIZE FROM history WHERE Subject = 'note'", {}) && q.next());
        QCOMPARE(q.value(0).toLongLong() < edit.size(), deflated);
        QCOMPARE(test::readFile(m_depot->GetDocumentFromServer(id, m_ws.temp)), edit);
    }

    // Check-in and undo act only on the user's own hold, and a check-in whose working copy has
    // gone stores nothing and keeps the hold.
    void checkInAndUndoRefusals_data() {
        QTest::addColumn<QString>("holderBefore");
        QTest::addColumn<bool>("copyThere");
        QTest::addColumn<int>("result");
        QTest::newRow("working copy gone") << "me" << false << int(CheckInResult::WorkingCopyMissing);
        QTest::newRow("held by another") << "bob" << true << int(CheckInResult::NotHeld);
        QTest::newRow("not held") << "" << true << int(CheckInResult::NotHeld);
    }
    void checkInAndUndoRefusals() {
        const QString dialect = test::dialect();
        QFETCH(QString, holderBefore);
        QFETCH(bool, copyThere);
        QFETCH(int, result);
        open(dialect);
        const int id = store("memo.txt", "first");
        if (!holderBefore.isEmpty())
            setHold(id, user(holderBefore), m_folder);
        if (copyThere)
            QVERIFY(test::writeFile(m_folder + "/memo.txt", "someone's edits"));
        QString error;
        QCOMPARE(int(UpdateDocumentRevision(*m_db, *m_marks, m_ws.temp, id, "note", &error)), result);
        QVERIFY(!error.isEmpty());
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM history"), 1);
        QCOMPARE(test::readFile(m_depot->GetDocumentFromServer(id, m_ws.temp)), QByteArray("first"));
        QCOMPARE(holder(id), user(holderBefore));
        QCOMPARE(UndoCheckOut(*m_marks, id), holderBefore == "me");
        if (holderBefore != "me") {
            QCOMPARE(holder(id), user(holderBefore));
            QCOMPARE(test::readFile(m_folder + "/memo.txt"), QByteArray("someone's edits"));
        } else {
            QCOMPARE(holder(id), QString());
        }
    }

    // Undo frees the document and deletes the working copy.
    void undoReleasesAndDeletesTheCopy() {
        const QString dialect = test::dialect();
        open(dialect);
        const int id = store("memo.txt", "first");
        QVERIFY(CheckOut(queue({id}), m_folder, false, *m_db, *m_marks, m_audit).isEmpty());
        QVERIFY(QFile::exists(m_folder + "/memo.txt"));
        QVERIFY(UndoCheckOut(*m_marks, id));
        QVERIFY(!QFile::exists(m_folder + "/memo.txt"));
        QCOMPARE(holder(id), QString());
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM history"), 1);
    }

    // The held documents of a user whose name has a quote: one row per document and page name,
    // by file name; other users' holds are not listed.
    void heldDocumentsOfTheUser() {
        const QString dialect = test::dialect();
        open(dialect, "O'Brien");
        const int report = store("report.txt", "r");
        const int budget = store("budget.txt", "b");
        const int other = store("other.txt", "o");
        addPage(report, "report.txt"); // same name: folds into one row
        addPage(budget, "budget, copy");
        setHold(report, "O'Brien", m_folder);
        setHold(budget, "O'Brien", m_folder);
        setHold(other, "bob", m_folder);
        bool ok = false;
        const QVector<HeldDocument> held = m_marks->heldDocuments(&ok);
        QVERIFY(ok);
        const QVector<HeldDocument> expected{{budget, "budget.txt", m_folder, "budget, copy"},
                                             {budget, "budget.txt", m_folder, "budget.txt"},
                                             {report, "report.txt", m_folder, "report.txt"}};
        QCOMPARE(held, expected);
    }

    // A version without a date (still being stored, or its store was killed) is neither listed nor
    // the latest, and versions of the same moment are ordered by their signatures.
    void versionsAreOrderedTotally() {
        const QString dialect = test::dialect();
        open(dialect);
        const int id = store("memo.txt", "first");
        const QString archive = m_env->path("undated.zip");
        QVERIFY(test::writeFile(m_env->path("memo.txt"), "undated"));
        QVERIFY(zipOf(m_env->path("memo.txt"), archive));
        QCOMPARE(Orv_SendDocumentToServerHistory(id, "undated", QFile::encodeName(archive).constData()), 0);
        QVector<HistoryRow> rows = documentHistory(*m_db, id);
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().date.isValid());
        QCOMPARE(test::readFile(m_depot->GetDocumentFromServer(id, m_ws.temp)), QByteArray("first"));

        // Two versions of the same moment: the greater signature is the latest.
        QVERIFY(test::writeFile(m_env->path("memo.txt"), "same moment"));
        QVERIFY(zipOf(m_env->path("memo.txt"), archive));
        QCOMPARE(Orv_SendDocumentToServerHistory(id, "~same moment", QFile::encodeName(archive).constData()),
                 0);
        QSqlQuery q = m_db->query();
        QVERIFY(execBound(q, "UPDATE history SET OrvDate = ? WHERE Signature <> 'undated'",
                          {QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))}));
        rows = documentHistory(*m_db, id);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.last().signature, QString("~same moment"));
        QCOMPARE(test::readFile(m_depot->GetDocumentFromServer(id, m_ws.temp)), QByteArray("same moment"));
    }
};

QTEST_MAIN(TstRevisions)
#include "tst_revisions.moc"
