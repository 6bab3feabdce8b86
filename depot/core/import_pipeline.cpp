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
    connect(&m_watcher, &QFutureWatcher<PreparedFile>::finished, this, &ImportPipeline::takeReady);
}

ImportPipeline::~ImportPipeline() {
    m_watcher.disconnect(this);
    if (m_cancelled)
        *m_cancelled = true;
    // Workers still preparing are waited for, and what they made is thrown away.
    for (Job& job : m_jobs) {
        job.future.waitForFinished();
        PreparedFile file = job.future.result();
        for (PreparedDocument& doc : file.documents)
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
    m_filesDone = 0;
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
                              return *cancelled ? PreparedFile{}
                                                : importer->prepareAndSend(file, depotId, cancelled.get());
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
    PreparedFile file = job.future.result();
    if (*m_cancelled) {
        for (PreparedDocument& doc : file.documents)
            m_importer.discard(doc);
    } else {
        m_summary.separators += file.separators;
        m_summary.blankPages += file.blankPages;
        if (!file.note.isEmpty())
            m_summary.notes << file.note;
        const bool nothing = file.documents.size() == 1 && (file.documents[0].blank || file.documents[0].separator);
        int stored = 0, refused = 0;
        if (nothing) {
            const PreparedDocument& doc = file.documents[0];
            if (file.separators + file.blankPages == 0) // a single page
                (doc.separator ? m_summary.separators : m_summary.blankPages)++;
            m_importer.discard(file.documents[0]);
            m_summary.dropped << job.file;
        } else {
            for (qsizetype i = 0; i < file.documents.size(); ++i)
                (storeDocument(job.file, file.documents[i], i + 1 == file.documents.size()) ? stored : refused)++;
            if (stored > 0)
                m_summary.stored << job.file;
        }
        Q_EMIT fileDone(job.file, stored, refused);
        ++m_filesDone;
        Q_EMIT progress(m_filesDone, m_summary.total);
        fillWindow();
    }
    watchNext();
}

bool ImportPipeline::storeDocument(const QString& file, PreparedDocument& doc, bool last) {
    // A document whose ID could not be taken ahead takes it now: storing() names each.
    if (doc.depotId <= 0)
        m_importer.send(doc, m_importer.takeId(1));
    if (doc.ok() && last)
        Q_EMIT storing(file, doc.depotId);
    QString error, note;
    DuplicateNote duplicate;
    const int page = m_importer.store(doc, m_folderId, &error, &duplicate, &note);
    if (page <= 0) {
        m_summary.refused << error;
        m_summary.refusedDuplicates += !duplicate.text.isEmpty();
        Q_EMIT refused(file, error, doc.changedWhileRead);
        return false;
    }
    ++m_summary.documents;
    m_summary.turned += doc.turned;
    m_summary.deskewed += doc.deskewed;
    if (!note.isEmpty())
        m_summary.notes << note;
    if (duplicate.shared) {
        m_summary.shared << file;
        m_summary.sharedSeen += !duplicate.samePages.isEmpty();
    }
    Q_EMIT stored(file, page, doc.noThumbnail);
    if (!duplicate.text.isEmpty()) {
        m_summary.warned << duplicate.text;
        Q_EMIT warned(file, duplicate.text);
    }
    return true;
}

void ImportPipeline::finish() {
    m_running = false;
    m_summary.cancelled = *m_cancelled;
    Q_EMIT finished(m_summary);
}

} // namespace orvo
