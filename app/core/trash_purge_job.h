#pragma once

#include "db_engine.h"
#include "logon.h"
#include "rights.h"
#include "trash_bin.h"

#include <QObject>
#include <QVector>
#include <atomic>
#include <memory>

class QThread;

namespace orvo {

// Deletes trash entries for good on a thread of its own, with a database connection and audit
// trail of its own, so that the window asking stays responsive however large an entry is. It
// reports each entry as it is done; a cancel stops it after the small step in hand, and what is
// left of the entries stays in the trash.
class TrashPurgeJob : public QObject {
    Q_OBJECT
public:
    TrashPurgeJob(DbLogin login, LoggedOnUser user, RightsMap rights, QVector<int> entryIds,
                  QObject* parent = nullptr);
    // Cancels and waits for the thread; nothing more is reported.
    ~TrashPurgeJob() override;

    void start();
    void cancel() { m_cancel = true; }

Q_SIGNALS:
    // The entry is done with (`done` of them so far), as `outcome` says.
    void entryPurged(int done, int entryId, orvo::PurgeOutcome outcome);
    void finished();

private:
    void run();

    const DbLogin m_login;
    const LoggedOnUser m_user;
    const RightsMap m_rights;
    const QVector<int> m_entryIds;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_cancel{false};
};

} // namespace orvo
