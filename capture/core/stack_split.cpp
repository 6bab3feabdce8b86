#include "stack_split.h"

#include "imaging.h"

namespace orvo {

StackSplit splitStack(int count, const PageSource& source, const BatchSplitOptions& options,
                      const BlankTest& isBlank, const BarcodeReadLimits& limits) {
    StackSplit split;
    split.pages = std::max(0, count);
    BatchSplitter splitter(options);
    for (int index = 0; index < split.pages; ++index) {
        StackPage page;
        QString error;
        const QImage image = source(index, &error);
        if (image.isNull()) {
            split.unreadable.append(index);
        } else {
            page.barcodes = readBarcodes(image, limits);
            page.blank = isBlank && isBlank(image);
        }
        switch (splitter.addPage(page)) {
        case BatchSplitter::PageRole::Separator:
            split.separators.append(index);
            break;
        case BatchSplitter::PageRole::Blank:
            split.blanks.append(index);
            break;
        case BatchSplitter::PageRole::FirstPage:
        case BatchSplitter::PageRole::NextPage:
            break;
        }
    }
    split.documents = splitter.finish();
    return split;
}

StackSplit splitPictureFile(const QString& path, const BatchSplitOptions& options, const BlankTest& isBlank,
                            const BarcodeReadLimits& limits) {
    const imaging::ImageInfo info = imaging::imageInfo(path);
    if (!info.ok) {
        StackSplit split;
        split.error = info.error;
        return split;
    }
    const auto source = [&path](int index, QString* error) { return imaging::loadImage(path, index, error); };
    return splitStack(std::max(1, info.pages), source, options, isBlank, limits);
}

} // namespace orvo
