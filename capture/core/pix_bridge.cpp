/*
 * Converts pages between Qt images and Leptonica images in both directions, keeping 1-bit, grey
 * and colour pages at their depth and carrying the resolution across. toPix picks the depth from
 * the image's format and copies row by row; fromPix does the reverse and takes the format and
 * resolution from a reference image. For 1- and 8-bit pages the two libraries order bytes
 * differently inside each 32-bit word, so rows are copied as plain bytes and then swapped per
 * word.
 */
#include "pix_bridge.h"

#include <QPainter>

#include <leptonica/allheaders.h>

#include <cstring>

namespace orvo::capture {

namespace {

bool isMono(const QImage& image) {
    return image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
}

bool isGrey(const QImage& image) {
    return image.format() == QImage::Format_Grayscale8 ||
           (image.format() == QImage::Format_Indexed8 && image.allGray());
}

// Leptonica keeps each row in 32-bit words with the first pixel in the word's high bits; Qt keeps
// bytes in order. Rows of whole bytes copy over and then swap within words on this machine.
void copyRows(const QImage& from, Pix* to, int bytesPerRow) {
    l_uint32* data = pixGetData(to);
    const int wpl = pixGetWpl(to);
    for (int y = 0; y < from.height(); ++y)
        std::memcpy(data + qsizetype(y) * wpl, from.constScanLine(y), size_t(bytesPerRow));
    // The swap runs once over the whole image after all rows are in, bringing the first pixel of
    // each word into its high bits.
    pixEndianByteSwap(to);
}

} // namespace

void PixDeleter::operator()(Pix* pix) const {
    pixDestroy(&pix);
}

// 5906 dots per metre gives 150 dpi; an image stating 0, or anything outside 50 to 4800, gets the
// fallback.
int dotsPerInch(const QImage& image, int fallback) {
    const int dpi = qRound(image.dotsPerMeterX() * 0.0254);
    return dpi >= 50 && dpi <= 4800 ? dpi : fallback;
}

PixPtr toPix(const QImage& image) {
    if (image.isNull())
        return {};
    const int w = image.width(), h = image.height();
    PixPtr pix;
    if (isMono(image)) {
        QImage mono = image.convertToFormat(QImage::Format_Mono);
        // Black is 1 in Leptonica; the colour table says which index is black here, and without
        // one 1 is the foreground as in a bitmap.
        const QList<QRgb> table = mono.colorTable();
        // With a two-entry table, 1 is black when entry 1 is darker than entry 0: a
        // white-then-black table keeps the bits, a black-then-white one has them inverted.
        const bool oneIsBlack = table.size() != 2 || qGray(table[1]) < qGray(table[0]);
        if (!oneIsBlack)
            mono.invertPixels();
        pix.reset(pixCreate(w, h, 1));
        if (pix)
            copyRows(mono, pix.get(), (w + 7) / 8);
    } else if (isGrey(image)) {
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        pix.reset(pixCreate(w, h, 8));
        if (pix)
            copyRows(grey, pix.get(), w);
    } else {
        QImage rgb;
        // Transparent pixels become white and partly transparent ones are blended over white,
        // instead of showing whatever colour their RGB channels hold.
        if (image.hasAlphaChannel()) { // seen on white paper, as a scanner would
            rgb = QImage(image.size(), QImage::Format_RGB32);
            if (rgb.isNull())
                return {};
            rgb.fill(Qt::white);
            QPainter(&rgb).drawImage(0, 0, image);
        } else {
            rgb = image.convertToFormat(QImage::Format_RGB32);
        }
        if (rgb.isNull())
            return {};
        // A 32-bit Leptonica image is allocated only once the RGB32 copy succeeded; each pixel is
        // then shifted into Leptonica's byte layout.
        pix.reset(pixCreate(w, h, 32));
        if (pix) {
            l_uint32* data = pixGetData(pix.get());
            const int wpl = pixGetWpl(pix.get());
            for (int y = 0; y < h; ++y) {
                const QRgb* from = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
                l_uint32* to = data + qsizetype(y) * wpl;
                for (int x = 0; x < w; ++x)
                    to[x] = l_uint32(from[x]) << 8; // 0xAARRGGBB to 0xRRGGBB00
            }
        }
    }
    if (pix) {
        const int dpi = dotsPerInch(image);
        pixSetResolution(pix.get(), dpi, dpi);
    }
    return pix;
}

QImage fromPix(Pix* pix, const QImage& like) {
    if (!pix)
        return {};
    const int w = pixGetWidth(pix), h = pixGetHeight(pix), depth = pixGetDepth(pix);
    QImage out;
    if (depth == 1 || depth == 8) {
        // The byte swap works on a copy, so the caller's Leptonica image stays in its own order.
        PixPtr swapped(pixCopy(nullptr, pix));
        if (!swapped)
            return {};
        pixEndianByteSwap(swapped.get());
        out = QImage(w, h, depth == 1 ? QImage::Format_Mono : QImage::Format_Grayscale8);
        if (out.isNull())
            return {};
        const l_uint32* data = pixGetData(swapped.get());
        const int wpl = pixGetWpl(swapped.get());
        const int bytes = depth == 1 ? (w + 7) / 8 : w;
        for (int y = 0; y < h; ++y)
            std::memcpy(out.scanLine(y), data + qsizetype(y) * wpl, size_t(bytes));
        // Index 0 is white and index 1 black, matching Leptonica's 1 for black without inverting
        // any bits.
        if (depth == 1)
            out.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    } else if (depth == 32) {
        out = QImage(w, h, QImage::Format_RGB32);
        if (out.isNull())
            return {};
        const l_uint32* data = pixGetData(pix);
        const int wpl = pixGetWpl(pix);
        for (int y = 0; y < h; ++y) {
            QRgb* to = reinterpret_cast<QRgb*>(out.scanLine(y));
            const l_uint32* from = data + qsizetype(y) * wpl;
            for (int x = 0; x < w; ++x)
                to[x] = 0xff000000u | (from[x] >> 8);
        }
        // Colour comes back in like's format only when that format has 16 bits or more and no
        // alpha; a 1-bit, grey or alpha like leaves RGB32.
        if (like.depth() >= 16 && like.format() != QImage::Format_RGB32 && !like.hasAlphaChannel())
            out = out.convertToFormat(like.format());
    } else {
        return {};
    }
    // The resolution is copied from like, not from the Leptonica image.
    out.setDotsPerMeterX(like.dotsPerMeterX());
    out.setDotsPerMeterY(like.dotsPerMeterY());
    return out;
}

} // namespace orvo::capture
