#pragma once

#include "import_preparation.h"

#include <QVector>
#include <atomic>

namespace orvo {

// A file made ready for storing: one document, or the documents a stack of pages in it was cut
// into. Nothing in it touches the database.
struct PreparedFile {
    // In stack order. A refused file, a blank page and a separator sheet are one document with
    // its reason in `error`.
    QVector<PreparedDocument> documents;
    int separators = 0; // separator sheets dropped from a file of several pages
    int blankPages = 0; // blank pages dropped from a file of several pages
    QString note;       // why a file of several pages was stored whole though it was to be cut
};

// Prepares `path` as prepareDocument() does. With `capture` cleaning pages or splitting by
// barcode, a picture file of several pages (a scanner's own batch) is cleaned page by page and cut
// at its separator sheets: each document becomes a TIFF file of its pages named after the file
// ("scan (2).tif") or its label, and blank pages are dropped. A PDF is cut the same way when
// splitting, into PDFs of its pages rendered, but only when it holds a separator sheet: otherwise
// it is stored as it is, its text and drawing kept. A file that cannot be cut (a page
// that cannot be decoded) is stored whole as it came, with the reason in `note`; a file that the
// cut leaves as it was is stored as it is. One page is held at a time. Safe on any thread.
PreparedFile prepareFile(const QString& path, const DocumentTypeLists& types, int box, const QString& archiveDir,
                         const CaptureOptions* capture = nullptr, const std::atomic_bool* cancelled = nullptr);

} // namespace orvo
