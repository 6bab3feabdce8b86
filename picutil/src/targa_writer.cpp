#include "targa_writer.h"

#include <algorithm>
#include <array>
#include <vector>

namespace orvo {

bool writeTarga(const gif::Canvas& canvas, std::FILE* out) {
    const auto w = std::uint16_t(canvas.width), h = std::uint16_t(canvas.height);
    // No image ID, no colour map, uncompressed true colour, origin (0, 0), 24 bits, origin at the lower left.
    const std::array<std::uint8_t, 18> header{0,
                                              0,
                                              2,
                                              0,
                                              0,
                                              0,
                                              0,
                                              0,
                                              0,
                                              0,
                                              0,
                                              0,
                                              std::uint8_t(w),
                                              std::uint8_t(w >> 8),
                                              std::uint8_t(h),
                                              std::uint8_t(h >> 8),
                                              24,
                                              0};
    if (std::fwrite(header.data(), 1, header.size(), out) != header.size())
        return false;
    // Rows from the bottom up, gathered into blocks of about 256 KB: large writes, and a block small
    // enough to stay in the processor's cache between being made and being written.
    const std::size_t rowBytes = std::size_t(canvas.width) * 3;
    if (rowBytes == 0)
        return std::fflush(out) == 0;
    const int rowsPerBlock = int(std::max<std::size_t>(1, (std::size_t{256} << 10) / rowBytes));
    std::vector<std::uint8_t> block(std::size_t(rowsPerBlock) * rowBytes);
    for (int y = canvas.height - 1; y >= 0;) {
        std::size_t filled = 0;
        for (int k = 0; k < rowsPerBlock && y >= 0; ++k, --y, filled += rowBytes)
            canvas.row(y, block.data() + filled);
        if (std::fwrite(block.data(), 1, filled, out) != filled)
            return false;
    }
    return std::fflush(out) == 0;
}

} // namespace orvo
