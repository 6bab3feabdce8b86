/*
 * Turns a publication selection into a directory. It reads the folder tree and the document type
 * lists from the repository, writes a folder record and a directory for each chosen folder and
 * each of its ancestors, then walks the pages of each chosen folder and writes a page record for
 * each one and, unless cancelled, its published file. DocumentExport fetches each document from
 * the depot into a working directory, burns in the marks of an image or copies any other file, and
 * then removes the fetched copy. A failed document or directory is added to the result's lists; a
 * failure of the repository, the target or the tables ends the run through failed().
 */
#include "publisher.h"

#include "annotation_store.h"
#include "audit.h"
#include "db_engine.h"
#include "depot.h"
#include "document_type.h"
#include "folder_tree.h"
#include "kill_point.h"
#include "publication_format.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QSqlQuery>
#include <optional>

Q_LOGGING_CATEGORY(lcPublish, "orvo.cdpub")

namespace orvo {

namespace {

using publication::FolderRecord;
using publication::PageRecord;

// A NULL column becomes an invalid date, which the publication tables then store again as NULL
// rather than as an empty text.
QDateTime dateOf(const QVariant& v) {
    return v.isNull() ? QDateTime() : v.toDateTime();
}

std::optional<FolderRecord> readFolder(DbEngine& db, int folderId) {
    QSqlQuery q = db.query();
    if (!execBound(q,
                   QStringLiteral("SELECT ID, ParentID, OrvName, Keywords, Description, Date1, UserDate1 "
                                  "FROM %1 WHERE ID = ?")
                       .arg(db.table("live_folders")),
                   {folderId}) ||
        !q.next())
        return std::nullopt;
    return FolderRecord{q.value(0).toInt(),    q.value(1).toInt(),    q.value(2).toString(),
                        q.value(3).toString(), q.value(4).toString(), dateOf(q.value(5)),
                        dateOf(q.value(6))};
}

std::optional<PageRecord> readPage(DbEngine& db, int pageId) {
    QSqlQuery q = db.query();
    // The LEFT JOIN keeps a page whose depot row is gone; its file name then reads as empty.
    if (!execBound(q,
                   QStringLiteral("SELECT p.PAGEID, p.FolderID, p.LinkPageID, p.OrvName, d.FILE_NAME, "
                                  "p.Keywords, p.Description, p.Date1, p.UserDate1 "
                                  "FROM %1 p LEFT JOIN %2 d ON d.DD_PAGEID = p.LinkPageID WHERE p.PAGEID = ?")
                       .arg(db.table("live_pages"), db.table("doc_depot")),
                   {pageId}) ||
        !q.next())
        return std::nullopt;
    // Trimmed because the file name later builds the published name and decides the document type.
    return PageRecord{q.value(0).toInt(),
                      q.value(1).toInt(),
                      q.value(2).toInt(),
                      q.value(3).toString(),
                      q.value(4).toString().trimmed(),
                      q.value(5).toString(),
                      q.value(6).toString(),
                      dateOf(q.value(7)),
                      dateOf(q.value(8))};
}

// The pages of a folder that have a stored document, by page ID.
std::optional<QList<int>> listPages(DbEngine& db, int folderId) {
    QSqlQuery q = db.query();
    q.setForwardOnly(true);
    // The inner join lists only pages that have a depot row, in page ID order; the progress count
    // covers exactly these.
    if (!execBound(q,
                   QStringLiteral("SELECT p.PAGEID FROM %1 p JOIN %2 d ON d.DD_PAGEID = p.LinkPageID "
                                  "WHERE p.FolderID = ? ORDER BY p.PAGEID")
                       .arg(db.table("live_pages"), db.table("doc_depot")),
                   {folderId}))
        return std::nullopt;
    QList<int> ids;
    while (q.next())
        ids.append(q.value(0).toInt());
    return ids;
}

// QSaveFile puts the file at the target only on commit(), so a failed encode leaves no
// half-written JPEG there. The image is converted to RGB888 because JPEG holds no alpha channel.
bool writeJpeg(const QImage& image, const QString& target, int quality, QString* error) {
    QSaveFile file(target);
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(quality);
    // The writer's message is preferred; when the writer reports no error, the fault lies in
    // opening or committing the file.
    if (!file.open(QIODevice::WriteOnly) || !writer.write(image.convertToFormat(QImage::Format_RGB888)) ||
        !file.commit()) {
        *error = writer.error() != QImageWriter::UnknownError ? writer.errorString() : file.errorString();
        return false;
    }
    return true;
}

bool copyFile(const QString& source, const QString& target, QString* error) {
    // QFile::copy refuses to overwrite an existing target, so a file from an earlier publication
    // is removed first. A failed removal then shows up as the copy's error.
    QFile::remove(target);
    QFile from(source);
    if (!from.copy(target)) {
        *error = from.errorString();
        return false;
    }
    return true;
}

// Publishes one page's document into its folder's directory; false with *error when no file
// could be written.
class DocumentExport {
public:
    DocumentExport(DbEngine& db, AuditTrail& audit, const LoggedOnUser& user, const Workspace& workspace,
                   const QString& workDir, DocumentTypeLists lists, int quality)
        : m_audit(audit), m_depot(db, audit, user, workspace), m_annotations(db, audit, user, workspace),
          m_workDir(workDir), m_lists(std::move(lists)), m_quality(quality) {}

    // Gets the current document into the working directory and publishes it to target. The page's
    // fetched files are removed whatever the outcome. Only a written file gets an audit record,
    // made from the fetched name, the page ID and the target path.
    bool run(const PageRecord& page, const QString& target, bool image, QString* error) {
        const QString fetched = m_depot.GetDocumentFromServer(page.linkPageId, m_workDir, error);
        if (fetched.isEmpty()) {
            // The depot may fail without giving a message; a generic one keeps the entry in the
            // failed list readable.
            if (error->isEmpty())
                *error = QStringLiteral("no stored content");
            return false;
        }
        const bool ok =
            image ? writeImage(page.linkPageId, fetched, target, error) : copyFile(fetched, target, error);
        QDir(Depot::workDir(m_workDir, page.linkPageId)).removeRecursively();
        if (ok)
            m_audit.AppendAuditRecord(audit::PublishedDocument, QFileInfo(fetched).fileName(), page.pageId,
                                      QDir::toNativeSeparators(target));
        return ok;
    }

    // Decided from the stored file name alone, through the type lists that are read once per run.
    bool isImage(const QString& fileName) const {
        return GetDocumentType(fileName, m_lists) == DocumentType::Graphics;
    }

private:
    // An image never leaves without its marks: when they cannot be read or drawn it is not published.
    bool writeImage(int depotId, const QString& fetched, const QString& target, QString* error) {
        const std::optional<QImage> published = m_annotations.handOutPicture(depotId, fetched, 0, error);
        return published && writeJpeg(*published, target, m_quality, error);
    }

    AuditTrail& m_audit;
    Depot m_depot;
    AnnotationStore m_annotations;
    QString m_workDir;
    DocumentTypeLists m_lists;
    int m_quality;
};

// Returns the result gathered so far, so the counts and lists collected before the error still
// reach the caller.
PublishResult failed(PublishResult r, const QString& error) {
    r.ok = false;
    r.error = error;
    qCWarning(lcPublish).noquote() << "publication failed:" << error;
    return r;
}

} // namespace

// For 4 written files, 1 failed document and a cancelled run, this gives "Publication written to X
// with 4 file(s); 1 document(s) not published; cancelled, later documents were not written". Table
// records are not counted.
QString publicationSummary(const PublishResult& r, const QString& target) {
    QString text = QStringLiteral("Publication written to %1 with %2 file(s)")
                       .arg(QDir::toNativeSeparators(target))
                       .arg(r.written.size());
    if (!r.failed.isEmpty())
        text += QStringLiteral("; %1 document(s) not published").arg(r.failed.size());
    if (r.cancelled)
        text += QStringLiteral("; cancelled, later documents were not written");
    return text;
}

PublishResult Publisher::publish(const PublicationSelection& selection, const QString& target,
                                 const std::atomic_bool& cancel, const ProgressFn& progress) {
    PublishResult r;
    const std::optional<DocumentTypeLists> lists = readDocumentTypeLists(m_db);
    bool treeRead = false;
    const FolderTree tree = FolderTree::build(FolderTree::loadFolders(m_db, &treeRead));
    // Both reads come before anything is written, so an unreadable repository leaves the target
    // untouched.
    if (!lists || !treeRead)
        return failed(r, QStringLiteral("The repository cannot be read."));
    const QString shownTarget = QDir::toNativeSeparators(target);
    if (!QDir().mkpath(target))
        return failed(r, QStringLiteral("The directory %1 cannot be made.").arg(shownTarget));
    // The working directory lives for the whole run, and each document is fetched under its path.
    ProcessWorkDir work(m_workspace.temp, QStringLiteral("publish"));
    if (!work.isValid())
        return failed(r, QStringLiteral("No working directory in %1: %2")
                             .arg(QDir::toNativeSeparators(m_workspace.temp), work.errorString()));

    publication::Publication pub;
    QString error;
    if (!pub.create(target, &error))
        return failed(r, error);
    // Ancestors get a record and a directory but no pages, so a viewer can walk down to each
    // chosen folder. A folder that can no longer be read is skipped silently. A directory that
    // cannot be made is only listed as failed, and the run goes on.
    for (int id : publicationFolderIds(tree, selection.folders())) {
        const std::optional<FolderRecord> folder = readFolder(m_db, id);
        if (!folder)
            continue;
        if (!pub.appendFolder(*folder, &error))
            return failed(r, QStringLiteral("folders.db: %1").arg(error));
        ++r.folderRecords;
        const QString dir = QDir(target).filePath(publication::folderDirName(id));
        if (!QDir().mkpath(dir))
            r.failed << QStringLiteral("%1: the directory cannot be made").arg(QDir::toNativeSeparators(dir));
    }

    DocumentExport documents(m_db, m_audit, m_user, m_workspace, work.path(), *lists, selection.quality());
    const QList<SelectedFolder>& entries = selection.folders();
    // Only the chosen entries are walked for pages, in selection order. Progress is sent once with
    // document 0 as soon as the count is known, then once per page. For example, entry 2 of 3 with
    // 5 pages gives 2/3 0/5, then 2/3 1/5 and so on up to 2/3 5/5. An entry whose pages cannot be
    // read sends no progress at all.
    for (int i = 0; i < entries.size(); ++i) {
        const SelectedFolder& entry = entries.at(i);
        PublishProgress step{i + 1, int(entries.size()), 0, 0, QStringLiteral("Publishing: ") + entry.path};
        const std::optional<QList<int>> pages = listPages(m_db, entry.folderId);
        if (!pages) {
            r.failed << entry.path + QStringLiteral(": the pages cannot be read");
            continue;
        }
        step.documents = int(pages->size());
        if (progress)
            progress(step);
        for (int pageId : *pages) {
            ++step.document;
            if (progress)
                progress(step);
            const std::optional<PageRecord> page = readPage(m_db, pageId);
            // A page deleted or moved meanwhile, or one the conditions leave out, leaves no trace.
            if (!page || page->folderId != entry.folderId ||
                selection.isExcluded(page->keywords, page->description))
                continue;
            // Once cancel is set, only the file is skipped; the page record below is still
            // appended.
            if (!cancel) {
                const bool image = documents.isImage(page->fileName);
                const QString file = publication::publishedFilePath(target, page->folderId, page->fileName,
                                                                    page->pageId, image);
                if (documents.run(*page, file, image, &error))
                    r.written << file;
                else
                    r.failed << QStringLiteral("%1 (page %2): %3")
                                    .arg(page->fileName)
                                    .arg(page->pageId)
                                    .arg(error);
                // The error string is shared with the table calls below, and run() relies on it
                // starting empty to notice a depot failure that gave no message.
                error.clear();
            }
            if (!pub.appendPage(*page, &error))
                return failed(r, QStringLiteral("pages.db: %1").arg(error));
            ++r.pageRecords;
            killPoint("publish:page-recorded");
        }
    }
    for (const QString& f : std::as_const(r.failed))
        qCWarning(lcPublish).noquote() << "not published:" << f;
    // Only now do the new tables take the place of the old: a run that ends before leaves those.
    if (!pub.commit(&error))
        return failed(r, error);
    r.cancelled = cancel;
    r.ok = true;
    return r;
}

} // namespace orvo
