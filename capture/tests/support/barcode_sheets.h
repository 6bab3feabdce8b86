#pragma once

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#include <tiffio.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QVector>

namespace orvo::test {

// A barcode as zxing-cpp's writer draws it, black on white, `module` pixels per module: Code 128
// bars 120 pixels high, or with `qr` a QR code.
inline QImage barcodeImage(const QString& text, bool qr = false, int module = 3) {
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
inline QImage withBarcode(QImage page, const QImage& code, QPoint at = {150, 150}) {
    QPainter(&page).drawImage(at, code);
    return page;
}

// The pages as one grey TIFF file, as a scanner's own software writes a batch.
inline bool writeGreyTiff(const QString& path, const QVector<QImage>& pages) {
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    for (const QImage& page : pages) {
        const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, grey.width());
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, grey.height());
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 64);
        for (int y = 0; y < grey.height(); ++y)
            if (TIFFWriteScanline(tiff, const_cast<uchar*>(grey.constScanLine(y)), y) < 0) {
                TIFFClose(tiff);
                return false;
            }
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    return true;
}

} // namespace orvo::test
