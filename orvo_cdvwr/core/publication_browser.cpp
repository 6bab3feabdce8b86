/*
 * Opens a publication directory into a local candidate, turns its folder records into a FolderTree
 * and, only after the tree passes a nesting-depth check, moves both into the browser. A refused
 * directory therefore leaves the earlier publication and tree in place. Page lists and page files
 * are then read through the open publication.
 */
#include "publication_browser.h"

#include <QDir>
#include <QFileInfo>

namespace orvo::cdvwr {

namespace {

// The levels of the tree, counted without recursion; counting stops once past `limit`.
int depthOf(const FolderTree& tree, int limit) {
    // Each stack entry pairs a tree row with its level; roots start at level 1.
    struct Node {
        int row, depth;
    };
    QVector<Node> stack;
    for (int r : tree.roots())
        stack.append({r, 1});
    int deepest = 0;
    while (!stack.isEmpty()) {
        // Taking from the end walks depth first. Only the rows waiting on the stack are held,
        // never one call per level.
        const Node n = stack.takeLast();
        deepest = qMax(deepest, n.depth);
        // Depth grows by one per step, so the first level past the limit ends the walk: with limit
        // 3 and a chain of 10, the node at level 4 stops it and 4 is returned.
        if (deepest > limit)
            break;
        for (int c : tree.children(n.row))
            stack.append({c, n.depth + 1});
    }
    return deepest;
}

} // namespace

bool PublicationBrowser::open(const QString& dir, QString* error) {
    auto candidate = std::make_unique<publication::Publication>();
    QList<publication::FolderRecord> records;
    // Either read fills the caller's error and returns before any member changes, so what was open
    // stays open.
    if (!candidate->openReadOnly(dir, error) || !candidate->readFolders(&records, error))
        return false;
    QVector<FolderRow> rows;
    rows.reserve(records.size());
    for (const publication::FolderRecord& r : std::as_const(records))
        rows.append({r.id, r.parentId, r.name, QString()});
    FolderTree tree = FolderTree::build(std::move(rows));
    // The views draw and free a tree level by level, nesting one call per level.
    if (depthOf(tree, publication::kMaxFolderDepth) > publication::kMaxFolderDepth) {
        // The message names the folders file inside `dir` in native separators, together with the
        // bound.
        if (error)
            *error = QStringLiteral("%1 nests its folders more than %2 levels deep: too deep to be shown.")
                         .arg(QDir::toNativeSeparators(QDir(dir).filePath(publication::kFoldersFile)))
                         .arg(publication::kMaxFolderDepth);
        return false;
    }
    // Members change only once every check has passed; the candidate takes the place of any
    // earlier publication, which is destroyed here.
    m_tree = std::move(tree);
    m_publication = std::move(candidate);
    return true;
}

void PublicationBrowser::close() {
    m_publication.reset();
    m_tree = FolderTree();
}

bool PublicationBrowser::pages(int folderId, QList<publication::PageRecord>* pages, QString* error) const {
    // With nothing open this is not an error: the list is emptied and true is returned.
    if (!m_publication) {
        pages->clear();
        return true;
    }
    return m_publication->readPages(folderId, pages, error);
}

QString PublicationBrowser::pageFile(const publication::PageRecord& page) const {
    const QString own =
        publication::publishedFilePath(directory(), page.folderId, page.fileName, page.pageId, false);
    if (QFileInfo(own).isFile())
        return own;
    const QString jpeg =
        publication::publishedFilePath(directory(), page.folderId, page.fileName, page.pageId, true);
    // The file under its own extension wins, then the JPEG; with neither on disk, the
    // own-extension path is returned so the caller can name the missing file.
    return QFileInfo(jpeg).isFile() ? jpeg : own;
}

} // namespace orvo::cdvwr
