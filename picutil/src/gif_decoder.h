// GIF decoding onto one 24-bit canvas, the first half of GifToTarga.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace orvo::gif {

// Growing it leaves the new bytes as they are: the large buffers of a conversion are written in full
// before they are used, and zeroing tens of megabytes first would cost as much as the writing.
template <class T> struct UninitialisedAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = UninitialisedAllocator<U>; };
    template <class U> void construct(U* p) { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using Buffer = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

// The logical screen as built by the decoder: rows from the bottom one up to the top one (the order a
// Targa file stores them, so the file is the canvas in one piece), each pixel blue, green, red.
struct Canvas {
    int width = 0;
    int height = 0;
    Buffer bgr;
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
