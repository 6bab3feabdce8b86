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

// Copies n bytes from an earlier place of the output 16 at a time, each block read before it is written,
// so up to 15 bytes past both ends are touched. from + n must not pass to: the bytes that matter are
// then never among those written.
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
    int codeSize = minCodeSize + 1;
    int next = firstFree;
    bool havePrev = false; // no string yet at the start of the data and after a clear code
    LzwString prev{};
    std::uint8_t* const base = out.data();
    const std::size_t size = out.size();
    std::size_t n = 0;

    while (n < size) {
        const int code = codes.read(codeSize);
        const std::size_t room = size - n;
        LzwString string;
        if (code < clearCode || (code >= firstFree && !havePrev)) {
            // The first code of a table must be a literal; damaged data may hold any code there.
            base[n] = std::uint8_t(code < clearCode ? code : 0);
            string = {std::uint32_t(n), 1};
        } else if (code >= firstFree && code < next) {
            string = table[std::size_t(code)];
            copyString(base + n, base + string.pos, std::min<std::size_t>(string.len, room));
        } else if (code == next) {
            // The previous string and its own first character, which this copy cannot reach yet.
            string = {prev.pos, prev.len + 1};
            copyString(base + n, base + prev.pos, std::min<std::size_t>(prev.len, room));
            if (prev.len < room)
                base[n + prev.len] = base[prev.pos];
        } else if (code == clearCode) {
            codeSize = minCodeSize + 1;
            next = firstFree;
            havePrev = false;
            continue;
        } else {
            break; // the end code, or damaged data: the code names no string yet
        }
        // Once all 4096 codes are defined the table stays as it is until the next clear code: encoders may
        // go on with 12-bit codes that still refer to its entries ("deferred clear").
        if (havePrev && next < maxCodes) {
            table[std::size_t(next)] = {prev.pos, prev.len + 1};
            ++next;
            if (next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        havePrev = true;
        prev = {std::uint32_t(n), string.len};
        n += std::min<std::size_t>(string.len, room);
    }
    return n;
}

} // namespace orvo::gif
