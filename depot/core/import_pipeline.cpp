#include "import_pipeline.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

namespace {

// Files prepared ahead of the store: enough to keep every core busy while one document is being
// stored, few enough that a cancel throws little work away.
int windowSize() {
    return 2 * std::max(1, QThread::idealThreadCount()) + 1;
}

} // namespace

ImportPipeline::ImportPipeline(Importer& importer, QObject* parent) : QObject(parent), m_importer(importer) {
    qRegisterMetaType<orvo::ImportSummary>();
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    connect(&m_watcher, &QFutureWatcher<PreparedDocument>::finished, this, &ImportPipeline::takeReady);
}

ImportPipeline::~ImportPipeline() {
    m_watcher.disconnect(this);
    if (m_cancelled)
        *m_cancelled = true;
    // Workers still preparing are waited for, and what they made is thrown away.
    for (Job& job : m_jobs) {
        job.future.waitForFinished();
        PreparedDocument doc = job.future.result();
        m_importer.discard(doc);
    }
}

bool ImportPipeline::start(const QStringList& files, int folderId) {
    if (m_running)
        return false;
    m_running = true;
    m_files = files;
    m_folderId = folderId;
    m_next = 0;
    m_summary = ImportSummary{};
    m_summary.total = int(files.size());
    m_cancelled = std::make_shared<std::atomic_bool>(false);
    fillWindow();
    if (m_jobs.empty()) // nothing to do: still finished from the event loop, as every run is
        QMetaObject::invokeMethod(this, &ImportPipeline::finish, Qt::QueuedConnection);
    else
        watchNext();
    return true;
}

void ImportPipeline::cancel() {
    if (m_running)
        *m_cancelled = true;
}

void ImportPipeline::fillWindow() {
    const Importer* importer = &m_importer;
    while (!*m_cancelled && int(m_jobs.size()) < windowSize() && m_next < m_files.size()) {
        const QString file = m_files.at(m_next++);
        // IDs in list order, here on the database's thread; the content goes to the database
        // from the workers, each on its own connection, and the rows follow in order.
        const int depotId = m_importer.takeId(int(m_files.size()) - m_next + 1);
        auto cancelled = m_cancelled;
        m_jobs.push_back({file, QtConcurrent::run(&m_pool, [importer, file, depotId, cancelled] {
                              return *cancelled ? PreparedDocument{}
                                                : importer->prepareAndSend(file, depotId);
                          })});
    }
}

void ImportPipeline::watchNext() {
    if (m_jobs.empty())
        finish();
    else // reports from the event loop even when the work is already done
        m_watcher.setFuture(m_jobs.front().future);
}

void ImportPipeline::takeReady() {
    Job job = std::move(m_jobs.front());
    m_jobs.pop_front();
    PreparedDocument doc = job.future.result();
    if (*m_cancelled) {
        m_importer.discard(doc);
    } else {
        // A document whose ID could not be taken ahead takes it now: storing() names each.
        if (doc.depotId <= 0 && !doc.blank)
            m_importer.send(doc, m_importer.takeId(1));
        if (doc.ok())
            Q_EMIT storing(job.file, doc.depotId);
        QString error;
        DuplicateNote duplicate;
        const int page = doc.blank ? 0 : m_importer.store(doc, m_folderId, &error, &duplicate);
        if (doc.blank) {
            m_importer.discard(doc);
            m_summary.dropped << job.file;
            Q_EMIT dropped(job.file);
        } else if (page > 0) {
            m_summary.stored << job.file;
            m_summary.turned += doc.turnedBy != 0;
            m_summary.deskewed += doc.deskewed;
            if (duplicate.shared) {
                m_summary.shared << job.file;
                m_summary.sharedSeen += !duplicate.samePages.isEmpty();
            }
            Q_EMIT stored(job.file, page, doc.noThumbnail);
            if (!duplicate.text.isEmpty()) {
                m_summary.warned << duplicate.text;
                Q_EMIT warned(job.file, duplicate.text);
            }
        } else {
            m_summary.refused << error;
            m_summary.refusedDuplicates += !duplicate.text.isEmpty();
            Q_EMIT refused(job.file, error, doc.changedWhileRead);
        }
        Q_EMIT progress(int(m_summary.stored.size() + m_summary.refused.size() + m_summary.dropped.size()),
                        m_summary.total);
        fillWindow();
    }
    watchNext();
}

void ImportPipeline::finish() {
    m_running = false;
    m_summary.cancelled = *m_cancelled;
    Q_EMIT finished(m_summary);
}

} // namespace orvo
