#include "lzw_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace orvo::gif {
namespace {

// Reads codes least significant bit first from the joined sub-blocks.
class CodeReader {
public:
    CodeReader(std::span<const std::uint8_t> data, int endCode)
        : data_(data.data()), endBit_(data.size() * 8), endCode_(endCode) {}

    // The next code of the given size, or the end code once the data holds fewer bits than that.
    int read(int size) {
        if (bit_ + std::size_t(size) > endBit_)
            return endCode_;
        const std::uint64_t word = load(data_ + bit_ / 8) >> (bit_ % 8);
        bit_ += std::size_t(size);
        return int(word & ((1u << size) - 1));
    }

private:
    static std::uint64_t load(const std::uint8_t* p) {
        std::uint64_t word = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&word, p, sizeof word);
        } else {
            for (int i = 7; i >= 0; --i)
                word = word << 8 | p[i];
        }
        return word;
    }

    const std::uint8_t* data_;
    std::size_t bit_ = 0;
    std::size_t endBit_;
    int endCode_;
};

// Copies n bytes 16 at a time, each block read before it is written, so up to 15 bytes past both ends
// are touched. The bytes copied lie before to or past the output's copy margin: never among those written.
inline void copyString(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
    for (std::size_t i = 0; i < n; i += 16) {
        std::uint8_t block[16];
        std::memcpy(block, from + i, sizeof block);
        std::memcpy(to + i, block, sizeof block);
    }
}

constexpr int maxCodes = 4096;

} // namespace

std::size_t decodeLzw(std::span<const std::uint8_t> data, int minCodeSize, std::span<std::uint8_t> out,
                      LzwTable& table) {
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    const int firstFree = clearCode + 2;
    CodeReader codes(data.first(data.size() - lzwInputSlack), endCode);
    std::uint8_t* const base = out.data();
    const std::size_t size = out.size();
    if (size == 0)
        return 0;
    // The one-character strings stand past the output and its copy margin, so a literal is copied like
    // any other string.
    const std::size_t literals = size + lzwCopyMargin;
    for (int c = 0; c < 256; ++c)
        base[literals + std::size_t(c)] = std::uint8_t(c);
    for (int c = 0; c < clearCode; ++c)
        table[std::size_t(c)] = {std::uint32_t(literals + std::size_t(c)), 1};

    int codeSize = minCodeSize + 1;
    int next = firstFree;
    LzwString prev{};
    std::size_t n = 0;
    int code = clearCode; // the data starts a new table as a clear code does
    for (;;) {
        const std::size_t room = size - n;
        LzwString string;
        // Literals and defined strings (the clear and end codes lie between them) take one path.
        // Literals and defined strings take one path; the clear and end codes lie between them.
        if (code < next && unsigned(code - clearCode) >= 2u) {
            string = table[std::size_t(code)];
            copyString(base + n, base + string.pos, std::min<std::size_t>(string.len, room));
        } else if (code == next) {
            // The previous string and its own first character, which this copy cannot reach yet.
            string = {prev.pos, prev.len + 1};
            copyString(base + n, base + prev.pos, std::min<std::size_t>(prev.len, room));
            if (prev.len < room)
                base[n + prev.len] = base[prev.pos];
        } else if (code == clearCode) {
            // Further clear codes change nothing; the first other code must be a literal (damaged data
            // may hold any code there: it counts as 0) and adds nothing to the table.
            codeSize = minCodeSize + 1;
            next = firstFree;
            do
                code = codes.read(codeSize);
            while (code == clearCode);
            if (code == endCode)
                break;
            base[n] = std::uint8_t(code < clearCode ? code : 0);
            prev = {std::uint32_t(n), 1};
            if (++n == size)
                break;
            code = codes.read(codeSize);
            continue;
        } else {
            break; // the end code, or damaged data: the code names no string yet
        }
        // Once all 4096 codes are defined the table stays as it is until the next clear code: encoders may
        // go on with 12-bit codes that still refer to its entries ("deferred clear").
        table[std::size_t(next)] = {prev.pos, prev.len + 1};
        next += next < maxCodes;
        if (next == (1 << codeSize) && codeSize < 12)
            ++codeSize;
        prev = {std::uint32_t(n), string.len};
        n += std::min<std::size_t>(string.len, room);
        if (n == size)
            break;
        code = codes.read(codeSize);
    }
    return n;
}

} // namespace orvo::gif
