#pragma once

#include "content_hash.h"
#include "db_engine.h"
#include "depot.h"
#include "document_type.h"
#include "zip_archive.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace orvo::test {

// Stores a local file as a new document whose first page goes into `folderId`, through the depot's
// own store of an archive: an image in the depot row, any other document as its first version, with
// the thumbnail bitmap when one is given. Returns the new page ID, or 0 with *error when nothing was
// stored. Documents put into the repository this way are what a test starts from.
inline int storeFile(Depot& depot, const DbEngine& db, const QString& file, const QString& thumbnail,
                     int folderId, const QString& source, QString* error = nullptr) {
    const QFileInfo info(file);
    if (!info.isFile()) {
        if (error)
            *error = file + ": the file does not exist";
        return 0;
    }
    const QTemporaryDir dir;
    DocumentArchive doc;
    doc.sourcePath = file;
    const std::optional<DocumentTypeLists> types = readDocumentTypeLists(db);
    doc.image = types && GetDocumentType(info.fileName(), *types) == DocumentType::Graphics;
    doc.sha256 = fileSha256(file, error);
    doc.archive = dir.filePath(QStringLiteral("document.zip"));
    if (!dir.isValid() || !zip::packFile(file, doc.archive, error))
        return 0;
    if (!thumbnail.isEmpty()) {
        QFile bitmap(thumbnail);
        if (bitmap.open(QIODevice::ReadOnly))
            doc.thumbArchive = zip::packBytesInMemory(bitmap.readAll(), QFileInfo(thumbnail).fileName(),
                                                      zip::Method::Deflate);
    }
    return depot.storeArchive(doc, folderId, source, error);
}

} // namespace orvo::test
