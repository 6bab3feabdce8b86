#include "import_watch.h"

#include "config_paths.h"
#include "import_pipeline.h"
#include "importer.h"
#include "process_queue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcWatch, "orvo.import.watch")

namespace orvo {

namespace {

qint64 now() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

const QString kDone = QStringLiteral("done");
const QString kFailed = QStringLiteral("failed");

} // namespace

ImportWatch::ImportWatch(ImportPipeline& pipeline, const QString& directory, int folderId, int settleMs,
                         QObject* parent)
    : QObject(parent), m_pipeline(pipeline), m_dir(QDir(directory).absolutePath()), m_journal(m_dir),
      m_folderId(folderId), m_settleMs(std::max(settleMs, 0)) {
    // A few looks within the settling time, so a finished file waits little longer than that.
    m_timer.setInterval(std::clamp(m_settleMs / 4, 50, 1000));
    connect(&m_timer, &QTimer::timeout, this, &ImportWatch::poll);
    // Noted before the commit, forgotten once the file has left the directory: a file the
    // program was killed with in between is recognised at the next start.
    connect(&m_pipeline, &ImportPipeline::storing, this, [this](const QString& file, int depotId) {
        if (!m_journal.note(file, depotId))
            qCWarning(lcWatch).noquote() << file << "is stored without a note in the journal";
    });
    connect(&m_pipeline, &ImportPipeline::stored, this, [this](const QString& file) {
        ++m_stored;
        Q_EMIT fileStored(file);
    });
    connect(&m_pipeline, &ImportPipeline::refused, this,
            [this](const QString& file, const QString& reason, bool changedWhileRead) {
                if (changedWhileRead) {
                    // Not taken as ready any more: it must settle anew before its next try.
                    qCInfo(lcWatch).noquote() << reason << "- tried again once it is complete";
                    m_retry.insert(file);
                    return;
                }
                ++m_refused;
                m_reasons[file] << reason;
                Q_EMIT fileRefused(file, reason);
            });
    // A file moves once all its documents are done: into done/ when all went in (or it was only
    // blank pages and separator sheets), else into failed/ with the reasons.
    connect(&m_pipeline, &ImportPipeline::fileDone, this, [this](const QString& file, int stored, int refused) {
        const QStringList reasons = m_reasons.take(file);
        if (m_retry.remove(file)) {
            m_journal.forget(file);
            return;
        }
        if (refused == 0) {
            if (moveAway(file, kDone, QString()))
                m_journal.forget(file);
            return;
        }
        m_journal.forget(file);
        QString why = reasons.join('\n');
        if (stored > 0)
            why += QStringLiteral("\n%1 other document(s) of this file were stored.").arg(stored);
        moveAway(file, kFailed, why);
    });
    connect(&m_pipeline, &ImportPipeline::finished, this, &ImportWatch::batchDone);
}

bool ImportWatch::start(QString* error) {
    const QDir dir(m_dir);
    if (!QFileInfo(m_dir).isDir()) {
        *error = m_dir + ": no such directory";
        return false;
    }
    if (!dir.mkpath(kDone) || !dir.mkpath(kFailed)) {
        *error = m_dir + ": the done and failed directories cannot be made";
        return false;
    }
    if (!m_journal.load(error))
        return false;
    m_timer.start();
    return true;
}

void ImportWatch::stop() {
    m_stopping = true;
    m_timer.stop();
    if (m_pipeline.running())
        m_pipeline.cancel(); // finished() follows the batch
    else
        QMetaObject::invokeMethod(this, &ImportWatch::finished, Qt::QueuedConnection);
}

void ImportWatch::poll() {
    if (m_pipeline.running())
        return;
    QStringList ready;
    QHash<QString, Seen> seen;
    const qint64 t = now();
    for (const QFileInfo& fi : QDir(m_dir).entryInfoList(QDir::Files, QDir::Name)) {
        const QString path = fi.absoluteFilePath();
        if (m_stuck.contains(path))
            continue;
        Seen s = m_seen.value(path);
        if (s.size != fi.size() || s.modified != fi.lastModified()) {
            s = {fi.size(), fi.lastModified(), t};
        } else if (t - s.since >= m_settleMs && !storedBefore(path)) {
            ready << path;
            continue;
        }
        seen.insert(path, s);
    }
    m_seen = seen;
    if (!ready.isEmpty())
        m_pipeline.start(ready, m_folderId);
}

bool ImportWatch::storedBefore(const QString& path) {
    const int noted = m_journal.notedDocument(path);
    if (noted == 0) {
        m_journal.forget(path); // a note of an earlier state, if any: the file has changed since
        return false;
    }
    const std::optional<bool> stored = m_pipeline.importer().isStored(noted);
    if (!stored)
        return true; // asked again at the next look: it must never be stored twice
    if (*stored) {
        qCInfo(lcWatch).noquote() << path << "was stored as document" << noted
                                  << "before the program ended; it moves into done/";
        if (moveAway(path, kDone, QString()))
            m_journal.forget(path);
        return true;
    }
    m_journal.forget(path); // its store never completed
    return false;
}

void ImportWatch::batchDone() {
    if (m_stopping)
        Q_EMIT finished();
}

bool ImportWatch::moveAway(const QString& file, const QString& subDirectory, const QString& reason) {
    const QString target = freePath(QDir(m_dir).filePath(subDirectory), QFileInfo(file).fileName());
    const bool moved = !QFile::exists(file) || QFile::rename(file, target);
    if (!moved) {
        qCWarning(lcWatch).noquote() << file << "could not be moved into" << subDirectory;
        m_stuck.insert(file);
    }
    if (!reason.isEmpty()) {
        // Beside the file under its name, shortened where the name leaves no room for the ending
        // and the saving file's working suffix.
        const QFileInfo moved(target);
        QSaveFile why(moved.absolutePath() + '/' + paths::fitFileName(moved.fileName(), 11 + 7) +
                      QStringLiteral(".reason.txt"));
        if (why.open(QIODevice::WriteOnly)) {
            why.write(reason.toUtf8() + '\n');
            why.commit();
        }
    }
    return moved;
}

} // namespace orvo
