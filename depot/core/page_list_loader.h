#pragma once

#include "db_engine.h"
#include "page_list_model.h"
#include "rights.h"

#include <QMutex>
#include <QObject>
#include <QWaitCondition>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace orvo {

class DbEngine;

// Lists folders' pages on a thread of its own, with a database connection of its own, so that the
// window asking stays responsive: first the pages the user may view (listViewablePages), then for
// the icon style their tiles, with the thumbnails that Temp lacks taken out of the database
// (ThumbnailCache): those of the first screenful first, the rest in batches while the user works
// with them. The newest request wins: it stops the listing still running, never waits
// behind it, and nothing of an older request is reported once a newer one is made.
class PageListLoader : public QObject {
    Q_OBJECT
public:
    // `tempDir` is where the thumbnail bitmaps are kept.
    PageListLoader(DbLogin login, QString tempDir, QObject* parent = nullptr);
    // Stops the running listing and waits for the thread; nothing more is reported.
    ~PageListLoader() override;

    // Lists the folder's pages that `rights` let the user view, and their tiles when `tiles`:
    // `firstTiles` tiles from the head of the list in page-name order (the screenful in view) are
    // reported first, then the others in batches.
    void list(int folderId, const RightsMap& rights, bool tiles, int firstTiles = 0);
    // Stops the running listing where it is: the pages listed so far are reported, with the tiles
    // of the thumbnails already taken out, and then finished().
    void cancel();
    // Whether a listing was asked for and has not finished.
    bool isListing() const { return m_listing; }

Q_SIGNALS:
    // Every few rows of the newest listing: the pages listed so far and the folder's rows in all.
    void progress(int listed, int total);
    // The pages listed, in no particular order, and the folder's rows in all.
    void pagesListed(const QVector<orvo::PageRef>& pages, int total);
    // Icon-style entries of the pages listed, in batches that follow the list's page-name order;
    // every page listed is in one batch.
    void tilesReady(const QVector<orvo::PageListModel::Entry>& tiles);
    // The newest listing ended; false when the folder's pages could not be read.
    void finished(bool ok);

    // The same steps as progress(), emitted on the worker's thread before the listing reads on,
    // for any request (numbered from 1 in the order asked). A receiver connected directly runs
    // there, before the listing looks whether it is to stop.
    void stepped(quint64 request, int listed, int total);

private:
    struct Job {
        quint64 request = 0;
        int folderId = 0;
        RightsMap rights;
        bool tiles = false;
        int firstTiles = 0;
    };
    void run();
    void runJob(DbEngine& db, const Job& job);
    // Takes out the thumbnails of the listed pages and reports their tiles batch by batch.
    void reportTiles(DbEngine& db, const Job& job, QVector<PageRef> pages);
    // False once the request is stopped, superseded or the loader is going.
    bool keepGoing(quint64 request) const;
    // Runs `report` on the loader's thread, unless a newer request was made meanwhile.
    void deliver(quint64 request, std::function<void()> report);
    // Reports the end of the request, as deliver() does.
    void finish(quint64 request, bool ok);

    const DbLogin m_login;
    const QString m_temp;
    std::unique_ptr<QThread> m_thread;
    QMutex m_mutex;
    QWaitCondition m_wakeUp;
    std::optional<Job> m_pending;        // guarded by m_mutex
    std::atomic<quint64> m_requested{0}; // the newest request
    std::atomic<quint64> m_stopped{0};   // requests up to this one are to stop
    std::atomic_bool m_quitting{false};
    bool m_listing = false; // on the loader's thread
};

} // namespace orvo
