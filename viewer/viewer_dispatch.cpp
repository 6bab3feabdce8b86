/*
 * Holds the routing rules shared by the viewer panes and the file helpers they use. A DocumentType
 * maps to the ViewerPage that shows it, in a full form and a light one, and each page has an
 * object name. Further helpers build a file URL from a path, recognise Write files, copy a file to
 * a ".DOC" name in a temporary directory and give the fixed path of the GIF conversion target.
 */
#include "viewer_dispatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvo {

const char* pageObjectName(ViewerPage page) {
    switch (page) {
    case ViewerPage::Image:
        return "TabViewer";
    case ViewerPage::Office:
        return "TabOle";
    case ViewerPage::Media:
        return "TabMM";
    case ViewerPage::Browser:
        return "TabBrowser";
    case ViewerPage::Text:
        return "TabText";
    case ViewerPage::Report:
        return "TabCrystal";
    case ViewerPage::Empty:
        break;
    }
    // Empty, and any value outside the switch, falls through to this name.
    return "TabUnknown";
}

std::optional<ViewerPage> fullDispatchPage(DocumentType type) {
    switch (type) {
    case DocumentType::Graphics:
        return ViewerPage::Image;
    case DocumentType::Ole:
    case DocumentType::Word:
    case DocumentType::Excel:
        return ViewerPage::Office;
    case DocumentType::Multimedia:
        return ViewerPage::Media;
    case DocumentType::Internet:
        return ViewerPage::Browser;
    case DocumentType::Text:
        return ViewerPage::Text;
    case DocumentType::CrystalReport:
        return ViewerPage::Report;
    case DocumentType::Unknown:
        break;
    }
    // Unknown is the only type without a page. Callers treat nullopt as "cannot be shown here".
    return std::nullopt;
}

ViewerPage lightDispatchPage(DocumentType type) {
    // The light viewer never shows reports, and it turns every type without a page into Empty
    // instead of nullopt.
    if (type == DocumentType::CrystalReport)
        return ViewerPage::Empty;
    return fullDispatchPage(type).value_or(ViewerPage::Empty);
}

QUrl fileUrl(const QString& path) {
    // The path is made absolute first, so a relative path gives a file URL based on the current
    // directory.
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

bool isWriteFile(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("WRI"), Qt::CaseInsensitive) == 0;
}

QString copyAsDoc(const QString& path, const QString& tempDir, QString* error) {
    // completeBaseName keeps every dot but the last. For example, "letter.old.wri" becomes
    // "letter.old.DOC" in tempDir.
    const QString copy = QDir(tempDir).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".DOC"));
    // QFile::copy does not overwrite an existing file, so the previous copy of the same name is
    // removed first.
    QFile::remove(copy);
    QFile source(path);
    if (!source.copy(copy)) {
        // The error pointer may be null. The caller then learns of failure only from the empty
        // string returned.
        if (error)
            *error = source.errorString();
        return {};
    }
    return copy;
}

QString gifTargaPath(const QString& tempDir) {
    return QDir(tempDir).filePath(QStringLiteral("ORVOTga.tga"));
}

} // namespace orvo
