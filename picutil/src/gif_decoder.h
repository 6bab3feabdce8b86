// GIF decoding onto one 24-bit canvas, the first half of GifToTarga.
#pragma once

#include "canvas.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace orvo::gif {

struct Limits {
    // A 13-byte header can ask for 65535 x 65535 pixels (12 GB); larger screens are refused as damaged.
    std::uint64_t maxPixels = std::uint64_t{128} << 20;
};

// Decodes every image that starts at (0, 0), has the screen's width and is not taller than the screen,
// in file order, over a canvas filled with the background colour. Returns nothing for data that is not a
// GIF, is truncated inside a structure, or needs more than limits.maxPixels.
std::optional<Canvas> decode(std::span<const std::uint8_t> data, const Limits& limits = {});

} // namespace orvo::gif
