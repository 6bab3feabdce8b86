#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

namespace orvo {

class ImportPipeline;
struct ImportSummary;

// Keeps importing what appears in a directory. A file is taken once it is complete: its size and
// time unchanged for `settleMs`. An imported file moves into done/, a refused one into failed/
// beside a "<name>.reason.txt" that says why; a name already there gets a number. A file that
// changed while it was read stays where it is and is taken again once it has settled anew.
class ImportWatch : public QObject {
    Q_OBJECT
public:
    ImportWatch(ImportPipeline& pipeline, const QString& directory, int folderId, int settleMs,
                QObject* parent = nullptr);

    // False with *error when the directory or its done/ and failed/ cannot be used.
    bool start(QString* error);
    // Stops watching; a batch in progress stops between documents. finished() follows.
    void stop();
    int storedCount() const { return m_stored; }
    int refusedCount() const { return m_refused; }

Q_SIGNALS:
    void fileStored(const QString& file);
    void fileRefused(const QString& file, const QString& reason);
    void finished();

private:
    void poll();
    void batchDone();
    void moveAway(const QString& file, const QString& subDirectory, const QString& reason);

    struct Seen {
        qint64 size = -1;
        QDateTime modified;
        qint64 since = 0; // when it last changed, by the monotonic clock
    };
    ImportPipeline& m_pipeline;
    QString m_dir;
    int m_folderId;
    int m_settleMs;
    QTimer m_timer;
    QHash<QString, Seen> m_seen;
    QSet<QString> m_stuck; // done with, but could not be moved away: never taken again
    bool m_stopping = false;
    int m_stored = 0, m_refused = 0;
};

} // namespace orvo
