#include "theme_icons.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace orvo {

namespace {
QIcon drawnIcon(const QString& caption) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromHsv(int(qHash(caption) % 360), 140, 170));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(pm.rect().adjusted(1, 1, -1, -1), 6, 6);
    QString letters;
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

// Without a desktop's theme setting Qt looks only in hicolor, which holds no action icons.
void chooseTheme() {
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}
} // namespace

QIcon themeIcon(const char* name, const QString& caption) {
    chooseTheme();
    return QIcon::fromTheme(QLatin1String(name), drawnIcon(caption));
}

QIcon folderIcon() {
    chooseTheme();
    QStyle* style = QApplication::style();
    QIcon icon = QIcon::fromTheme(QStringLiteral("folder"), style->standardIcon(QStyle::SP_DirClosedIcon));
    const QIcon open =
        QIcon::fromTheme(QStringLiteral("folder-open"), style->standardIcon(QStyle::SP_DirOpenIcon));
    for (int size : {16, 22, 24, 32})
        icon.addPixmap(open.pixmap(size), QIcon::Selected);
    return icon;
}

} // namespace orvo
