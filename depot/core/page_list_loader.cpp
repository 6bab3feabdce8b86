#include "page_list_loader.h"

#include "db_engine.h"
#include "document_type.h"
#include "page_listing.h"
#include "page_tiles.h"

#include <QThread>

namespace orvo {

namespace {
// Thumbnails taken out and reported at a time after the first screenful: large enough that a
// batch costs little beside its query, small enough that the list fills in steadily.
constexpr qsizetype kTileBatch = 256;
} // namespace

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

void PageListLoader::list(int folderId, const RightsMap& rights, bool tiles, int firstTiles) {
    const quint64 request = ++m_requested;
    m_listing = true;
    {
        // A request still waiting is replaced, not queued behind.
        QMutexLocker lock(&m_mutex);
        m_pending = Job{request, folderId, rights, tiles, firstTiles};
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
    if (job.tiles)
        reportTiles(db, job, listing->pages);
    finish(request, true);
}

void PageListLoader::reportTiles(DbEngine& db, const Job& job, QVector<PageRef> pages) {
    const quint64 request = job.request;
    // In the list's order, so that the tiles in view come first.
    std::stable_sort(pages.begin(), pages.end(), pageNameLess);
    const std::optional<DocumentTypeLists> types = readDocumentTypeLists(db);
    const DocumentTypeLists* typeLists = types ? &*types : nullptr;
    ThumbnailCache cache(db, m_temp);
    const auto report = [&](const QVector<PageRef>& part) {
        deliver(request, [this, tiles = cache.tiles(part, typeLists)] { Q_EMIT tilesReady(tiles); });
    };
    qsizetype done = 0;
    qsizetype batch = job.firstTiles > 0 ? job.firstTiles : kTileBatch;
    while (done < pages.size() && keepGoing(request)) {
        const QVector<PageRef> part = pages.mid(done, batch);
        cache.fill(part, [&] { return keepGoing(request); });
        report(part);
        done += part.size();
        batch = kTileBatch;
    }
    // A listing stopped takes no more thumbnails out: the rest of its tiles show what Temp holds.
    if (done < pages.size() && request == m_requested)
        report(pages.mid(done));
}

void PageListLoader::finish(quint64 request, bool ok) {
    deliver(request, [this, ok] {
        m_listing = false;
        Q_EMIT finished(ok);
    });
}

} // namespace orvo
