/*
 * Moves prepared files into the depot. Preparing and sending only build archives and push content
 * under a reserved ID, and never write rows. The store step then picks the folder from a barcode
 * label, checks for stored duplicates, and either shares, refuses or stores the document. A sent
 * document is finished with completeDocument. Every refusal is audited and the document discarded,
 * along with anything already sent under its ID.
 */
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
    // Example: file a.pdf with the reason "a.pdf: unreadable" is audited with "unreadable"; a
    // reason not starting with the name and ": " is kept whole.
    const QString why = reason.startsWith(name + ": ") ? reason.mid(name.size() + 2) : reason;
    trail.AppendAuditRecord(audit::ArchiveDocumentFailed, name.left(255), 0,
                            info.absoluteFilePath().left(1000), why.left(255));
}

Importer::Importer(Depot& depot, const Workspace& workspace, const DocumentTypeLists& types, int iconSize,
                   QString source)
    : m_depot(depot), m_types(types), m_archiveDir(workspace.temp), m_dataRoot(workspace.root),
      m_box(thumbnailBox(iconSize)), m_source(std::move(source)) {}

PreparedDocument Importer::prepare(const QString& path) const {
    return prepareDocument(path, m_types, m_box, m_archiveDir, m_capture ? &*m_capture : nullptr);
}

void Importer::recogniseDuplicates(DuplicatePolicy policy, const RightsMap& rights,
                                   const FolderTree& shownFolders) {
    m_duplicates = Duplicates{policy, rights, shownFolders};
}

int Importer::storeDuplicate(PreparedDocument& doc, int folderId, QString* error, DuplicateNote* duplicate) {
    // Before recogniseDuplicates(), or without a content hash, no check is made: 0 lets store() go
    // on with a document of its own.
    if (!m_duplicates || doc.content.sha256.isEmpty())
        return 0;
    const StoredContent found =
        m_depot.storedContent(m_duplicates->rights, m_duplicates->shownFolders, doc.content.sha256);
    // A failed lookup counts as no match, so a database error never refuses the file.
    if (!found.ok || !found.stored())
        return 0;
    const QString path = doc.content.sourcePath;
    const QString fileName = doc.content.name();
    DuplicateNote note;
    note.samePages = found.visiblePages;
    QStringList names;
    for (const SharedPage& page : found.visiblePages)
        names << QStringLiteral("%1 (page %2)").arg(page.name).arg(page.pageId);
    // A refusal needs at least one page the user may view. Content stored only where he cannot see
    // it is shared without a word, so nothing hidden is named.
    const bool refuse = m_duplicates->policy == DuplicatePolicy::Refuse && !names.isEmpty();
    if (refuse) {
        note.text = fileName + ": not stored, the same content is already stored as " + names.join(", ");
        if (error)
            *error = note.text;
        if (duplicate)
            *duplicate = note;
        auditImportRefusal(m_depot.auditTrail(), path, note.text);
        discard(doc);
        return -1;
    }
    QString failure;
    const int page = m_depot.storeAsPageOf(found.depotId, doc.content, folderId, &failure, &audit::ArchiveDocument);
    if (page <= 0) // the stored document went meanwhile: the file is stored as a document of its own
        return 0;
    note.shared = true;
    if (m_duplicates->policy == DuplicatePolicy::Warn && !names.isEmpty())
        note.text = fileName + ": the same content is already stored as " + names.join(", ");
    if (duplicate)
        *duplicate = note;
    discard(doc); // what was sent of it is not needed
    return page;
}

int Importer::store(PreparedDocument& doc, int folderId, QString* error, DuplicateNote* duplicate,
                    QString* note) {
    const QString path = doc.content.sourcePath;
    if (!doc.ok()) {
        if (error)
            *error = doc.error;
        auditImportRefusal(m_depot.auditTrail(), path, doc.error);
        discard(doc);
        return -1;
    }
    if (!doc.labelFolder.isEmpty()) {
        // Without chooseLabelledFolders() every label counts as not found, so the chosen folder is
        // kept and the note says so.
        const FolderChoice choice = m_labelFolders ? m_labelFolders->choose(doc.labelFolder, folderId)
                                                   : FolderChoice{folderId, FolderChoice::Outcome::NotFound};
        folderId = choice.folderId;
        if (note && choice.outcome == FolderChoice::Outcome::NotAllowed)
            *note = doc.content.name() + ": stored in the folder chosen, as you may not archive into " +
                    doc.labelFolder;
        else if (note && choice.outcome == FolderChoice::Outcome::NotFound)
            *note = doc.content.name() + ": stored in the folder chosen, as you see no folder " + doc.labelFolder;
    }
    // Runs after the folder choice, so a shared page lands in the label's folder too. Any nonzero
    // result, a page or -1, ends the store here.
    if (const int shared = storeDuplicate(doc, folderId, error, duplicate); shared != 0)
        return shared;
    QString failure;
    // A document already sent under its ID needs only its rows, written by completeDocument with
    // its signature. Any other document is stored as a whole archive.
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

PreparedFile Importer::prepareAndSend(const QString& path, int depotId, const std::atomic_bool* cancelled) const {
    PreparedFile file =
        prepareFile(path, m_types, m_box, m_archiveDir, m_capture ? &*m_capture : nullptr, cancelled);
    // Only the first document of a cut stack is sent here; the others keep their archives.
    if (depotId > 0)
        send(file.documents.first(), depotId);
    return file;
}

void Importer::send(PreparedDocument& doc, int depotId) const {
    if (!doc.ok())
        return;
    // A document without an ID becomes a refusal, and its archive is removed so nothing of it
    // stays in the Temp directory.
    if (depotId <= 0) {
        doc.error = doc.content.name() + ": no document ID could be taken";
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
    // Example: with 100 documents to come the reservation asks for 32 IDs, with 5 only for 5.
    m_depot.reserveDocumentIds(std::min(documents, kBlock));
    return m_depot.takeDocumentId();
}

void Importer::discard(PreparedDocument& doc) {
    // Only a sent document has content in the depot to remove. Resetting depotId keeps a second
    // discard from touching it again.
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
