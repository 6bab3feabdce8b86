#include "targa_writer.h"

#include <algorithm>
#include <array>
#include <cstring>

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

    constexpr std::size_t chunkPixels = 128;
    std::array<std::uint8_t, chunkPixels * 3> chunk;
    std::size_t filled = 0;
    const std::size_t rowBytes = std::size_t(canvas.width) * 3;
    for (int y = canvas.height - 1; y >= 0; --y) {
        const std::uint8_t* row = canvas.bgr.data() + std::size_t(y) * rowBytes;
        std::size_t done = 0;
        while (done < rowBytes) {
            const std::size_t n = std::min(chunk.size() - filled, rowBytes - done);
            std::memcpy(chunk.data() + filled, row + done, n);
            filled += n;
            done += n;
            if (filled == chunk.size()) {
                if (std::fwrite(chunk.data(), 1, filled, out) != filled)
                    return false;
                filled = 0;
            }
        }
    }
    return std::fwrite(chunk.data(), 1, filled, out) == filled && std::fflush(out) == 0;
}

} // namespace orvo
