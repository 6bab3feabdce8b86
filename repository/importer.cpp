/*
 * Imports files into the depot in two steps. prepare builds a document's archive and thumbnail in
 * the workspace Temp, and store hands the document to the depot as a new document in a folder.
 * prepareAndSend can send the content ahead under a reserved depot ID; store then only completes
 * that document. discard gives back what such an ID left behind.
 */
#include "importer.h"

#include "audit.h"
#include "depot.h"
#include "workspace.h"

namespace orvo {

Importer::Importer(Depot& depot, const Workspace& workspace, const DocumentTypeLists& types, int iconSize,
                   QString source)
    : m_depot(depot), m_types(types), m_archiveDir(workspace.temp), m_box(thumbnailBox(iconSize)),
      m_source(std::move(source)) {}

PreparedDocument Importer::prepare(const QString& path) const {
    return prepareDocument(path, m_types, m_box, m_archiveDir);
}

int Importer::store(PreparedDocument& doc, int folderId, QString* error) {
    // A failed preparation is discarded, together with any depot ID it holds, and reported as -1.
    if (!doc.ok()) {
        if (error)
            *error = doc.error;
        discard(doc);
        return -1;
    }
    // A positive depotId means prepareAndSend already sent the content, so only the document's
    // rows remain to be completed.
    const int page =
        doc.depotId > 0
            ? m_depot.completeDocument(doc.depotId, doc.content, doc.signature, folderId, m_source, error,
                                       &audit::ArchiveDocument)
            : m_depot.storeArchive(doc.content, folderId, m_source, error, &audit::ArchiveDocument);
    doc.content.archive.clear(); // the store has removed it
    return page > 0 ? page : -1;
}

PreparedDocument Importer::prepareAndSend(const QString& path, int depotId) const {
    PreparedDocument doc = prepare(path);
    if (!doc.ok() || depotId <= 0)
        return doc;
    const QString signature = Depot::makeSignature(depotId);
    QString error;
    if (!Depot::sendContent(depotId, doc.content, signature, &error)) {
        doc.error = error;
        // The ID is kept even on failure, so discard can remove whatever the transfer left under
        // it.
        doc.depotId = depotId; // what the transfer may have left goes with the document
    } else {
        doc.depotId = depotId;
        doc.signature = signature;
    }
    doc.content.archive.clear(); // sent and removed
    return doc;
}

int Importer::takeId(int documents) {
    // Small blocks: IDs left over by a cancel are lost for good.
    constexpr int kBlock = 32;
    // At most 32 IDs are reserved at a time: a batch of 100 documents reserves 32, and a batch of
    // 5 reserves 5.
    m_depot.reserveDocumentIds(std::min(documents, kBlock));
    return m_depot.takeDocumentId();
}

void Importer::discard(PreparedDocument& doc) {
    if (doc.depotId > 0)
        m_depot.discardDocument(doc.depotId);
    doc.depotId = 0;
    doc.discard();
}

int Importer::importFile(const QString& path, int folderId, QString* error, bool* noThumbnail) {
    PreparedDocument doc = prepare(path);
    if (noThumbnail)
        *noThumbnail = doc.ok() && doc.noThumbnail;
    return store(doc, folderId, error);
}

} // namespace orvo
