/*
 * Builds GIF89a files in memory. encodeGif writes the header, colour tables, optional extension
 * blocks and one image descriptor per frame, and takes each frame's codes either as given or from
 * lzwCodes. lzwCodes compresses the pixels in file row order using the hashed Dictionary.
 * packImageData packs any code list at the widths a decoder's growing table implies. The remaining
 * functions make seeded palettes and pixels and write bytes to a file.
 */
#include "gif_writer.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>

namespace orvo::test {
namespace {

// Smallest bit count, at least 1, whose power of two covers the entries: 5 entries give 3 bits,
// 256 give 8.
int bitsFor(std::size_t entries) {
    int bits = 1;
    while ((std::size_t(1) << bits) < entries)
        ++bits;
    return bits;
}

void put16(std::vector<std::uint8_t>& out, int v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void putTable(std::vector<std::uint8_t>& out, const std::vector<Rgb>& table) {
    for (const Rgb& c : table)
        out.insert(out.end(), {c.r, c.g, c.b});
}

// Each sub-block is a length byte and at most 255 bytes, and a 0 terminator follows: 600 bytes
// give blocks of 255, 255 and 90, then 0, while empty data gives only the 0.
void putSubBlocks(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& data) {
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        out.push_back(std::uint8_t(n));
        out.insert(out.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + n));
    }
    out.push_back(0);
}

// Interlaced frames are stored by pass: rows 0, 8, 16 and so on, then 4, 12 and so on, then 2, 6
// and so on, then the odd rows, so a height of 5 gives rows 0, 4, 2, 1, 3.
std::vector<std::uint8_t> fileOrderPixels(const GifFrame& f) {
    if (!f.interlaced)
        return f.pixels;
    std::vector<std::uint8_t> out;
    out.reserve(f.pixels.size());
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < f.height; y += step[pass])
            out.insert(out.end(), f.pixels.begin() + std::ptrdiff_t(y) * f.width,
                       f.pixels.begin() + std::ptrdiff_t(y + 1) * f.width);
    return out;
}

// String table of the encoder: (prefix code, next index) -> code, open addressing, emptied by generation.
class Dictionary {
public:
    // A slot stamped with an older generation ends the probe as absent. Fewer than 4096 entries
    // per generation in 16384 slots keep every probe finite.
    int find(int prefix, int c) const {
        for (std::size_t i = slot(prefix, c);; i = (i + 1) & mask) {
            if (stamp_[i] != generation_)
                return -1;
            if (key_[i] == key(prefix, c))
                return value_[i];
        }
    }
    void add(int prefix, int c, int code) {
        std::size_t i = slot(prefix, c);
        while (stamp_[i] == generation_)
            i = (i + 1) & mask;
        stamp_[i] = generation_;
        key_[i] = key(prefix, c);
        value_[i] = code;
    }
    // Raising the generation makes every stamp stale, which empties the table without touching a
    // slot; generation_ starts at 1 above the zeroed stamps, so a new table is empty too.
    void clear() { ++generation_; }

private:
    static constexpr std::size_t size = 16384, mask = size - 1;
    // Prefixes stay below 4096 and c below 256, so each pair gets its own key.
    static int key(int prefix, int c) { return prefix << 8 | c; }
    static std::size_t slot(int prefix, int c) {
        return (std::size_t(key(prefix, c)) * 2654435761u >> 7) & mask;
    }
    std::vector<unsigned> stamp_ = std::vector<unsigned>(size, 0);
    std::vector<int> key_ = std::vector<int>(size);
    std::vector<int> value_ = std::vector<int>(size);
    unsigned generation_ = 1;
};

} // namespace

// w holds the code of the longest matched string; on a miss w is emitted and w plus the pixel gets
// the next code. Four 0 pixels at minCodeSize 2 (clear 4, end 5) give 4, 0, 6, 0, 5: the first
// pair adds 6, then 6 and 0 miss and add 7.
std::vector<int> lzwCodes(const GifFrame& frame, int minCodeSize) {
    const int clear = 1 << minCodeSize, end = clear + 1, firstFree = clear + 2;
    const std::vector<std::uint8_t> pixels = fileOrderPixels(frame);
    std::vector<int> codes;
    if (frame.leadingClear)
        codes.push_back(clear);
    if (!pixels.empty()) {
        Dictionary dict;
        int next = firstFree;
        int w = pixels[0];
        for (std::size_t i = 1; i < pixels.size(); ++i) {
            const int c = pixels[i];
            if (int code = dict.find(w, c); code >= 0) {
                w = code;
                continue;
            }
            codes.push_back(w);
            // Once code 4095 is taken, the next miss clears the table, emitted after w so a
            // decoder resets at the same place; deferredClear instead keeps the table as it is.
            if (next < 4096) {
                dict.add(w, c, next++);
            } else if (!frame.deferredClear) {
                codes.push_back(clear);
                dict.clear();
                next = firstFree;
            }
            w = c;
        }
        codes.push_back(w);
    }
    codes.push_back(end);
    return codes;
}

// Codes go in least significant bit first; acc holds at most 7 leftover bits plus one 12-bit code,
// so 32 bits suffice.
std::vector<std::uint8_t> packImageData(int minCodeSize, const std::vector<int>& codes) {
    const int clear = 1 << minCodeSize, end = clear + 1, firstFree = clear + 2;
    std::vector<std::uint8_t> bytes;
    std::uint32_t acc = 0;
    int accBits = 0;
    // Track the table as a decoder builds it, so each code is written at the width it will be read with.
    int size = minCodeSize + 1, next = firstFree;
    bool havePrev = false;
    for (int code : codes) {
        acc |= std::uint32_t(code) << accBits;
        accBits += size;
        while (accBits >= 8) {
            bytes.push_back(std::uint8_t(acc));
            acc >>= 8;
            accBits -= 8;
        }
        if (code == clear) {
            size = minCodeSize + 1;
            next = firstFree;
            havePrev = false;
        } else if (code != end) {
            // The first code after a clear adds no entry. The width grows after the code that
            // brings next to a power of two: at minCodeSize 2 the third code makes next 8, so the
            // fourth is written with 4 bits. next stops at 4096 and the width at 12.
            if (havePrev && next < 4096 && ++next == (1 << size) && size < 12)
                ++size;
            havePrev = true;
        }
    }
    if (accBits > 0)
        bytes.push_back(std::uint8_t(acc));
    std::vector<std::uint8_t> out{std::uint8_t(minCodeSize)};
    putSubBlocks(out, bytes);
    return out;
}

std::vector<std::uint8_t> encodeGif(const Gif& gif) {
    std::vector<std::uint8_t> out{'G', 'I', 'F', '8', '9', 'a'};
    put16(out, gif.width);
    put16(out, gif.height);
    // Without tableBits the field follows the table size, counted as at least 2; an empty table
    // still fills the field, with the 0x80 flag off.
    const int globalBits =
        gif.tableBits ? gif.tableBits : bitsFor(std::max<std::size_t>(2, gif.globalTable.size()));
    if (!gif.globalTable.empty() && gif.globalTable.size() != (std::size_t(1) << globalBits))
        throw std::invalid_argument("global table size must be 2^tableBits");
    out.push_back(std::uint8_t((gif.globalTable.empty() ? 0 : 0x80) | (globalBits - 1)));
    out.push_back(std::uint8_t(gif.background));
    out.push_back(0); // aspect ratio
    putTable(out, gif.globalTable);

    // Comment and application blocks come once, and before each frame a graphic control block with
    // a delay of 10 and its transparency flag unset.
    if (gif.extensions) {
        out.insert(out.end(), {'!', 0xFE});
        putSubBlocks(out, {'t', 'e', 's', 't'});
        out.insert(out.end(),
                   {'!', 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
    }
    for (const GifFrame& f : gif.frames) {
        if (gif.extensions)
            out.insert(out.end(), {'!', 0xF9, 4, 0, 10, 0, 0, 0});
        out.push_back(',');
        put16(out, f.left);
        put16(out, f.top);
        put16(out, f.width);
        put16(out, f.height);
        const int localBits = f.localTable.empty() ? 0 : bitsFor(f.localTable.size());
        if (!f.localTable.empty() && f.localTable.size() != (std::size_t(1) << localBits))
            throw std::invalid_argument("local table size must be a power of two");
        out.push_back(
            std::uint8_t((f.localTable.empty() ? 0 : 0x80 | (localBits - 1)) | (f.interlaced ? 0x40 : 0)));
        putTable(out, f.localTable);
        // The floor of 2 means a 2-colour table (1 bit) still gets clear code 4.
        const int minCodeSize =
            f.minCodeSize ? f.minCodeSize : std::max(2, localBits ? localBits : globalBits);
        const auto data = packImageData(minCodeSize, f.codes.empty() ? lzwCodes(f, minCodeSize) : f.codes);
        out.insert(out.end(), data.begin(), data.end());
    }
    out.push_back(';');
    return out;
}

std::vector<Rgb> testPalette(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<Rgb> table(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) // distinct: 37 is odd, so the red byte differs for every index
        table[std::size_t(i)] = {std::uint8_t(i * 37 + 11), std::uint8_t(i ^ 0x5A), std::uint8_t(rng())};
    return table;
}

// Each run is 1 to 12 pixels of one colour below colours, which must be positive; the last run is
// cut to fit.
std::vector<std::uint8_t> noisePixels(int width, int height, int colours, unsigned seed) {
    // Runs of random length, as in drawings and scans, so the LZW table fills with long and short strings.
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < px.size();) {
        const auto colour = std::uint8_t(rng() % unsigned(colours));
        const std::size_t run = std::min<std::size_t>(px.size() - i, 1 + rng() % 12);
        std::fill_n(px.begin() + std::ptrdiff_t(i), run, colour);
        i += run;
    }
    return px;
}

// A failed open also leaves the stream failed, so flush reports it and std::runtime_error is
// thrown.
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!f.flush())
        throw std::runtime_error("cannot write " + path);
}

} // namespace orvo::test
