#pragma once

#include "logon.h"
#include "orvo_config.h"
#include "publisher.h"
#include "workspace.h"

#include <QObject>
#include <atomic>

class QThread;

namespace orvo {

// Runs a publication on a thread of its own with a database connection of its own, so that the
// window stays responsive and its Cancel is seen at once. Progress and the result come back as
// signals on the window's thread.
class PublishWorker : public QObject {
    Q_OBJECT
public:
    PublishWorker(DbaseSettings dbase, QString prefix, LoggedOnUser user, Workspace workspace,
                  QObject* parent = nullptr);
    // Cancels a publication still running and waits for it to stop after its current document.
    ~PublishWorker() override;

    bool isRunning() const { return m_thread != nullptr; }
    // Starts publishing a copy of the selection into `target`; false while one is running.
    bool start(const PublicationSelection& selection, const QString& target);
    void cancel() { m_cancel = true; }

Q_SIGNALS:
    void progress(const orvo::PublishProgress& progress);
    void finished(const orvo::PublishResult& result);

private:
    void run(const PublicationSelection& selection, const QString& target);
    void joined();

    const DbaseSettings m_dbase;
    const QString m_prefix;
    const LoggedOnUser m_user;
    const Workspace m_workspace;
    std::atomic_bool m_cancel = false;
    QThread* m_thread = nullptr;
    PublishResult m_result; // written by the thread, read once it has ended
};

} // namespace orvo
