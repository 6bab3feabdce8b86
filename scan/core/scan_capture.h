#pragma once

#include "page_cleaning.h"
#include "stack_split.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <functional>

namespace orvo {

// What cleaning did to one page file the scanner has just written.
struct ScannedPageCleaning {
    bool dropped = false;   // a blank page: its file is gone
    bool rewritten = false; // the file holds the cleaned page now
    int turnedBy = 0;       // 0, 90, 180 or 270 degrees clockwise
    bool deskewed = false;
    QString error; // why the page stays as it was scanned
};

// Cleans a scanned page file in place. A blank page's file is removed when the options drop blank
// pages; a page the cleaning changed is written again as a TIFF of its own format and resolution
// (a 1-bit page stays 1-bit), replacing the file only once the new one is complete. A page that
// cannot be read, cleaned or written stays as it was scanned, with the reason. Safe on any thread.
ScannedPageCleaning cleanScannedPage(const QString& path, const capture::CleanOptions& options);

// What cleaning did to the pages of a batch.
struct ScanCleaningTally {
    int dropped = 0;
    int turned = 0;
    int deskewed = 0;
    int failed = 0; // pages left as scanned because they could not be cleaned
    void add(const ScannedPageCleaning& page);
};

// Cuts a batch's page files (in scan order) at separator sheets into one multi-page TIFF per
// document in `workDir`, which must be on the destination's disk, so the documents can take their
// names without being copied. The page files are only read. `progress` hears of each page as it is
// read (on the calling thread). Safe on a worker thread; a cancel or a page that cannot be read
// leaves no document behind (see cutStack).
StackCut cutScannedPages(const QStringList& pages, const BatchSplitOptions& options, const QString& workDir,
                         const std::atomic_bool* cancelled = nullptr,
                         const std::function<void(int done, int total)>& progress = {});

// Whether an existing file outside the batch may be replaced by a document named after its label.
using MayReplace = std::function<bool(const QString& path)>;

// The documents of a batch in the destination.
struct PlacedDocuments {
    QStringList files;   // the document files, in batch order
    QStringList removed; // the page files that were removed because their pages are in documents
    QString error;       // placing stopped: the page files not in a placed document stay
    bool ok() const { return error.isEmpty(); }
};

// The file name a document labelled `label` takes in the destination: the label with characters a
// scan name may not hold replaced, without leading dots; empty when nothing usable is left.
QString labelFileName(const QString& label);

// Moves the documents cut from `pages` into the destination, each named as the scan dialog names
// files: after its first page (that page's file is replaced by the document), or after its label
// when the label sets the name and that file is free (or `mayReplace` allows replacing it; a name
// taken by another document of the batch keeps the first page's name). The page files are removed
// only once every document is in place; a cut that failed leaves every page file. Call on the
// thread that may ask the user.
PlacedDocuments placeScannedDocuments(const StackCut& cut, const QStringList& pages, bool labelNames,
                                      const MayReplace& mayReplace);

// The status after a batch: what cleaning did and the documents made (empty parts left out).
QString scanCaptureSummary(const ScanCleaningTally& cleaning, const StackCut* cut);

} // namespace orvo
