#pragma once

#include "import_journal.h"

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
// changed while it was read stays where it is and is taken again once it has settled anew. A
// journal beside the files makes sure that a file is never stored twice, also when the program
// was killed after storing it and before moving it.
class ImportWatch : public QObject {
    Q_OBJECT
public:
    ImportWatch(ImportPipeline& pipeline, const QString& directory, int folderId, int settleMs,
                QObject* parent = nullptr);

    // False with *error when the directory, its done/ and failed/ or its journal cannot be used.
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
    // False when the file is still there: it is left alone from then on.
    bool moveAway(const QString& file, const QString& subDirectory, const QString& reason);
    // Whether the file is to wait: stored by an earlier run (it moves into done/ now), or not
    // known to be stored until the database can tell.
    bool storedBefore(const QString& path);

    struct Seen {
        qint64 size = -1;
        QDateTime modified;
        qint64 since = 0; // when it last changed, by the monotonic clock
    };
    ImportPipeline& m_pipeline;
    QString m_dir;
    ImportJournal m_journal;
    int m_folderId;
    int m_settleMs;
    QTimer m_timer;
    QHash<QString, Seen> m_seen;
    QSet<QString> m_stuck; // done with, but could not be moved away: never taken again
    QSet<QString> m_retry; // changed while read: taken again once settled
    QHash<QString, QStringList> m_reasons; // of the documents of a file refused so far
    bool m_stopping = false;
    int m_stored = 0, m_refused = 0;
};

} // namespace orvo
