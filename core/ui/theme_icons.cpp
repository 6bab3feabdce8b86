/*
 * Supplies button and list icons. Each request first chooses the theme: the installed kIconTheme,
 * otherwise the desktop's theme, or Adwaita when there is none. It then falls back to the style's
 * standard picture mapped from the freedesktop name, and last to a tile painted with the caption's
 * initials. iconThemeInstalled checks for the theme once per process and extends the search paths
 * as it does so.
 */
#include "theme_icons.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QStyle>
#include <optional>

namespace orvo {

namespace {
// The hue is the caption's hash modulo 360, so the same caption gets the same colour wherever it
// appears.
QIcon drawnIcon(const QString& caption) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromHsv(int(qHash(caption) % 360), 140, 170));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(pm.rect().adjusted(1, 1, -1, -1), 6, 6);
    QString letters;
    // Takes the first letter of each space-separated word, uppercased, so "Save as" gives "SA".
    // Only two letters are drawn. A single letter is drawn larger, at 18 px instead of 13. An
    // empty caption gives a plain tile.
    for (const QString& word : caption.split(' ', Qt::SkipEmptyParts))
        letters += word.at(0).toUpper();
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(letters.size() > 1 ? 13 : 18);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pm.rect(), Qt::AlignCenter, letters.left(2));
    return QIcon(pm);
}

// The style's picture for a theme name, where the style draws one that means the same.
std::optional<QStyle::StandardPixmap> stylePicture(const QString& name) {
    static const QHash<QString, QStyle::StandardPixmap> pictures{
        {"document-open", QStyle::SP_DialogOpenButton},
        {"document-save", QStyle::SP_DialogSaveButton},
        {"document-save-as", QStyle::SP_DialogSaveButton},
        {"document-export", QStyle::SP_DialogSaveButton},
        {"edit-delete", QStyle::SP_TrashIcon},
        {"user-trash", QStyle::SP_TrashIcon},
        {"go-previous", QStyle::SP_ArrowBack},
        {"go-next", QStyle::SP_ArrowForward},
        {"go-up", QStyle::SP_ArrowUp},
        {"go-down", QStyle::SP_ArrowDown},
        {"go-home", QStyle::SP_DirHomeIcon},
        {"view-refresh", QStyle::SP_BrowserReload},
        {"help-browser", QStyle::SP_DialogHelpButton},
        {"media-playback-start", QStyle::SP_MediaPlay},
        {"media-playback-stop", QStyle::SP_MediaStop},
        {"folder", QStyle::SP_DirClosedIcon},
        {"folder-open", QStyle::SP_DirOpenIcon},
        {"folder-new", QStyle::SP_FileDialogNewFolder},
        {"folder-publicshare", QStyle::SP_DriveCDIcon},
        {"system-file-manager", QStyle::SP_DirIcon},
        {"user-desktop", QStyle::SP_DesktopIcon},
        {"mail-folder-inbox", QStyle::SP_DirLinkIcon},
        {"system-search", QStyle::SP_FileDialogContentsView},
        {"document-import", QStyle::SP_FileDialogStart},
        {"view-list-details", QStyle::SP_FileDialogDetailedView},
        {"view-list-icons", QStyle::SP_FileDialogListView},
        {"image-x-generic", QStyle::SP_FileIcon},
        {"text-x-generic", QStyle::SP_FileIcon},
        {"text-html", QStyle::SP_FileIcon},
        {"video-x-generic", QStyle::SP_FileIcon},
        {"x-office-document", QStyle::SP_FileIcon},
        {"x-office-spreadsheet", QStyle::SP_FileIcon},
        {"x-office-drawing", QStyle::SP_FileIcon},
        {"x-office-presentation", QStyle::SP_FileIcon},
        {"application-octet-stream", QStyle::SP_FileIcon},
    };
    const auto it = pictures.find(name);
    // Names missing from the table give nullopt, and the caller falls through to the drawn tile.
    return it == pictures.end() ? std::nullopt : std::optional(*it);
}

// Platforms without a desktop (offscreen, minimal) look for themes only in the resources: the
// freedesktop directories are added to the search. The theme is drawn in SVG, so without Qt's
// SVG support it counts as missing.
bool searchThemePaths() {
    // The existing search paths stay first, and the system icon directories are appended without
    // duplicates.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& dir : QStandardPaths::locateAll(
             QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory))
        if (!paths.contains(dir))
            paths << dir;
    QIcon::setThemeSearchPaths(paths);
    // The search paths stay extended even when SVG is missing and the result is false.
    if (!QImageReader::supportedImageFormats().contains("svg"))
        return false;
    // The theme counts as installed only if some search directory holds its index.theme.
    for (const QString& dir : paths)
        if (QFileInfo::exists(QDir(dir).filePath(QLatin1String(kIconTheme) + "/index.theme")))
            return true;
    return false;
}

// The names the buttons use are those of the installed theme, whatever the desktop's theme is;
// without it the desktop's own theme, and without a desktop (where Qt looks only in hicolor,
// which holds no action icons) Adwaita.
void chooseTheme() {
    // Any desktop theme other than hicolor is kept. Only an empty name or hicolor is replaced by
    // Adwaita.
    if (iconThemeInstalled()) {
        if (QIcon::themeName() != QLatin1String(kIconTheme))
            QIcon::setThemeName(QLatin1String(kIconTheme));
    } else if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }
}
} // namespace

bool iconThemeInstalled() {
    // Computed on the first call only. Later calls return the same answer even if the installed
    // files change.
    static const bool installed = searchThemePaths();
    return installed;
}

QIcon themeIcon(const char* name, const QString& caption) {
    chooseTheme();
    const QString themeName = QLatin1String(name);
    // The lookup order: the theme in force, then the style's picture, then the drawn tile.
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    if (const std::optional<QStyle::StandardPixmap> picture = stylePicture(themeName))
        return QApplication::style()->standardIcon(*picture);
    return drawnIcon(caption);
}

bool hasThemeIcon(const char* name) {
    chooseTheme();
    // False whenever the desktop theme or Adwaita is in force, even if that theme has the icon.
    return QIcon::themeName() == QLatin1String(kIconTheme) && QIcon::hasThemeIcon(QLatin1String(name));
}

QIcon folderIcon() {
    chooseTheme();
    QStyle* style = QApplication::style();
    QIcon icon = QIcon::fromTheme(QStringLiteral("folder"), style->standardIcon(QStyle::SP_DirClosedIcon));
    const QIcon open =
        QIcon::fromTheme(QStringLiteral("folder-open"), style->standardIcon(QStyle::SP_DirOpenIcon));
    // The open-folder pixmaps are added at four sizes for the Selected mode. The closed folder
    // serves every other mode.
    for (int size : {16, 22, 24, 32})
        icon.addPixmap(open.pixmap(size), QIcon::Selected);
    return icon;
}

} // namespace orvo
