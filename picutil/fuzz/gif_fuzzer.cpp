// libFuzzer target: the decoder and Targa writer that GifToTarga runs, on arbitrary bytes.
#include "gif_decoder.h"
#include "targa_writer.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A smaller screen limit than the library's keeps each run fast; the code paths are the same.
    const orvo::gif::Limits limits{std::uint64_t{1} << 16};
    const auto canvas = orvo::gif::decode({data, size}, limits);
    if (!canvas)
        return 0;
    // Pixels for the whole screen, or the indices of one image that covers it.
    const std::size_t pixels = std::size_t(canvas->width) * std::size_t(canvas->height);
    if (canvas->indices.empty() ? canvas->bgr.size() != pixels * 3 : canvas->indices.size() < pixels)
        std::abort();
    static std::FILE* sink = std::fopen("/dev/null", "wb");
    if (!orvo::writeTarga(*canvas, sink))
        std::abort();
    return 0;
}
