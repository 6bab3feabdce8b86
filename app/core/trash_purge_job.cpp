/*
 * Runs a purge on its own QThread. start creates the thread once, and run opens a connection and
 * audit trail for that thread alone, then purges the entries in order. Each entry is reported
 * through entryPurged, and finished comes last. The destructor raises the cancel flag and joins
 * the thread.
 */
#include "trash_purge_job.h"

#include "audit.h"

#include <QThread>

namespace orvo {

TrashPurgeJob::TrashPurgeJob(DbLogin login, LoggedOnUser user, RightsMap rights, QVector<int> entryIds,
                             QObject* parent)
    : QObject(parent), m_login(std::move(login)), m_user(std::move(user)), m_rights(std::move(rights)),
      m_entryIds(std::move(entryIds)) {}

TrashPurgeJob::~TrashPurgeJob() {
    if (!m_thread)
        return;
    m_cancel = true;
    // Joining here keeps run from touching members after they are destroyed.
    m_thread->wait();
}

void TrashPurgeJob::start() {
    if (m_thread)
        return;
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->start();
}

void TrashPurgeJob::run() {
    {
        // The object's address in hexadecimal gives each job's connection a name of its own.
        DbEngine db(QStringLiteral("orvo-trash-purge-%1").arg(quintptr(this), 0, 16));
        QString error;
        const bool open = db.open(m_login, &error);
        if (!open)
            qCWarning(lcDb).noquote() << "the trash cannot be purged:" << error;
        AuditTrail audit;
        audit.open(&db);
        audit.setUser(m_user.id, m_user.name);
        TrashBin bin(db, audit, m_user);
        const auto goOn = [this] { return !m_cancel.load(); };
        // Cancel is checked between entries, and inside purge through goOn.
        for (int i = 0; i < m_entryIds.size() && !m_cancel; ++i) {
            // When the connection failed, every entry is still reported as Failed, so the caller's
            // count reaches its end.
            const PurgeOutcome outcome = open ? bin.purge(m_entryIds[i], m_rights, goOn) : PurgeOutcome::Failed;
            Q_EMIT entryPurged(i + 1, m_entryIds[i], outcome);
        }
    }
    // The block above has already closed the connection and audit trail.
    Q_EMIT finished();
}

} // namespace orvo
