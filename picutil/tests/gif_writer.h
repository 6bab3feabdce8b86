// A small GIF encoder for tests, benchmarks and fuzz seeds. It writes what real encoders write and, on
// request, what they rarely write (no leading clear code, deferred clear, hand-made code streams), so the
// decoder can be checked against a second decoder on the same files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvo::test {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> pixels; // colour indices, rows from top to bottom
    std::vector<Rgb> localTable;      // 2 to 256 entries, a power of two; empty: the global table serves
    bool interlaced = false;
    bool leadingClear = true;   // encoders should start with a clear code; the decoder must not rely on it
    bool deferredClear = false; // keep the full table and go on with 12-bit codes instead of clearing
    int minCodeSize = 0;        // 0: the table's bit count, at least 2
    std::vector<int> codes;     // when not empty, written as they are instead of compressing the pixels
};

struct Gif {
    int width = 0, height = 0;
    std::vector<Rgb> globalTable; // empty: no global table
    int tableBits = 0;            // size field of the header (1 to 8); 0: from the global table
    int background = 0;
    bool extensions = false; // comment, looping and graphic control blocks (no transparency)
    std::vector<GifFrame> frames;
};

std::vector<std::uint8_t> encodeGif(const Gif& gif);

// The LZW codes a standard encoder emits for the frame's pixels in file row order.
std::vector<int> lzwCodes(const GifFrame& frame, int minCodeSize);

// Code size byte, the codes packed at the widths a decoder reads them with, data sub-blocks, terminator.
std::vector<std::uint8_t> packImageData(int minCodeSize, const std::vector<int>& codes);

// A palette of n distinct colours, and row-major indices of a pseudo-random picture (seeded).
std::vector<Rgb> testPalette(int n, unsigned seed = 1);
std::vector<std::uint8_t> noisePixels(int width, int height, int colours, unsigned seed = 1);

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace orvo::test
