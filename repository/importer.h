#pragma once

#include <QSize>
#include <QString>

namespace orvo {

class AuditTrail;
class Depot;
struct Workspace;
struct DocumentTypeLists;

// The size of an imported image's thumbnail in a box of side `box`: small images keep their size,
// larger ones are scaled to fit with their proportions; each side is at least 3 pixels.
QSize importThumbnailSize(int width, int height, int box);

// Imports files as new documents with their first page, each image with a thumbnail.
class Importer {
public:
    // `iconSize` is the thumbnail setting 1 to 3 (32, 64 or 96 pixels); `source` the text stored
    // as the documents' origin.
    Importer(Depot& depot, AuditTrail& audit, const Workspace& workspace, const DocumentTypeLists& types,
             int iconSize, QString source);

    // Stores one file into the folder; returns the new page ID, or -1 when the file does not exist
    // or could not be stored (*error says why). *noThumbnail tells of a picture that could not be
    // read: it is stored all the same, without a thumbnail. Only a stored file is audited.
    int importFile(const QString& path, int folderId, QString* error = nullptr, bool* noThumbnail = nullptr);

private:
    QString makeThumbnail(const QString& path);

    Depot& m_depot;
    AuditTrail& m_audit;
    const Workspace& m_workspace;
    const DocumentTypeLists& m_types;
    int m_box;
    QString m_source;
};

} // namespace orvo
