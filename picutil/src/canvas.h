// The logical screen a GIF file is decoded onto, handed row by row to the Targa writer.
#pragma once

#include "buffer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace orvo::gif {

// A colour table as pixels are stored: 256 entries of blue, green, red and a spare byte, so one pixel is
// one 4-byte copy. Entries past the table's own size stay black, so a damaged index never reads outside
// the table.
using Colour = std::array<std::uint8_t, 4>;
using Palette = std::array<Colour, 256>;

// The screen holds either pixels or, as most files give it, one image that covers the whole screen. That
// image stays as colour indices and is turned into pixels a row at a time while the file is written, so
// the three bytes a pixel take are never all held at once.
struct Canvas {
    int width = 0;
    int height = 0;
    // Pixels, rows from the top down, each pixel blue, green, red; empty while the indices serve.
    Buffer bgr;
    // The one image's colour indices in file order (rows interlaced or not) and its colour table.
    Buffer indices;
    bool interlaced = false;
    Palette palette{};

    // Row y (0 at the top) as blue, green, red into out, 3 * width bytes.
    void row(int y, std::uint8_t* out) const;
    // From indices (or from nothing: the background colour) to pixels.
    void toPixels(const Colour& background);
    // Draws an image of the screen's width over the pixels, the indices of its rows in file order; rows
    // and pixels the indices do not reach keep what they showed.
    void draw(std::span<const std::uint8_t> image, int imageHeight, bool imageInterlaced, const Palette& pal);
};

} // namespace orvo::gif
