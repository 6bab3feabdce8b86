/*
 * Builds each test's world in two steps: setUp makes a temporary environment with a workspace,
 * installed message catalog and check-out folder, then open() connects a named database for one
 * dialect, adds folder 1 and wires the audit trail, logged-on user, depot and hold marks over it.
 * Helpers store documents, build page queues and read or write doc_depot's hold columns directly,
 * so open() must precede them.
 */
#pragma once

#include "audit.h"
#include "depot.h"
#include "hold_marks.h"
#include "logon.h"
#include "message_catalog.h"
#include "process_queue.h"
#include "store_file.h"
#include "test_db.h"
#include "test_env.h"
#include "test_files.h"
#include "world.h"
#include "zip_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>
#include <memory>

namespace orvo {

// A fresh database on one dialect with a folder, the transfer library pointed at it, the depot and
// the hold marks of one user, and a folder to check documents out into.
class RevisionsFixture : public QObject {
protected:
    // Sets ORVO_RESOURCE_DIR for the whole process, so it stays in force for every later test of
    // the run.
    static void useShippedCatalog() { qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES); }
    void setUp() {
        m_env = std::make_unique<test::TestEnv>();
        m_ws = Workspace::at(m_env->path("root"));
        QVERIFY(m_ws.ensure());
        installMessageCatalog();
        m_folder = m_env->path("out");
        QVERIFY(QDir().mkpath(m_folder));
    }
    void tearDown() {
        // The depot and hold marks were built over *m_db, so they are freed before it, and the
        // environment holding every path goes last.
        m_depot.reset();
        m_marks.reset();
        m_db.reset();
        m_env.reset();
    }
    void open(const QString& dialect, const QString& userName = "admin") {
        m_db = std::make_unique<DbEngine>("revisions-test");
        QVERIFY(m_env->openForTransfers(*m_db, dialect));
        QVERIFY(test::World(*m_db).addFolder(1, 0, "In", ":0001:"));
        QVERIFY(m_audit.open(m_db.get()));
        m_audit.setUser(1, userName);
        m_user = LoggedOnUser{userName, 1, ":0001:"};
        m_depot = std::make_unique<Depot>(*m_db, m_audit, m_user, m_ws);
        m_marks = std::make_unique<HoldMarks>(*m_db, userName);
    }
    // Stores a new document with its first page; returns its depot ID.
    int store(const QString& name, const QByteArray& content) {
        const int page = test::storeFile(*m_depot, *m_db, m_env->file("in/" + name, content), QString(), 1,
                                         "Imported by:admin");
        // storeFile returns the new page's ID, one above the depot ID: page 2 gives depot 1, which
        // is why tests look pages up again as id + 1.
        return page - 1;
    }
    // The queue a page command makes: each document fetched into Temp with its page.
    ProcessQueue queue(const QVector<int>& ids) {
        ProcessQueue q;
        for (int id : ids) {
            q.files << HandOutFile::plain(m_depot->GetDocumentFromServer(id, m_ws.temp));
            QSqlQuery s = m_db->query();
            // Takes the first page linked to the document; pages added by addPage are not queued
            // here.
            execBound(s, "SELECT PAGEID, OrvName FROM pages WHERE LinkPageID = ?", {id});
            s.next();
            q.pages << PageRef{s.value(0).toInt(), id, s.value(1).toString(), QString(), ":0001:"};
        }
        return q;
    }
    void addPage(int depotId, const QString& name) {
        QSqlQuery q = m_db->query();
        // The copied page gets ID 9000 + depotId (depot 4 gives page 9004) and inherits folder,
        // extension and security from the existing page row.
        QVERIFY(execBound(q,
                          "INSERT INTO pages (PAGEID, FolderID, LinkPageID, OrvName, Ext, SECURITY) "
                          "SELECT ?, FolderID, LinkPageID, ?, Ext, SECURITY FROM pages WHERE LinkPageID = ?",
                          {9000 + depotId, name, depotId}));
    }
    // Only "me" is mapped to the logged-on name; any other string, the empty one included, passes
    // through unchanged.
    QString user(const QString& who) const { return who == "me" ? m_user.name : who; }
    void setHold(int depotId, const QString& who, const QString& folder) {
        QSqlQuery q = m_db->query();
        QVERIFY(execBound(q, "UPDATE doc_depot SET CHECK_BY = ?, CHECK_PATH = ? WHERE DD_PAGEID = ?",
                          {who, folder, depotId}));
    }
    QString holder(int depotId) {
        QSqlQuery q = m_db->query();
        // A missing row reads as "<no row>", so it never equals a free document's empty holder.
        return execBound(q, "SELECT CHECK_BY FROM doc_depot WHERE DD_PAGEID = ?", {depotId}) && q.next()
                   ? q.value(0).toString()
                   : "<no row>";
    }
    static bool zipOf(const QString& file, const QString& archive) { return zip::packFile(file, archive); }

    std::unique_ptr<test::TestEnv> m_env;
    Workspace m_ws;
    QString m_folder;
    std::unique_ptr<DbEngine> m_db;
    AuditTrail m_audit;
    LoggedOnUser m_user;
    std::unique_ptr<Depot> m_depot;
    std::unique_ptr<HoldMarks> m_marks;
};

} // namespace orvo
