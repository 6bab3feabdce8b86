// LZW decoding of one GIF image's code stream into its colour indices, the inner loop of GifToTarga.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace orvo::gif {

// Codes are read 8 bytes at a time: that many readable bytes must follow the code data.
constexpr std::size_t lzwInputSlack = 8;
// Strings are copied 16 bytes at a time, so up to 15 bytes past the output are written; past that
// margin the decoder keeps the one-character strings. That many bytes must follow the output.
constexpr std::size_t lzwCopyMargin = 16;
constexpr std::size_t lzwOutputSlack = lzwCopyMargin + 256 + lzwCopyMargin;

// A string of the LZW table as the place in the decoded output where it already stands. Every table
// string is an earlier string plus the character after it, so strings are copied, never walked through
// prefix chains (which damaged data could make endless). An image has fewer than 2^32 pixels.
struct LzwString {
    std::uint32_t pos;
    std::uint32_t len;
};
// 4096 codes and a spare entry that a full table writes to instead of testing whether it is full.
using LzwTable = std::array<LzwString, 4097>;

// Decodes the codes in data (the image's sub-blocks joined, followed by lzwInputSlack bytes) with the
// given minimum code size (2 to 8) into out (followed by lzwOutputSlack bytes) and returns how many
// indices it produced, at most out.size(). The end of the data counts as an end code.
std::size_t decodeLzw(std::span<const std::uint8_t> data, int minCodeSize, std::span<std::uint8_t> out,
                      LzwTable& table);

} // namespace orvo::gif
