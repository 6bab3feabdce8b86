#include "app_context.h"
#include "audit.h"
#include "cd_publisher.h"
#include "depot.h"
#include "logon.h"
#include "modal_driver.h"
#include "orvo_config.h"
#include "publication_format.h"
#include "store_file.h"
#include "test_env.h"
#include "test_files.h"
#include "test_main.h"
#include "world.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

using namespace orvo;

// A database of one dialect with two drawers and a document, and the publisher's window logged
// on as the administrator.
class CdPublisherFixture : public QObject {
protected:
    void setUp() { m_env = std::make_unique<test::TestEnv>(); }
    void tearDown() {
        m_window.reset();
        m_ctx.reset();
        m_db.reset();
        m_env.reset();
    }
    static QStringList texts(const QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    static void select(QTreeWidget* tree, const QString& name) {
        const auto items = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(items.size(), 1);
        tree->setCurrentItem(items.first());
    }
    void click(const char* name) {
        auto* b = m_window->findChild<QPushButton*>(name);
        QVERIFY(b);
        b->click();
    }

    // Sales (1) with Europe (2) holding report.txt, and Sales2 (3); the window logged on as the
    // administrator through its logon dialog.
    void start(const QString& dialect) {
        m_db = std::make_unique<DbEngine>("cdpub-window-test");
        QVERIFY(m_env->openForTransfers(*m_db, dialect));
        configIni().writeString("DBase", "Root32", m_env->path("root"));
        const Workspace ws = Workspace::at(m_env->path("root"));
        QVERIFY(ws.ensure());
        QVERIFY(test::World(*m_db).addFolders(
            {{1, 0, "Sales", ":0001:"}, {2, 1, "Europe", ":0001:"}, {3, 0, "Sales2", ":0001:"}}));
        AuditTrail audit;
        QVERIFY(audit.open(m_db.get()));
        const LoggedOnUser user{"admin", 1, ":0001:"};
        Depot depot(*m_db, audit, user, ws);
        m_report = test::storeFile(depot, *m_db, m_env->file("in/report.txt", "report"), QString(), 2, "s");
        QVERIFY(m_report > 0);

        m_ctx = std::make_unique<AppContext>();
        m_window = std::make_unique<TCDPublisher>(*m_ctx);
        test::ModalDriver driver(test::logOnAs("admin", "qolst"));
        QVERIFY(m_window->FormShow());
        QVERIFY(driver.messages.isEmpty());
        m_window->show();
    }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<DbEngine> m_db;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<TCDPublisher> m_window;
    int m_report = 0;
};

// The publisher's window on both databases: the administrators' logon, choosing folders and
// conditions, and a publication that runs while the window goes on handling events.
class TstCdPublisher : public CdPublisherFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // While publishing, the selection is locked and Cancel is offered; the window's own event
    // loop carries the progress; at the end the label says so and the files are there.
    void publishing() {
        const QString dialect = test::dialect();
        start(dialect);
        if (QTest::currentTestFailed())
            return;
        select(m_window->findChild<QTreeWidget*>("tvDatabase"), "Europe");
        click("btnAddFolder");
        QSignalSpy finished(m_window.get(), &TCDPublisher::publicationFinished);
        auto* cancel = m_window->findChild<QPushButton*>("btnCancel");
        auto* add = m_window->findChild<QPushButton*>("btnAddFolder");
        auto* label = m_window->findChild<QLabel*>("lblProgress");
        auto* folderBar = m_window->findChild<QProgressBar*>("pbFolders");
        auto* documentBar = m_window->findChild<QProgressBar*>("pbDocuments");
        QSignalSpy folderSteps(folderBar, &QProgressBar::valueChanged);
        m_window->DOExport(m_env->path("cd"));
        QVERIFY(m_window->isPublishing());
        QVERIFY(cancel->isVisibleTo(m_window.get()));
        QVERIFY(!add->isEnabled());
        QVERIFY(finished.wait(120000));
        QVERIFY(!m_window->isPublishing());
        const PublishResult r = finished.first().first().value<PublishResult>();
        QVERIFY2(r.ok && r.failed.isEmpty(), qPrintable(r.error + r.failed.join('\n')));
        QCOMPARE(label->text(), QStringLiteral("Finished"));
        // Both bars end full, the folder bar having counted up to it, and the status line says
        // where the files went.
        QCOMPARE(folderBar->value(), folderBar->maximum());
        QCOMPARE(documentBar->value(), documentBar->maximum());
        QVERIFY(folderBar->maximum() > folderBar->minimum());
        QCOMPARE(folderSteps.last().first().toInt(), folderBar->maximum());
        QCOMPARE(folderBar->text(), QStringLiteral("100%"));
        QCOMPARE(m_window->statusBar()->currentMessage(),
                 QStringLiteral("Publication written to %1 with 1 file(s)")
                     .arg(QDir::toNativeSeparators(m_env->path("cd"))));
        QVERIFY(!cancel->isVisibleTo(m_window.get()));
        QVERIFY(add->isEnabled());
        QCOMPARE(test::readFile(m_env->path("cd/D00000002/report~" + QString::number(m_report) + ".txt")),
                 QByteArray("report"));
        publication::Publication p;
        QVERIFY(p.openReadOnly(m_env->path("cd"), nullptr));
        QList<publication::FolderRecord> folders;
        QVERIFY(p.readFolders(&folders));
        QCOMPARE(folders.size(), 2);
        QSqlQuery q = m_db->query();
        QVERIFY(q.exec("SELECT COUNT(*) FROM audit_ WHERE OpCode = 48 AND UserName = 'admin'") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }
};

// Choosing folders and conditions, tried on SQLite only.
class TstCdPublisherOnSqlite : public CdPublisherFixture {
    Q_OBJECT
private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // Help > Contents and F1 anywhere in the window open the help on the publisher's page.
    void helpOnThePublishersPage() {
        start("sqlite");
        if (QTest::currentTestFailed())
            return;
        m_window->findChild<QAction*>("Contents1")->trigger();
        auto* help = m_window->findChild<QTextBrowser*>("HelpWindow");
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->source().fileName(), QString("publishing.html"));
        help->close();
        QTest::keyClick(m_window->findChild<QTreeWidget*>("tvDatabase"), Qt::Key_F1);
        QVERIFY(help->isVisible());
    }

    // The same folder added with either button stays one entry; a drawer's sub-tree leaves a
    // drawer whose name begins alike; the slider shows its value; one click adds both conditions.
    void choosing() {
        start("sqlite");
        if (QTest::currentTestFailed())
            return;
        auto* tree = m_window->findChild<QTreeWidget*>("tvDatabase");
        auto* folders = m_window->findChild<QListWidget*>("lbFolders");
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Sales"));
        select(tree, "Europe");
        click("btnAddFolder");
        click("btnAddFolder");
        click("btnAddAllFolders");
        QCOMPARE(texts(folders), QStringList{"Sales/Europe"});
        select(tree, "Sales");
        click("btnAddAllFolders");
        QCOMPARE(texts(folders), (QStringList{"Sales/Europe", "Sales"}));
        folders->setCurrentRow(0);
        click("btnRemoveFolder");
        QCOMPARE(texts(folders), QStringList{"Sales"});
        QCOMPARE(folders->currentRow(), 0);

        m_window->findChild<QSlider*>("TrackBar1")->setValue(80);
        QCOMPARE(m_window->findChild<QLabel*>("lblCurrQuality")->text(), QStringLiteral("80%"));
        QCOMPARE(m_window->selection().quality(), 80);

        m_window->findChild<QLineEdit*>("edtKeyword")->setText("invoice");
        m_window->findChild<QLineEdit*>("edtDesc")->setText("draft");
        click("btnAddCond");
        auto* exclude = m_window->findChild<QListWidget*>("lbExclude");
        QCOMPARE(texts(exclude), (QStringList{"KEYW:invoice", "DESC:draft"}));
        QCOMPARE(m_window->findChild<QLineEdit*>("edtKeyword")->text(), QStringLiteral("invoice"));
        exclude->setCurrentRow(0);
        click("btnRemCond");
        QCOMPARE(texts(exclude), QStringList{"DESC:draft"});
        QCOMPARE(exclude->currentRow(), 0);
    }
};

ORVO_TEST_MAIN(TstCdPublisher, TstCdPublisherOnSqlite)
#include "tst_cd_publisher.moc"
