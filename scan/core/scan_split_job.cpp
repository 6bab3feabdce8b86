#include "scan_split_job.h"

#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

ScanSplitJob::ScanSplitJob(QObject* parent) : QObject(parent) {
    m_pool.setMaxThreadCount(1);
    connect(&m_watcher, &QFutureWatcher<StackCut>::finished, this,
            [this] { Q_EMIT finished(m_watcher.result()); });
}

ScanSplitJob::~ScanSplitJob() {
    m_cancelled = true;
    m_watcher.waitForFinished();
}

bool ScanSplitJob::start(const QStringList& pages, const BatchSplitOptions& options,
                         const QString& destination, QString* error) {
    if (isRunning())
        return false;
    // On the destination's disk, so the documents take their names without a copy.
    m_work = std::make_unique<QTemporaryDir>(QDir(destination).filePath(QStringLiteral(".documents-XXXXXX")));
    if (!m_work->isValid()) {
        *error = m_work->errorString();
        m_work.reset();
        return false;
    }
    m_cancelled = false;
    // Progress comes from the worker; queued to this object, it is dropped once the job is gone.
    auto report = [this](int done, int total) {
        QMetaObject::invokeMethod(
            this, [this, done, total] { Q_EMIT progress(done, total); }, Qt::QueuedConnection);
    };
    m_watcher.setFuture(QtConcurrent::run(&m_pool, [this, pages, options, dir = m_work->path(), report] {
        return cutScannedPages(pages, options, dir, &m_cancelled, report);
    }));
    return true;
}

void ScanSplitJob::cancel() {
    m_cancelled = true;
}

} // namespace orvo
