#include "content_worker.h"

#include "content_index.h"
#include "content_queue.h"
#include "content_reader.h"
#include "db_engine.h"

#include <QDir>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcContent)

namespace orvo {

namespace {

// How long the worker rests when nothing waits: other workstations queue documents too.
constexpr int kRestMs = 10000;
// Documents given new group tokens in one go: well under a second's work.
constexpr int kTokensAtOnce = 100;

} // namespace

ContentWorker::ContentWorker(DbLogin login, QString workDir, QString worker, QString ocrLanguages,
                             QObject* parent)
    : QThread(parent), m_login(std::move(login)), m_workDir(std::move(workDir)), m_worker(std::move(worker)),
      m_languages(std::move(ocrLanguages)) {}

ContentWorker::~ContentWorker() {
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_wakeUp.wakeAll();
    }
    wait();
}

void ContentWorker::wake() {
    QMutexLocker lock(&m_mutex);
    m_woken = true;
    m_wakeUp.wakeAll();
}

void ContentWorker::setOcrLanguages(const QString& languages) {
    QMutexLocker lock(&m_mutex);
    m_languages = languages;
    m_languagesChanged = true;
}

std::optional<QString> ContentWorker::changedLanguages() {
    QMutexLocker lock(&m_mutex);
    if (!m_languagesChanged)
        return std::nullopt;
    m_languagesChanged = false;
    return m_languages;
}

bool ContentWorker::rest(int ms) {
    QMutexLocker lock(&m_mutex);
    if (!m_stopping && !m_woken)
        m_wakeUp.wait(&m_mutex, ms);
    m_woken = false;
    return !m_stopping;
}

void ContentWorker::run() {
    const QString name = QStringLiteral("orvo-content-%1").arg(quintptr(this), 0, 16);
    {
        DbEngine db(name);
        QString error;
        if (!db.open(m_login, &error)) {
            qCWarning(lcContent).noquote() << "no connection for reading documents' text:" << error;
            return;
        }
        ContentReader reader(db, m_workDir, m_worker);
        reader.setThumbnailBox(m_thumbnailBox);
        const auto stopRequested = [this] {
            QMutexLocker lock(&m_mutex);
            return m_stopping;
        };
        reader.setStopRequest(stopRequested);
        int pending = -1;
        while (true) {
            if (const std::optional<QString> languages = changedLanguages())
                reader.setOcrLanguages(*languages);
            const int now = content_queue::pendingCount(db);
            if (now != pending) {
                pending = now;
                Q_EMIT pendingChanged(pending);
            }
            // Documents whose pages gained groups first, all of them: their tokens are quick to
            // make, and a search looks through their texts one by one until then.
            while (refreshContentTokens(db, kTokensAtOnce) > 0 && !stopRequested())
                ;
            const bool idle = reader.readNext() == ContentReader::Outcome::Idle;
            if (!rest(idle ? kRestMs : 0))
                break;
        }
    }
    QDir(m_workDir).removeRecursively();
}

} // namespace orvo
