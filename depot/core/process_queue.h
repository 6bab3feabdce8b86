#pragma once

#include "explorer_mode.h"
#include "hand_out_file.h"
#include "page_ref.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace orvo {

class AnnotationStore;
class AuditTrail;
class Depot;
class RightsMap;

// The files a page command works on, and the pages it refused.
struct ProcessQueue {
    QVector<HandOutFile> files; // in list order
    QVector<PageRef> pages;     // one per file: its page, or page ID 0 and the file name for a desktop file
    QStringList refused;        // names of the pages the user's rights refused
    bool isEmpty() const { return files.isEmpty() && refused.isEmpty(); }
    // The files' local paths, in list order.
    QStringList paths() const;
};

// Fills the queue for a command that needs `rightBit` (-1 for the import, which no page satisfies):
// in the database mode the checked pages (their group lists read afresh) the user may work on,
// fetched into Temp; in the desktop mode the selected files that exist. Every queued page gets its
// audit record. In the routing mode `pages` holds the document selected in the open message,
// queued without a rights check. With `annotations`, images leave as copies with their marks burnt in (an
// image whose marks cannot be burnt in is refused rather than handed out without them).
ProcessQueue FillProcessFiles(ExplorerMode mode, int rightBit, const QVector<PageRef>& pages,
                              const QStringList& desktopFiles, const RightsMap& rights, Depot& depot,
                              AuditTrail& audit, const QString& tempDir,
                              AnnotationStore* annotations = nullptr);

// Copies the queued files into the Process directory after emptying it, each under its hand-out
// name; a name already handed out gets a number ("name (2).ext"), so two documents that share a
// name are both there. Returns the paths written.
QStringList handOutFiles(const QVector<HandOutFile>& files, const QString& processDir);
// The path for `name` in the directory that names no file yet: "name (2).ext", "name (3).ext" ...
// when the name is taken. With `taken`, a path is taken when it says so, whatever is on the disk.
QString freePath(const QString& directory, const QString& name,
                 const std::function<bool(const QString& path)>& taken = {});
// The same copies into a directory that keeps what it holds: a name already there gets a number.
// `written` receives, for each file, the path of its copy or an empty text when it failed.
void copyHandedOut(const QVector<HandOutFile>& files, const QString& directory, QStringList* written);

// Deletes every file directly in `directory` (not in sub-directories), or only those matching the
// mask; errors are ignored.
void CleanDir(const QString& directory, const QString& mask = QStringLiteral("*"));

enum class TempCleanUp {
    // Before handing documents out: the documents' working copies and archives, the finished office
    // previews and the GIF conversion file; the page list's thumbnails stay.
    WorkingCopies,
    // After fetching for a page command: only the documents' archives.
    Archives,
};
// Deletes what the program itself keeps in the Temp directory, never anything else found there.
// The working directory of `keepDocument` (the document on screen) stays.
void cleanTemp(const QString& tempDir, TempCleanUp what, int keepDocument = -1);

} // namespace orvo
