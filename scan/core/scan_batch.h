#pragma once

#include "sane_session.h"
#include "scan_capture.h"

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <functional>
#include <optional>

namespace orvo {

// The pages of one press of "Scan": each page is read on a worker thread so the window stays
// alive, and between pages the caller names the next file. A feeder batch goes on until the
// feeder is empty, the caller stops it or it is cancelled. With cleaning on, each page file is
// cleaned in place on the worker as soon as it is written, before the next page is named.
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

    // For the batches started from now on; none: the pages stay as scanned.
    void setCleaning(std::optional<capture::CleanOptions> options) { m_cleaning = std::move(options); }

    void start(bool feeder, NextPage next);
    void cancel();
    bool isRunning() const { return m_running; }
    int pagesScanned() const { return m_pages; } // dropped pages too
    const ScanCleaningTally& cleaning() const { return m_tally; }

Q_SIGNALS:
    void pageStarted(int page, const QString& path);
    void progress(int percent); // -1 while the page length is unknown
    void pageScanned(const QString& path);
    void pageDropped(const QString& path); // a blank page, its file removed by the cleaning
    void finished(orvo::ScanBatch::Outcome outcome, const QString& error);

private:
    void nextPage();
    void pageDone();
    void finish(Outcome outcome, const QString& error = QString());

    struct PageOutcome {
        PageResult scan;
        ScannedPageCleaning cleaning;
    };

    SaneSession& m_session;
    QThreadPool m_pool;
    QFutureWatcher<PageOutcome> m_watcher;
    std::optional<capture::CleanOptions> m_cleaning;
    ScanCleaningTally m_tally;
    NextPage m_next;
    QString m_path;
    bool m_feeder = false;
    bool m_running = false;
    bool m_cancelRequested = false;
    int m_pages = 0;
};

} // namespace orvo
