#pragma once

#include "sane_session.h"

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <functional>

namespace orvo {

// The pages of one press of "Scan": each page is read on a worker thread so the window stays
// alive, and between pages the caller names the next file. A feeder batch goes on until the
// feeder is empty, the caller stops it or it is cancelled.
class ScanBatch : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Done, Stopped, Cancelled, NoDocuments, Failed };
    Q_ENUM(Outcome)

    // Names the file of the next page and whether an existing file of that name may be replaced.
    // Returning false stops the batch before that page.
    using NextPage = std::function<bool(QString* path, bool* replace)>;

    explicit ScanBatch(SaneSession& session, QObject* parent = nullptr);
    // Cancels a running page and waits for it: the session must outlive the worker.
    ~ScanBatch() override;

    void start(bool feeder, NextPage next);
    void cancel();
    bool isRunning() const { return m_running; }
    int pagesScanned() const { return m_pages; }

Q_SIGNALS:
    void pageStarted(int page, const QString& path);
    void progress(int percent); // -1 while the page length is unknown
    void pageScanned(const QString& path);
    void finished(orvo::ScanBatch::Outcome outcome, const QString& error);

private:
    void nextPage();
    void pageDone();
    void finish(Outcome outcome, const QString& error = QString());

    SaneSession& m_session;
    QThreadPool m_pool;
    QFutureWatcher<PageResult> m_watcher;
    NextPage m_next;
    QString m_path;
    bool m_feeder = false;
    bool m_running = false;
    bool m_cancelRequested = false;
    int m_pages = 0;
};

} // namespace orvo
