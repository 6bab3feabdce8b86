#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace orvo {

class DbEngine;
class FolderTree;
class RightsMap;

// The SHA-256 a stored content is known by: 64 lowercase hexadecimal digits.
QString contentSha256(const QByteArray& bytes);
// The same of a file, read in blocks of bounded size; empty with *error when it cannot be read.
// Safe on any thread.
QString fileSha256(const QString& path, QString* error = nullptr);

// A page that shows a stored document, as its user may be told of it.
struct SharedPage {
    int pageId = 0;
    int folderId = 0;
    QString name;
    bool operator==(const SharedPage&) const = default;
};

// What the depot holds of one content.
struct StoredContent {
    bool ok = false;                // false: the database could not be asked, nothing is known
    int depotId = 0;                // a document whose current content it is; 0: none is stored
    QList<SharedPage> visiblePages; // the pages of such documents the user may view, by page ID
    bool stored() const { return depotId != 0; }
};

// Looks the content up among the documents' current contents (content stored before hashes were
// kept is never matched). The pages listed are only those the user may view: page rights through
// `rights`, folders through `shownFolders` (the tree built with the view-folder right), so a
// document the user cannot see is reported as stored, with no page. The document given is one
// that has a page the user sees when there is one.
StoredContent findStoredContent(DbEngine& db, const RightsMap& rights, const FolderTree& shownFolders,
                                const QString& sha256);

} // namespace orvo
