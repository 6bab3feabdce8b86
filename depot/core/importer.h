#pragma once

#include "capture_options.h"
#include "content_hash.h"
#include "document_type.h"
#include "duplicate_policy.h"
#include "folder_tree.h"
#include "import_preparation.h"
#include "label_folder.h"
#include "stack_import.h"
#include "rights.h"

#include <QString>
#include <optional>

namespace orvo {

class AuditTrail;
class Depot;
struct Workspace;

// The audit record of a file that was not imported: its name, its path and why.
void auditImportRefusal(AuditTrail& trail, const QString& path, const QString& reason);

// What became of a file whose content was already stored.
struct DuplicateNote {
    bool shared = false;         // stored as a new page of the stored document
    QList<SharedPage> samePages; // the pages the user may view with that content: named to him
    QString text;                // the warning or refusal that names them; empty: nothing to say
};

// Imports files as new documents with their first page, each image with a thumbnail. Preparing a
// file touches no database and runs on any thread; storing runs on the database's thread.
class Importer {
public:
    // `iconSize` is the thumbnail setting 1 to 3 (32, 64 or 96 pixels); `source` the text stored
    // as the documents' origin. Archives are made in the workspace's Temp directory.
    Importer(Depot& depot, const Workspace& workspace, const DocumentTypeLists& types, int iconSize,
             QString source);

    // From now on a file whose content is already stored is handled by `policy` (see
    // DuplicatePolicy), the stored documents seen as the user sees them: page rights from
    // `rights`, folders from `shownFolders` (built with the view-folder right). Until then each
    // file becomes a document of its own.
    void recogniseDuplicates(DuplicatePolicy policy, const RightsMap& rights, const FolderTree& shownFolders);

    // From now on picture pages are cleaned, and files of several pages cut at separator sheets,
    // before they are stored, by `options` (see prepareFile); the duplicate choice in them is
    // applied through recogniseDuplicates().
    void cleanPages(const CaptureOptions& options) { m_capture = options; }

    // From now on a document whose barcode label names a folder goes into that folder when it is
    // among `folders` (see archiveLabelFolders), else into the folder chosen, with a note. Until
    // then every labelled document goes into the folder chosen.
    void chooseLabelledFolders(const LabelFolders& folders) { m_labelFolders = folders; }

    // Prepares one file as one document (see prepareDocument).
    PreparedDocument prepare(const QString& path) const;
    // Prepares the file, a stack in it cut into documents (see prepareFile), and, with a depot ID
    // from takeId(), sends the first document's content under that ID, so that only its rows
    // remain for store(). Safe on any thread.
    PreparedFile prepareAndSend(const QString& path, int depotId, const std::atomic_bool* cancelled = nullptr) const;
    // Sends a prepared document's content under `depotId`; a document refused meanwhile is left
    // as it is, one without an ID (0) is refused. Safe on any thread.
    void send(PreparedDocument& doc, int depotId) const;
    // Whether the document of that ID was stored whole; nothing when the database cannot tell.
    std::optional<bool> isStored(int depotId);
    // The ID pair for the next document of a batch with `documents` still to come (IDs are taken
    // a block at a time); 0 when none could be taken.
    int takeId(int documents);
    // Throws away a document that will not be stored, with whatever of it was sent.
    void discard(PreparedDocument& doc);
    // Stores a prepared file into the folder; returns the new page ID, or -1 with *error when it
    // was refused or could not be stored. A stored file is audited as archived, any other as a
    // failed import with its reason. With duplicates recognised, *duplicate tells what became of a
    // file whose content was already stored (a refusal's text is *error as well). A document whose
    // label names a folder it cannot go into goes into `folderId`, said in *note.
    int store(PreparedDocument& doc, int folderId, QString* error = nullptr, DuplicateNote* duplicate = nullptr,
              QString* note = nullptr);

    // Prepares and stores one file. *noThumbnail tells of a picture that could not be read: it
    // is stored all the same, without a thumbnail.
    int importFile(const QString& path, int folderId, QString* error = nullptr, bool* noThumbnail = nullptr);

private:
    // A file whose content is stored: shared, or refused (-1 with *error); 0 when it is to be
    // stored as a document of its own.
    int storeDuplicate(PreparedDocument& doc, int folderId, QString* error, DuplicateNote* duplicate);

    Depot& m_depot;
    struct Duplicates {
        DuplicatePolicy policy;
        RightsMap rights;
        FolderTree shownFolders;
    };
    std::optional<Duplicates> m_duplicates;
    std::optional<CaptureOptions> m_capture;
    std::optional<LabelFolders> m_labelFolders;
    const DocumentTypeLists m_types;
    const QString m_archiveDir;
    const QString m_dataRoot; // where stores in progress are marked
    const int m_box;
    const QString m_source;
};

} // namespace orvo
