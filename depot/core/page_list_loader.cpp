#include "page_list_loader.h"

#include "db_engine.h"
#include "document_type.h"
#include "page_listing.h"
#include "page_tiles.h"

#include <QThread>

namespace orvo {

PageListLoader::PageListLoader(DbLogin login, QString tempDir, QObject* parent)
    : QObject(parent), m_login(std::move(login)), m_temp(std::move(tempDir)) {
    connect(
        this, &PageListLoader::stepped, this,
        [this](quint64 request, int listed, int total) {
            if (request == m_requested)
                Q_EMIT progress(listed, total);
        },
        Qt::QueuedConnection);
}

PageListLoader::~PageListLoader() {
    if (!m_thread)
        return;
    {
        QMutexLocker lock(&m_mutex);
        m_quitting = true;
        m_pending.reset();
        m_wakeUp.wakeAll();
    }
    m_thread->wait();
}

void PageListLoader::list(int folderId, const RightsMap& rights, bool tiles) {
    const quint64 request = ++m_requested;
    m_listing = true;
    {
        // A request still waiting is replaced, not queued behind.
        QMutexLocker lock(&m_mutex);
        m_pending = Job{request, folderId, rights, tiles};
        m_wakeUp.wakeAll();
    }
    if (!m_thread) {
        m_thread.reset(QThread::create([this] { run(); }));
        m_thread->start();
    }
}

void PageListLoader::cancel() {
    m_stopped = m_requested.load();
}

bool PageListLoader::keepGoing(quint64 request) const {
    return !m_quitting && request == m_requested && request > m_stopped;
}

void PageListLoader::deliver(quint64 request, std::function<void()> report) {
    QMetaObject::invokeMethod(
        this,
        [this, request, report = std::move(report)] {
            if (request == m_requested)
                report();
        },
        Qt::QueuedConnection);
}

void PageListLoader::run() {
    // One connection for the thread's life, named after the loader: two windows may list at once.
    DbEngine db(QStringLiteral("orvo-page-list-%1").arg(quintptr(this), 0, 16));
    while (true) {
        Job job;
        {
            QMutexLocker lock(&m_mutex);
            while (!m_quitting && !m_pending)
                m_wakeUp.wait(&m_mutex);
            if (m_quitting)
                return;
            job = std::move(*m_pending);
            m_pending.reset();
        }
        runJob(db, job);
    }
}

void PageListLoader::runJob(DbEngine& db, const Job& job) {
    QString error;
    if (!db.isOpen() && !db.open(m_login, &error)) {
        qCWarning(lcDb).noquote() << "no connection for listing pages:" << error;
        finish(job.request, false);
        return;
    }
    const quint64 request = job.request;
    const std::optional<FolderListing> listing =
        listViewablePages(db, job.rights, job.folderId, [&](int listed, int total) {
            Q_EMIT stepped(request, listed, total);
            return keepGoing(request);
        });
    if (!listing) {
        db.close(); // the next listing connects afresh, in case the connection was lost
        finish(request, false);
        return;
    }
    if (request != m_requested)
        return; // superseded: nothing of it is reported
    deliver(request,
            [this, pages = listing->pages, total = listing->total] { Q_EMIT pagesListed(pages, total); });
    if (job.tiles) {
        // A listing already stopped takes no thumbnail out: its tiles show what Temp holds.
        ThumbnailCache cache(db, m_temp);
        if (keepGoing(request))
            cache.fill(listing->pages, [&] { return keepGoing(request); });
        const std::optional<DocumentTypeLists> types = readDocumentTypeLists(db);
        deliver(request, [this, tiles = cache.tiles(listing->pages, types ? &*types : nullptr)] {
            Q_EMIT tilesReady(tiles);
        });
    }
    finish(request, true);
}

void PageListLoader::finish(quint64 request, bool ok) {
    deliver(request, [this, ok] {
        m_listing = false;
        Q_EMIT finished(ok);
    });
}

} // namespace orvo
