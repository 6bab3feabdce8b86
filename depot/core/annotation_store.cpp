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

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace orvo {

namespace {

bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

bool transferFailed(int rc) {
    return rc != 0 && rc != 1;
}

} // namespace

bool AnnotationStore::load(int depotId, QList<AnnotationMark>* marks, QString* error) {
    QSqlQuery q = m_db.query();
    if (!execBound(
            q,
            QStringLiteral("SELECT Signature FROM %1 WHERE DOCID = ? AND TYPE_ = ? AND OrvDate IS NOT NULL "
                           "ORDER BY OrvDate DESC, Signature DESC")
                .arg(m_db.table("history")),
            {depotId, QString::fromLatin1(kType)}))
        return fail(error, QObject::tr("the annotations could not be looked up"));
    if (!q.next()) {
        marks->clear();
        return true;
    }
    const QString signature = q.value(0).toString().trimmed();
    q.finish();
    return loadSet(signature, marks, error);
}

bool AnnotationStore::loadSet(const QString& signature, QList<AnnotationMark>* marks, QString* error) {
    // The file lives only for the transfer, in the Temp directory.
    const QString file = QDir(m_workspace.temp).filePath(QStringLiteral("SAF_%1.SAF").arg(tickCount()));
    QFile::remove(file);
    const int rc =
        Orv_GetFileFromServerHistory(signature.toUtf8().constData(), QFile::encodeName(file).constData());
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
    const QString dir = Depot::workDir(m_workspace.temp, depotId);
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/SAF_%1.SAF").arg(depotId);
    {
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(annotations::write(marks)) < 0 || !out.commit())
            return fail(error,
                        QObject::tr("the annotation file could not be written: %1").arg(out.errorString()));
    }
    const QString signature = Depot::makeSignature(depotId);
    const int rc = Orv_SendDocumentToServerHistory(depotId, signature.toUtf8().constData(),
                                                   QFile::encodeName(file).constData());
    QFile::remove(file);
    QSqlQuery q = m_db.query();
    // Until it has its type and date the row is no set at all: a failed completion leaves nothing
    // that would be loaded. The set becomes the current one together with the image's text queued
    // to be read again, so the index never lags behind what the marks black out; words under a
    // redaction leave the index at once, before the text is read anew.
    DbTransaction transaction(m_db);
    const bool completed =
        !transferFailed(rc) && transaction.isOpen() &&
        execBound(
            q,
            QStringLiteral("UPDATE %1 SET TYPE_ = ?, OrvDate = ?, OrvUser = ? WHERE Signature = ?")
                .arg(m_db.table("history")),
            {QString::fromLatin1(kType), QDateTime::currentDateTime(), m_user.name.left(64), signature}) &&
        q.numRowsAffected() == 1 && content_queue::enqueue(m_db, depotId) &&
        (redactedAreas(marks).isEmpty() || content_queue::forgetText(m_db, depotId)) && transaction.commit();
    if (!completed) {
        transaction.rollback();
        execBound(q, QStringLiteral("DELETE FROM %1 WHERE Signature = ?").arg(m_db.table("history")),
                  {signature});
        return fail(error, QObject::tr("the annotations could not be saved"));
    }
    if (audited)
        m_audit.AppendAuditRecord(audit::AddAnnotation, documentName, depotId);
    return true;
}

std::optional<HandOutFile> AnnotationStore::handOutCopy(int depotId, const QString& image, QString* error) {
    QList<AnnotationMark> marks;
    if (!load(depotId, &marks, error))
        return std::nullopt;
    if (marks.isEmpty())
        return HandOutFile::plain(image);
    QString reason;
    const QImage picture = imaging::loadImage(image, 0, &reason);
    if (picture.isNull()) {
        fail(error, reason);
        return std::nullopt;
    }
    const QFileInfo info(image);
    // The copy lies beside the image, its name set apart by a prefix, which with the saving file's
    // working suffix (".XXXXXX") must not push a long name past the file system's limit.
    const QString prefix = QStringLiteral("~__~");
    const QString name =
        paths::fitFileName(info.completeBaseName() + QStringLiteral(".TIF"), prefix.size() + 7);
    const QString copy = info.absolutePath() + u'/' + prefix + name;
    QSaveFile file(copy);
    QImageWriter writer(&file, "tiff");
    if (!file.open(QIODevice::WriteOnly) || !writer.write(annotations::burnIn(picture, marks)) ||
        !file.commit()) {
        fail(error,
             QObject::tr("the copy with the annotations could not be written: %1").arg(file.errorString()));
        return std::nullopt;
    }
    return HandOutFile{copy, name};
}

} // namespace orvo
