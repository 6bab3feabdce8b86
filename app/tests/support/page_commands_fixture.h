#pragma once

#include "all_n_one_dlg.h"
#include "annotation_tools.h"
#include "app_context.h"
#include "app_main.h"
#include "app_settings.h"
#include "audit.h"
#include "depot.h"
#include "desktop_pane.h"
#include "folder_pane.h"
#include "image_page.h"
#include "main_window_fixture.h"
#include "message_catalog.h"
#include "modal_driver.h"
#include "pages_pane.h"
#include "pdf_pages.h"
#include "print_dialogs.h"
#include "properties_dlg.h"
#include "schema.h"
#include "startup.h"
#include "status_line.h"
#include "store_file.h"
#include "test_db.h"
#include "test_desktop.h"
#include "test_env.h"
#include "test_files.h"
#include "trash_purge.h"
#include "viewer_pane.h"
#include "zip_archive.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

using namespace orvo;

// A main window on an embedded database with three text pages in the folder Letters (a clerk may
// only view "b.txt") and the trash off, and what the tests of the page list's commands do with it.
class PageCommandsFixture : public QObject {
protected:
    void setUp() {
        m_env = std::make_unique<test::TestEnv>();
        AppSettings settings;
        settings.ConfDelF = 0;
        DbEngine db("fixture");
        QVERIFY(test::prepareEmbeddedDatabase(*m_env, db, settings));
        // Deleting is final here, as with the trash off; the trash's own tests turn it on.
        QVERIFY(setTrashRetentionDays(db, 0));
        // Clerks may view, delete and process pages and delete folders; Viewers may only look.
        const int clerks = (1 << 0) | (1 << 2) | (1 << 8) | (1 << 11) | (1 << 12);
        QVERIFY(test::addClerks(db, clerks));
        QSqlQuery q = db.query();
        AuditTrail audit;
        const LoggedOnUser user{"admin", 1, ":0001:"};
        const Workspace ws = Workspace::at(m_env->path("data/orvo"));
        Depot depot(db, audit, user, ws);
        QDir().mkpath(m_env->path("in"));
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            QVERIFY(test::storeFile(depot, db, m_env->file(QStringLiteral("in/") + name, name), QString(), 2,
                                    "t"));
        QVERIFY(q.exec(
            "UPDATE pages SET SECURITY = ':0001:0003:' WHERE OrvName = 'b.txt'")); // clerks may only view it
    }

    void tearDown() {
        m_main.reset();
        m_ctx.reset();
        m_env.reset();
    }

    // Deletes the page as another workstation would, through its own connection.
    void deleteElsewhere(const QString& name) {
        DbEngine db("elsewhere");
        QVERIFY(db.open("ORVO_ORACLE", "", "", "", nullptr));
        AuditTrail audit;
        QVERIFY(audit.open(&db));
        const LoggedOnUser user{"admin", 1, ":0001:"};
        Depot depot(db, audit, user, Workspace::at(m_env->path("data/orvo")));
        QSqlQuery q = db.query();
        QVERIFY(execBound(q, "SELECT PAGEID, LinkPageID FROM pages WHERE OrvName = ?", {name}) && q.next());
        const int pageId = q.value(0).toInt();
        const int documentId = q.value(1).toInt();
        q.finish(); // no read left open to stand in the way of the write
        QVERIFY(depot.DeletePage(pageId, documentId, name));
    }
    // A green 40 x 30 picture "scan.png" stored in the folder Letters.
    void addPicture() {
        DbEngine db("fixture");
        QVERIFY(db.open("ORVO_ORACLE", "", "", "", nullptr));
        AuditTrail audit;
        const LoggedOnUser user{"admin", 1, ":0001:"};
        const Workspace workspace = Workspace::at(m_env->path("data/orvo"));
        Depot depot(db, audit, user, workspace);
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QVERIFY(picture.save(m_env->path("in/scan.png")));
        QVERIFY(test::storeFile(depot, db, m_env->path("in/scan.png"), QString(), 2, "t"));
    }
    int rowOf(const QString& name) const {
        QAbstractItemModel* m = m_main->explorer()->pagesPane()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == name)
                return r;
        return -1;
    }
    void checkOnly(const QString& name) {
        QAbstractItemModel* m = m_main->explorer()->pagesPane()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            m->setData(m->index(r, 0), r == rowOf(name) ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    void selectPage(const QString& name) {
        PagesPane* list = m_main->explorer()->pagesPane();
        list->setCurrentIndex(list->model()->index(rowOf(name), 0));
    }
    void logOnAndOpen(const QString& name, const QString& password) {
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, name, password));
        FolderPane* tree = m_main->explorer()->folderPane();
        tree->selectFolder(2);
        m_main->explorer()->tvDatabaseClick();
        QVERIFY(test::waitUntilListed(m_main->explorer()));
    }
    void checkAll() {
        QAbstractItemModel* m = m_main->explorer()->pagesPane()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            m->setData(m->index(r, 0), Qt::Checked, Qt::CheckStateRole);
    }
    QStringList names() const {
        QStringList out;
        QAbstractItemModel* m = m_main->explorer()->pagesPane()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<TAppMain> m_main;
};
