#include "gif_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace orvo::gif {
namespace {

// Thrown when the data ends inside a structure; decode() turns it into "no canvas".
struct Truncated {};

// A colour table as the canvas stores pixels: 256 entries of blue, green, red. Entries past the table's
// own size stay black, so a damaged index never reads outside the table.
using Palette = std::array<std::uint8_t, 256 * 3>;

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
    pal.fill(0);
    auto rgb = in.bytes(std::size_t(entries) * 3);
    for (int i = 0; i < entries; ++i) {
        pal[i * 3] = rgb[i * 3 + 2];
        pal[i * 3 + 1] = rgb[i * 3 + 1];
        pal[i * 3 + 2] = rgb[i * 3];
    }
}

// A file without a global table gets a grey ramp of the header's size whose last entry is white.
void greyRamp(int entries, Palette& pal) {
    pal.fill(0);
    for (int i = 0; i < entries; ++i) {
        auto v = std::uint8_t(i == entries - 1 ? 255 : i * 256 / (entries - 1));
        std::memset(&pal[i * 3], v, 3);
    }
}

// Reads LZW codes least significant bit first across the data sub-blocks. A zero-length sub-block or the
// end of the data yields the end code from then on, as a short stream just ends the image.
class CodeReader {
public:
    CodeReader(Reader& in, int endCode) : in_(in), endCode_(endCode) {}

    int read(int size) {
        while (bitCount_ < size) {
            if (blockLeft_ == 0) {
                if (stopped_ || in_.atEnd()) {
                    stopped_ = true;
                    return endCode_;
                }
                blockLeft_ = in_.byte();
                if (blockLeft_ == 0) {
                    stopped_ = terminated_ = true;
                    return endCode_;
                }
            }
            if (in_.atEnd()) {
                stopped_ = true;
                return endCode_;
            }
            bits_ |= std::uint32_t(in_.byte()) << bitCount_;
            bitCount_ += 8;
            --blockLeft_;
        }
        int code = int(bits_ & ((1u << size) - 1));
        bits_ >>= size;
        bitCount_ -= size;
        return code;
    }

    // Passes over what is left of the image's data, up to the terminator; throws when the data ends first.
    void finish() {
        if (terminated_)
            return;
        in_.bytes(blockLeft_);
        in_.skipSubBlocks();
    }

private:
    Reader& in_;
    int endCode_;
    std::uint32_t bits_ = 0;
    int bitCount_ = 0;
    int blockLeft_ = 0;
    bool stopped_ = false;
    bool terminated_ = false;
};

constexpr int maxCodes = 4096;

// A string of the LZW table as the place in the decoded output where it already stands. Every table
// string is an earlier string plus the character after it, so strings are copied, never walked through
// prefix chains (which damaged data could make endless).
struct Entry {
    std::size_t pos;
    std::size_t len;
};
using StringTable = std::array<Entry, maxCodes>;

// Decodes one image's LZW codes into its colour indices in file order and returns how many it produced
// (at most out.size()).

std::size_t decodeLzw(CodeReader& codes, int minCodeSize, std::span<std::uint8_t> out, StringTable& table) {
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    const int firstFree = clearCode + 2;
    int codeSize = minCodeSize + 1;
    int next = firstFree;
    bool havePrev = false; // no string yet at the start of the data and after a clear code
    Entry prevString{};
    std::size_t n = 0;

    while (n < out.size()) {
        int code = codes.read(codeSize);
        if (code == endCode)
            break;
        if (code == clearCode) {
            codeSize = minCodeSize + 1;
            next = firstFree;
            havePrev = false;
            continue;
        }
        if (havePrev && code > next)
            break; // damaged data: the code names no string yet
        if (!havePrev && code >= firstFree)
            code = 0; // the first code of a table must be a literal; damaged data may hold any code here

        const Entry string = code < clearCode ? Entry{n, 1}
                             : code == next   ? Entry{prevString.pos, prevString.len + 1}
                                              : table[std::size_t(code)];
        const std::size_t len = std::min(string.len, out.size() - n);
        if (code < clearCode) {
            out[n] = std::uint8_t(code);
        } else {
            // Byte by byte: for code == next the string ends with its own first character, which this
            // very copy writes first.
            const std::uint8_t* from = out.data() + string.pos;
            std::uint8_t* to = out.data() + n;
            for (std::size_t i = 0; i < len; ++i)
                to[i] = from[i];
        }
        // Once all 4096 codes are defined the table stays as it is until the next clear code: encoders may
        // go on with 12-bit codes that still refer to its entries ("deferred clear").
        if (havePrev && next < maxCodes) {
            table[std::size_t(next)] = {prevString.pos, prevString.len + 1};
            ++next;
            if (next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        havePrev = true;
        prevString = {n, string.len};
        n += len;
    }
    return n;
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

// Draws the decoded indices; pixels the data did not reach keep what the canvas showed.
void draw(Canvas& canvas, std::span<const std::uint8_t> indices, int height, bool interlaced,
          const Palette& pal) {
    const std::size_t width = std::size_t(canvas.width);
    for (std::size_t i = 0, row = 0; i < indices.size(); i += width, ++row) {
        const std::size_t n = std::min(width, indices.size() - i);
        std::uint8_t* out =
            canvas.bgr.data() + std::size_t(canvasRow(int(row), height, interlaced)) * width * 3;
        for (std::size_t x = 0; x < n; ++x, out += 3)
            std::memcpy(out, &pal[indices[i + x] * 3], 3);
    }
}

struct Screen {
    int width;
    int height;
    Palette global{};
    Canvas canvas;
    // Kept from image to image: a file may hold thousands of small images.
    std::vector<std::uint8_t> indices;
    std::unique_ptr<StringTable> table = std::make_unique<StringTable>();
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
    CodeReader codes(in, (1 << minCodeSize) + 1);
    std::vector<std::uint8_t>& indices = screen.indices;
    indices.resize(std::size_t(width) * std::size_t(height));
    const std::size_t decoded = decodeLzw(codes, minCodeSize, indices, *screen.table);
    codes.finish();
    draw(screen.canvas, std::span(indices).first(decoded), height, (packed & 0x40) != 0, *pal);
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
        const int background = h[11] < globalEntries ? h[11] : 0;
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
        // One row of background, then copies of it.
        const std::uint8_t* bg = &screen.global[std::size_t(background) * 3];
        const std::size_t rowBytes = std::size_t(canvas.width) * 3;
        for (std::size_t i = 0; i < rowBytes && canvas.height > 0; i += 3)
            std::memcpy(&canvas.bgr[i], bg, 3);
        for (std::size_t i = rowBytes; i < canvas.bgr.size(); i += rowBytes)
            std::memcpy(&canvas.bgr[i], canvas.bgr.data(), rowBytes);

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
        return std::move(screen.canvas);
    } catch (const Truncated&) {
        return std::nullopt;
    }
}

} // namespace orvo::gif
