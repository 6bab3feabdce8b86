#pragma once

#include "folder_tree.h"
#include "publication_format.h"

#include <QList>
#include <QString>
#include <memory>

namespace orvo::cdvwr {

// What the viewer reads from a publication directory, without widgets: the folder tree, the pages
// of a folder and the file each page's document was published as. Nothing is ever written there.
class PublicationBrowser {
public:
    // Opens the publication in `dir` read-only and reads its folders; a directory whose tables are
    // missing, damaged or more than plain tables, or whose folders are too many or nest too deep
    // (the bounds of publication_format.h), is refused with a message fit for the user, and what
    // was open stays open.
    bool open(const QString& dir, QString* error);
    void close();
    bool isOpen() const { return m_publication != nullptr; }
    QString directory() const { return m_publication ? m_publication->directory() : QString(); }

    // The published drawers and folders; a folder whose parent was not published is left out.
    const FolderTree& tree() const { return m_tree; }
    // The pages of a folder, in the order they were published.
    bool pages(int folderId, QList<publication::PageRecord>* pages, QString* error) const;
    // The file of a page: under its document's own extension, or the JPEG file the publisher made
    // of a picture. When neither is there (a cancelled publication), the first of the two.
    QString pageFile(const publication::PageRecord& page) const;

private:
    std::unique_ptr<publication::Publication> m_publication;
    FolderTree m_tree;
};

} // namespace orvo::cdvwr
