#include "all_n_one_dlg.h"
#include "app_context.h"
#include "app_main.h"
#include "audit.h"
#include "depot.h"
#include "folder_pane.h"
#include "main_window_fixture.h"
#include "message_catalog.h"
#include "pages_pane.h"
#include "status_line.h"
#include "store_file.h"
#include "test_db.h"
#include "test_env.h"
#include "world.h"

#include <QDir>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace orvo;

// Copying and moving pages into another folder with Copy Pages, Cut Pages and Paste Pages, and by
// dragging, in the real main window: which pages go, what the database holds afterwards, what the
// status line says and what the rights refuse.
class TstPageTransfer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES); }

    void init() {
        m_env = std::make_unique<test::TestEnv>();
        DbEngine db("fixture");
        QVERIFY(test::prepareEmbeddedDatabase(*m_env, db));
        test::World world(db);
        // Clerks may copy and delete pages; Lookers and Viewers only look. The clerk is in Clerks
        // and Lookers, the viewer in Viewers.
        const int look = (1 << right::ViewFolder) | (1 << right::ViewPage);
        QVERIFY(world.addGroup(2, "Clerks", look | (1 << right::CopyFiles) | (1 << right::DeletePage)));
        QVERIFY(world.addGroup(3, "Viewers", look));
        QVERIFY(world.addGroup(4, "Lookers", look));
        QVERIFY(world.addUser(2, "clerk", "pw", ":0002:0004:"));
        QVERIFY(world.addUser(3, "viewer", "pw", ":0003:"));
        QVERIFY(world.addFolders(
            {{1, 0, "Letters", ":0001:0002:0003:0004:"}, {2, 0, "Archive", ":0001:0002:0003:0004:"}}));
        QVERIFY(world.setLastFolder(3));
        AuditTrail audit;
        Depot depot(db, audit, {"admin", 1, ":0001:"}, Workspace::at(m_env->path("data/orvo")));
        QDir().mkpath(m_env->path("in"));
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            QVERIFY(test::storeFile(depot, db, m_env->file(QStringLiteral("in/") + name, name), QString(), 1,
                                    "t"));
        QSqlQuery q = db.query();
        QVERIFY(q.exec("UPDATE pages SET SECURITY = ':0001:0002:0003:0004:'"));
        // The clerk sees c.txt only through Lookers: he may copy it, not take it out of Letters.
        QVERIFY(q.exec("UPDATE pages SET SECURITY = ':0001:0003:0004:' WHERE OrvName = 'c.txt'"));
    }

    void cleanup() {
        m_main.reset();
        m_ctx.reset();
        m_env.reset();
    }

    void copyAndMove_data() {
        QTest::addColumn<QString>("command"); // "drag", "shift-drag": what a drop on the folder does
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("highlighted");
        QTest::addColumn<QStringList>("archive"); // afterwards
        QTest::addColumn<QStringList>("letters");
        QTest::addColumn<QString>("refused");
        const QStringList all{"a.txt", "b.txt", "c.txt"};
        QTest::newRow("copy the checked")
            << "CopyPages1" << QStringList{"a.txt", "b.txt"} << QStringList{"c.txt"}
            << QStringList{"a.txt", "b.txt"} << all << QString();
        QTest::newRow("copy the highlighted when none is checked")
            << "CopyPages1" << QStringList{} << QStringList{"c.txt"} << QStringList{"c.txt"} << all
            << QString();
        QTest::newRow("move the checked")
            << "CutPages1" << QStringList{"a.txt", "b.txt"} << QStringList{"c.txt"}
            << QStringList{"a.txt", "b.txt"} << QStringList{"c.txt"} << QString();
        QTest::newRow("move only what may be deleted")
            << "CutPages1" << QStringList{"a.txt", "c.txt"} << QStringList{} << QStringList{"a.txt"}
            << QStringList{"b.txt", "c.txt"} << "c.txt";
        QTest::newRow("drag the highlighted")
            << "drag" << QStringList{"a.txt"} << QStringList{"b.txt", "c.txt"}
            << QStringList{"b.txt", "c.txt"} << all << QString();
    }
    void copyAndMove() {
        QFETCH(QString, command);
        QFETCH(QStringList, checked);
        QFETCH(QStringList, highlighted);
        QFETCH(QStringList, archive);
        QFETCH(QStringList, letters);
        QFETCH(QString, refused);
        logOnAndOpenLetters("clerk");
        mark(checked, highlighted);
        const bool move = command == "CutPages1" || command == "shift-drag";
        const int moved = int(letters.size()) < 3 ? 3 - int(letters.size()) : 0;
        const int done = move ? moved : int(archive.size());
        if (command == "drag") {
            QCOMPARE(m_main->explorer()->CopyImages(2), done);
        } else if (command == "shift-drag") {
            Q_EMIT m_main->explorer()->folderPane()->pagesDropped(2, true);
        } else {
            QVERIFY(m_main->command(command)->isEnabled());
            m_main->command(command)->trigger();
            const int waiting = int((checked.isEmpty() ? highlighted : checked).size());
            QCOMPARE(status(), GetResString(move ? 203 : 202).arg(waiting));
            m_main->explorer()->folderPane()->selectFolder(2);
            QVERIFY(m_main->command("PastePages1")->isEnabled());
            m_main->command("PastePages1")->trigger();
        }
        QCOMPARE(pagesIn(2), archive);
        QCOMPARE(pagesIn(1), letters);
        QString text = GetResString(move ? 201 : 200).arg(done).arg("Archive");
        if (!refused.isEmpty())
            text += ". " + GetResString(207) + ' ' + refused;
        QCOMPARE(status(), text);
        QCOMPARE(m_main->statusLine()->indicator(), refused.isEmpty() ? Indicator::Blue : Indicator::Red);
        // Every page on a document counts once: a copy adds one, a move none.
        for (const QString& name : {"a.txt", "b.txt", "c.txt"})
            QCOMPARE(refCount(name), int(pagesIn(1).contains(name)) + int(pagesIn(2).contains(name)));
        // The list of Letters (still the open folder) has lost what moved.
        QStringList listed;
        for (const PageRef& p : m_main->explorer()->pagesPane()->entries()->pages())
            listed << p.name;
        QCOMPARE(listed, letters);
        // Copies are audited as the drag's: source and copy records, and a deletion for a move.
        QCOMPARE(auditCount(audit::CopyDocumentCopy.code), int(archive.size()));
        QCOMPARE(auditCount(audit::DeleteDocument.code), move ? done : 0);
    }

    // Pasting into the open folder shows the new pages at once; moved pages cannot be pasted twice.
    void pastingIntoTheOpenFolderListsThePages() {
        logOnAndOpenLetters("clerk");
        mark({"a.txt"}, {});
        m_main->command("CutPages1")->trigger();
        openFolder(2);
        m_main->command("PastePages1")->trigger();
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        QCOMPARE(m_main->explorer()->pagesPane()->entries()->rowCount(), 1);
        QCOMPARE(status(), GetResString(201).arg(1).arg("Archive"));
        m_main->command("PastePages1")->trigger();
        QCOMPARE(status(), GetResString(204));
        QCOMPARE(pagesIn(2), QStringList{"a.txt"});
    }

    void whatIsRefused() {
        logOnAndOpenLetters("clerk");
        m_main->command("PastePages1")->trigger(); // nothing copied yet
        QCOMPARE(status(), GetResString(204));
        m_main->command("CopyPages1")->trigger(); // nothing checked or highlighted
        QCOMPARE(status(), GetResString(208));
        mark({"a.txt"}, {});
        m_main->command("CopyPages1")->trigger();
        m_main->explorer()->folderPane()->selectionModel()->clearSelection();
        m_main->command("PastePages1")->trigger(); // no folder highlighted
        QCOMPARE(status(), GetResString(205));
        // Into the folder the pages come from: the help page, as a drop there gives.
        QSignalSpy help(m_main->explorer(), &TAllNOneDlg::helpRequested);
        m_main->explorer()->folderPane()->selectFolder(1);
        m_main->command("PastePages1")->trigger();
        QCOMPARE(help.size(), 1);
        QCOMPARE(help.first().first().toInt(), 24);
        QCOMPARE(pagesIn(1).size(), 3);

        // Without the right to copy files the commands are off, and refused when reached anyway.
        logOnAndOpenLetters("viewer");
        mark({"a.txt"}, {"b.txt"});
        for (const char* name : {"CopyPages1", "CutPages1", "PastePages1"})
            QVERIFY2(!m_main->command(name)->isEnabled(), name);
        m_main->explorer()->CopyPages1Click(false);
        QCOMPARE(status(), GetResString(206));
        QCOMPARE(m_main->explorer()->CopyImages(2), 0);
        QCOMPARE(status(), GetResString(206));
        QCOMPARE(m_main->statusLine()->indicator(), Indicator::Red);
        QVERIFY(pagesIn(2).isEmpty());
    }

private:
    void logOnAndOpenLetters(const QString& user) {
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, user, "pw"));
        openFolder(1);
        QVERIFY(test::waitUntilListed(m_main->explorer()));
    }
    void openFolder(int id) {
        m_main->explorer()->folderPane()->selectFolder(id);
        m_main->explorer()->tvDatabaseClick();
    }
    // Checks and highlights the entries of the page list by name.
    void mark(const QStringList& checked, const QStringList& highlighted) {
        PagesPane* list = m_main->explorer()->pagesPane();
        list->selectionModel()->clearSelection();
        for (int r = 0; r < list->entries()->rowCount(); ++r) {
            const QModelIndex i = list->model()->index(r, 0);
            const QString name = list->entries()->page(r).name;
            list->model()->setData(i, checked.contains(name) ? Qt::Checked : Qt::Unchecked,
                                   Qt::CheckStateRole);
            if (highlighted.contains(name))
                list->selectionModel()->select(i, QItemSelectionModel::Select);
        }
    }
    QString status() const { return m_main->statusLine()->panelText(5); }
    QStringList pagesIn(int folder) {
        QSqlQuery q = m_ctx->db.query();
        QStringList names;
        if (q.exec(
                QStringLiteral("SELECT OrvName FROM pages WHERE FolderID = %1 ORDER BY OrvName").arg(folder)))
            while (q.next())
                names << q.value(0).toString().trimmed();
        return names;
    }
    int refCount(const QString& name) {
        return test::count(m_ctx->db, "SELECT REF_COUNT FROM doc_depot WHERE FILE_NAME = ?", {name});
    }
    int auditCount(int code) {
        return test::count(m_ctx->db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = ?", {code});
    }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<TAppMain> m_main;
};

QTEST_MAIN(TstPageTransfer)
#include "tst_page_transfer.moc"
