/*
 * Cuts a stack of decoded pages into document files: each page may be cleaned, its barcodes read
 * and handed to a BatchSplitter, whose role for the page decides whether it is dropped, starts a
 * new file or goes into the open one. One PagesWriter, TIFF or PDF, holds at most one open file;
 * each new first page closes the previous file before opening its own. Every failure and a cancel
 * go through abandon, which deletes every file written so far. cutFile picks a page source for a
 * PDF or a picture file and hands it to cutStack.
 */
#include "stack_split.h"

#include "imaging.h"
#include "pdf_pages.h"
#include "tiff_pages.h"

#include <QDir>
#include <QFile>

namespace orvo {

namespace {

// Takes the stack apart: what was written goes again when the stack is not cut.
StackCut abandon(StackCut cut, const QString& error) {
    // The document being written is already listed, since it is appended before its file is
    // opened, so its file is removed too.
    for (const CutDocument& document : std::as_const(cut.documents))
        QFile::remove(document.path);
    cut.documents.clear();
    cut.error = error;
    return cut;
}

} // namespace

StackCut cutStack(int count, const PageSource& source, const StackCutOptions& options, const QString& outDir,
                  const std::atomic_bool* cancelled, CutFormat format) {
    StackCut cut;
    // A negative count is read as zero pages, which gives an empty cut with no documents.
    cut.pages = std::max(0, count);
    BatchSplitOptions batch = options.batch;
    if (!options.split) { // one document: nothing is a separator, nothing labels it
        batch.separatorText.clear();
        batch.labelPrefix.clear();
    }
    BatchSplitter splitter(batch);
    imaging::TiffPagesWriter tiff;
    imaging::PdfPagesWriter pdf;
    // Both writers exist but only the chosen one is used; the shared reference lets the loop treat
    // them alike.
    imaging::PagesWriter& writer = format == CutFormat::Pdf ? static_cast<imaging::PagesWriter&>(pdf) : tiff;
    const QString suffix = format == CutFormat::Pdf ? QStringLiteral("pdf") : QStringLiteral("tif");
    for (int index = 0; index < cut.pages; ++index) {
        // Checked before each page, so a cancel takes effect between pages and never in the middle
        // of a write.
        if (cancelled && *cancelled)
            return abandon(cut, QStringLiteral("cancelled"));
        QString error;
        QImage image = source(index, &error);
        if (image.isNull()) {
            cut.unreadable = index;
            return abandon(cut, QStringLiteral("page %1 cannot be decoded: %2").arg(index + 1).arg(error));
        }
        StackPage page;
        if (options.clean) {
            const capture::CleanResult result = capture::cleanPage(image, options.cleaning);
            // A refused page keeps its image and is never counted as blank.
            if (!result.refused) {
                page.blank = result.blank && options.cleaning.detectBlank;
                const bool changed = result.specksRemoved > 0 || result.turnedBy != 0 || result.deskewed;
                // A blank page keeps its original image, and a cleaned image is taken only when
                // specks were removed or the page was turned or straightened, so cleaned counts
                // only pages actually altered.
                if (!page.blank && changed) {
                    ++cut.cleaned;
                    cut.turned += result.turnedBy != 0;
                    cut.deskewed += result.deskewed;
                    image = result.image;
                }
            }
        }
        // Without split no barcodes are read, and the separator text was cleared above, so pages
        // can only be first, next or blank.
        if (options.split)
            page.barcodes = readBarcodes(image, options.barcodes);
        switch (splitter.addPage(page)) {
        case BatchSplitter::PageRole::Separator:
            ++cut.separators;
            continue;
        case BatchSplitter::PageRole::Blank:
            ++cut.blanks;
            continue;
        case BatchSplitter::PageRole::FirstPage: {
            if (writer.isOpen() && !writer.close())
                return abandon(cut, writer.errorString());
            const SplitDocument& current = splitter.current();
            CutDocument document;
            // Numbered by how many documents exist already: the third first page gives
            // document-3.tif or document-3.pdf.
            document.path = QDir(outDir).filePath(QStringLiteral("document-%1.%2").arg(cut.documents.size() + 1).arg(suffix));
            document.firstPage = index;
            document.name = current.name;
            document.keywords = current.keywords;
            document.folderPath = current.folderPath;
            cut.documents.append(document);
            if (!writer.open(document.path))
                return abandon(cut, writer.errorString());
            break;
        }
        case BatchSplitter::PageRole::NextPage:
            break;
        }
        if (!writer.append(image))
            return abandon(cut, writer.errorString());
        // The page counts against the last document opened, and only after a successful append.
        ++cut.documents.last().pages;
    }
    // The last document is closed here; if that close fails, every file written is still
    // discarded.
    if (writer.isOpen() && !writer.close())
        return abandon(cut, writer.errorString());
    return cut;
}

StackCut cutFile(const QString& path, const StackCutOptions& options, const QString& outDir,
                 const std::atomic_bool* cancelled, double pdfDpi) {
    StackCut cut;
    if (imaging::isPdfFile(path)) {
        imaging::PdfPageSource pdf;
        if (!pdf.open(path, &cut.error))
            return cut;
        // The renderer is captured by reference and lives until cutStack returns.
        const auto source = [&pdf, pdfDpi](int index, QString* error) { return pdf.render(index, pdfDpi, error); };
        return cutStack(pdf.count(), source, options, outDir, cancelled, CutFormat::Pdf);
    }
    const imaging::ImageInfo info = imaging::imageInfo(path);
    if (!info.ok) {
        cut.error = info.error;
        return cut;
    }
    const auto source = [&path](int index, QString* error) { return imaging::loadImage(path, index, error); };
    // A picture file that reports zero pages is still read as one page.
    return cutStack(std::max(1, info.pages), source, options, outDir, cancelled);
}

} // namespace orvo
