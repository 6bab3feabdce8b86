#pragma once

#include <QString>
#include <QVector>
#include <optional>

namespace orvo {

// A page as the explorer, the page commands and the processing queue pass it around: the PAGES
// row and the document (depot row) it shows.
struct PageRef {
    int pageId = 0;
    int documentId = 0; // DOC_DEPOT.DD_PAGEID
    QString name;       // PAGES.OrvName, the entry's caption
    QString ext;        // PAGES.EXT, without the dot
    QString security;   // PAGES.SECURITY, the group list the page's rights come from

    bool operator==(const PageRef&) const = default;
};

// The text of a stored list entry: the document ID in upper-case hexadecimal of at least eight
// digits, ".", the extension, ":", the page ID the same way ("00000011.TIF:00000012"). This pair
// is the only place that writes or reads it.
QString pageEntryData(const PageRef& page);
// The document ID (before the first "."), the extension and the page ID (after the first ":")
// read back; nothing when the text holds no such numbers. Name and group list stay empty.
std::optional<PageRef> parsePageEntry(const QString& entry);

} // namespace orvo
