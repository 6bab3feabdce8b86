#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStringList>

namespace orvo::test {

// An A4 page at 300 dpi (RGB32, no resolution set) with forty lines of printed text, turned
// clockwise by `skew` degrees about its centre as a skewed scan is.
inline QImage textPage(double skew = 0) {
    QImage page(2480, 3508, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(page.width() / 2.0, page.height() / 2.0);
    p.rotate(skew);
    p.translate(-page.width() / 2.0, -page.height() / 2.0);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(46);
    p.setFont(font);
    p.setPen(Qt::black);
    const QStringList lines{
        QStringLiteral("The committee met on Tuesday to review the quarterly accounts of the"),
        QStringLiteral("cooperative and agreed that the invoices received before the end of"),
        QStringLiteral("the month would be paid in full, while the remaining claims go back"),
        QStringLiteral("to the suppliers with a request for the missing delivery notes."),
    };
    for (int i = 0; i < 40; ++i)
        p.drawText(250, 400 + i * 70, lines[i % lines.size()]);
    return page;
}

} // namespace orvo::test
