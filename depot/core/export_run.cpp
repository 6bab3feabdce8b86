/*
 * Runs an export over a list of items. Each item goes to the searchable PDF writer when the
 * caption is kPdfCaption, and to the picture exporter otherwise. Each target comes from freePath,
 * which rejects paths already written in this run and, unless replacing, files that already exist.
 */
#include "export_run.h"

#include "picture_export.h"
#include "process_queue.h"

#include <QFileInfo>
#include <QSet>

namespace orvo {

ExportRunResult runExport(const QList<ExportItem>& items, const ExportRequest& request,
                          const std::atomic<bool>& cancel, const std::function<void(int percent)>& progress,
                          const std::function<void(int item, const QString& target)>& written) {
    ExportRunResult result;
    const bool pdf = request.caption == QLatin1String(kPdfCaption);
    QSet<QString> used;
    // Progress is the share of items done plus the fraction of the current one. With 4 items and
    // item 1 half through, 100 × 1.5 / 4 = 37.5, which rounds to 38.
    const auto report = [&](int item, double within) {
        if (progress && !items.isEmpty())
            progress(qBound(0, qRound(100.0 * (item + within) / items.size()), 100));
    };
    for (int i = 0; i < items.size(); ++i) {
        if (cancel) {
            result.cancelled = true;
            break;
        }
        report(i, 0);
        const ExportItem& item = items.at(i);
        const QString name = QFileInfo(pictureExport::exportedFileName(
                                           request.directory, item.file.handOutName, request.caption))
                                 .fileName();
        const QString target = freePath(request.directory, name, [&](const QString& path) {
            return used.contains(path) || (!request.replaceExisting && QFileInfo::exists(path));
        });
        QString error;
        const bool ok =
            pdf ? imaging::writeDocumentPdf(
                      item.file.path, target, request.pdf, &cancel,
                      [&](int done, int total) { report(i, total > 0 ? double(done) / total : 0); }, &error)
                : pictureExport::exportPicture(item.file.path, target, request.caption, request.jpegQuality,
                                               &error);
        if (ok) {
            // Only written targets enter used, so a failed item's name stays free for the next
            // item.
            used.insert(target);
            if (written)
                written(i, target);
        } else if (cancel) {
            result.cancelled = true;
            break;
        } else {
            result.failed << item.name + QStringLiteral(": ") + error;
        }
    }
    if (!result.cancelled)
        report(int(items.size()), 0);
    return result;
}

} // namespace orvo
