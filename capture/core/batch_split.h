#pragma once

#include "barcode_reader.h"

#include <QString>
#include <QVector>

namespace orvo {

// What a barcode on a document's first page sets.
enum class LabelTarget { Name, Keywords, FolderPath };

// How a stack of pages is split into documents.
struct BatchSplitOptions {
    // A page carrying a barcode with exactly this text (spaces around it ignored) is a separator
    // sheet: it ends one document, starts the next and is never stored. Empty: no splitting.
    QString separatorText = QStringLiteral("PATCHT");
    // A barcode on a document's first page whose text starts with this prefix labels that
    // document with the rest of its text. Empty: no labels.
    QString labelPrefix;
    LabelTarget labelTarget = LabelTarget::Name;
    bool operator==(const BatchSplitOptions&) const = default;
};

// One page of the stack as the splitter sees it.
struct StackPage {
    QVector<PageBarcode> barcodes;
    bool blank = false; // dropped by the page cleaning: neither stored nor a document's first page
};

// One document cut from the stack: the indices of its pages in stack order and what its own first
// page's label set (at most one of the three, by the options).
struct SplitDocument {
    QVector<int> pages;
    QString name;
    QString keywords;
    QString folderPath;
    bool operator==(const SplitDocument&) const = default;
};

// Labels are cut to this many characters; longer texts are kept only in part.
inline constexpr int kMaxLabelLength = 255;

// Splits a stack fed one page at a time, so that a long scan or a multi-page file is never held
// whole: the caller stores each page as it comes, and learns from addPage() whether the page
// starts a new document, belongs to the current one, or is dropped. Nothing carries over from one
// document to the next: each document's label comes from its own first page or is empty.
class BatchSplitter {
public:
    enum class PageRole { Separator, Blank, FirstPage, NextPage };

    explicit BatchSplitter(BatchSplitOptions options);

    // Takes the next page of the stack. When it returns FirstPage, current() is the new document
    // (already labelled) and the document before it, if any, is complete.
    PageRole addPage(const StackPage& page);
    // The document being filled; empty pages before the first stored page.
    const SplitDocument& current() const { return m_current; }
    // Ends the stack: the documents cut, in order, each with at least one page. A stack of only
    // separators and blank pages gives none.
    QVector<SplitDocument> finish();

    bool isSeparator(const StackPage& page) const;
    // The label of a first page: the rest of the first barcode (in reading order) that starts with
    // the prefix; empty when there is none.
    QString labelOf(const StackPage& page) const;

private:
    void applyLabel(const QString& label);

    BatchSplitOptions m_options;
    QVector<SplitDocument> m_done;
    SplitDocument m_current;
    int m_index = 0; // of the next page in the stack
};

} // namespace orvo
