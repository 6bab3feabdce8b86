// Uncompressed 24-bit Targa output, the second half of GifToTarga.
#pragma once

#include "gif_decoder.h"

#include <cstdio>

namespace orvo {

// Writes the 18-byte header and the canvas rows bottom-up. Returns false when a
// write fails; the caller then discards the file.
bool writeTarga(const gif::Canvas& canvas, std::FILE* out);

} // namespace orvo
