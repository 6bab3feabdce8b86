#include "stack_import.h"

#include "capture_options.h"
#include "document_type.h"
#include "imaging.h"
#include "pdf_pages.h"
#include "import_library_output.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace orvo {

namespace {

PreparedFile single(PreparedDocument doc) {
    PreparedFile file;
    file.documents.append(std::move(doc));
    return file;
}

// The name of the `index`th of `count` documents cut from the file, of the kind written.
QString partName(const QFileInfo& source, const QString& written, int index, int count) {
    const QString suffix = QFileInfo(written).suffix();
    return count == 1 ? source.completeBaseName() + '.' + suffix
                      : QStringLiteral("%1 (%2).%3").arg(source.completeBaseName()).arg(index + 1).arg(suffix);
}

} // namespace

PreparedFile prepareFile(const QString& path, const DocumentTypeLists& types, int box, const QString& archiveDir,
                         const CaptureOptions* capture, const std::atomic_bool* cancelled) {
    const QFileInfo info(path);
    // A PDF is cut only to split it: its pages come out as pictures, which only a scanner's batch
    // can spare.
    const bool pdf = capture && capture->splitByBarcode && info.isFile() && imaging::isPdfFile(path);
    const bool stack = pdf || (capture && (capture->cleans() || capture->splitByBarcode) && info.isFile() &&
                               GetDocumentType(info.fileName(), types) == DocumentType::Graphics &&
                               imaging::imageInfo(path).pages > 1);
    if (!stack)
        return single(prepareDocument(path, types, box, archiveDir, capture));

    // The pages are cut into a directory of their own, gone once their archives are made.
    QTemporaryDir work(QDir(archiveDir).filePath(QStringLiteral("stack-XXXXXX")));
    if (!work.isValid()) {
        PreparedDocument doc;
        doc.content.sourcePath = path;
        doc.error = info.fileName() + ": the pages cannot be cut: " + work.errorString();
        return single(doc);
    }
    const std::optional<FileState> before = fileState(path);
    StackCut cut;
    {
        const library_output::Reading reading(path);
        cut = cutFile(path, stackCutOptions(*capture, work.path()), work.path(), cancelled);
    }
    if (fileState(path) != before) {
        PreparedDocument doc;
        doc.content.sourcePath = path;
        doc.changedWhileRead = true;
        doc.error = info.fileName() + ": the file changed while it was read";
        return single(doc);
    }
    if (!cut.ok() || !cut.changed() || (pdf && cut.separators == 0)) {
        PreparedFile whole = single(prepareDocument(path, types, box, archiveDir));
        if (!cut.ok() && !(cancelled && *cancelled))
            whole.note = info.fileName() + ": stored whole, as it came: " + cut.error;
        return whole;
    }
    PreparedFile file;
    file.separators = cut.separators;
    file.blankPages = cut.blanks;
    if (cut.documents.isEmpty()) {
        PreparedDocument doc;
        doc.content.sourcePath = path;
        doc.blank = true;
        doc.error = info.fileName() + ": only blank pages and separator sheets, not stored";
        file.documents.append(doc);
        return file;
    }
    for (int i = 0; i < cut.documents.size(); ++i) {
        const CutDocument& part = cut.documents[i];
        // Each under the name it is stored with: the archive holds the file by that name.
        PreparedDocument named;
        named.content.sourcePath = partName(info, part.path, i, int(cut.documents.size()));
        applyLabel(named, part.name, part.keywords, part.folderPath);
        const QString dir = work.filePath(QString::number(i + 1));
        const QString partPath = QDir(dir).filePath(named.content.name());
        PreparedDocument doc;
        if (!QDir().mkpath(dir) || !QFile::rename(part.path, partPath)) {
            doc.content.sourcePath = path;
            doc.error = named.content.name() + ": the document cut from " + info.fileName() + " cannot be written";
        } else {
            doc = prepareDocument(partPath, types, box, archiveDir);
            doc.content.sourcePath = path;
            doc.content.storedName = named.content.name();
            doc.content.keywords = named.content.keywords;
            doc.labelFolder = named.labelFolder;
        }
        file.documents.append(doc);
    }
    // What the cleaning did, told once for the file.
    file.documents.first().turned = cut.turned;
    file.documents.first().deskewed = cut.deskewed;
    return file;
}

} // namespace orvo
