#pragma once

#include "barcode_reader.h"
#include "batch_split.h"
#include "page_cleaning.h"

#include <QImage>
#include <QString>
#include <QVector>
#include <atomic>
#include <functional>

namespace orvo {

// How each page of a stack is cleaned and how the stack is cut into documents.
struct StackCutOptions {
    bool clean = false;             // each page goes through the page cleaning by `cleaning`
    capture::CleanOptions cleaning; // its detectBlank decides whether blank pages are dropped
    bool split = false;             // cut at separator sheets, documents labelled by their first pages
    BatchSplitOptions batch;
    BarcodeReadLimits barcodes;
};

// One document cut from a stack, written as a TIFF file of its own.
struct CutDocument {
    QString path;
    int pages = 0;
    int firstPage = 0; // index in the stack of its first page
    // What its own first page's label set (see BatchSplitOptions), else empty.
    QString name;
    QString keywords;
    QString folderPath;
};

// A stack of pages cut into documents.
struct StackCut {
    QVector<CutDocument> documents; // in stack order, each with at least one page
    int pages = 0;                  // in the stack, separators and blank pages included
    int separators = 0;             // separator sheets dropped
    int blanks = 0;                 // blank pages dropped
    int cleaned = 0;                // pages the cleaning changed
    int turned = 0;                 // of those, pages turned the right way up
    int deskewed = 0;               // and pages straightened
    int unreadable = -1;            // the first page that could not be decoded (then no documents)
    QString error;                  // why the stack was not cut; nothing is left on disk then
    bool ok() const { return error.isEmpty(); }
    // Whether the documents differ from the stack as it came: a page dropped or cleaned, or the
    // stack cut into several documents (or into none).
    bool changed() const { return separators + blanks + cleaned > 0 || documents.size() != 1; }
};

// Page `index` of a stack, decoded; a null image when it cannot be decoded (the reason in *error).
using PageSource = std::function<QImage(int index, QString* error)>;

// The kind of file each document cut from a stack is written as.
enum class CutFormat { Tiff, Pdf };

// Cuts the `count` pages that `source` gives, one page decoded and held at a time: each page is
// cleaned, its barcodes read, separators and blank pages dropped and the rest written into one
// file per document in `outDir` (document-1.tif, document-2.tif, ... or .pdf), documents labelled
// by their own first pages. A page that cannot be decoded cannot be cut out of its file: the stack
// is then not cut at all (`unreadable` and `error` say which page), so the caller keeps it whole
// and nothing is lost. A cancel stops between pages, as an error. Safe on any thread when
// `source` is.
StackCut cutStack(int count, const PageSource& source, const StackCutOptions& options, const QString& outDir,
                  const std::atomic_bool* cancelled = nullptr, CutFormat format = CutFormat::Tiff);

// The same for the pages of a file from a scanner's own software: a picture file (a multi-page
// TIFF, or any single picture), whose documents are TIFF files, or a PDF, whose pages are rendered
// at `pdfDpi` and whose documents are PDFs again. A file that is neither gives the reason in
// `error`.
StackCut cutFile(const QString& path, const StackCutOptions& options, const QString& outDir,
                 const std::atomic_bool* cancelled = nullptr, double pdfDpi = 300);

} // namespace orvo
