#include "depot.h"

#include "annotation_format.h"
#include "audit.h"
#include "content_queue.h"
#include "db_engine.h"
#include "document_references.h"
#include "kill_point.h"
#include "logon.h"
#include "orvblobs.h"
#include "page_edits.h"
#include "password_coder.h"
#include "properties.h"
#include "schema.h"
#include "store_mark.h"
#include "zip_archive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcDepot, "orvo.depot")

namespace orvo {

namespace {

// Codes of the transfer library: no such row, and this side's own failure to find the version.
constexpr int kNoData = 100;
constexpr int kLookupFailed = -1;

bool blobCallFailed(int rc) {
    return rc != 0 && rc != 1;
}

void fail(QString* error, const QString& text) {
    qCWarning(lcDepot).noquote() << text;
    if (error)
        *error = text;
}

} // namespace

QString Depot::workDir(const QString& directory, int depotId) {
    return QDir(directory).filePath(QStringLiteral("D%1").arg(depotId, 12, 10, QChar('0')));
}

QString Depot::archivePath(const QString& directory, int depotId) {
    // Beside the working directory, never in it: whatever the document is called (BUNDLE.ZIP
    // too), its extracted file cannot take the archive's place.
    return workDir(directory, depotId) + ".ZIP";
}

QString DocumentArchive::name() const {
    return storedName.isEmpty() ? QFileInfo(sourcePath).fileName() : storedName;
}

QString Depot::storedFileName(const QString& fileName) {
    if (fileName.size() <= kFileNameWidth)
        return fileName;
    // The extension decides the document's type, so the stem gives way, never the extension.
    const QString suffix = QFileInfo(fileName).suffix();
    const qsizetype keep = suffix.isEmpty() ? 0 : suffix.size() + 1;
    if (keep >= kFileNameWidth)
        return fileName.left(kFileNameWidth);
    return fileName.left(kFileNameWidth - keep) + fileName.right(keep);
}

QString Depot::makeSignature(int depotId) {
    return QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss") + '_' + QString::number(depotId) +
           '_' + QString::number(tickCount());
}

QString Depot::folderIsThere() const {
    // A message folder has no FOLDERS row: its thread's ROUTING rows stand for it.
    return QStringLiteral(
               "(EXISTS (SELECT 1 FROM %1 WHERE ID = ?) OR EXISTS (SELECT 1 FROM %2 WHERE FOLDERID = ?))")
        .arg(m_db.table("live_folders"), m_db.table("routing"));
}

bool Depot::folderExists(int folderId) {
    QSqlQuery q = m_db.query();
    return execBound(q, "SELECT 1 WHERE " + folderIsThere(), {folderId, folderId}) && q.next();
}

int Depot::newDocumentId(const QString& fileName, int folderId, QString* error) {
    if (!folderExists(folderId)) {
        fail(error, fileName + ": the folder no longer exists");
        return 0;
    }
    return takeDocumentId(error);
}

void Depot::reserveDocumentIds(int documents) {
    if (m_reservedNext < m_reservedEnd || documents < 2)
        return;
    try {
        m_reservedNext = GetSafeID(m_db, "LastImage", 2 * documents);
        m_reservedEnd = m_reservedNext + 2 * documents;
    } catch (const CounterError& e) {
        // The documents then take their IDs one by one, and report the failure themselves.
        qCWarning(lcDepot) << "no IDs reserved:" << e.what();
    }
}

void Depot::auditWithin(const AuditAction& action, const QString& name, int objectId, const QString& path) {
    m_audit.appendWithin(m_db, action, name, objectId, path);
}

int Depot::storeArchive(const DocumentArchive& doc, int folderId, const QString& source, QString* error,
                        const AuditAction* importAudit) {
    const int n = newDocumentId(doc.name(), folderId, error);
    if (n == 0) {
        QFile::remove(doc.archive);
        return 0;
    }
    return storeContent(n, doc, folderId, source, error, importAudit);
}

int Depot::storeContent(int n, DocumentArchive doc, int folderId, const QString& source, QString* error,
                        const AuditAction* importAudit) {
    const QString signature = makeSignature(n);
    if (!sendContent(n, doc, signature, m_workspace.root, error)) {
        discardDocument(n, doc);
        return 0;
    }
    return completeDocument(n, doc, signature, folderId, source, error, importAudit);
}

bool Depot::sendContent(int n, DocumentArchive& doc, const QString& signature, const QString& dataRoot,
                        QString* error) {
    // Marked before anything is sent: a kill before the rows are complete is then seen as one.
    QString markError;
    doc.mark = StoreMark::place(dataRoot, n, &markError);
    if (!doc.mark) {
        QFile::remove(doc.archive);
        fail(error,
             doc.name() + ": the document could not be stored: " + markError);
        return false;
    }
    const QByteArray nativeArchive = QFile::encodeName(doc.archive);
    const bool ok = doc.image ? !blobCallFailed(Orv_SendDocumentToServer(n, nativeArchive.constData()))
                              : !blobCallFailed(Orv_SendDocumentToServerHistory(
                                    n, signature.toUtf8().constData(), nativeArchive.constData()));
    QFile::remove(doc.archive);
    if (!ok)
        fail(error, doc.name() + ": the document could not be stored");
    return ok;
}

int Depot::takeDocumentId(QString* error) {
    if (m_reservedNext < m_reservedEnd) {
        const int n = m_reservedNext;
        m_reservedNext += 2;
        return n;
    }
    try {
        return GetSafeID(m_db, "LastImage", 2);
    } catch (const CounterError& e) {
        fail(error, QString::fromStdString(e.what()));
        return 0;
    }
}

std::optional<bool> Depot::isComplete(int depotId) {
    QSqlQuery q = m_db.query();
    if (!execBound(
            q,
            QStringLiteral("SELECT 1 FROM %1 WHERE PAGEID = ? AND LinkPageID = ?").arg(m_db.table("pages")),
            {depotId + 1, depotId}))
        return std::nullopt;
    return q.next();
}

void Depot::discardDocument(int depotId, const DocumentArchive& doc) {
    // Rows that could not be removed keep their mark, for the next start to take them away.
    if (removeDocument(depotId) && doc.mark)
        doc.mark->finish();
}

QList<int> Depot::removeInterruptedStores(DbEngine& db, const QString& dataRoot) {
    QList<int> removed;
    const QString pageless =
        QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 WHERE LinkPageID = ?)").arg(db.table("pages"));
    for (const auto& [depotId, mark] : StoreMark::abandoned(dataRoot)) {
        // A store that committed has its page, and then nothing goes. In one transaction: a
        // failure leaves the mark for the next start.
        DbTransaction transaction(db);
        if (!transaction.isOpen())
            continue;
        QSqlQuery q = db.query();
        bool ok = execBound(
            q,
            QStringLiteral("DELETE FROM %1 WHERE DD_PAGEID = ? AND ").arg(db.table("doc_depot")) + pageless,
            {depotId, depotId});
        int rows = ok ? q.numRowsAffected() : 0;
        ok = ok && execBound(q,
                             QStringLiteral("DELETE FROM %1 WHERE DOCID = ? AND NOT EXISTS (SELECT 1 FROM %2 "
                                            "WHERE DD_PAGEID = ?)")
                                 .arg(db.table("history"), db.table("doc_depot")),
                             {depotId, depotId});
        rows += ok ? q.numRowsAffected() : 0;
        if (!ok || !transaction.commit())
            continue;
        mark->finish();
        if (rows > 0) {
            qCWarning(lcDepot).noquote()
                << QStringLiteral(
                       "removed what the store of document %1 left: it was killed before completing")
                       .arg(depotId);
            removed << depotId;
        }
    }
    return removed;
}

int Depot::completeDocument(int n, const DocumentArchive& doc, const QString& signature, int folderId,
                            const QString& source, QString* error, const AuditAction* importAudit) {
    killPoint("store:content-sent");
    const QFileInfo info(doc.name());
    const QString folderGone = info.fileName() + ": the folder no longer exists";
    const bool image = doc.image;
    const QString name = storedFileName(info.fileName());
    const QVariant hash =
        doc.sha256.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(doc.sha256);
    // The rows that complete the document go in one transaction: one commit per document.
    DbTransaction transaction(m_db);
    bool ok = transaction.isOpen();
    QSqlQuery q = m_db.query();
    ok = ok &&
         (image ||
          (execBound(
               q,
               QStringLiteral("UPDATE %1 SET OrvDate = ?, OrvUser = ?, Subject = ?, CONTENT_SHA256 = ? "
                              "WHERE Signature = ?")
                   .arg(m_db.table("history")),
               {QDateTime::currentDateTime(), m_user.name.left(64), source.left(255), hash, signature}) &&
           execBound(q,
                     QStringLiteral("INSERT INTO %1 (DD_PAGEID, REF_COUNT) VALUES (?, 1)")
                         .arg(m_db.table("doc_depot")),
                     {n})));
    const QString ext = info.suffix().isEmpty() ? QString() : '.' + info.suffix();
    const QByteArray& thumbArchive = doc.thumbArchive;
    ok = ok &&
         execBound(
             q,
             QStringLiteral(
                 "UPDATE %1 SET REF_COUNT = 1, SOURCE = ?, USER_ID = ?, DATE_TIME = ?, FILE_NAME = ?, "
                 "EXT = ?, THUMB = ?, CONTENT_SHA256 = ? WHERE DD_PAGEID = ?")
                 .arg(m_db.table("doc_depot")),
             {source.left(64), m_user.name.left(64), QDateTime(QDate::currentDate(), QTime(0, 0)), name,
              ext.left(4),
              thumbArchive.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(thumbArchive),
              hash, n}) &&
         q.numRowsAffected() == 1;
    // The folder may have been deleted on another workstation since the check above: the page
    // goes in only while its folder is there, or the document is not stored at all.
    const bool paged =
        ok &&
        execBound(q,
                  QStringLiteral(
                      "INSERT INTO %1 (PAGEID, FolderID, LinkPageID, OrvName, Ext, SECURITY, UserDate1, "
                      "Date1, Locked, NLinks, Linked, Imported, LinkFolderID, Deleted, Keywords, "
                      "LinkPath, Description, FolderName) "
                      "SELECT ?, ?, ?, ?, ?, COALESCE((SELECT SECURITY FROM %2 WHERE ID = ?), ''), ?, ?, "
                      "0, 0, 0, 0, 0, 0, ?, '_', '_', '_' WHERE %3")
                      .arg(m_db.table("pages"), m_db.table("live_folders"), folderIsThere()),
                  {n + 1, folderId, n, name, info.suffix().left(4), folderId,
                   QDateTime(QDate::currentDate(), QTime(0, 0)), QDateTime::currentDateTime(),
                   doc.keywords.isEmpty() ? QStringLiteral("_") : doc.keywords.left(kPropsTextWidth),
                   folderId, folderId});
    const bool folderThere = paged && q.numRowsAffected() == 1;
    // An image starts with its first, empty annotation set, in the same commit; it is not audited.
    ok = folderThere &&
         (!image ||
          execBound(
              q,
              QStringLiteral("INSERT INTO %1 (Signature, DOCID, TYPE_, OrvUser, OrvDate, Document) "
                             "VALUES (?, ?, 'SAF', ?, ?, ?)")
                  .arg(m_db.table("history")),
              {signature, n, m_user.name.left(64), QDateTime::currentDateTime(), annotations::write({})}));
    // Its text is read in the background; queued in this commit, no stored document is missed.
    ok = ok && content_queue::enqueue(m_db, n);
    if (ok) {
        // With the rows, so that one commit per document makes it stored and audited.
        auditWithin(audit::SavingBlob, info.fileName(), n, doc.sourcePath);
        if (importAudit)
            auditWithin(*importAudit, info.fileName(), 0, doc.sourcePath);
    }
    ok = ok && transaction.commit();
    if (!ok) {
        // Nothing half-stored stays behind: no depot row without its page, no orphaned versions.
        transaction.rollback();
        discardDocument(n, doc);
        fail(error,
             paged && !folderThere ? folderGone : info.fileName() + ": the document could not be stored");
        return 0;
    }
    if (doc.mark)
        doc.mark->finish();
    return n + 1;
}

StoredContent Depot::storedContent(const RightsMap& rights, const FolderTree& shownFolders,
                                   const QString& sha256) {
    return findStoredContent(m_db, rights, shownFolders, sha256);
}

int Depot::storeAsPageOf(int depotId, const DocumentArchive& doc, int folderId, QString* error,
                         const AuditAction* importAudit) {
    const QFileInfo info(doc.name());
    const QString notStored = info.fileName() + ": the document could not be stored";
    if (!folderExists(folderId)) {
        fail(error, info.fileName() + ": the folder no longer exists");
        return 0;
    }
    // Any page of the document is the source: only its document and extension are taken over.
    QSqlQuery q = m_db.query();
    if (!execBound(q,
                   QStringLiteral("SELECT MIN(PAGEID) FROM %1 WHERE LinkPageID = ?").arg(m_db.table("pages")),
                   {depotId}) ||
        !q.next() || q.value(0).isNull()) {
        fail(error, notStored);
        return 0;
    }
    const PageRef source{q.value(0).toInt(), depotId, {}, {}, {}};
    NewPageColumns columns;
    columns.name = storedFileName(info.fileName());
    columns.description = QStringLiteral("_");
    columns.keywords = doc.keywords.isEmpty() ? QStringLiteral("_") : doc.keywords.left(kPropsTextWidth);
    columns.userDate = QDate::currentDate();
    if (!execBound(q, QStringLiteral("SELECT SECURITY FROM %1 WHERE ID = ?").arg(m_db.table("live_folders")),
                   {folderId})) {
        fail(error, notStored);
        return 0;
    }
    columns.security = q.next() ? q.value(0).toString() : QString();
    q.finish();
    int pageId = 0;
    try {
        pageId = GetSafeID(m_db, "LastImage", 1);
    } catch (const CounterError& e) {
        fail(error, QString::fromStdString(e.what()));
        return 0;
    }
    DbTransaction transaction(m_db);
    bool ok = transaction.isOpen() && addDocumentPage(m_db, source, folderId, pageId, columns);
    if (ok && importAudit)
        auditWithin(*importAudit, info.fileName(), 0, doc.sourcePath);
    if (!(ok && transaction.commit())) {
        transaction.rollback();
        fail(error, notStored);
        return 0;
    }
    return pageId;
}

bool Depot::removeDocument(int depotId) {
    QSqlQuery q = m_db.query();
    const bool page = execBound(q, QStringLiteral("DELETE FROM %1 WHERE PAGEID = ?").arg(m_db.table("pages")),
                                {depotId + 1});
    const bool row = execBound(
        q, QStringLiteral("DELETE FROM %1 WHERE DD_PAGEID = ?").arg(m_db.table("doc_depot")), {depotId});
    return page && row && DeleteHistoryDcoument(depotId);
}

std::optional<DocumentFetch> Depot::prepareFetch(int depotId, const QString& directory, QString* error,
                                                 const QString& signature) {
    // Where the content is decides how it is fetched, not what the name would classify as
    // today: the type lists may have changed since the document was stored.
    QSqlQuery q = m_db.query();
    if (!execBound(
            q,
            QStringLiteral("SELECT FILE_NAME, COALESCE(CONTENT_SIZE, length(DOCUMENT), 0) FROM %1 WHERE DD_PAGEID = ?")
                .arg(m_db.table("doc_depot")),
            {depotId})) {
        fail(error, QStringLiteral("document %1: the database could not be read").arg(depotId));
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    DocumentFetch fetch;
    fetch.depotId = depotId;
    fetch.directory = directory;
    fetch.fileName = q.value(0).toString().trimmed();
    fetch.size = q.value(1).toLongLong();
    fetch.inDepot = fetch.size > 0; // an image: its one file, whichever version is asked for
    q.finish();
    if (fetch.inDepot)
        return fetch;
    fetch.size = 0;
    if (!signature.isEmpty()) {
        fetch.version = signature.toUtf8();
        return fetch;
    }
    // The current version is the latest dated one; a version still being stored has no date yet.
    if (!execBound(q,
                   QStringLiteral(
                       "SELECT Signature, COALESCE(CONTENT_SIZE, length(Document), 0) FROM %1 "
                       "WHERE DOCID = ? "
                       "ORDER BY CASE WHEN OrvDate IS NULL THEN 1 ELSE 0 END, OrvDate DESC, Signature DESC")
                       .arg(m_db.table("history")),
                   {depotId})) {
        fail(error, QStringLiteral("%1: the stored content could not be fetched (transfer error %2)")
                        .arg(fetch.fileName)
                        .arg(kLookupFailed));
        return std::nullopt;
    }
    if (q.next()) { // none: nothing to fetch, which the fetch reports as no content
        fetch.version = q.value(0).toString().trimmed().toUtf8();
        fetch.size = q.value(1).toLongLong();
    }
    return fetch;
}

QString DocumentFetch::run(QString* error) const {
    const QString dir = Depot::workDir(directory, depotId);
    QDir().mkpath(dir);
    const QString archive = Depot::archivePath(directory, depotId);
    // A stale archive from an earlier fetch must never stand in for content that is not there.
    QFile::remove(archive);
    const QByteArray target = QFile::encodeName(archive);
    int rc = kNoData;
    if (inDepot)
        rc = Orv_GetFileFromServer(depotId, target.constData());
    else if (!version.isEmpty())
        rc = Orv_GetFileFromServerHistory(version.constData(), target.constData());
    if (blobCallFailed(rc) && rc != kNoData) {
        QFile::remove(archive);
        fail(error, QStringLiteral("%1: the stored content could not be fetched (transfer error %2)")
                        .arg(fileName)
                        .arg(rc));
        return {};
    }
    const QStringList entries = zip::listEntries(archive);
    if (entries.isEmpty()) {
        QFile::remove(archive);
        fail(error, fileName + ": no stored content");
        return {};
    }
    QString name = zip::bareEntryName(entries.last());
    if (name.contains('?'))
        name = fileName;
    const QString result = dir + '/' + name;
    QFile::remove(result);
    QString zipError;
    const QStringList written = zip::extractAll(archive, dir, &zipError);
    QFile::remove(archive);
    if (!written.contains(result)) {
        fail(error, zipError.isEmpty() ? result + ": not extracted" : zipError);
        return {};
    }
    return result;
}

QString Depot::GetDocumentFromServer(int depotId, const QString& directory, QString* error,
                                     const QString& signature) {
    const std::optional<DocumentFetch> fetch = prepareFetch(depotId, directory, error, signature);
    return fetch ? fetch->run(error) : QString();
}

bool Depot::DeletePage(int pageId, int depotId, const QString& caption) {
    // One transaction: a crash anywhere inside leaves the page, its reference and its document
    // as they were, never a count that no page will take away again.
    DbTransaction transaction(m_db);
    if (!transaction.isOpen())
        return false;
    QSqlQuery q = m_db.query();
    // Only the workstation whose delete removed the row takes the reference away, so a page
    // deleted twice at once never costs its document a second reference.
    bool ok =
        execBound(q, QStringLiteral("DELETE FROM %1 WHERE PAGEID = ?").arg(m_db.table("pages")), {pageId}) &&
        q.numRowsAffected() == 1;
    killPoint("delete-page:page-deleted");
    ok = ok && releaseDocumentReference(m_db, depotId);
    // The record goes with the deletion, so no kill can separate them.
    if (ok)
        auditWithin(audit::DeleteDocument, caption, pageId, QString());
    if (!ok || !transaction.commit())
        return false;
    killPoint("delete-page:committed");
    return true;
}

bool Depot::DeleteHistoryDcoument(int depotId) {
    QSqlQuery q = m_db.query();
    return execBound(q, QStringLiteral("DELETE FROM %1 WHERE DOCID = ?").arg(m_db.table("history")),
                     {depotId});
}

QString Depot::UnzipThumbnail(const QString& archive, const QString& directory) {
    const QStringList entries = zip::listEntries(archive);
    if (entries.isEmpty())
        return {};
    const QString path = QDir(directory).filePath(zip::bareEntryName(entries.last()));
    return zip::extractAll(archive, directory).contains(path) ? path : QString();
}

} // namespace orvo
