#pragma once

#include "document_type.h"
#include "import_preparation.h"

#include <QString>

namespace orvo {

class Depot;
struct Workspace;

// Imports files as new documents with their first page, each image with a thumbnail. Preparing a
// file touches no database and runs on any thread; storing runs on the database's thread.
class Importer {
public:
    // `iconSize` is the thumbnail setting 1 to 3 (32, 64 or 96 pixels); `source` the text stored
    // as the documents' origin. Archives are made in the workspace's Temp directory.
    Importer(Depot& depot, const Workspace& workspace, const DocumentTypeLists& types, int iconSize,
             QString source);

    PreparedDocument prepare(const QString& path) const;
    // Stores a prepared file into the folder; returns the new page ID, or -1 with *error when it
    // was refused or could not be stored. Only a stored file is audited.
    int store(PreparedDocument& doc, int folderId, QString* error = nullptr);
    // Before the next store of a batch with `documents` still to come: takes their IDs a block at
    // a time instead of one counter step each.
    void reserveFor(int documents);

    // Prepares and stores one file. *noThumbnail tells of a picture that could not be read: it
    // is stored all the same, without a thumbnail.
    int importFile(const QString& path, int folderId, QString* error = nullptr, bool* noThumbnail = nullptr);

private:
    Depot& m_depot;
    const DocumentTypeLists m_types;
    const QString m_archiveDir;
    const int m_box;
    const QString m_source;
};

} // namespace orvo
