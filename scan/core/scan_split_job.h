#pragma once

#include "scan_capture.h"

#include <QFutureWatcher>
#include <QObject>
#include <QTemporaryDir>
#include <QThreadPool>
#include <atomic>
#include <memory>

namespace orvo {

// Cuts a batch's page files into documents on a worker thread (see cutScannedPages), in a hidden
// working directory inside the destination that goes with the next job or with this object. The
// page files are only read: a cancel or a failure leaves them as they are.
class ScanSplitJob : public QObject {
    Q_OBJECT
public:
    explicit ScanSplitJob(QObject* parent = nullptr);
    // Cancels a running cut and waits for it.
    ~ScanSplitJob() override;

    // False (with the reason) when the working directory cannot be made; nothing runs then.
    bool start(const QStringList& pages, const BatchSplitOptions& options, const QString& destination,
               QString* error);
    void cancel();
    // Removes the working directory with what was not placed from it.
    void discardWork() { m_work.reset(); }
    bool isRunning() const { return m_watcher.isRunning(); }
    bool wasCancelled() const { return m_cancelled; }

Q_SIGNALS:
    void progress(int done, int total);
    // The documents are in the working directory until placed (placeScannedDocuments).
    void finished(const orvo::StackCut& cut);

private:
    QThreadPool m_pool;
    QFutureWatcher<StackCut> m_watcher;
    std::unique_ptr<QTemporaryDir> m_work;
    std::atomic_bool m_cancelled{false};
};

} // namespace orvo
