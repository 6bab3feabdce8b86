#include "content_reader.h"

#include "content_index.h"
#include "content_queue.h"
#include "db_engine.h"
#include "document_type.h"
#include "thumbnail.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcContent, "orvo.content")

namespace orvo {

namespace {

// Annotation files pass through the reader's own directory, apart from the window's.
Workspace annotationWorkspace(const QString& workDir) {
    Workspace ws = Workspace::at(workDir);
    ws.temp = workDir;
    return ws;
}

} // namespace

ContentReader::ContentReader(DbEngine& db, const QString& workDir, const QString& worker)
    : m_db(db), m_workDir(workDir), m_worker(worker), m_depot(db, m_audit, m_user, Workspace::at(workDir)),
      m_annotations(db, m_audit, m_user, annotationWorkspace(workDir)),
      m_extractor(QDir(workDir).filePath(QStringLiteral("extract"))) {}

ContentReader::Outcome ContentReader::fail(int docId, const QString& token, const QString& reason,
                                           QString* error) {
    qCWarning(lcContent).noquote() << "document" << docId << "has no text:" << reason;
    if (error)
        *error = reason;
    return content_queue::fail(m_db, {docId, token}, reason) ? Outcome::Failed : Outcome::Dropped;
}

ContentReader::Outcome ContentReader::failWithoutText(const content_queue::Claim& claim,
                                                      const QString& reason, QString* error) {
    qCWarning(lcContent).noquote() << "document" << claim.docId << "has no text:" << reason;
    if (error)
        *error = reason;
    DbTransaction transaction(m_db);
    if (transaction.isOpen() && content_queue::fail(m_db, claim, reason) &&
        replaceDocumentText(m_db, claim.docId, {}) && transaction.commit())
        return Outcome::Failed;
    transaction.rollback();
    return content_queue::fail(m_db, claim, reason) ? Outcome::Failed : Outcome::Dropped;
}

ContentReader::Outcome ContentReader::readNext(QString* error) {
    const std::optional<content_queue::Claim> claim = content_queue::claimNext(m_db, m_worker);
    m_lastDocument = claim ? claim->docId : 0;
    if (!claim)
        return Outcome::Idle;
    QString fetchError;
    const QString file = m_depot.GetDocumentFromServer(claim->docId, m_workDir, &fetchError);
    const QString docDir = Depot::workDir(m_workDir, claim->docId);
    if (file.isEmpty()) {
        QDir(docDir).removeRecursively();
        return fail(claim->docId, claim->token,
                    fetchError.isEmpty() ? QStringLiteral("the document has no stored content") : fetchError,
                    error);
    }
    const std::optional<DocumentTypeLists> lists = readDocumentTypeLists(m_db);
    const DocumentType type =
        lists ? GetDocumentType(QFileInfo(file).fileName(), *lists) : DocumentType::Unknown;
    // The marks as they stand now: a set saved from here on queues the document again, which
    // takes this claim away, so no text read beneath older marks is stored.
    QList<AnnotationMark> marks;
    QString marksError;
    if (type == DocumentType::Graphics && !m_annotations.load(claim->docId, &marks, &marksError)) {
        QDir(docDir).removeRecursively();
        return failWithoutText(*claim, marksError, error);
    }
    // A long scan keeps its claim page by page; one taken over or deleted meanwhile is left, and a
    // stop between two pages gives the document back.
    bool claimLost = false, stopped = false;
    m_extractor.setOcrProgress([&] {
        stopped = m_stopRequested && m_stopRequested();
        claimLost = !stopped && !content_queue::renew(m_db, *claim);
        return !stopped && !claimLost;
    });
    const ExtractedText text = m_extractor.extract(file, type, marks);
    QDir(docDir).removeRecursively();
    if (stopped) {
        content_queue::release(m_db, *claim);
        return Outcome::Stopped;
    }
    if (claimLost)
        return Outcome::Dropped;
    // The page list shows the first page instead of the type's icon, even of a document whose text
    // could not be read.
    QString thumbError;
    if (!text.firstPage.isNull() && !storeMissingThumbnail(m_db, claim->docId, text.firstPage,
                                                           QFileInfo(file).completeBaseName(), &thumbError))
        qCWarning(lcContent).noquote() << "document" << claim->docId << "gets no thumbnail:" << thumbError;
    if (!text.ok())
        return redactedAreas(marks).isEmpty() ? fail(claim->docId, claim->token, text.error, error)
                                              : failWithoutText(*claim, text.error, error);

    DbTransaction transaction(m_db);
    if (!transaction.isOpen())
        return fail(claim->docId, claim->token, QStringLiteral("the text could not be stored"), error);
    if (!content_queue::markDone(m_db, *claim))
        return Outcome::Dropped;
    if (!replaceDocumentText(m_db, claim->docId, text.pages) || !transaction.commit()) {
        // The failure is recorded outside the transaction, or it would be undone with it.
        transaction.rollback();
        return fail(claim->docId, claim->token, QStringLiteral("the text could not be stored"), error);
    }
    qCInfo(lcContent).noquote() << "document" << claim->docId << "read:" << text.pages.size() << "pages,"
                                << text.ocrPages << "by OCR";
    return Outcome::Read;
}

} // namespace orvo
