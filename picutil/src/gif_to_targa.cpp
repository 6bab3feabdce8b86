#include "picutil.h"

#include "gif_decoder.h"
#include "targa_writer.h"

#include <cstdio>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Read in one piece at the size the file has now, then on to its end should it have grown meanwhile.
orvo::gif::Buffer readAll(std::FILE* f) {
    struct stat st {};
    const bool sized = ::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    orvo::gif::Buffer data(sized ? std::size_t(st.st_size) : 0);
    data.resize(std::fread(data.data(), 1, data.size(), f));
    std::uint8_t buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + n);
    return data;
}

// Decodes first and creates the Targa file only for a good GIF, so a failed conversion never leaves a
// partial or stale file for the caller to find.
bool convert(std::FILE* gifFile, const char* tgaPath) {
    const auto canvas = orvo::gif::decode(readAll(gifFile));
    if (!canvas)
        return false;
    std::FILE* raw = std::fopen(tgaPath, "wb");
    if (!raw)
        return false;
    // The writer hands over blocks of whole rows; a stream buffer would only split them.
    static_cast<void>(std::setvbuf(raw, nullptr, _IONBF, 0));
    const bool written = orvo::writeTarga(*canvas, raw);
    return std::fclose(raw) == 0 && written;
}

} // namespace

extern "C" PICUTIL_API int GifToTarga(const char* gifPath, const char* tgaPath) {
    if (!gifPath)
        return -1;
    File gif(std::fopen(gifPath, "rb"));
    if (!gif)
        return -1;
    if (!tgaPath)
        return 0;
    bool ok = false;
    try {
        ok = convert(gif.get(), tgaPath);
    } catch (...) {
        // Out of memory while reading or decoding: treated like any other failed conversion.
    }
    if (!ok)
        ::unlink(tgaPath); // unlike remove(), never takes away a directory of that name
    return 0;
}
