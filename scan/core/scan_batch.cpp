/*
 * Runs a batch as a loop between this object's thread and a one-thread pool. start() resets the
 * counters and calls nextPage(), which asks the caller for a path and runs scanPage, then any
 * cleaning, on the worker. The watcher's finished signal brings pageDone() back here, which either
 * loops to nextPage() for a feeder or ends in finish(). finish() always calls endScan() and clears
 * m_next, so the session is ready for the next batch.
 */
#include "scan_batch.h"

#include "scan_state.h"

#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

ScanBatch::ScanBatch(SaneSession& session, QObject* parent) : QObject(parent), m_session(session) {
    // One thread keeps pages strictly in order, so the session is used by only one worker at a
    // time.
    m_pool.setMaxThreadCount(1);
    connect(&m_watcher, &QFutureWatcher<PageOutcome>::finished, this, &ScanBatch::pageDone);
}

ScanBatch::~ScanBatch() {
    if (m_watcher.isRunning()) {
        m_session.cancel();
        m_watcher.waitForFinished();
        m_session.endScan();
    }
}

void ScanBatch::start(bool feeder, NextPage next) {
    if (m_running)
        return;
    m_feeder = feeder;
    m_next = std::move(next);
    m_running = true;
    m_cancelRequested = false;
    m_pages = 0;
    m_tally = {};
    nextPage();
}

void ScanBatch::cancel() {
    if (!m_running)
        return;
    m_cancelRequested = true;
    m_session.cancel();
}

void ScanBatch::nextPage() {
    // Checked before the caller is asked for a name, so a cancel that arrives while a page
    // completes as Scanned still stops the batch here.
    if (m_cancelRequested)
        return finish(Outcome::Cancelled);
    QString path;
    bool replace = false;
    // An empty path counts as a refusal. With at least one page scanned the run is Done, otherwise
    // Stopped.
    if (!m_next(&path, &replace) || path.isEmpty())
        return finish(m_pages > 0 ? Outcome::Done : Outcome::Stopped);
    m_path = path;
    Q_EMIT pageStarted(m_pages + 1, path);
    // Progress comes from the worker; queued to this object, it is dropped once the batch is gone.
    auto report = [this](int percent) {
        QMetaObject::invokeMethod(
            this, [this, percent] { Q_EMIT progress(percent); }, Qt::QueuedConnection);
    };
    // The cleaning options are copied for each page, so the worker never reads m_cleaning while
    // this thread may change it.
    m_watcher.setFuture(QtConcurrent::run(&m_pool, [this, path, replace, report, cleaning = m_cleaning] {
        PageOutcome outcome{m_session.scanPage(path, replace, report), {}};
        if (cleaning && outcome.scan.status == PageStatus::Scanned)
            outcome.cleaning = cleanScannedPage(path, *cleaning);
        return outcome;
    }));
}

void ScanBatch::pageDone() {
    const PageOutcome outcome = m_watcher.result();
    const PageResult& result = outcome.scan;
    switch (result.status) {
    case PageStatus::Scanned:
        ++m_pages;
        m_tally.add(outcome.cleaning);
        if (!outcome.cleaning.error.isEmpty()) // counted in the tally, kept as scanned
            qCWarning(lcScan) << "page not cleaned:" << outcome.cleaning.error;
        if (outcome.cleaning.dropped)
            Q_EMIT pageDropped(m_path);
        else
            Q_EMIT pageScanned(m_path);
        // Without the feeder, one page is the whole batch.
        if (!m_feeder)
            return finish(Outcome::Done);
        return nextPage();
    case PageStatus::NoDocuments:
        // An empty feeder ends a batch normally; before the first page it is worth telling.
        return finish(m_pages > 0 ? Outcome::Done : Outcome::NoDocuments, result.error);
    case PageStatus::Cancelled:
        return finish(Outcome::Cancelled);
    case PageStatus::Failed:
        return finish(Outcome::Failed, result.error);
    }
}

void ScanBatch::finish(Outcome outcome, const QString& error) {
    m_session.endScan();
    m_running = false;
    m_next = nullptr;
    Q_EMIT finished(outcome, error);
}

} // namespace orvo
