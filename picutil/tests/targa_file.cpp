/*
 * Runs GifToTarga on files in a scratch directory and reads the result back. The header and pixel
 * readers assume an 18-byte header and 24-bit rows stored bottom-up in blue, green, red order.
 */
#include "targa_file.h"

#include "picutil.h"

#include <QByteArray>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace orvo::test {

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::optional<std::vector<std::uint8_t>> convertGif(const std::vector<std::uint8_t>& gif,
                                                    const std::string& dir, const std::string& name) {
    const std::string gifPath = dir + "/" + name + ".gif", tgaPath = dir + "/" + name + ".tga";
    writeFile(gifPath, gif);
    if (GifToTarga(gifPath.c_str(), tgaPath.c_str()) != 0)
        throw std::runtime_error("GifToTarga did not return 0 for " + gifPath);
    // The file is checked first because readFile returns an empty vector for a missing file, which
    // would look like an empty Targa file.
    if (std::FILE* f = std::fopen(tgaPath.c_str(), "rb")) {
        std::fclose(f);
        return readFile(tgaPath);
    }
    return std::nullopt;
}

int targaWidth(const std::vector<std::uint8_t>& tga) {
    return tga.at(12) | tga.at(13) << 8;
}
int targaHeight(const std::vector<std::uint8_t>& tga) {
    return tga.at(14) | tga.at(15) << 8;
}

Rgb targaPixel(const std::vector<std::uint8_t>& tga, int x, int y) {
    const int w = targaWidth(tga), h = targaHeight(tga);
    // y is flipped because rows are stored bottom-up: for width 2 and height 3, pixel (1, 0)
    // starts at 18 + (2 × 2 + 1) × 3 = 33.
    const std::size_t at = 18 + (std::size_t(h - 1 - y) * std::size_t(w) + std::size_t(x)) * 3;
    return {tga.at(at + 2), tga.at(at + 1), tga.at(at)};
}

char* toString(const Rgb& c) {
    return qstrdup(QByteArray::number(c.r) + "," + QByteArray::number(c.g) + "," + QByteArray::number(c.b));
}

} // namespace orvo::test
