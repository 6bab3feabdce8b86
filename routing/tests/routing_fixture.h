#pragma once

#include "audit.h"
#include "depot.h"
#include "document_type.h"
#include "importer.h"
#include "logon.h"
#include "mailbox.h"
#include "message_catalog.h"
#include "message_sending.h"
#include "rights.h"
#include "test_db.h"
#include "test_env.h"
#include "world.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <map>
#include <memory>

namespace orvo {

// A fresh database on one dialect with the transfer library pointed at it, a folder "X" (ID 1)
// that the group 0001 may archive into, and one mailbox per user name, each with its own audit
// trail, as on several workstations.
class RoutingFixture : public QObject {
protected:
    static void useShippedCatalog() { qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES); }
    void setUp() {
        m_env = std::make_unique<test::TestEnv>();
        m_ws = Workspace::at(m_env->path("root"));
        QVERIFY(m_ws.ensure());
        installMessageCatalog();
    }
    void tearDown() {
        m_users.clear();
        m_db.reset();
        m_env.reset();
    }
    // False when the database could not be made.
    bool open(const QString& dialect) {
        m_db = std::make_unique<DbEngine>("routing-test");
        if (!m_env->openForTransfers(*m_db, dialect))
            return false;
        test::World world(*m_db);
        // Counters beyond the folders made here.
        return world.addFolder(1, 0, "X", ":0001:") && world.addFolder(2, 0, "Y", ":0077:") &&
               world.setLastFolder(10);
    }

    // Everything one user's workstation has.
    struct Station {
        AuditTrail audit;
        LoggedOnUser user;
        std::unique_ptr<Depot> depot;
        std::unique_ptr<Importer> importer;
        std::unique_ptr<Mailbox> mailbox;
        std::unique_ptr<MessageSending> sending;
    };
    Station& as(const QString& name) {
        std::unique_ptr<Station>& s = m_users[name];
        if (!s) {
            s = std::make_unique<Station>();
            s->audit.open(m_db.get());
            s->audit.setUser(int(m_users.size()), name);
            s->user = LoggedOnUser{name, int(m_users.size()), ":0001:"};
            s->depot = std::make_unique<Depot>(*m_db, s->audit, s->user, m_ws);
            s->importer = std::make_unique<Importer>(*s->depot, m_ws, *readDocumentTypeLists(*m_db), 1,
                                                     attachmentSource(name));
            s->mailbox = std::make_unique<Mailbox>(*m_db, s->audit, name);
            s->sending = std::make_unique<MessageSending>(*s->mailbox, *s->importer);
        }
        return *s;
    }
    Mailbox& mailbox(const QString& name) { return *as(name).mailbox; }
    RightsMap rights() { return RightsMap::FillUserGroupsACLMap(*m_db, ":0001:"); }

    // Sends as `from` with its attachments stored; returns the thread's folder ID, or -1.
    int send(const QString& from, const OutgoingMessage& m, const QStringList& files = {}, int thread = -1) {
        MessageSending& sending = *as(from).sending;
        QSignalSpy finished(&sending, &MessageSending::finished);
        if (sending.start(m, thread, files) != RoutingResult::Done)
            return -1;
        if (!finished.wait(60000) || !finished.first().first().toString().isEmpty())
            return -1;
        return sending.folderId();
    }
    // A text file and a picture to attach.
    QStringList attachments() {
        const QString text = m_env->file("in/notes.txt", "the notes"), picture = m_env->path("in/scan.png");
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        image.save(picture);
        return {text, picture};
    }
    static QStringList senders(const QVector<RoutingRow>& rows) {
        QStringList names;
        for (const RoutingRow& r : rows)
            names << r.from + u'>' + r.to;
        return names;
    }
    static QVector<int> folders(const QVector<RoutingRow>& rows) {
        QVector<int> ids;
        for (const RoutingRow& r : rows)
            ids << r.folderId;
        return ids;
    }

    std::unique_ptr<test::TestEnv> m_env;
    Workspace m_ws;
    std::unique_ptr<DbEngine> m_db;
    std::map<QString, std::unique_ptr<Station>> m_users;
};

} // namespace orvo
