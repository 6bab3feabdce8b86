#include "targa_writer.h"

#include <array>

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
    // The canvas holds the rows bottom-up as the file does: one write for all of them.
    return std::fwrite(header.data(), 1, header.size(), out) == header.size() &&
           std::fwrite(canvas.bgr.data(), 1, canvas.bgr.size(), out) == canvas.bgr.size() &&
           std::fflush(out) == 0;
}

} // namespace orvo
