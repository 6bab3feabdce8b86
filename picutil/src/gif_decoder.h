// GIF decoding onto one 24-bit canvas, the first half of GifToTarga.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvo::gif {

// The logical screen as built by the decoder: rows from top to bottom, each pixel blue, green, red
// (the byte order a Targa file stores).
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgr;
};

struct Limits {
    // A 13-byte header can ask for 65535 x 65535 pixels (12 GB); larger screens are refused as damaged.
    std::uint64_t maxPixels = std::uint64_t{128} << 20;
};

// Decodes every image that starts at (0, 0), has the screen's width and is not taller than the screen,
// in file order, over a canvas filled with the background colour. Returns nothing for data that is not a
// GIF, is truncated inside a structure, or needs more than limits.maxPixels.
std::optional<Canvas> decode(std::span<const std::uint8_t> data, const Limits& limits = {});

} // namespace orvo::gif
