#pragma once

#include "db_engine.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <optional>

namespace orvo {

// The background reader of documents' text: a thread of low priority with a database connection
// of its own, reading one queued document after the other and resting while none waits. It
// never takes part in a store's transaction, so storing documents goes on at its own pace.
class ContentWorker : public QThread {
    Q_OBJECT
public:
    // `workDir` is the worker's own directory of temporary files; `worker` names this
    // workstation in the queue; `ocrLanguages` as the settings give them.
    ContentWorker(DbLogin login, QString workDir, QString worker, QString ocrLanguages,
                  QObject* parent = nullptr);
    // Stops the worker after the page it reads, giving the document back, and waits for it.
    ~ContentWorker() override;

    // The box of the first-page thumbnails, as ContentReader::setThumbnailBox; set before start().
    void setThumbnailBox(int box) { m_thumbnailBox = box; }

    // Ends the rest at once: documents were queued.
    void wake();

    // New OCR languages as the settings give them, used from the next document on.
    void setOcrLanguages(const QString& languages);

Q_SIGNALS:
    // The documents waiting or being read, on every workstation; emitted from the worker's thread.
    void pendingChanged(int count);

protected:
    void run() override;

private:
    // Rests up to `ms` unless woken or stopped; false once stopped.
    bool rest(int ms);
    // The OCR languages once after each change (the first time: those given at construction).
    std::optional<QString> changedLanguages();

    const DbLogin m_login;
    const QString m_workDir, m_worker;
    QString m_languages; // guarded by m_mutex once the thread runs
    int m_thumbnailBox = 0;
    QMutex m_mutex;
    QWaitCondition m_wakeUp;
    bool m_stopping = false, m_woken = false, m_languagesChanged = true;
};

} // namespace orvo
