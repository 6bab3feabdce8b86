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
    return "TabUnknown";
}

namespace {

struct Route {
    DocumentType type;
    ViewerPage page;
    bool light; // the light viewer shows it there too; otherwise it shows the empty page
};

// The one table of the viewer: the page of each document type.
constexpr Route kRoutes[] = {
    {DocumentType::Graphics, ViewerPage::Image, true},
    {DocumentType::Ole, ViewerPage::Office, true},
    {DocumentType::Word, ViewerPage::Office, true},
    {DocumentType::Excel, ViewerPage::Office, true},
    {DocumentType::Multimedia, ViewerPage::Media, true},
    {DocumentType::Internet, ViewerPage::Browser, true},
    {DocumentType::Text, ViewerPage::Text, true},
    {DocumentType::CrystalReport, ViewerPage::Report, false},
};

const Route* route(DocumentType type) {
    for (const Route& r : kRoutes)
        if (r.type == type)
            return &r;
    return nullptr;
}

} // namespace

std::optional<ViewerPage> fullDispatchPage(DocumentType type) {
    if (const Route* r = route(type))
        return r->page;
    return std::nullopt;
}

ViewerPage lightDispatchPage(DocumentType type) {
    const Route* r = route(type);
    return r && r->light ? r->page : ViewerPage::Empty;
}

QUrl fileUrl(const QString& path) {
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

bool isWriteFile(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("WRI"), Qt::CaseInsensitive) == 0;
}

QString copyAsDoc(const QString& path, const QString& tempDir, QString* error) {
    // A document fetched into its own working directory in Temp gets its copy beside it, so the
    // copy goes when that directory is cleaned up.
    const QFileInfo source(path);
    const bool inWorkingDir =
        QFileInfo(source.absolutePath()).absolutePath() == QFileInfo(tempDir).absoluteFilePath();
    const QString copy = QDir(inWorkingDir ? source.absolutePath() : tempDir)
                             .filePath(source.completeBaseName() + QStringLiteral(".DOC"));
    QFile::remove(copy);
    QFile file(path);
    if (!file.copy(copy)) {
        if (error)
            *error = file.errorString();
        return {};
    }
    return copy;
}

QString gifTargaPath(const QString& tempDir) {
    return QDir(tempDir).filePath(QStringLiteral("ORVOTga.tga"));
}

} // namespace orvo
