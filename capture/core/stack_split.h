#pragma once

#include "barcode_reader.h"
#include "batch_split.h"

#include <QImage>
#include <QString>
#include <QVector>
#include <functional>

namespace orvo {

// A stack of page images split into documents, as an import sees it.
struct StackSplit {
    QVector<SplitDocument> documents;
    int pages = 0;              // pages in the stack, separators and blank pages included
    QVector<int> separators;    // the separator sheets, dropped
    QVector<int> blanks;        // the pages found blank, dropped
    QVector<int> unreadable;    // pages that could not be decoded: kept as they are in their document
    QString error;              // why the stack could not be read at all; no documents then
};

// Page `index` of a stack, decoded; a null image when it cannot be decoded (the reason in *error).
using PageSource = std::function<QImage(int index, QString* error)>;
// Whether a decoded page is blank (the page cleaning's judgement); none: no page is blank.
using BlankTest = std::function<bool(const QImage& page)>;

// Splits the `count` pages that `source` gives, one page decoded and held at a time: each page's
// barcodes are read, separators and blank pages dropped and documents labelled by their own first
// pages. A page that cannot be decoded is neither a separator nor blank: it stays in its document.
// Safe on any thread when `source` and `isBlank` are.
StackSplit splitStack(int count, const PageSource& source, const BatchSplitOptions& options,
                      const BlankTest& isBlank = {}, const BarcodeReadLimits& limits = {});

// The same for the pages of a picture file (a multi-page TIFF from a scanner's own software, or
// any single picture). A file that is not a readable picture gives the reason in `error`.
StackSplit splitPictureFile(const QString& path, const BatchSplitOptions& options, const BlankTest& isBlank = {},
                            const BarcodeReadLimits& limits = {});

} // namespace orvo
