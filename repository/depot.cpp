/*
 * Stores local files as depot documents and fetches them back, moving each document's bytes as a
 * zip archive through the Orv_ transfer calls and its rows through SQL on the doc_depot, history,
 * pages and folders tables. A store takes one counter value n: n is the depot ID and names the
 * working directory, and n + 1 is the ID of the document's first page. Images travel by depot ID
 * alone; other files travel as versions keyed by a signature from makeSignature, with a history
 * row per version. Pages share a depot row through REF_COUNT, and DeletePage removes that row and
 * its versions only when the count reaches zero.
 */
#include "depot.h"

#include "audit.h"
#include "db_engine.h"
#include "document_type.h"
#include "logon.h"
#include "orvblobs.h"
#include "password_coder.h"
#include "schema.h"
#include "workspace.h"
#include "zip_archive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcDepot, "orvo.depot")

namespace orvo {

namespace {

// Return codes 0 and 1 both count as success; any other value, such as 2 or -1, is a failure.
bool blobCallFailed(int rc) {
    return rc != 0 && rc != 1;
}

// Logs the text and, when the caller passed an error pointer, hands it back as well; a null
// pointer is allowed, and then only the log keeps the text.
void fail(QString* error, const QString& text) {
    qCWarning(lcDepot).noquote() << text;
    if (error)
        *error = text;
}

} // namespace

QString Depot::workDir(const QString& directory, int depotId) {
    // The name is D plus the depot ID padded with zeros to twelve digits, so 42 gives
    // D000000000042.
    return QDir(directory).filePath(QStringLiteral("D%1").arg(depotId, 12, 10, QChar('0')));
}

QString Depot::makeSignature(int depotId) {
    // The tick count separates two versions of one document made within the same second, as long
    // as the count has moved.
    return QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss") + '_' + QString::number(depotId) +
           '_' + QString::number(tickCount());
}

bool Depot::isImage(const QString& fileName) {
    // The type lists are read from the database on every call; when they cannot be read, the file
    // counts as not an image and takes the versioned path.
    const auto lists = readDocumentTypeLists(m_db);
    return lists && GetDocumentType(fileName, *lists) == DocumentType::Graphics;
}

int Depot::SendDocumentToServer(const QString& file, const QString& thumbnail, int folderId,
                                const QString& source, QString* error) {
    const QFileInfo info(file);
    if (!info.isFile()) {
        fail(error, file + ": the file does not exist");
        return 0;
    }
    int n = 0;
    try {
        // The counter value n is the depot ID and n + 1 is the page ID. For example, n = 40 gives
        // depot row 40 and page 41, and 41 is what a successful store returns.
        n = GetSafeID(m_db, "LastImage", 2);
    } catch (const CounterError& e) {
        fail(error, QString::fromStdString(e.what()));
        return 0;
    }
    const QString dir = workDir(m_workspace.temp, n);
    QDir().mkpath(dir);
    const QString archive = dir + '/' + info.completeBaseName() + ".ZIP";
    QString zipError;
    if (!zip::packFile(file, archive, &zipError)) {
        fail(error, zipError);
        return 0;
    }
    QByteArray thumbArchive;
    // The thumbnail is optional: when it is missing or cannot be packed or read, the document is
    // still stored, with a NULL THUMB.
    if (!thumbnail.isEmpty() && QFile::exists(thumbnail)) {
        const QString thumbZip = dir + '/' + QFileInfo(thumbnail).completeBaseName() + ".ZIP";
        QFile f(thumbZip);
        if (zip::packFile(thumbnail, thumbZip) && f.open(QIODevice::ReadOnly))
            thumbArchive = f.readAll();
    }

    const QString signature = makeSignature(n);
    const QByteArray nativeArchive = QFile::encodeName(archive);
    const bool image = isImage(info.fileName());
    bool ok = image ? !blobCallFailed(Orv_SendDocumentToServer(n, nativeArchive.constData()))
                    : !blobCallFailed(Orv_SendDocumentToServerHistory(n, signature.toUtf8().constData(),
                                                                      nativeArchive.constData()));
    // The rows that complete the document go in one transaction: one commit per document.
    QSqlDatabase connection = m_db.db();
    // The transaction opens only after the transfer succeeded, so a failed send never starts one.
    ok = ok && connection.transaction();
    QSqlQuery q = m_db.query();
    // Images skip both statements, so their doc_depot row must already exist: the UPDATE below
    // fails the store unless it changes exactly one row.
    ok = ok &&
         (image ||
          (execBound(q,
                     QStringLiteral("UPDATE %1 SET OrvDate = ?, OrvUser = ?, Subject = ? WHERE Signature = ?")
                         .arg(m_db.table("history")),
                     {QDateTime::currentDateTime(), m_user.name.left(64), source.left(255), signature}) &&
           execBound(q,
                     QStringLiteral("INSERT INTO %1 (DD_PAGEID, REF_COUNT) VALUES (?, 1)")
                         .arg(m_db.table("doc_depot")),
                     {n})));
    // The depot row keeps the dot and is cut to four characters, while the page row gets the bare
    // suffix: for report.docx, EXT is .doc and Ext is docx.
    const QString ext = info.suffix().isEmpty() ? QString() : '.' + info.suffix();
    ok = ok &&
         execBound(
             q,
             QStringLiteral(
                 "UPDATE %1 SET REF_COUNT = 1, SOURCE = ?, USER_ID = ?, DATE_TIME = ?, FILE_NAME = ?, "
                 "EXT = ?, THUMB = ? WHERE DD_PAGEID = ?")
                 .arg(m_db.table("doc_depot")),
             {source.left(64), m_user.name.left(64), QDateTime(QDate::currentDate(), QTime(0, 0)),
              info.fileName().left(64), ext.left(4),
              thumbArchive.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(thumbArchive),
              n}) &&
         q.numRowsAffected() == 1;
    // An aggregate SELECT without GROUP BY always yields one row. The page therefore inherits the
    // highest SECURITY of folder folderId, or an empty one when no such folder row exists.
    ok = ok &&
         execBound(q,
                   QStringLiteral(
                       "INSERT INTO %1 (PAGEID, FolderID, LinkPageID, OrvName, Ext, SECURITY, UserDate1, "
                       "Date1, Locked, NLinks, Linked, Imported, LinkFolderID, Deleted, Keywords, "
                       "LinkPath, Description, FolderName) "
                       "SELECT ?, ?, ?, ?, ?, COALESCE(MAX(SECURITY), ''), ?, ?, 0, 0, 0, 0, 0, 0, "
                       "'_', '_', '_', '_' FROM %2 WHERE ID = ?")
                       .arg(m_db.table("pages"), m_db.table("folders")),
                   {n + 1, folderId, n, info.fileName().left(64), info.suffix().left(4),
                    QDateTime(QDate::currentDate(), QTime(0, 0)), QDateTime::currentDateTime(), folderId});
    ok = ok && connection.commit();
    if (!ok) {
        // Nothing half-stored stays behind: no depot row without its page, no orphaned versions.
        connection.rollback();
        // removeDocument runs after the rollback, outside any transaction, on the page, depot and
        // history rows of n.
        removeDocument(n);
        fail(error, info.fileName() + ": the document could not be stored");
        return 0;
    }
    // The audit record is written only after the commit, so a failed store leaves none.
    m_audit.AppendAuditRecord(audit::SavingBlob, info.fileName(), n, file);
    return n + 1;
}

void Depot::removeDocument(int depotId) {
    QSqlQuery q = m_db.query();
    execBound(q, QStringLiteral("DELETE FROM %1 WHERE PAGEID = ?").arg(m_db.table("pages")), {depotId + 1});
    execBound(q, QStringLiteral("DELETE FROM %1 WHERE DD_PAGEID = ?").arg(m_db.table("doc_depot")),
              {depotId});
    DeleteHistoryDcoument(depotId);
}

QString Depot::GetDocumentFromServer(int depotId, const QString& directory, QString* error) {
    QSqlQuery q = m_db.query();
    if (!execBound(
            q, QStringLiteral("SELECT FILE_NAME FROM %1 WHERE DD_PAGEID = ?").arg(m_db.table("doc_depot")),
            {depotId}) ||
        !q.next())
        return {};
    const QString fileName = q.value(0).toString().trimmed();
    // Releasing the result set lets the same query object run the history lookup.
    q.finish();
    const QString dir = workDir(directory, depotId);
    QDir().mkpath(dir);
    const QString archive = dir + '/' + QFileInfo(fileName).completeBaseName() + ".ZIP";
    // A stale archive from an earlier fetch must never stand in for content that is not there.
    QFile::remove(archive);
    const QByteArray nativeArchive = QFile::encodeName(archive);
    // The newest version is the first history row by descending OrvDate. When there is no history
    // row, nothing is fetched and the empty listing below reports it. Transfer return codes are
    // not checked; the archive's content decides.
    if (isImage(fileName)) {
        Orv_GetFileFromServer(depotId, nativeArchive.constData());
    } else if (execBound(q,
                         QStringLiteral("SELECT Signature FROM %1 WHERE DOCID = ? ORDER BY OrvDate DESC")
                             .arg(m_db.table("history")),
                         {depotId}) &&
               q.next()) {
        Orv_GetFileFromServerHistory(q.value(0).toString().trimmed().toUtf8().constData(),
                                     nativeArchive.constData());
    }
    const QStringList entries = zip::listEntries(archive);
    if (entries.isEmpty()) {
        fail(error, fileName + ": no stored content");
        return {};
    }
    QString name = zip::bareEntryName(entries.last());
    // A name holding '?' is replaced by the stored FILE_NAME.
    if (name.contains('?'))
        name = fileName;
    const QString result = dir + '/' + name;
    // Because any older copy is removed first, a path in the written list proves that this
    // extraction produced it.
    QFile::remove(result);
    QString zipError;
    const QStringList written = zip::extractAll(archive, dir, &zipError);
    if (!written.contains(result)) {
        fail(error, zipError.isEmpty() ? result + ": not extracted" : zipError);
        return {};
    }
    return result;
}

bool Depot::DeletePage(int pageId, int depotId, const QString& caption) {
    QSqlQuery q = m_db.query();
    // Only the workstation whose delete removed the row takes the reference away, so a page
    // deleted twice at once never costs its document a second reference.
    if (!execBound(q, QStringLiteral("DELETE FROM %1 WHERE PAGEID = ?").arg(m_db.table("pages")), {pageId}) ||
        q.numRowsAffected() != 1)
        return false;
    // The page row is already gone here, so the audit record is written even when the reference
    // steps below change nothing.
    m_audit.AppendAuditRecord(audit::DeleteDocument, caption, pageId);
    // Versions go only when the conditional DELETE actually removed the depot row.
    if (AdjustRefCount(depotId, -1) <= 0 && DeleteDocDepotDcoument(depotId))
        DeleteHistoryDcoument(depotId);
    return true;
}

int Depot::AdjustRefCount(int depotId, int delta) {
    QSqlQuery q = m_db.query();
    // A failed statement or a missing row reports 1, which keeps DeletePage from deleting anything
    // further.
    if (!execBound(
            q,
            QStringLiteral("UPDATE %1 SET REF_COUNT = REF_COUNT + ? WHERE DD_PAGEID = ? RETURNING REF_COUNT")
                .arg(m_db.table("doc_depot")),
            {delta, depotId}) ||
        !q.next())
        return 1;
    return q.value(0).toInt();
}

bool Depot::DeleteDocDepotDcoument(int depotId) {
    QSqlQuery q = m_db.query();
    // The REF_COUNT condition is checked inside the DELETE itself, so a reference added after the
    // count was read keeps the row.
    return execBound(q,
                     QStringLiteral("DELETE FROM %1 WHERE DD_PAGEID = ? AND REF_COUNT <= 0")
                         .arg(m_db.table("doc_depot")),
                     {depotId}) &&
           q.numRowsAffected() == 1;
}

void Depot::DeleteHistoryDcoument(int depotId) {
    QSqlQuery q = m_db.query();
    execBound(q, QStringLiteral("DELETE FROM %1 WHERE DOCID = ?").arg(m_db.table("history")), {depotId});
}

QString Depot::UnzipThumbnail(const QString& archive, const QString& directory) {
    const QStringList entries = zip::listEntries(archive);
    if (entries.isEmpty())
        return {};
    // The thumbnail is taken to be the archive's last entry, and its path is returned only when
    // the extraction reports writing that exact file.
    const QString path = QDir(directory).filePath(zip::bareEntryName(entries.last()));
    return zip::extractAll(archive, directory).contains(path) ? path : QString();
}

} // namespace orvo
