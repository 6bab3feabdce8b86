#pragma once

#include "hand_out_file.h"
#include "searchable_pdf.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

namespace orvo {

// A collected document to export: the file as it leaves (marks burnt in), and the page it came from.
struct ExportItem {
    HandOutFile file;
    int pageId = 0;
    QString name;
};

// The caption of the searchable PDF beside the picture formats; like theirs, also the extension.
inline constexpr const char* kPdfCaption = "PDF";

struct ExportRequest {
    QString directory;
    QString caption; // a picture format's, or kPdfCaption
    int jpegQuality = 75;
    // A file of that name from before is replaced (the window's export); otherwise the new one
    // takes a numbered name beside it and nothing there is touched. Within one run two documents
    // never get one name either way.
    bool replaceExisting = true;
    imaging::PdfExportOptions pdf;
};

struct ExportRunResult {
    QStringList failed; // "name: reason" for each document not exported
    bool cancelled = false;
};

// Exports the items one after another, on whatever thread calls it. `progress` hears the percentage
// done, `written` each file as soon as it is complete (its item's index and path). When `cancel` is
// set the run stops: what is written stays, the document in hand leaves nothing behind.
ExportRunResult runExport(const QList<ExportItem>& items, const ExportRequest& request,
                          const std::atomic<bool>& cancel, const std::function<void(int percent)>& progress,
                          const std::function<void(int item, const QString& target)>& written);

} // namespace orvo
