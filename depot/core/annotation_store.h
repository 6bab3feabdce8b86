#pragma once

#include "annotation_mark.h"
#include "hand_out_file.h"
#include "logon.h"
#include "workspace.h"

#include <QImage>
#include <QList>
#include <optional>

namespace orvo {

class AuditTrail;
class DbEngine;

// Where the annotation sets of images are kept: one HISTORY row of type "SAF" per save, under the
// image's depot ID, holding the annotation file; the newest row is the image's current set.
class AnnotationStore {
public:
    // The type the rows of annotation sets carry, apart from the document versions.
    static constexpr const char* kType = "SAF";

    AnnotationStore(DbEngine& db, AuditTrail& audit, LoggedOnUser user, Workspace workspace)
        : m_db(db), m_audit(audit), m_user(std::move(user)), m_workspace(std::move(workspace)) {}

    // The newest set of the image into *marks: empty when none was ever saved. False with the
    // reason when a set is stored but cannot be fetched or read; *marks is then left alone.
    bool load(int depotId, QList<AnnotationMark>* marks, QString* error = nullptr);
    // One saved set, by the signature of its row (the annotation history).
    bool loadSet(const QString& signature, QList<AnnotationMark>* marks, QString* error = nullptr);

    // Saves the whole set as a new row (an empty set too). The user's saves are audited ("ADD
    // ANNOTATION" with the document's name); the first set an image gets when it is stored is not.
    // The image's text is queued to be read again, beneath the new set's redactions; while the set
    // holds any, the old text leaves the index in the same commit.
    bool save(int depotId, const QList<AnnotationMark>& marks, const QString& documentName, bool audited,
              QString* error = nullptr);

    // One page of an image as it leaves the system: its current marks burnt into the pixels (those
    // beneath a redaction replaced), or the page as it is when it has none. Nothing, with the
    // reason, when the marks or the page cannot be read or a mark cannot be drawn: every hand-out
    // (copies, the publication, the clipboard) takes its pictures from here, so that no image
    // leaves without its marks.
    std::optional<QImage> handOutPicture(int depotId, const QString& image, int page = 0,
                                         QString* error = nullptr);

    // The copy of an image that leaves the system: when the image has marks, a TIFF of all its pages
    // with the marks burnt into each (as handOutPicture gives them), written beside the image and
    // leaving as its base name + ".TIF"; otherwise the image itself. The stored document is never
    // changed. Nothing, with the reason, when the marks or the image cannot be read or drawn or the
    // copy cannot be written: an image never leaves without its marks.
    std::optional<HandOutFile> handOutCopy(int depotId, const QString& image, QString* error = nullptr);

private:
    DbEngine& m_db;
    AuditTrail& m_audit;
    LoggedOnUser m_user;
    Workspace m_workspace;
};

} // namespace orvo
