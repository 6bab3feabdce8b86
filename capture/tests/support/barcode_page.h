#pragma once

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <QImage>
#include <QPainter>
#include <QString>

namespace orvo::test {

enum class Symbology { Code128, QR };

// The barcode as zxing-cpp's writer draws it, black on white, `module` pixels per module.
inline QImage barcode(Symbology kind, const QString& text, int module = 3) {
    const bool qr = kind == Symbology::QR;
    ZXing::MultiFormatWriter writer(qr ? ZXing::BarcodeFormat::QRCode : ZXing::BarcodeFormat::Code128);
    writer.setMargin(qr ? 4 : 10);
    if (qr)
        writer.setEncoding(ZXing::CharacterSet::UTF8);
    const ZXing::BitMatrix bits = writer.encode(text.toStdWString(), 0, 0);
    QImage code(bits.width() * module, qr ? bits.height() * module : 120, QImage::Format_RGB32);
    code.fill(Qt::white);
    QPainter painter(&code);
    for (int y = 0; y < (qr ? bits.height() : 1); ++y)
        for (int x = 0; x < bits.width(); ++x)
            if (bits.get(x, y))
                painter.fillRect(x * module, qr ? y * module : 0, module, qr ? module : code.height(),
                                 Qt::black);
    return code;
}

// The page with the barcode drawn on it at `at`.
inline QImage withCode(QImage page, const QImage& code, QPoint at = {150, 150}) {
    QPainter(&page).drawImage(at, code);
    return page;
}

} // namespace orvo::test
