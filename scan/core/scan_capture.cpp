/*
 * Turns a batch's scanned page files into their final form. cleanScannedPage runs per page on the
 * scan worker and its result feeds a ScanCleaningTally. cutScannedPages hands the page files to
 * cutStack one at a time. placeScannedDocuments then moves the cut documents onto page files or
 * label names and removes the pages they replace. Every replacement goes through replaceFile, a
 * single rename, and scanCaptureSummary turns the tally and the cut into one status line.
 */
#include "scan_capture.h"

#include "imaging.h"
#include "message_catalog.h"
#include "scan_naming.h"
#include "tiff_pages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace orvo {

namespace {

// Replaces `target` by `source` in one step, so a reader sees the old file or the new one.
bool replaceFile(const QString& source, const QString& target, QString* error) {
    // A rename fails across file systems, which is why the temporary files are made beside their
    // target or in a work directory on the destination's disk.
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

} // namespace

ScannedPageCleaning cleanScannedPage(const QString& path, const capture::CleanOptions& options) {
    ScannedPageCleaning out;
    const QFileInfo info(path);
    QString error;
    const QImage page = imaging::loadImage(path, 0, &error);
    if (page.isNull()) {
        out.error = info.fileName() + QStringLiteral(": the page cannot be read: ") + error;
        return out;
    }
    const capture::CleanResult result = capture::cleanPage(page, options);
    if (result.refused) {
        out.error = info.fileName() + QStringLiteral(": ") + result.message;
        return out;
    }
    // A blank page is kept unless blank detection is on. It counts as dropped only when the remove
    // succeeds.
    if (result.blank && options.detectBlank) {
        out.dropped = QFile::remove(path);
        if (!out.dropped)
            out.error = info.fileName() + QStringLiteral(": the blank page cannot be removed");
        return out;
    }
    // When nothing changed, the scanned file is left untouched rather than written again.
    if (result.specksRemoved == 0 && result.turnedBy == 0 && !result.deskewed)
        return out;
    // Written beside the scan and put in its place when complete: the scan stays until then.
    const QString temp =
        info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".cleaning"));
    imaging::TiffPagesWriter writer;
    if (!writer.open(temp) || !writer.append(result.image) || !writer.close()) {
        writer.discard();
        out.error =
            info.fileName() + QStringLiteral(": the cleaned page cannot be written: ") + writer.errorString();
        return out;
    }
    // On failure the temporary copy is removed and the scan stays as it was.
    if (!replaceFile(temp, path, &error)) {
        QFile::remove(temp);
        out.error = info.fileName() + QStringLiteral(": the cleaned page cannot replace the scan: ") + error;
        return out;
    }
    out.rewritten = true;
    out.turnedBy = result.turnedBy;
    out.deskewed = result.deskewed;
    return out;
}

void ScanCleaningTally::add(const ScannedPageCleaning& page) {
    // Each page adds 0 or 1 to each counter, and one page may count as both turned and deskewed.
    dropped += page.dropped;
    turned += page.turnedBy != 0;
    deskewed += page.deskewed;
    failed += !page.error.isEmpty();
}

StackCut cutScannedPages(const QStringList& pages, const BatchSplitOptions& options, const QString& workDir,
                         const std::atomic_bool* cancelled,
                         const std::function<void(int done, int total)>& progress) {
    StackCutOptions cut;
    cut.split = true; // the pages were cleaned as they were scanned
    cut.batch = options;
    const int total = int(pages.size());
    // Pages are loaded only when cutStack asks for them by index, so progress is reported per page
    // read. A page that cannot be read yields a null image, with the reason put in error.
    const PageSource source = [&](int index, QString* error) {
        if (progress)
            progress(index + 1, total);
        QString why;
        const QImage page = imaging::loadImage(pages[index], 0, &why);
        if (page.isNull())
            *error = QFileInfo(pages[index]).fileName() + QStringLiteral(": ") + why;
        return page;
    };
    return cutStack(total, source, cut, workDir, cancelled);
}

QString labelFileName(const QString& label) {
    QString name;
    for (const QChar c : label)
        name += idHasForbiddenCharacter(QString(c)) ? QLatin1Char('_') : c;
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name = name.mid(1).trimmed();
    // Room for the extension within the file system's limit on a name.
    while (QFile::encodeName(name).size() > 240) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return name;
}

PlacedDocuments placeScannedDocuments(const StackCut& cut, const QStringList& pages, bool labelNames,
                                      const MayReplace& mayReplace) {
    PlacedDocuments placed;
    if (!cut.ok()) { // nothing was cut: every page stays
        placed.error = cut.error;
        placed.files = pages;
        return placed;
    }
    // Every document first takes its first page's name: those are the batch's own files.
    QStringList targets;
    for (const CutDocument& document : cut.documents)
        targets << pages.value(document.firstPage);
    const QSet<QString> batch(pages.cbegin(), pages.cend());
    // A label name is taken only when no document already targets it. An existing file outside the
    // batch needs mayReplace's consent, while a page file of the batch may be taken because unused
    // pages are removed below. Example: a document starting at page 3 and labelled "Invoice" moves
    // from page 3's name to Invoice.TIF when that name is free.
    for (qsizetype i = 0; labelNames && i < cut.documents.size(); ++i) {
        const QString name = labelFileName(cut.documents[i].name);
        if (name.isEmpty())
            continue;
        const QString target = scanFilePath(QFileInfo(targets[i]).path(), name);
        if (targets.contains(target))
            continue; // this document's own name already, or another document's
        if (!batch.contains(target) && QFileInfo::exists(target) && !(mayReplace && mayReplace(target)))
            continue;
        targets[i] = target;
    }
    for (qsizetype i = 0; i < cut.documents.size(); ++i) {
        QString error;
        // Documents are moved one by one. On a failure, those already moved stay placed and
        // listed.
        if (!replaceFile(cut.documents[i].path, targets[i], &error)) {
            placed.error = QFileInfo(targets[i]).fileName() + QStringLiteral(": ") + error;
            // Every page file not replaced by a document stays, so no page is lost.
            for (const QString& page : pages)
                if (!placed.files.contains(page) && QFileInfo::exists(page))
                    placed.files << page;
            return placed;
        }
        placed.files << targets[i];
    }
    // Only pages not used as a target are removed. A page that cannot be removed but still exists
    // stays listed.
    for (const QString& page : pages) {
        if (targets.contains(page))
            continue;
        if (QFile::remove(page))
            placed.removed << page;
        else if (QFileInfo::exists(page))
            placed.files << page; // still there, so still listed
    }
    return placed;
}

QString scanCaptureSummary(const ScanCleaningTally& cleaning, const StackCut* cut) {
    // Each part appears only when its count is non-zero, and the cut part appears only when the
    // cut succeeded.
    QStringList parts;
    if (cleaning.dropped)
        parts << GetResString(315).arg(cleaning.dropped);
    if (cleaning.turned)
        parts << GetResString(316).arg(cleaning.turned);
    if (cleaning.deskewed)
        parts << GetResString(317).arg(cleaning.deskewed);
    if (cleaning.failed)
        parts << GetResString(323).arg(cleaning.failed);
    if (cut && cut->ok())
        parts << GetResString(318).arg(cut->documents.size()).arg(cut->separators);
    return parts.join(QLatin1Char(' '));
}

} // namespace orvo
