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

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

    bool atEnd() const { return pos_ >= data_.size(); }
    std::size_t remaining() const { return data_.size() - pos_; }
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
    // Never more than the rest of the file: reserved at once, so a large image is joined without regrowing.
    out.reserve(in.remaining() + lzwInputSlack);
    while (std::uint8_t len = in.byte()) {
        const auto block = in.bytes(len);
        out.insert(out.end(), block.begin(), block.end());
    }
    out.insert(out.end(), lzwInputSlack, 0);
}

struct Screen {
    int width;
    int height;
    Palette global{};
    int background = 0;
    // Whether an image has been drawn yet: until then the background colour stands for the canvas.
    bool drawn = false;
    Canvas canvas;
    // Kept from image to image: a file may hold thousands of small images.
    Buffer data;
    Buffer indices;
    std::unique_ptr<LzwTable> table = std::make_unique<LzwTable>();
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
    const bool interlaced = (packed & 0x40) != 0;
    Canvas& canvas = screen.canvas;
    if (!screen.drawn && pixels > 0 && decoded == std::size_t(screen.width) * std::size_t(screen.height)) {
        // The first image covers every pixel: its indices are the picture until another image comes.
        canvas.indices = std::move(screen.indices);
        canvas.interlaced = interlaced;
        canvas.palette = *pal;
    } else {
        canvas.toPixels(screen.global[std::size_t(screen.background)]);
        canvas.draw(std::span(screen.indices).first(decoded), height, interlaced, *pal);
    }
    screen.drawn = true;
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
        screen.canvas.width = screen.width;
        screen.canvas.height = screen.height;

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
        if (!screen.drawn)
            screen.canvas.toPixels(screen.global[std::size_t(screen.background)]);
        return std::move(screen.canvas);
    } catch (const Truncated&) {
        return std::nullopt;
    }
}

} // namespace orvo::gif
