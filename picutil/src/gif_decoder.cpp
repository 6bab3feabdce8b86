#include "gif_decoder.h"

#include "lzw_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace orvo::gif {
namespace {

// Thrown when the data ends inside a structure; decode() turns it into "no canvas".
struct Truncated {};

// A colour table as the canvas stores pixels: 256 entries of blue, green, red and a spare byte, so one
// pixel is one 4-byte copy. Entries past the table's own size stay black, so a damaged index never reads
// outside the table.
using Palette = std::array<std::array<std::uint8_t, 4>, 256>;

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

    bool atEnd() const { return pos_ >= data_.size(); }
    std::uint8_t byte() {
        if (atEnd())
            throw Truncated{};
        return data_[pos_++];
    }
    std::span<const std::uint8_t> bytes(std::size_t n) {
        if (data_.size() - pos_ < n)
            throw Truncated{};
        auto out = data_.subspan(pos_, n);
        pos_ += n;
        return out;
    }
    // Skips data sub-blocks up to and including the zero-length terminator.
    void skipSubBlocks() {
        while (std::uint8_t len = byte())
            bytes(len);
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

void readColourTable(Reader& in, int entries, Palette& pal) {
    pal = {};
    auto rgb = in.bytes(std::size_t(entries) * 3);
    for (std::size_t i = 0; i < std::size_t(entries); ++i)
        pal[i] = {rgb[i * 3 + 2], rgb[i * 3 + 1], rgb[i * 3], 0};
}

// A file without a global table gets a grey ramp of the header's size whose last entry is white.
void greyRamp(int entries, Palette& pal) {
    pal = {};
    for (int i = 0; i < entries; ++i) {
        auto v = std::uint8_t(i == entries - 1 ? 255 : i * 256 / (entries - 1));
        pal[std::size_t(i)] = {v, v, v, 0};
    }
}

// The image's data sub-blocks joined into one run of bytes, up to the zero-length terminator, followed by
// the zero bytes the LZW decoder may read past the end. Data that ends first is truncated.
void readImageData(Reader& in, Buffer& out) {
    out.clear();
    while (std::uint8_t len = in.byte()) {
        const auto block = in.bytes(len);
        out.insert(out.end(), block.begin(), block.end());
    }
    out.insert(out.end(), lzwInputSlack, 0);
}

// The canvas row of the image's row number i in file order: rows as they come, or four interlace passes
// starting at rows 0, 4, 2, 1 with steps 8, 8, 4, 2.
int canvasRow(int i, int height, bool interlaced) {
    if (!interlaced)
        return i;
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int rows = height > start[pass] ? (height - start[pass] + step[pass] - 1) / step[pass] : 0;
        if (i < rows)
            return start[pass] + i * step[pass];
        i -= rows;
    }
    return height; // not reached for i < height
}

// Pixels of one row: four bytes per pixel, each write but the last running one byte into the next pixel.
void drawRow(std::uint8_t* out, const std::uint8_t* indices, std::size_t n, const Palette& pal) {
    if (n == 0)
        return;
    for (std::size_t x = 0; x + 1 < n; ++x, out += 3)
        std::memcpy(out, pal[indices[x]].data(), 4);
    std::memcpy(out, pal[indices[n - 1]].data(), 3);
}

// Draws the decoded indices; pixels the data did not reach keep what the canvas showed.
void draw(Canvas& canvas, std::span<const std::uint8_t> indices, int height, bool interlaced,
          const Palette& pal) {
    const std::size_t width = std::size_t(canvas.width);
    for (std::size_t i = 0, row = 0; i < indices.size(); i += width, ++row) {
        const int y = canvasRow(int(row), height, interlaced);
        drawRow(canvas.bgr.data() + std::size_t(canvas.height - 1 - y) * width * 3, indices.data() + i,
                std::min(width, indices.size() - i), pal);
    }
}

// Every pixel takes the background colour: one row of it, then copies of that row.
void fill(Canvas& canvas, const std::array<std::uint8_t, 4>& colour) {
    const std::size_t rowBytes = std::size_t(canvas.width) * 3;
    for (std::size_t i = 0; i < rowBytes && canvas.height > 0; i += 3)
        std::memcpy(&canvas.bgr[i], colour.data(), 3);
    for (std::size_t i = rowBytes; i < canvas.bgr.size(); i += rowBytes)
        std::memcpy(&canvas.bgr[i], canvas.bgr.data(), rowBytes);
}

struct Screen {
    int width;
    int height;
    Palette global{};
    int background = 0;
    // The background is painted only when an image leaves part of the screen uncovered: most files hold
    // one image that covers it all.
    bool painted = false;
    Canvas canvas;
    // Kept from image to image: a file may hold thousands of small images.
    Buffer data;
    Buffer indices;
    std::unique_ptr<LzwTable> table = std::make_unique<LzwTable>();

    void paintBackground() {
        if (!painted)
            fill(canvas, global[std::size_t(background)]);
        painted = true;
    }
};

void readImage(Reader& in, Screen& screen) {
    auto d = in.bytes(9);
    auto u16 = [&](int at) { return int(d[at] | (d[at + 1] << 8)); };
    const int left = u16(0), top = u16(2), width = u16(4), height = u16(6);
    const std::uint8_t packed = d[8];

    const Palette* pal = &screen.global;
    Palette local;
    if (packed & 0x80) {
        readColourTable(in, 1 << ((packed & 7) + 1), local);
        pal = &local;
    }
    const bool decodable = left == 0 && top == 0 && width == screen.width && height <= screen.height;
    const int minCodeSize = in.byte();
    if (!decodable || minCodeSize < 2 || minCodeSize > 8) {
        in.skipSubBlocks();
        return;
    }
    readImageData(in, screen.data);
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    screen.indices.resize(pixels + lzwOutputSlack);
    const std::size_t decoded =
        decodeLzw(screen.data, minCodeSize, std::span(screen.indices).first(pixels), *screen.table);
    if (decoded < std::size_t(screen.width) * std::size_t(screen.height))
        screen.paintBackground();
    screen.painted = true;
    draw(screen.canvas, std::span(screen.indices).first(decoded), height, (packed & 0x40) != 0, *pal);
}

} // namespace

std::optional<Canvas> decode(std::span<const std::uint8_t> data, const Limits& limits) {
    try {
        Reader in(data);
        auto h = in.bytes(13);
        if (std::memcmp(h.data(), "GIF", 3) != 0)
            return std::nullopt;
        Screen screen;
        screen.width = h[6] | (h[7] << 8);
        screen.height = h[8] | (h[9] << 8);
        const std::uint8_t packed = h[10];
        const int globalEntries = 1 << ((packed & 7) + 1);
        screen.background = h[11] < globalEntries ? h[11] : 0;
        if (packed & 0x80)
            readColourTable(in, globalEntries, screen.global);
        else
            greyRamp(globalEntries, screen.global);

        const std::uint64_t pixels = std::uint64_t(screen.width) * std::uint64_t(screen.height);
        if (pixels > limits.maxPixels)
            return std::nullopt;
        Canvas& canvas = screen.canvas;
        canvas.width = screen.width;
        canvas.height = screen.height;
        canvas.bgr.resize(pixels * 3);

        // Blocks until the trailer; a file that simply stops after a complete block is accepted.
        while (!in.atEnd()) {
            const std::uint8_t introducer = in.byte();
            if (introducer == ';')
                break;
            if (introducer == ',') {
                readImage(in, screen);
            } else if (introducer == '!') {
                in.byte(); // label
                in.skipSubBlocks();
            }
            // Any other byte is stray padding and passed over.
        }
        screen.paintBackground();
        return std::move(screen.canvas);
    } catch (const Truncated&) {
        return std::nullopt;
    }
}

} // namespace orvo::gif
