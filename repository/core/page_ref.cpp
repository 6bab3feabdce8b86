/*
 * Writes a page as its document ID, a dot, the extension, a colon and the page ID, with both IDs
 * as eight upper-case hex digits (document 26, pdf, page 255 gives 0000001A.pdf:000000FF). Parsing
 * reverses this, returning nothing on a misplaced separator or a non-hex ID.
 */
#include "page_ref.h"

namespace orvo {

QString pageEntryData(const PageRef& page) {
    auto hex = [](int v) { return QStringLiteral("%1").arg(uint(v), 8, 16, QChar('0')).toUpper(); };
    return hex(page.documentId) + '.' + page.ext + ':' + hex(page.pageId);
}

std::optional<PageRef> parsePageEntry(const QString& entry) {
    const qsizetype dot = entry.indexOf('.');
    const qsizetype colon = entry.indexOf(':');
    if (dot <= 0 || colon < dot)
        return std::nullopt;
    bool ok1 = false, ok2 = false;
    PageRef page;
    page.documentId = int(entry.left(dot).toUInt(&ok1, 16));
    page.ext = entry.mid(dot + 1, colon - dot - 1);
    page.pageId = int(entry.mid(colon + 1).toUInt(&ok2, 16));
    if (!ok1 || !ok2)
        return std::nullopt;
    return page;
}

} // namespace orvo
