/*
 * themeIcon looks up a named icon in the desktop icon theme, switching to Adwaita when no theme or
 * only hicolor is set. When the lookup fails, it uses a drawn fallback: a 32 px rounded square,
 * tinted by a hash of the caption, showing up to two initials.
 */
#include "theme_icons.h"

#include <QPainter>
#include <QPixmap>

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
    // One initial is drawn at 18 px, and two or more at 13 px, of which only two are drawn.
    f.setPixelSize(letters.size() > 1 ? 13 : 18);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pm.rect(), Qt::AlignCenter, letters.left(2));
    return QIcon(pm);
}
} // namespace

QIcon themeIcon(const char* name, const QString& caption) {
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    return QIcon::fromTheme(QLatin1String(name), drawnIcon(caption));
}

} // namespace orvo
