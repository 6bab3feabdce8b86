#include "check_in.h"

#include "content_hash.h"
#include "content_queue.h"
#include "db_engine.h"
#include "depot.h"
#include "hold_marks.h"
#include "import_preparation.h"
#include "orvblobs.h"
#include "zip_archive.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace orvo {

namespace {

CheckInResult fail(QString* error, CheckInResult result, const QString& text) {
    qCWarning(lcRevisions).noquote() << text;
    if (error)
        *error = text;
    return result;
}

bool transferFailed(int rc) {
    return rc != 0 && rc != 1;
}

} // namespace

CheckInResult UpdateDocumentRevision(DbEngine& db, HoldMarks& marks, const QString& tempDir, int depotId,
                                     const QString& note, QString* error) {
    const QString copy = marks.workingCopy(depotId);
    if (copy.isEmpty())
        return fail(error, CheckInResult::NotHeld,
                    QObject::tr("document %1 is not checked out by you").arg(depotId));
    // A vanished working copy must never become an empty version over the document's content.
    if (!QFileInfo(copy).isFile())
        return fail(error, CheckInResult::WorkingCopyMissing,
                    QObject::tr("%1: the working copy is not there; nothing was checked in").arg(copy));
    QString hashError;
    const QString hash = fileSha256(copy, &hashError);
    if (hash.isEmpty())
        return fail(error, CheckInResult::Failed, hashError);
    const QString archive = Depot::archivePath(tempDir, depotId);
    QString zipError;
    if (!zip::packFile(copy, archive, &zipError, packingMethod(copy))) {
        QFile::remove(archive);
        return fail(error, CheckInResult::Failed, zipError);
    }
    const QString signature = Depot::makeSignature(depotId);
    const int rc = Orv_SendDocumentToServerHistory(depotId, signature.toUtf8().constData(),
                                                   QFile::encodeName(archive).constData());
    QFile::remove(archive);
    if (transferFailed(rc))
        return fail(error, CheckInResult::Failed,
                    QObject::tr("%1: the version could not be stored (transfer error %2)").arg(copy).arg(rc));

    // The version gets its date (which makes it the latest) in the same transaction that releases
    // the hold: either both happen or neither.
    DbTransaction transaction(db);
    QSqlQuery q = db.query();
    bool ok = transaction.isOpen();
    ok = ok &&
         execBound(q,
                   QStringLiteral("UPDATE %1 SET OrvUser = ?, OrvDate = ?, Subject = ?, CONTENT_SHA256 = ? "
                                  "WHERE Signature = ?")
                       .arg(db.table("history")),
                   {marks.user().left(64), QDateTime::currentDateTime(), note.left(255), hash, signature}) &&
         q.numRowsAffected() == 1;
    // The document is now known by the new version's content.
    ok =
        ok &&
        execBound(
            q,
            QStringLiteral("UPDATE %1 SET CONTENT_SHA256 = ? WHERE DD_PAGEID = ?").arg(db.table("doc_depot")),
            {hash, depotId});
    // The new version's text takes the old one's place once the background reader gets to it.
    ok = ok && content_queue::enqueue(db, depotId);
    ok = ok && marks.release(depotId) == copy;
    ok = ok && transaction.commit();
    if (!ok) {
        // Undone first: the version's row is taken away outside the transaction.
        transaction.rollback();
        execBound(q, QStringLiteral("DELETE FROM %1 WHERE Signature = ?").arg(db.table("history")),
                  {signature});
        return fail(error, CheckInResult::Failed,
                    QObject::tr("%1: the version could not be recorded").arg(copy));
    }
    QFile::remove(copy);
    return CheckInResult::Stored;
}

bool UndoCheckOut(HoldMarks& marks, int depotId) {
    const QString copy = marks.release(depotId);
    if (copy.isEmpty())
        return false;
    QFile::remove(copy);
    return true;
}

} // namespace orvo
