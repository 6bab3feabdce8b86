#pragma once

#include "document_type.h"

#include <QRectF>
#include <QStringList>
#include <functional>

class QPagedPaintDevice;

namespace orvo {

// What "Print Files" prints: the files in order, each in `copies` copies kept together, scaled to
// `scale` percent of the printable page in each direction and centred. `types` are the extension
// lists the viewer classifies by, so that what it shows as text prints as text.
struct PrintRequest {
    QStringList files;
    int copies = 1;
    int scale = 100;
    DocumentTypeLists types;
};

struct PrintResult {
    int pages = 0;        // printer pages begun
    bool aborted = false; // the user stopped the job; what was printed stays printed
    QStringList problems; // files that could not be printed, with the reason
};

// Prints onto a printer or a PDF writer, as one job. Pictures keep their proportions inside the
// scaled area (every page of a multi-page picture is printed), PDF documents print every page, web
// pages their rendered text, and every other text document (by its type or its content) its text;
// an office document is printed through its PDF, which the caller puts in its place. A file that
// vanished leaves an empty page, so that copies stay in step.
// `progress` hears after every copy (done, total) and stops the job by returning false;
// `printed` hears of every copy printed, with the file's index, for the audit trail.
PrintResult printFiles(QPagedPaintDevice& device, const PrintRequest& request,
                       const std::function<bool(int done, int total)>& progress = {},
                       const std::function<void(int file)>& printed = {});

// The rectangle a page fills at a scale: centred, `scale` percent of the printable area in each
// direction.
QRectF scaledArea(const QRectF& printable, int scale);

} // namespace orvo
