/*
 * Opens a publication directory read-only and reads its folder records into a FolderTree held
 * beside the open publication. Page lists and the file of each page are then read through that
 * publication.
 */
#include "publication_browser.h"

#include <QFileInfo>

namespace orvo::cdvwr {

bool PublicationBrowser::open(const QString& dir, QString* error) {
    auto candidate = std::make_unique<publication::Publication>();
    QList<publication::FolderRecord> records;
    // A failed read returns before the members change, so whatever was open stays open.
    if (!candidate->openReadOnly(dir, error) || !candidate->readFolders(&records, error))
        return false;
    QVector<FolderRow> rows;
    rows.reserve(records.size());
    for (const publication::FolderRecord& r : std::as_const(records))
        rows.append({r.id, r.parentId, r.name, QString()});
    // Both members are assigned only after both reads succeed.
    m_tree = FolderTree::build(std::move(rows));
    m_publication = std::move(candidate);
    return true;
}

void PublicationBrowser::close() {
    m_publication.reset();
    m_tree = FolderTree();
}

bool PublicationBrowser::pages(int folderId, QList<publication::PageRecord>* pages, QString* error) const {
    // With nothing open this is not an error: an empty list and true.
    if (!m_publication) {
        pages->clear();
        return true;
    }
    return m_publication->readPages(folderId, pages, error);
}

QString PublicationBrowser::pageFile(const publication::PageRecord& page) const {
    const QString own =
        publication::publishedFilePath(directory(), page.folderId, page.fileName, page.pageId, false);
    // The own extension is tried first, then the JPEG; with neither on disk, the own-extension
    // path is returned.
    if (QFileInfo(own).isFile())
        return own;
    const QString jpeg =
        publication::publishedFilePath(directory(), page.folderId, page.fileName, page.pageId, true);
    return QFileInfo(jpeg).isFile() ? jpeg : own;
}

} // namespace orvo::cdvwr
