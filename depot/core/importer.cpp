#include "importer.h"

#include "audit.h"
#include "depot.h"
#include "workspace.h"

#include <QFileInfo>

namespace orvo {

void auditImportRefusal(AuditTrail& trail, const QString& path, const QString& reason) {
    // The reason goes where a rename keeps the new name, without the file name it starts with;
    // each text within its column's width.
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QString why = reason.startsWith(name + ": ") ? reason.mid(name.size() + 2) : reason;
    trail.AppendAuditRecord(audit::ArchiveDocumentFailed, name.left(255), 0,
                            info.absoluteFilePath().left(1000), why.left(255));
}

Importer::Importer(Depot& depot, const Workspace& workspace, const DocumentTypeLists& types, int iconSize,
                   QString source)
    : m_depot(depot), m_types(types), m_archiveDir(workspace.temp), m_dataRoot(workspace.root),
      m_box(thumbnailBox(iconSize)), m_source(std::move(source)) {}

PreparedDocument Importer::prepare(const QString& path) const {
    return prepareDocument(path, m_types, m_box, m_archiveDir);
}

int Importer::store(PreparedDocument& doc, int folderId, QString* error) {
    const QString path = doc.content.sourcePath;
    if (!doc.ok()) {
        if (error)
            *error = doc.error;
        auditImportRefusal(m_depot.auditTrail(), path, doc.error);
        discard(doc);
        return -1;
    }
    QString failure;
    const int page =
        doc.depotId > 0
            ? m_depot.completeDocument(doc.depotId, doc.content, doc.signature, folderId, m_source, &failure,
                                       &audit::ArchiveDocument)
            : m_depot.storeArchive(doc.content, folderId, m_source, &failure, &audit::ArchiveDocument);
    doc.content.archive.clear(); // the store has removed it
    if (page > 0)
        return page;
    if (error)
        *error = failure;
    auditImportRefusal(m_depot.auditTrail(), path, failure);
    return -1;
}

PreparedDocument Importer::prepareAndSend(const QString& path, int depotId) const {
    PreparedDocument doc = prepare(path);
    if (depotId > 0)
        send(doc, depotId);
    return doc;
}

void Importer::send(PreparedDocument& doc, int depotId) const {
    if (!doc.ok())
        return;
    if (depotId <= 0) {
        doc.error = QFileInfo(doc.content.sourcePath).fileName() + ": no document ID could be taken";
        doc.discard();
        return;
    }
    const QString signature = Depot::makeSignature(depotId);
    QString error;
    if (!Depot::sendContent(depotId, doc.content, signature, m_dataRoot, &error)) {
        doc.error = error;
        doc.depotId = depotId; // what the transfer may have left goes with the document
    } else {
        doc.depotId = depotId;
        doc.signature = signature;
    }
    doc.content.archive.clear(); // sent and removed
}

std::optional<bool> Importer::isStored(int depotId) {
    return m_depot.isComplete(depotId);
}

int Importer::takeId(int documents) {
    // Small blocks: IDs left over by a cancel are lost for good.
    constexpr int kBlock = 32;
    m_depot.reserveDocumentIds(std::min(documents, kBlock));
    return m_depot.takeDocumentId();
}

void Importer::discard(PreparedDocument& doc) {
    if (doc.depotId > 0)
        m_depot.discardDocument(doc.depotId, doc.content);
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
