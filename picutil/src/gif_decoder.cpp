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

// Stores decoded colour indices into the canvas rows in GIF row order (plain or four interlace passes).
class PixelSink {
public:
    PixelSink(Canvas& canvas, int height, bool interlaced, const Palette& pal)
        : canvas_(canvas), height_(height), interlaced_(interlaced), pal_(pal) {
        full_ = canvas.width == 0 || height == 0;
        row_ = canvas.bgr.data();
    }

    bool full() const { return full_; }

    void put(const std::uint8_t* idx, std::size_t n) {
        const int width = canvas_.width;
        while (n > 0 && !full_) {
            std::size_t run = std::min<std::size_t>(n, std::size_t(width - col_));
            std::uint8_t* out = row_ + std::size_t(col_) * 3;
            for (std::size_t i = 0; i < run; ++i, out += 3)
                std::memcpy(out, &pal_[idx[i] * 3], 3);
            col_ += int(run);
            idx += run;
            n -= run;
            if (col_ == width)
                nextRow();
        }
    }

private:
    static constexpr std::array<int, 4> passStart{0, 4, 2, 1};
    static constexpr std::array<int, 4> passStep{8, 8, 4, 2};

    void nextRow() {
        col_ = 0;
        rowIndex_ += interlaced_ ? passStep[pass_] : 1;
        while (rowIndex_ >= height_) {
            if (!interlaced_ || ++pass_ == 4) {
                full_ = true;
                return;
            }
            rowIndex_ = passStart[pass_];
        }
        row_ = canvas_.bgr.data() + std::size_t(rowIndex_) * std::size_t(canvas_.width) * 3;
    }

    Canvas& canvas_;
    int height_;
    bool interlaced_;
    const Palette& pal_;
    std::uint8_t* row_;
    int col_ = 0;
    int rowIndex_ = 0;
    int pass_ = 0;
    bool full_;
};

constexpr int maxCodes = 4096;

// The string table and expansion stack of one image; on the heap, as it is 16 KB.
struct LzwTables {
    std::array<std::uint16_t, maxCodes> prefix;
    std::array<std::uint8_t, maxCodes> suffix;
    // A string is at most one literal plus one character per table entry.
    std::array<std::uint8_t, maxCodes + 1> stack;
};

void decodeLzw(CodeReader& codes, int minCodeSize, PixelSink& sink) {
    auto t = std::make_unique<LzwTables>();
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    const int firstFree = clearCode + 2;
    int codeSize = minCodeSize + 1;
    int next = firstFree;
    int prev = -1; // no string yet: at the start of the data and after a clear code
    std::uint8_t first = 0;

    while (!sink.full()) {
        int code = codes.read(codeSize);
        if (code == endCode)
            return;
        if (code == clearCode) {
            codeSize = minCodeSize + 1;
            next = firstFree;
            prev = -1;
            continue;
        }
        if (prev < 0) {
            // The first code of a string table must be a literal; damaged data may hold any code here.
            if (code >= firstFree)
                code = 0;
            prev = code;
            first = std::uint8_t(code);
            sink.put(&first, 1);
            continue;
        }
        if (code > next)
            return; // damaged data: the code names no string yet
        // Fill the stack from its top so the string comes out in order without reversing.
        std::uint8_t* top = t->stack.data() + t->stack.size();
        std::uint8_t* sp = top;
        int k = code;
        if (code == next) {
            *--sp = first;
            k = prev;
        }
        while (k >= firstFree) {
            *--sp = t->suffix[k];
            k = t->prefix[k];
        }
        first = std::uint8_t(k);
        *--sp = first;
        sink.put(sp, std::size_t(top - sp));
        // Once all 4096 codes are defined the table stays as it is until the next clear code: encoders may
        // go on with 12-bit codes that still refer to its entries ("deferred clear").
        if (next < maxCodes) {
            t->prefix[next] = std::uint16_t(prev);
            t->suffix[next] = first;
            ++next;
            if (next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        prev = code;
    }
}

struct Screen {
    int width;
    int height;
    Palette global{};
    Canvas canvas;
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
    PixelSink sink(screen.canvas, height, (packed & 0x40) != 0, *pal);
    decodeLzw(codes, minCodeSize, sink);
    codes.finish();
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
        const std::uint8_t* bg = &screen.global[background * 3];
        for (std::size_t i = 0; i < canvas.bgr.size(); i += 3)
            std::memcpy(&canvas.bgr[i], bg, 3);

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
