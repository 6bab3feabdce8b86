#pragma once

#include "document_type.h"

#include <QString>
#include <atomic>
#include <functional>

// One document written as one PDF that text tools can search: pictures page by page with an
// invisible layer of the words OCR reads on them, office documents as LibreOffice renders them,
// PDFs as they are. Whatever is on a picture (marks burnt in, redactions) is what OCR reads, so a
// word blacked out is neither seen nor found in the PDF.
namespace orvo::imaging {

// How a document becomes a PDF.
enum class PdfRoute {
    Pictures, // every page read by OCR onto a page of its own
    AsItIs,   // already a PDF
    Office,   // converted by LibreOffice
    None,     // a kind of document no PDF can be made of (sound, video, reports)
};

// The route of a file: a PDF by its content, the rest by its document type.
PdfRoute pdfRouteOf(const QString& file, const DocumentTypeLists& types);

struct PdfExportOptions {
    QString ocrLanguages;     // installed OCR languages joined by '+' ("eng+ara"); empty: OCR cannot run
    int jpegQuality = 75;     // colour pages are embedded as JPEG at this quality, others losslessly
    QString workDir;          // page files and conversions while a document is written
    QString officeProfileDir; // LibreOffice's profile for these conversions, no other's
    DocumentTypeLists types;
    int pageTimeLimitMs = 5 * 60 * 1000;   // OCR of one page
    int officeTimeLimitMs = 3 * 60 * 1000; // one office document
};

// The progress of one document: `done` of `total` steps.
using PdfProgress = std::function<void(int done, int total)>;

// Writes `source` as the PDF `target`, one page in memory at a time. The target appears only when
// it is complete: an existing file of that name is replaced then, and a failed or cancelled run
// leaves nothing under it (nor anything half-written beside it). False with *error ("cancelled"
// when `cancel` was set) otherwise.
bool writeDocumentPdf(const QString& source, const QString& target, const PdfExportOptions& options,
                      const std::atomic<bool>* cancel, const PdfProgress& progress, QString* error);

} // namespace orvo::imaging
