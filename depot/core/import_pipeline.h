#pragma once

#include "importer.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <deque>
#include <memory>

namespace orvo {

// What became of one import run.
struct ImportSummary {
    int total = 0;
    QStringList stored;  // the files stored, in list order
    QStringList refused; // "file: reason" for each file not stored
    QStringList shared;  // the stored files whose content was already stored: pages of that document
    QStringList warned;  // "file: ..." naming where the content of a shared file already was
    QStringList dropped; // the files that were one blank page or a separator sheet, not stored
    int documents = 0;   // documents stored: a file cut at separator sheets gives several
    int separators = 0;  // separator sheets dropped (a file that was one is in `dropped` as well)
    int blankPages = 0;  // blank pages dropped (a file that was one is in `dropped` as well)
    QStringList notes;   // "file: ..." what else the user should know of a stored file
    // Of `shared`, those whose stored copy the user may view; a copy he may not view is never told,
    // not even by a count.
    int sharedSeen = 0;
    int turned = 0;            // pages turned the right way up
    int deskewed = 0;          // pages straightened
    int refusedDuplicates = 0; // of `refused`, those whose content was already stored
    bool cancelled = false;
};

// Imports a list of files into a folder without holding up the thread it lives on: files are read,
// classified, thumbnailed and zipped on worker threads, and stored through the depot in list
// order, one transaction per document, on this object's thread (the one that owns the database
// connection). A cancel takes effect between documents; what was prepared and not stored is
// thrown away. A file that cannot be prepared or stored is refused with its reason and the rest
// go on.
class ImportPipeline : public QObject {
    Q_OBJECT
public:
    ImportPipeline(Importer& importer, QObject* parent = nullptr);
    ~ImportPipeline() override;

    // Starts importing; false (nothing started) while a run is going on.
    bool start(const QStringList& files, int folderId);
    bool running() const { return m_running; }
    void cancel();
    Importer& importer() const { return m_importer; }

Q_SIGNALS:
    // After each file, stored or refused: `done` of `total`.
    void progress(int done, int total);
    // Just before the rows of a file's last document are committed: the ID it is being stored as.
    void storing(const QString& file, int depotId);
    // For each document stored; a file cut at separator sheets gives several.
    void stored(const QString& file, int pageId, bool noThumbnail);
    // After stored(): the file's content was already stored, as the text says.
    void warned(const QString& file, const QString& text);
    // For each document not stored. `changedWhileRead`: a file still being written, worth another
    // try once it is complete.
    void refused(const QString& file, const QString& reason, bool changedWhileRead);
    // After all that became of a file: `stored` of its documents went in.
    void fileDone(const QString& file, int stored, int refused);
    void finished(const orvo::ImportSummary& summary);

private:
    struct Job {
        QString file;
        QFuture<PreparedFile> future;
    };
    void fillWindow();
    void watchNext();
    void takeReady();
    // Stores one document of the file; whether it went in.
    bool storeDocument(const QString& file, PreparedDocument& doc, bool last);
    void finish();

    // Workers of its own, joined when the pipeline goes: none outlives it into the program's exit,
    // and the viewer's decoding on the global pool is not held up by an import.
    QThreadPool m_pool;
    Importer& m_importer;
    QStringList m_files;
    int m_folderId = 0;
    int m_next = 0; // the next file to hand to a worker
    int m_filesDone = 0;
    std::deque<Job> m_jobs;
    QFutureWatcher<PreparedFile> m_watcher;
    std::shared_ptr<std::atomic_bool> m_cancelled;
    ImportSummary m_summary;
    bool m_running = false;
};

} // namespace orvo

Q_DECLARE_METATYPE(orvo::ImportSummary)
