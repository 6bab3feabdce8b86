#pragma once

#include "depot.h"
#include "zip_archive.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

namespace orvo {

struct CaptureOptions;
struct DocumentTypeLists;

// What tells one state of a file from the next: any write moves its change time (kept to the
// nanosecond), a file put in its place has another inode.
struct FileState {
    quint64 device = 0, inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0, modifiedNanoseconds = 0;
    qint64 changedSeconds = 0, changedNanoseconds = 0;
    bool operator==(const FileState&) const = default;
};
// The state of the file the path names now; nothing when there is none.
std::optional<FileState> fileState(const QString& path);

// How the file's content is zipped for storing: content compressed already (most pictures,
// archives, media) is stored as it is, since deflating it again would only cost time.
zip::Method packingMethod(const QString& path);

// The size of an imported image's thumbnail in a box of side `box`: small images keep their size,
// larger ones are scaled to fit with their proportions; each side is at least 3 pixels.
QSize importThumbnailSize(int width, int height, int box);
// The side of the thumbnail box for the thumbnail setting 1 to 3: 32, 64 or 96 pixels.
int thumbnailBox(int iconSize);
// The thumbnail of a decoded picture in a box of side `box`: 1-bit pages reduced straight from
// their bits, others first roughly, then smoothly.
QImage thumbnailImage(const QImage& picture, int box);
// A thumbnail as it is stored: its bitmap zipped under `baseName` + "_t.BMP"; empty on failure.
QByteArray thumbnailArchive(const QImage& thumbnail, const QString& baseName, QString* error = nullptr);

// A file made ready for storing: read once, classified, thumbnailed and zipped. Nothing in it
// touches the database, so files are prepared on any thread.
struct PreparedDocument {
    DocumentArchive content;
    bool noThumbnail = false; // a picture that could not be read: stored without a thumbnail
    int depotId = 0;          // when the content was already sent under this ID: the rows remain
    QString signature;        // the key it was sent under
    QString error;            // why the file is refused; nothing is left on disk then
    // Refused because the file changed while it was read (a writer not yet done): worth another
    // try once it is complete.
    bool changedWhileRead = false;
    // What cleaning did: a blank page dropped (not stored, said in `error`), pages turned the right
    // way up and straightened.
    bool blank = false;
    int turned = 0;
    int deskewed = 0;
    // A separator sheet: not stored (said in `error`).
    bool separator = false;
    // The folder a barcode label on its first page names (see LabelFolders); empty: none.
    QString labelFolder;
    bool ok() const { return error.isEmpty(); }
    // Removes the archive of a document that will not be stored.
    void discard();
};

// Prepares `path`: the archive goes into `archiveDir` under a name of its own, already compressed
// content (JPEG, PNG, compressed TIFF, zip and office files, media) is stored without deflating
// again, and an image gets a thumbnail no larger than `box` made in memory. A file whose size,
// times or inode are not the same after reading as before is refused. With `capture`, a
// single-page picture is cleaned first and the cleaned page is what is stored and hashed; a blank
// one is dropped when the options say so. When they split by barcode, a page that is a separator
// sheet is not stored and a label on it names the document, sets its keywords or its folder. Safe
// on any thread.
PreparedDocument prepareDocument(const QString& path, const DocumentTypeLists& types, int box,
                                 const QString& archiveDir, const CaptureOptions* capture = nullptr);

// Applies what a barcode label set to a document: its name (characters a file name cannot hold
// made "_", the extension kept), its keywords and the folder path it names.
void applyLabel(PreparedDocument& doc, const QString& name, const QString& keywords, const QString& folderPath);

} // namespace orvo
