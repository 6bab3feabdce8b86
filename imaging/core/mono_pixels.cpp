#include "mono_pixels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace orvo::mono {

namespace {

// Bits set in every byte value: the portable build has no population-count instruction.
constexpr std::array<uchar, 256> kOnes = [] {
    std::array<uchar, 256> t{};
    for (int v = 0; v < 256; ++v)
        t[v] = uchar(std::popcount(unsigned(v)));
    return t;
}();

} // namespace

QRect widen(const QImage& picture, const QRect& part, QImage& buffer) {
    const QImage bits =
        picture.format() == QImage::Format_Mono ? picture : picture.convertToFormat(QImage::Format_Mono);
    const int left = (part.left() / 8) * 8;
    const int right = std::min((part.right() / 8 + 1) * 8, (bits.width() + 7) / 8 * 8);
    const QRect rect = QRect(QPoint(left, part.top()), QPoint(right - 1, part.bottom()));
    // The buffer is kept from paint to paint: a fresh one would cost more in page faults than the
    // widening itself.
    if (buffer.format() != QImage::Format_RGB32 || buffer.width() < rect.width() ||
        buffer.height() < rect.height())
        buffer = QImage(rect.size().expandedTo(buffer.size()), QImage::Format_RGB32);
    const QRgb colours[2] = {bits.color(0) | 0xFF000000u, bits.color(1) | 0xFF000000u};
    // Eight widened pixels for every byte value.
    std::array<std::array<QRgb, 8>, 256> table;
    for (int value = 0; value < 256; ++value)
        for (int k = 0; k < 8; ++k)
            table[value][k] = colours[(value >> (7 - k)) & 1];
    for (int y = 0; y < rect.height(); ++y) {
        const uchar* source = bits.constScanLine(rect.top() + y) + left / 8;
        auto* target = reinterpret_cast<QRgb*>(buffer.scanLine(y));
        for (int b = 0; b < rect.width() / 8; ++b)
            std::memcpy(target + 8 * b, table[source[b]].data(), sizeof(QRgb) * 8);
    }
    // The last byte of a row may reach past the picture's width.
    return rect.intersected(bits.rect());
}

QImage reduce(const QImage& picture, const QSize& size) {
    const QImage bits =
        picture.format() == QImage::Format_Mono ? picture : picture.convertToFormat(QImage::Format_Mono);
    const int sw = bits.width(), sh = bits.height();
    const int w = std::clamp(size.width(), 1, sw), h = std::clamp(size.height(), 1, sh);
    // Each output column covers a run of source pixels: the bytes and bit masks of that run,
    // worked out once for all rows.
    struct Segment {
        int byte;
        uchar mask;
    };
    std::vector<Segment> segments;
    std::vector<int> firstSegment(w + 1), width(w);
    for (int x = 0; x < w; ++x) {
        firstSegment[x] = int(segments.size());
        int from = int(qint64(x) * sw / w);
        const int to = int(qint64(x + 1) * sw / w);
        width[x] = to - from;
        while (from < to) {
            const int bit = from & 7;
            const int take = std::min(8 - bit, to - from);
            segments.push_back({from >> 3, uchar((0xFFu >> bit) & (0xFFu << (8 - bit - take)))});
            from += take;
        }
    }
    firstSegment[w] = int(segments.size());
    const int grey0 = qGray(bits.color(0)), grey1 = qGray(bits.color(1));
    QImage out(w, h, QImage::Format_Grayscale8);
    std::vector<int> ones(w);
    for (int y = 0; y < h; ++y) {
        const int rowStart = int(qint64(y) * sh / h), rowEnd = int(qint64(y + 1) * sh / h);
        std::fill(ones.begin(), ones.end(), 0);
        for (int r = rowStart; r < rowEnd; ++r) {
            const uchar* row = bits.constScanLine(r);
            for (int x = 0; x < w; ++x)
                for (int s = firstSegment[x]; s < firstSegment[x + 1]; ++s)
                    ones[x] += kOnes[row[segments[s].byte] & segments[s].mask];
        }
        uchar* target = out.scanLine(y);
        const int rows = rowEnd - rowStart;
        for (int x = 0; x < w; ++x)
            target[x] = uchar(grey0 + (grey1 - grey0) * ones[x] / (width[x] * rows));
    }
    return out;
}

} // namespace orvo::mono
