/*
 * Keeps annotation sets in the history table and hands images out with their marks burnt in. load
 * picks the newest dated row of type kType for a depot ID and passes its signature to loadSet,
 * which fetches the annotation file through a short-lived Temp file and parses it. save writes the
 * set to a file, sends it, and only then types and dates the row, in one transaction with the
 * content queue. handOutPicture and handOutCopy both call load first and draw through
 * pictureWithMarks, so a page that cannot carry its marks is never returned.
 */
#include "annotation_store.h"

#include "annotation_format.h"
#include "annotation_painter.h"
#include "audit.h"
#include "config_paths.h"
#include "content_queue.h"
#include "db_engine.h"
#include "depot.h"
#include "imaging.h"
#include "orvblobs.h"
#include "password_coder.h"
#include "tiff_pages.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

namespace orvo {

namespace {

// Sets *error only when the caller passed one, and always returns false, so a failure can be
// reported and returned in one statement.
bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// Return codes 0 and 1 both count as success; any other value, for example -1 or 2, is a failed
// transfer.
bool transferFailed(int rc) {
    return rc != 0 && rc != 1;
}

// Every picture mark can be drawn: one that cannot would leave the image without it.
bool marksDrawable(const QList<AnnotationMark>& marks, QString* error) {
    for (const AnnotationMark& m : marks) {
        // Only picture marks that carry data are checked; every other mark type is left to burnIn.
        if (m.type != AnnotationMark::Type::Picture || m.picture.isEmpty())
            continue;
        QBuffer buffer;
        buffer.setData(m.picture);
        buffer.open(QIODevice::ReadOnly);
        // Each picture is decoded as PNG from memory; a null image means the bytes cannot be read,
        // and the reader's error goes into the message.
        QImageReader reader(&buffer, "PNG");
        if (reader.read().isNull())
            return fail(error, QObject::tr("a picture mark cannot be drawn (%1)").arg(reader.errorString()));
    }
    return true;
}

// The marks are checked before the page is loaded, so a picture that cannot be drawn fails without
// reading the image.
std::optional<QImage> pictureWithMarks(const QString& image, int page, const QList<AnnotationMark>& marks,
                                       QString* error) {
    if (!marksDrawable(marks, error))
        return std::nullopt;
    QString reason;
    const QImage picture = imaging::loadImage(image, page, &reason);
    if (picture.isNull()) {
        fail(error, reason);
        return std::nullopt;
    }
    // With no marks the page is returned exactly as loaded, without going through burnIn.
    if (marks.isEmpty())
        return picture;
    const QImage burnt = annotations::burnIn(picture, marks);
    // burnIn reports failure by returning a null image.
    if (burnt.isNull()) {
        fail(error, QObject::tr("the annotations cannot be drawn into the image"));
        return std::nullopt;
    }
    return burnt;
}

} // namespace

// Undated rows are skipped because a save dates its row only when it completes; ties on OrvDate go
// to the larger signature, so the choice among saves in the same second is fixed.
bool AnnotationStore::load(int depotId, QList<AnnotationMark>* marks, QString* error) {
    QSqlQuery q = m_db.query();
    if (!execBound(
            q,
            QStringLiteral("SELECT Signature FROM %1 WHERE DOCID = ? AND TYPE_ = ? AND OrvDate IS NOT NULL "
                           "ORDER BY OrvDate DESC, Signature DESC")
                .arg(m_db.table("history")),
            {depotId, QString::fromLatin1(kType)}))
        return fail(error, QObject::tr("the annotations could not be looked up"));
    // No dated row means no set was ever saved: the list is emptied and the call succeeds.
    if (!q.next()) {
        marks->clear();
        return true;
    }
    const QString signature = q.value(0).toString().trimmed();
    // Releases the result set before loadSet starts the fetch.
    q.finish();
    return loadSet(signature, marks, error);
}

bool AnnotationStore::loadSet(const QString& signature, QList<AnnotationMark>* marks, QString* error) {
    // The file lives only for the transfer, in the Temp directory.
    const QString file = QDir(m_workspace.temp).filePath(QStringLiteral("SAF_%1.SAF").arg(tickCount()));
    // Removes any leftover file of the same name, so stale content is not read if the transfer
    // writes nothing.
    QFile::remove(file);
    const int rc =
        Orv_GetFileFromServerHistory(signature.toUtf8().constData(), QFile::encodeName(file).constData());
    // The file is read and deleted before the return code is checked, so it is removed on failure
    // too.
    QFile f(file);
    const QByteArray data = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    f.close();
    QFile::remove(file);
    if (transferFailed(rc))
        return fail(error, QObject::tr("the annotations could not be fetched (transfer error %1)").arg(rc));
    QString reason;
    if (!annotations::read(data, marks, &reason))
        return fail(error, QObject::tr("the stored annotations cannot be read: %1").arg(reason));
    return true;
}

bool AnnotationStore::save(int depotId, const QList<AnnotationMark>& marks, const QString& documentName,
                           bool audited, QString* error) {
    // mkpath's result is not checked; a missing directory shows up as a failure to open the file
    // below.
    const QString dir = Depot::workDir(m_workspace.temp, depotId);
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/SAF_%1.SAF").arg(depotId);
    {
        // QSaveFile writes to a temporary file and renames it only on commit, so a failed write
        // leaves no partial annotation file.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(annotations::write(marks)) < 0 || !out.commit())
            return fail(error,
                        QObject::tr("the annotation file could not be written: %1").arg(out.errorString()));
    }
    // The signature names the history row the send is expected to leave; the UPDATE below finds
    // that row by it.
    const QString signature = Depot::makeSignature(depotId);
    const int rc = Orv_SendDocumentToServerHistory(depotId, signature.toUtf8().constData(),
                                                   QFile::encodeName(file).constData());
    // The local file is deleted whatever the send returned.
    QFile::remove(file);
    QSqlQuery q = m_db.query();
    // Until it has its type and date the row is no set at all: a failed completion leaves nothing
    // that would be loaded. The set becomes the current one together with the image's text queued
    // to be read again, so the index never lags behind what the marks black out; words under a
    // redaction leave the index at once, before the text is read anew.
    DbTransaction transaction(m_db);
    // The conditions short-circuit, so the first false skips the rest. The UPDATE must touch
    // exactly one row, so a missing or duplicated signature counts as failure. forgetText runs
    // only when redactedAreas finds at least one area.
    const bool completed =
        !transferFailed(rc) && transaction.isOpen() &&
        execBound(
            q,
            QStringLiteral("UPDATE %1 SET TYPE_ = ?, OrvDate = ?, OrvUser = ? WHERE Signature = ?")
                .arg(m_db.table("history")),
            {QString::fromLatin1(kType), QDateTime::currentDateTime(), m_user.name.left(64), signature}) &&
        q.numRowsAffected() == 1 && content_queue::enqueue(m_db, depotId) &&
        (redactedAreas(marks).isEmpty() || content_queue::forgetText(m_db, depotId)) && transaction.commit();
    // After the rollback the row is deleted outside the transaction, so a sent but uncompleted set
    // does not linger as an undated row.
    if (!completed) {
        transaction.rollback();
        execBound(q, QStringLiteral("DELETE FROM %1 WHERE Signature = ?").arg(m_db.table("history")),
                  {signature});
        return fail(error, QObject::tr("the annotations could not be saved"));
    }
    // The audit record is written only after the commit, and only when the caller asks for it.
    if (audited)
        m_audit.AppendAuditRecord(audit::AddAnnotation, documentName, depotId);
    return true;
}

// A failed load returns at once with load's reason; an image with no marks still goes through
// pictureWithMarks and comes back plain.
std::optional<QImage> AnnotationStore::handOutPicture(int depotId, const QString& image, int page,
                                                      QString* error) {
    QList<AnnotationMark> marks;
    if (!load(depotId, &marks, error))
        return std::nullopt;
    return pictureWithMarks(image, page, marks, error);
}

std::optional<HandOutFile> AnnotationStore::handOutCopy(int depotId, const QString& image, QString* error) {
    QList<AnnotationMark> marks;
    if (!load(depotId, &marks, error))
        return std::nullopt;
    // Without marks the original image is handed out as it is, and no copy is written.
    if (marks.isEmpty())
        return HandOutFile::plain(image);
    const QFileInfo info(image);
    // The copy lies beside the image, its name set apart by a prefix, which must not push a long
    // name past the file system's limit.
    const QString prefix = QStringLiteral("~__~");
    // The reserve passed is prefix.size() + 7, which is 11 for the four-character prefix, so the
    // prefixed name still fits.
    const QString name =
        paths::fitFileName(info.completeBaseName() + QStringLiteral(".TIF"), prefix.size() + 7);
    const QString copy = info.absolutePath() + u'/' + prefix + name;
    // Every page leaves, each with the marks the viewer draws over it.
    const int pages = qMax(1, imaging::imageInfo(image).pages);
    imaging::TiffPagesWriter writer;
    // Shared exit for writer failures: it records the writer's error, discards the partial TIFF
    // and yields nothing.
    const auto notWritten = [&] {
        fail(error,
             QObject::tr("the copy with the annotations could not be written: %1").arg(writer.errorString()));
        writer.discard();
        return std::nullopt;
    };
    if (!writer.open(copy))
        return notWritten();
    for (int page = 0; page < pages; ++page) {
        const std::optional<QImage> picture = pictureWithMarks(image, page, marks, error);
        // pictureWithMarks has already set the reason; only the partial copy is discarded here.
        if (!picture) {
            writer.discard();
            return std::nullopt;
        }
        if (!writer.append(*picture))
            return notWritten();
    }
    if (!writer.close())
        return notWritten();
    // Returns the copy's path together with the unprefixed name it leaves under.
    return HandOutFile{copy, name};
}

} // namespace orvo
