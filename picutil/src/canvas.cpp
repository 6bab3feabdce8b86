#include "canvas.h"

#include <algorithm>
#include <cstring>

namespace orvo::gif {
namespace {

// The number in file order of an image's row y: rows as they come, or four interlace passes starting at
// rows 0, 4, 2, 1 with steps 8, 8, 4, 2.
std::size_t fileRow(int y, int height, bool interlaced) {
    if (!interlaced)
        return std::size_t(y);
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    int before = 0;
    for (int pass = 0;; ++pass) {
        if (y % step[pass] == start[pass])
            return std::size_t(before + y / step[pass]);
        before += height > start[pass] ? (height - start[pass] + step[pass] - 1) / step[pass] : 0;
    }
}

// Four bytes per pixel, each write but the last running one byte into the next pixel; four pixels a
// round while a pixel follows them.
void drawRow(std::uint8_t* out, const std::uint8_t* indices, std::size_t n, const Palette& pal) {
    if (n == 0)
        return;
    std::size_t x = 0;
    for (; x + 4 < n; x += 4, out += 12) {
        std::memcpy(out, pal[indices[x]].data(), 4);
        std::memcpy(out + 3, pal[indices[x + 1]].data(), 4);
        std::memcpy(out + 6, pal[indices[x + 2]].data(), 4);
        std::memcpy(out + 9, pal[indices[x + 3]].data(), 4);
    }
    for (; x + 1 < n; ++x, out += 3)
        std::memcpy(out, pal[indices[x]].data(), 4);
    std::memcpy(out, pal[indices[n - 1]].data(), 3);
}

} // namespace

void Canvas::row(int y, std::uint8_t* out) const {
    const std::size_t w = std::size_t(width);
    if (indices.empty())
        std::memcpy(out, bgr.data() + std::size_t(y) * w * 3, w * 3);
    else
        drawRow(out, indices.data() + fileRow(y, height, interlaced) * w, w, palette);
}

void Canvas::toPixels(const Colour& background) {
    if (bgr.size() == std::size_t(width) * std::size_t(height) * 3)
        return;
    const std::size_t rowBytes = std::size_t(width) * 3;
    bgr.resize(rowBytes * std::size_t(height));
    if (!indices.empty()) {
        for (int y = 0; y < height; ++y)
            row(y, bgr.data() + std::size_t(y) * rowBytes);
        indices = {};
        return;
    }
    // One row of the background, then copies of it.
    for (std::size_t i = 0; i < rowBytes && height > 0; i += 3)
        std::memcpy(&bgr[i], background.data(), 3);
    for (std::size_t i = rowBytes; i < bgr.size(); i += rowBytes)
        std::memcpy(&bgr[i], bgr.data(), rowBytes);
}

void Canvas::draw(std::span<const std::uint8_t> image, int imageHeight, bool imageInterlaced,
                  const Palette& pal) {
    const std::size_t w = std::size_t(width);
    for (int y = 0; y < imageHeight; ++y) {
        const std::size_t start = fileRow(y, imageHeight, imageInterlaced) * w;
        if (start < image.size())
            drawRow(bgr.data() + std::size_t(y) * w * 3, image.data() + start,
                    std::min(w, image.size() - start), pal);
    }
}

} // namespace orvo::gif
