#pragma once

#include <QString>
#include <QVector>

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

} // namespace orvo
