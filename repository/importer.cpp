#include "importer.h"

#include "audit.h"
#include "depot.h"
#include "document_type.h"
#include "imaging.h"
#include "workspace.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <cmath>

Q_LOGGING_CATEGORY(lcImport, "orvo.import")

namespace orvo {

QSize importThumbnailSize(int width, int height, int box) {
    auto round = [](double v) { return int(std::nearbyint(v)); };
    int w = width, h = height;
    if (width >= box || height >= box) {
        if (width > height) {
            w = box;
            h = round(double(box) * height / width);
        } else {
            h = box;
            w = round(double(box) * width / height);
        }
    }
    return {std::max(w, 3), std::max(h, 3)};
}

Importer::Importer(Depot& depot, AuditTrail& audit, const Workspace& workspace,
                   const DocumentTypeLists& types, int iconSize, QString source)
    : m_depot(depot), m_audit(audit), m_workspace(workspace), m_types(types),
      m_box(32 * std::clamp(iconSize, 1, 3)), m_source(std::move(source)) {}

QString Importer::makeThumbnail(const QString& path) {
    QString error;
    const imaging::ImageInfo info = imaging::imageInfo(path);
    QImage image = info.ok ? imaging::loadThumbnail(path, m_box, &error) : QImage();
    if (image.isNull()) {
        // A picture that cannot be read is still stored, only without a thumbnail.
        qCWarning(lcImport).noquote() << path << "gets no thumbnail:" << (info.ok ? error : info.error);
        return {};
    }
    const QSize size = importThumbnailSize(info.size.width(), info.size.height(), m_box);
    if (image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString thumb = m_workspace.temp + '/' + QFileInfo(path).completeBaseName() + "_t.BMP";
    QFile::remove(thumb);
    return imaging::saveBmp(image, thumb, &error) ? thumb : QString();
}

int Importer::importFile(const QString& path, int folderId, QString* error, bool* noThumbnail) {
    const QFileInfo info(path);
    int page = -1;
    if (info.isFile()) {
        const bool image = GetDocumentType(info.fileName(), m_types) == DocumentType::Graphics;
        const QString thumb = image ? makeThumbnail(path) : QString();
        if (noThumbnail)
            *noThumbnail = image && thumb.isEmpty();
        page = m_depot.SendDocumentToServer(path, thumb, folderId, m_source, error);
        if (!thumb.isEmpty())
            QFile::remove(thumb);
        if (page == 0)
            page = -1;
    } else if (error) {
        *error = path + ": the file does not exist";
    }
    // Only a stored document is an archived one; a failure is reported to the user, not audited.
    if (page > 0)
        m_audit.AppendAuditRecord(audit::ArchiveDocument, info.fileName(), 0, path);
    return page;
}

} // namespace orvo
