/*
 * Runs one publication at a time on its own thread with its own database connection. start copies
 * the selection and target into the thread; run publishes and stores the result. When the thread
 * ends, joined reclaims it and emits finished on the worker's own thread.
 */
#include "publish_worker.h"

#include "audit.h"
#include "db_engine.h"
#include "startup.h"

#include <QThread>
#include <QUuid>

namespace orvo {

PublishWorker::PublishWorker(DbaseSettings dbase, QString prefix, LoggedOnUser user, Workspace workspace,
                             QObject* parent)
    : QObject(parent), m_dbase(std::move(dbase)), m_prefix(std::move(prefix)), m_user(std::move(user)),
      m_workspace(std::move(workspace)) {
    // Registered so the two types can travel through queued signals between threads.
    qRegisterMetaType<PublishProgress>();
    qRegisterMetaType<PublishResult>();
}

PublishWorker::~PublishWorker() {
    if (!m_thread)
        return;
    m_cancel = true;
    m_thread->wait();
    delete m_thread;
}

bool PublishWorker::start(const PublicationSelection& selection, const QString& target) {
    if (m_thread)
        return false;
    m_cancel = false;
    m_result = PublishResult();
    m_thread = QThread::create([this, selection, target] { run(selection, target); });
    // With this as context, joined runs on the worker's thread, not on the publishing one.
    connect(m_thread, &QThread::finished, this, &PublishWorker::joined);
    m_thread->start();
    return true;
}

void PublishWorker::run(const PublicationSelection& selection, const QString& target) {
    // A connection belongs to the thread that made it: this one lives and dies here.
    DbEngine db(QStringLiteral("cdpub-publish-") + QUuid::createUuid().toString(QUuid::Id128));
    QString why;
    if (!connectExistingDatabase(db, m_dbase, m_prefix, &why)) {
        m_result.error = QStringLiteral("The database cannot be opened: %1").arg(why);
        return;
    }
    AuditTrail audit;
    audit.open(&db);
    audit.setUser(m_user.id, m_user.name);
    Publisher publisher(db, audit, m_user, m_workspace);
    m_result = publisher.publish(selection, target, m_cancel,
                                 [this](const PublishProgress& p) { Q_EMIT progress(p); });
}

void PublishWorker::joined() {
    // finished is emitted from inside the thread, so waiting makes sure run has returned before
    // deletion.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    Q_EMIT finished(m_result);
}

} // namespace orvo
