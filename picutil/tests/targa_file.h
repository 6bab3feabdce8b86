// Running GifToTarga on bytes in a scratch directory and reading back what it wrote.
#pragma once

#include "gif_writer.h"

#include <optional>
#include <string>
#include <vector>

namespace orvo::test {

std::vector<std::uint8_t> readFile(const std::string& path);

// Writes gif to dir/name.gif, converts it to dir/name.tga and returns the Targa file's bytes, or nothing
// when no Targa file was left. GifToTarga must return 0 (the input exists).
std::optional<std::vector<std::uint8_t>>
convertGif(const std::vector<std::uint8_t>& gif, const std::string& dir, const std::string& name = "image");

// Width and height from the Targa header, and the pixel at (x, y) counted from the top-left corner.
int targaWidth(const std::vector<std::uint8_t>& tga);
int targaHeight(const std::vector<std::uint8_t>& tga);
Rgb targaPixel(const std::vector<std::uint8_t>& tga, int x, int y);

// Lets QCOMPARE print colours.
char* toString(const Rgb& c);

} // namespace orvo::test
