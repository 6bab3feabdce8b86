/*
 * Gathers the files a page command works on for the current explorer mode, copies them out under
 * names that do not collide, and deletes the program's own files from Temp. FillProcessFiles
 * returns a queue whose `files` and `pages` grow together, one entry each per queued item.
 * Refusals go only to `refused`. handOutFiles and copyHandedOut place each copy at a path chosen
 * by freePath. cleanTemp and CleanDir delete by name.
 */
#include "process_queue.h"

#include "annotation_store.h"
#include "audit.h"
#include "config_paths.h"
#include "depot.h"
#include "rights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace orvo {

ProcessQueue FillProcessFiles(ExplorerMode mode, int rightBit, const QVector<PageRef>& pages,
                              const QStringList& desktopFiles, const RightsMap& rights, Depot& depot,
                              AuditTrail& audit, const QString& tempDir, AnnotationStore* annotations) {
    ProcessQueue q;
    if (mode == ExplorerMode::Desktop) {
        for (const QString& f : desktopFiles) {
            // Missing paths and directories are dropped silently, not refused; each file kept gets
            // a PageRef holding only its name.
            if (!QFileInfo(f).isFile())
                continue;
            q.files << HandOutFile::plain(f);
            PageRef file;
            file.name = QFileInfo(f).fileName();
            q.pages << file;
        }
        return q;
    }
    if (mode == ExplorerMode::Routing) {
        // The document selected in the open message: routed documents are not checked against rights,
        // and the import takes nothing from the repository.
        for (const PageRef& p : rightBit < 0 ? QVector<PageRef>{} : pages) {
            const QString path = depot.GetDocumentFromServer(p.documentId, tempDir);
            // A document that cannot be fetched is skipped without a refusal entry.
            if (path.isEmpty())
                continue;
            HandOutFile file = HandOutFile::plain(path);
            if (annotations) {
                QString error;
                const std::optional<HandOutFile> copy = annotations->handOutCopy(p.documentId, path, &error);
                if (!copy) {
                    // The refusal carries the reason, as in "scan.tif (reason)".
                    q.refused << p.name + QStringLiteral(" (") + error + u')';
                    continue;
                }
                file = *copy;
            }
            q.files << file;
            // The queued entry and its audit record use page ID 0.
            q.pages << PageRef{0, p.documentId, p.name, p.ext, QString()};
            audit.AppendAuditRecord(audit::QueueingRoutedDocument, p.name, 0, file.path);
        }
        return q;
    }
    // Any other mode gets an empty queue.
    if (mode != ExplorerMode::Database)
        return q;
    for (const PageRef& p : pages) {
        // The right -1 is held by nobody, so the import never takes pages from the repository.
        if (rightBit < 0 || !IsBitOn(rights.objectRights(p.security), rightBit)) {
            q.refused << p.name;
            continue;
        }
        const QString path = depot.GetDocumentFromServer(p.documentId, tempDir);
        HandOutFile file = HandOutFile::plain(path);
        // Marks are burnt in only when the fetched path is an existing file.
        if (annotations && QFileInfo(path).isFile()) {
            QString error;
            const std::optional<HandOutFile> copy = annotations->handOutCopy(p.documentId, path, &error);
            if (!copy) {
                q.refused << p.name + QStringLiteral(" (") + error + u')';
                continue;
            }
            file = *copy;
        }
        q.files << file;
        q.pages << p;
        audit.AppendAuditRecord(audit::QueueingDocument, p.name, p.pageId, file.path);
    }
    return q;
}

QStringList ProcessQueue::paths() const {
    QStringList out;
    for (const HandOutFile& f : files)
        out << f.path;
    return out;
}

QStringList handOutFiles(const QVector<HandOutFile>& files, const QString& processDir) {
    // Only files are removed from the directory first, so numbering mostly guards against
    // collisions among this batch's own copies.
    CleanDir(processDir);
    QStringList written;
    copyHandedOut(files, processDir, &written);
    // Empty entries mark failed copies; they are dropped so only written paths return.
    written.removeAll(QString());
    return written;
}

QString freePath(const QString& directory, const QString& name,
                 const std::function<bool(const QString& path)>& taken) {
    const auto isTaken = [&](const QString& path) { return taken ? taken(path) : QFileInfo::exists(path); };
    QString target = QDir(directory).filePath(paths::fitFileName(name));
    // Numbering starts at 2: with "report.pdf" taken the next try is "report (2).pdf", then
    // "report (3).pdf".
    for (int n = 2; isTaken(target); ++n) {
        // The number goes before the extension, in a name short enough to hold it.
        const QString number = QStringLiteral(" (%1)").arg(n);
        // The number's length is passed so that the shortened name still fits once the number is
        // inserted.
        const QFileInfo parts(paths::fitFileName(name, number.size()));
        // completeBaseName keeps all but the last suffix, so "a.tar.gz" becomes "a.tar (2).gz"; a
        // name with no suffix gets no dot.
        const QString suffix = parts.suffix().isEmpty() ? QString() : '.' + parts.suffix();
        target = QDir(directory).filePath(parts.completeBaseName() + number + suffix);
    }
    return target;
}

void copyHandedOut(const QVector<HandOutFile>& files, const QString& directory, QStringList* written) {
    for (const HandOutFile& f : files) {
        // The target is chosen per file after the previous copies exist, so two files with one
        // hand-out name land at different paths. A failed copy leaves its name free.
        const QString target = freePath(directory, f.handOutName);
        *written << (!f.path.isEmpty() && QFile::copy(f.path, target) ? target : QString());
    }
}

void cleanTemp(const QString& tempDir, TempCleanUp what, int keepDocument) {
    // The names the program gives its own files; whatever else lies in Temp is not ours to delete.
    static const QRegularExpression workDir(QStringLiteral("^D(\\d{12})$"));
    static const QRegularExpression archive(QStringLiteral("^D\\d{12}\\.ZIP$"));
    const QString gifConversion = QStringLiteral("ORVOTga.tga");
    const QString officePdf = QStringLiteral("OfficePdf");
    QDir dir(tempDir);
    // An empty path would make QDir refer to the current directory, so the function returns
    // instead.
    if (tempDir.isEmpty() || !dir.exists())
        return;
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString name = fi.fileName();
        const bool ours =
            archive.match(name).hasMatch() || (what != TempCleanUp::Archives && name == gifConversion);
        if (ours)
            dir.remove(name);
    }
    if (what == TempCleanUp::Archives)
        return;
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QRegularExpressionMatch m = workDir.match(fi.fileName());
        // With the default keepDocument of -1 no number matches, so every work directory goes;
        // keepDocument 42 keeps D000000000042.
        if (m.hasMatch() && m.captured(1).toInt() != keepDocument)
            QDir(fi.filePath()).removeRecursively();
    }
    // A conversion still running keeps its own directory; finished previews go.
    QDir pdfs(dir.filePath(officePdf));
    // Only *.pdf files directly in OfficePdf are removed; subdirectories stay.
    for (const QString& name : pdfs.entryList({QStringLiteral("*.pdf")}, QDir::Files))
        pdfs.remove(name);
}

void CleanDir(const QString& directory, const QString& mask) {
    QDir dir(directory);
    // Hidden and system files are included; subdirectories and their contents stay.
    for (const QString& name : dir.entryList({mask}, QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
}

} // namespace orvo
