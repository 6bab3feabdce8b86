/*
 * Turns one document into a PDF by one of three routes chosen from its content and type. Pictures
 * are loaded page by page, written as image files into a temporary directory and handed as one
 * list to the tesseract program, which writes the searchable PDF; office documents are converted
 * into a temporary directory; PDFs are used as they are. Every route ends in place, so the target
 * changes only when a whole copy has been written. The cancel flag is polled between pages,
 * between copied chunks and by the OCR run, and each stop sets the error to "cancelled".
 */
#include "searchable_pdf.h"

#include "imaging.h"
#include "office_converter.h"
#include "page_render.h"
#include "pdf_pages.h"
#include "tesseract_run.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>

// Warnings from this file go to this category, such as the program's full stderr when OCR fails.
Q_LOGGING_CATEGORY(lcSearchablePdf, "orvo.imaging.pdf")

namespace orvo::imaging {

namespace {

// A picture that names no resolution is taken as a scan at the usual resolution, as PDF pages of
// pictures are made elsewhere.
constexpr double kDefaultDpi = 300.0;

// Leaves *error untouched when cancel is null or not set, so callers can test it between steps
// without losing an earlier message.
bool cancelled(const std::atomic<bool>* cancel, QString* error) {
    if (cancel && cancel->load()) {
        *error = QStringLiteral("cancelled");
        return true;
    }
    return false;
}

// Copies the finished file under the target's name: written beside it first and renamed when whole.
bool place(const QString& from, const QString& target, const std::atomic<bool>* cancel, QString* error) {
    // QSaveFile writes into a file of its own beside the target and renames it over the target
    // only at commit; cancelWriting discards that file, so a failed or cancelled copy leaves any
    // older target as it was.
    QFile in(from);
    QSaveFile out(target);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the PDF could not be read back: %1").arg(in.errorString());
        return false;
    }
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(target, out.errorString());
        return false;
    }
    // Copies in chunks of 1 MiB (1 << 20 bytes) and checks the cancel flag before each, so a large
    // PDF can be stopped midway; an empty source skips the loop and commits an empty target.
    while (!in.atEnd()) {
        if (cancelled(cancel, error)) {
            out.cancelWriting();
            return false;
        }
        const QByteArray chunk = in.read(1 << 20);
        // An empty chunk before atEnd means the read failed; a short write means the target
        // refused part of the chunk.
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            *error = QStringLiteral("%1 cannot be written: %2").arg(target, out.errorString());
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(target, out.errorString());
        return false;
    }
    return true;
}

// One page as the file OCR reads and the PDF embeds: colour as JPEG at the export quality, grey
// and black-and-white losslessly, each with its resolution.
QString writePageFile(const QImage& page, const QString& dir, int index, int jpegQuality, QString* error) {
    // One coloured pixel is enough to send the page to JPEG; a page whose colours are all grey
    // goes to PNG.
    const bool colour = !page.allGray();
    // Names are one-based and padded to five digits: index 0 of a grey page gives page-00001.png,
    // index 11 of a colour page page-00012.jpg, so sorting by name keeps page order.
    const QString path = QDir(dir).filePath(QStringLiteral("page-%1.%2")
                                                .arg(index + 1, 5, 10, QLatin1Char('0'))
                                                .arg(colour ? QStringLiteral("jpg") : QStringLiteral("png")));
    const bool ok = colour ? page.convertToFormat(QImage::Format_RGB32).save(path, "JPEG", jpegQuality)
                           : page.save(path, "PNG");
    if (!ok) {
        *error = QStringLiteral("page %1 could not be written for OCR").arg(index + 1);
        return {};
    }
    return path;
}

bool writePicturesPdf(const QString& source, const QString& target, const PdfExportOptions& options,
                      const std::atomic<bool>* cancel, const PdfProgress& progress, QString* error) {
    // The program is not run at all without languages; the message tells a missing tesseract
    // program apart from one that has none of the chosen languages.
    if (options.ocrLanguages.isEmpty()) {
        *error = tesseractProgram().isEmpty()
                     ? QStringLiteral("OCR is not available: the tesseract program is not installed")
                     : QStringLiteral("OCR is not available: none of the chosen languages is installed");
        return false;
    }
    // A format whose header says nothing is read as one page, by the decoder that reads it.
    const ImageInfo info = imageInfo(source);
    // A file whose info cannot be read, or that reports 0 pages, is still tried as one page.
    const int pages = info.ok ? std::max(1, info.pages) : 1;
    // Each page counts twice: once as it is written for OCR, once as OCR reads it.
    const int steps = 2 * pages;
    // Created under workDir, or the system's temporary directory when that is empty; it is removed
    // with every page file and the OCR output when job goes out of scope, on success and on each
    // early return.
    QTemporaryDir job(QDir(options.workDir.isEmpty() ? QDir::tempPath() : options.workDir)
                          .filePath(QStringLiteral("pdf-XXXXXX")));
    if (!job.isValid()) {
        *error = QStringLiteral("no working directory for the PDF in %1").arg(options.workDir);
        return false;
    }
    // The page paths go one per line into pages.txt, the single input the program gets, so all
    // pages end up in one PDF.
    QFile list(job.filePath(QStringLiteral("pages.txt")));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Text)) {
        *error = QStringLiteral("no working directory for the PDF in %1").arg(options.workDir);
        return false;
    }
    QTextStream names(&list);
    for (int i = 0; i < pages; ++i) {
        if (cancelled(cancel, error))
            return false;
        QString reason;
        QImage page = loadImage(source, i, &reason);
        if (page.isNull()) {
            *error = QStringLiteral("page %1 cannot be read: %2").arg(i + 1).arg(reason);
            return false;
        }
        // Both axes are set only when the source names no resolution: 300 / 0.0254 = 11811.02 dots
        // per metre, rounded to 11811.
        if (info.dpiX <= 0 || info.dpiY <= 0) {
            page.setDotsPerMeterX(qRound(kDefaultDpi / 0.0254));
            page.setDotsPerMeterY(qRound(kDefaultDpi / 0.0254));
        }
        const QString file =
            writePageFile(page_render::withinBounds(page), job.path(), i, options.jpegQuality, error);
        if (file.isEmpty())
            return false;
        names << file << '\n';
        // Writing reports steps 1 to pages: with 3 pages, steps is 6 and the loop reports 1, 2 and
        // 3.
        if (progress)
            progress(i + 1, steps);
    }
    names.flush();
    list.close();
    // The program names each page as it starts reading it.
    int started = 0;
    // Each stderr line starting with "Page " reports pages plus the lines heard before it: with 3
    // pages the lines report 3, 4 and 5, and the final call reports 6 of 6.
    const auto heard = [&](const QString& line) {
        if (line.startsWith(QLatin1String("Page ")) && progress)
            progress(pages + std::max(0, started++), steps);
    };
    const QString base = job.filePath(QStringLiteral("document"));
    QString programError;
    // The program gets the list file, the output base, the languages and "pdf", so it writes base
    // plus ".pdf"; the time limit grows with the page count, 3 pages at the default 300000 ms
    // giving 900000 ms.
    const auto done = runTesseractProgram(
        {list.fileName(), base, QStringLiteral("-l"), options.ocrLanguages, QStringLiteral("pdf")},
        pages * options.pageTimeLimitMs, QStringLiteral("OCR"), cancel, heard, error, &programError);
    // *error is already set by runTesseractProgram and holds at most 400 characters of stderr; the
    // whole text is logged with the source's name.
    if (!done) {
        if (!programError.isEmpty())
            qCWarning(lcSearchablePdf).noquote() << source << programError;
        return false;
    }
    const QString pdf = base + QStringLiteral(".pdf");
    // The page count is checked only when the PDF opens; a count that differs from the pages
    // written, such as 2 of 3, fails the document.
    PdfPageSource check;
    if (check.open(pdf, nullptr) && check.count() != pages) {
        *error = QStringLiteral("OCR wrote %1 of %2 pages").arg(check.count()).arg(pages);
        return false;
    }
    if (!place(pdf, target, cancel, error))
        return false;
    if (progress)
        progress(steps, steps);
    return true;
}

} // namespace

// The content test comes first: with the default lists a name ending in .pdf is typed Internet and
// would otherwise take the office route. Multimedia, report and unknown types get None.
PdfRoute pdfRouteOf(const QString& file, const DocumentTypeLists& types) {
    if (isPdfFile(file))
        return PdfRoute::AsItIs;
    switch (GetDocumentType(file, types)) {
    case DocumentType::Graphics:
        return PdfRoute::Pictures;
    case DocumentType::Ole:
    case DocumentType::Word:
    case DocumentType::Excel:
    case DocumentType::Internet:
    case DocumentType::Text:
        return PdfRoute::Office;
    default:
        return PdfRoute::None;
    }
}

bool writeDocumentPdf(const QString& source, const QString& target, const PdfExportOptions& options,
                      const std::atomic<bool>* cancel, const PdfProgress& progress, QString* error) {
    if (cancelled(cancel, error))
        return false;
    switch (pdfRouteOf(source, options.types)) {
    case PdfRoute::Pictures:
        return writePicturesPdf(source, target, options, cancel, progress, error);
    case PdfRoute::AsItIs:
        return place(source, target, cancel, error);
    case PdfRoute::Office: {
        // job.isValid is tested first; the converter writes document.pdf inside job, and place
        // copies it out before job is removed at the end of this block.
        QTemporaryDir job(QDir(options.workDir.isEmpty() ? QDir::tempPath() : options.workDir)
                              .filePath(QStringLiteral("pdf-XXXXXX")));
        const QString pdf = job.filePath(QStringLiteral("document.pdf"));
        return job.isValid() &&
               OfficeConverter::convertNow(source, pdf, options.officeProfileDir, options.officeTimeLimitMs,
                                           cancel, error) &&
               place(pdf, target, cancel, error);
    }
    case PdfRoute::None:
        break;
    }
    *error = QStringLiteral("no PDF can be made of this kind of document");
    return false;
}

} // namespace orvo::imaging
