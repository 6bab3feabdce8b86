#include "check_out.h"

#include "audit.h"
#include "db_engine.h"
#include "document_type.h"
#include "hold_marks.h"
#include "message_catalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvo {

namespace {

// A copy made beside its final name, so that a refused document leaves the folder as it was.
QString pendingName(const QString& target) {
    const QFileInfo info(target);
    return info.dir().filePath(QStringLiteral(".~%1.orvo-part").arg(info.fileName()));
}

bool replaceWith(const QString& pending, const QString& target) {
    QFile::remove(target);
    return QFile::rename(pending, target);
}

QString notCopied(const QString& folder) {
    return QObject::tr("could not be copied into %1").arg(folder);
}

} // namespace

QVector<CheckoutReportRow> CheckOut(const ProcessQueue& queue, const QString& folder, bool routed,
                                    DbEngine& db, HoldMarks& marks, AuditTrail& audit) {
    QVector<CheckoutReportRow> report;
    // The hold records the folder whole, or check-in would look for the working copy elsewhere.
    if (folder.size() > HoldMarks::kLocationWidth) {
        for (const PageRef& page : queue.pages)
            report.append({page.name, QObject::tr("the folder's path is too long to be recorded")});
        return report;
    }
    const std::optional<DocumentTypeLists> lists = readDocumentTypeLists(db);
    for (qsizetype i = 0; i < queue.files.size() && i < queue.pages.size(); ++i) {
        const QString& source = queue.files[i].path;
        const PageRef& page = queue.pages[i];
        if (source.isEmpty() || !QFileInfo(source).isFile()) {
            report.append({page.name, QObject::tr("the document could not be fetched")});
            continue;
        }
        bool readOk = true;
        const std::optional<DepotHold> row = marks.read(page.documentId, &readOk);
        if (!readOk) {
            report.append({page.name, QObject::tr("the database could not be read")});
            continue;
        }
        // The working copy carries the depot's file name: that is where check-in looks for it.
        const QString fileName = row && !row->fileName.isEmpty() ? row->fileName : queue.files[i].handOutName;
        const QString target = QDir(folder).filePath(fileName);
        const QString pending = pendingName(target);
        QFile::remove(pending);
        if (!QFile::copy(source, pending)) {
            report.append({fileName, notCopied(folder)});
            continue;
        }
        audit.AppendAuditRecord(audit::CheckoutDocument, page.name, page.pageId, target);
        if (!row) {
            // A document without its depot row cannot be held; its copy is still handed out.
            if (!replaceWith(pending, target))
                report.append({fileName, notCopied(folder)});
            continue;
        }
        const bool image = lists && GetDocumentType(fileName, *lists) == DocumentType::Graphics;
        if (image) {
            QFile::remove(pending);
            report.append({fileName, GetResString(36)});
            continue;
        }
        if (!marks.take(page.documentId, folder)) {
            QFile::remove(pending);
            const std::optional<DepotHold> now = marks.read(page.documentId);
            const QString holder = now ? now->holder : QString();
            report.append({fileName, holder.isEmpty() ? QObject::tr("the document could not be marked")
                                                      : GetResString(37) + holder});
            continue;
        }
        if (!replaceWith(pending, target)) {
            // Without its working copy the hold would be one nobody can check in.
            qCWarning(lcRevisions).noquote() << target << "could not be written; the hold is given back";
            QFile::remove(pending);
            marks.release(page.documentId);
            report.append({fileName, notCopied(folder)});
            continue;
        }
        audit.AppendAuditRecord(routed ? audit::CheckoutRoutedDocumentDetails
                                       : audit::CheckoutDocumentDetails,
                                page.name, page.documentId, folder);
    }
    return report;
}

} // namespace orvo
