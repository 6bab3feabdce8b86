#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

namespace orvo::test {

// Black words 100 pixels high on a white page of 300 dpi, as a scanner gives them.
inline QImage scanPicture(const QString& text, const QString& family = QStringLiteral("DejaVu Sans")) {
    QImage image(2000, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(11811); // 300 dpi
    image.setDotsPerMeterY(11811);
    QPainter p(&image);
    QFont font(family);
    font.setPixelSize(100);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

} // namespace orvo::test
