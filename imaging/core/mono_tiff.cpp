#include "mono_tiff.h"

#include <algorithm>
#include <cstring>
#include <tiffio.h>
#include <vector>

namespace orvo::mono {

namespace {

// Pages wider than this are left to the general path: the column of every pixel is looked up.
constexpr uint32_t kMaxWidth = 1u << 18;
// As many pixels as the general path decodes at most (1 GB of 1-bit rows).
constexpr quint64 kMaxPixels = 8ull * 1024 * 1024 * 1024;
// What the decoder may allocate at once: its run arrays are a few times the width.
constexpr tmsize_t kMaxAllocation = 64 * 1024 * 1024;

// The TIFF in memory, read through the library's client interface; mapping it saves a copy of
// every strip.
struct MemoryFile {
    const QByteArray* data;
    toff_t position = 0;
};

tmsize_t readMemory(thandle_t handle, void* buffer, tmsize_t size) {
    auto* file = static_cast<MemoryFile*>(handle);
    const toff_t total = toff_t(file->data->size());
    const tmsize_t n =
        file->position >= total ? 0 : tmsize_t(std::min<toff_t>(toff_t(size), total - file->position));
    std::memcpy(buffer, file->data->constData() + file->position, size_t(n));
    file->position += toff_t(n);
    return n;
}

tmsize_t writeNothing(thandle_t, void*, tmsize_t) {
    return -1;
}

toff_t seekMemory(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    const toff_t base = whence == SEEK_CUR   ? file->position
                        : whence == SEEK_END ? toff_t(file->data->size())
                                             : 0;
    file->position = base + offset;
    return file->position;
}

int closeMemory(thandle_t) {
    return 0;
}

toff_t sizeOfMemory(thandle_t handle) {
    return toff_t(static_cast<MemoryFile*>(handle)->data->size());
}

int mapMemory(thandle_t handle, void** base, toff_t* size) {
    const QByteArray* data = static_cast<MemoryFile*>(handle)->data;
    *base = const_cast<char*>(data->constData());
    *size = toff_t(data->size());
    return 1;
}

void unmapMemory(thandle_t, void*, toff_t) {}

// Anything the library says once the page is being decoded (a bad code, a short row, the data
// ending early) makes the page one for the general path. What it says while opening (tags it does
// not know, say) does not matter here.
struct Complaints {
    bool decoding = false;
    bool heard = false;
};

int complain(TIFF*, void* user, const char*, const char*, va_list) {
    auto* complaints = static_cast<Complaints*>(user);
    complaints->heard = complaints->heard || complaints->decoding;
    return 1;
}

// The counts of set pixels in each output column for the rows of one output row, added run by run.
struct Columns {
    std::vector<int> columnOf; // of every pixel of a row
    std::vector<int> start;    // the first pixel of every column, and the width after the last
    std::vector<qint64> ones;  // a page of billions of pixels may be reduced to a few
};

thread_local Columns* t_columns = nullptr;

// Called by the decoder for every row, with its runs: white and black in turn, from white. Lengths
// past the row's end are cut as the library's own filling cuts them.
void countRuns(unsigned char*, uint32_t* runs, uint32_t* end, uint32_t width) {
    Columns& c = *t_columns;
    uint32_t x = 0;
    for (uint32_t* run = runs; run < end; run += 2) {
        x += std::min(run[0], width - x);
        if (run + 1 == end)
            break;
        const uint32_t length = std::min(run[1], width - x);
        if (length == 0)
            continue;
        const uint32_t last = x + length - 1;
        const int first = c.columnOf[x], final = c.columnOf[last];
        if (first == final) {
            c.ones[size_t(first)] += length;
        } else {
            c.ones[size_t(first)] += c.start[size_t(first) + 1] - int(x);
            for (int k = first + 1; k < final; ++k)
                c.ones[size_t(k)] += c.start[size_t(k) + 1] - c.start[size_t(k)];
            c.ones[size_t(final)] += int(last) + 1 - c.start[size_t(final)];
        }
        x += length;
    }
}

using FillFunction = void (*)(unsigned char*, uint32_t*, uint32_t*, uint32_t);

QImage reduceOpened(TIFF* tif, Complaints& complaints, const std::function<QSize(const QSize&)>& sizeFor) {
    uint32_t sw = 0, sh = 0;
    uint16_t compression = 0, bits = 0, samples = 0, photometric = 0, orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &sw);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &sh);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    const bool fax = compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4 ||
                     compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTRLEW;
    if (!fax || bits != 1 || samples != 1 || !TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) ||
        photometric > PHOTOMETRIC_MINISBLACK || orientation != ORIENTATION_TOPLEFT || TIFFIsTiled(tif) ||
        sw == 0 || sh == 0 || sw > kMaxWidth || quint64(sw) * sh > kMaxPixels)
        return {};
    const QSize wanted = sizeFor(QSize(int(sw), int(sh)));
    const int w = std::clamp(wanted.width(), 1, int(sw)), h = std::clamp(wanted.height(), 1, int(sh));
    if (uint32_t(w) == sw && uint32_t(h) == sh)
        return {};

    // Columns and rows are cut where reduce() cuts them.
    Columns columns;
    columns.start.resize(size_t(w) + 1);
    for (int x = 0; x <= w; ++x)
        columns.start[size_t(x)] = int(qint64(x) * sw / w);
    columns.columnOf.resize(sw);
    for (int x = 0; x < w; ++x)
        std::fill(columns.columnOf.begin() + columns.start[size_t(x)],
                  columns.columnOf.begin() + columns.start[size_t(x) + 1], x);
    columns.ones.assign(size_t(w), 0);
    if (!TIFFSetField(tif, TIFFTAG_FAXFILLFUNC, FillFunction(countRuns)))
        return {};

    // Set pixels are black on a page that is white at zero, as fax pages are.
    const int grey0 = photometric == PHOTOMETRIC_MINISWHITE ? 255 : 0, grey1 = 255 - grey0;
    QImage out(w, h, QImage::Format_Grayscale8);
    std::vector<unsigned char> row(size_t(std::max<tmsize_t>(TIFFScanlineSize(tif), 1)));
    complaints.decoding = true;
    t_columns = &columns;
    bool ok = true;
    uint32_t r = 0;
    for (int y = 0; ok && y < h; ++y) {
        const uint32_t rowEnd = uint32_t(qint64(y + 1) * sh / h);
        const int rows = int(rowEnd - r);
        std::fill(columns.ones.begin(), columns.ones.end(), 0);
        for (; ok && r < rowEnd; ++r)
            ok = TIFFReadScanline(tif, row.data(), r, 0) == 1 && !complaints.heard;
        uchar* target = out.scanLine(y);
        for (int x = 0; x < w; ++x)
            target[x] =
                uchar(grey0 + (grey1 - grey0) * columns.ones[size_t(x)] /
                                  (qint64(columns.start[size_t(x) + 1] - columns.start[size_t(x)]) * rows));
    }
    t_columns = nullptr;
    return ok ? out : QImage();
}

} // namespace

QImage reduceFaxTiff(const QByteArray& tiff, const std::function<QSize(const QSize&)>& sizeFor) {
    MemoryFile file{&tiff};
    Complaints complaints;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, complain, &complaints);
    TIFFOpenOptionsSetWarningHandlerExtR(options, complain, &complaints);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxAllocation);
    TIFF* tif = TIFFClientOpenExt("memory", "r", &file, readMemory, writeNothing, seekMemory, closeMemory,
                                  sizeOfMemory, mapMemory, unmapMemory, options);
    TIFFOpenOptionsFree(options);
    if (!tif)
        return {};
    const QImage out = reduceOpened(tif, complaints, sizeFor);
    TIFFClose(tif);
    return out;
}

} // namespace orvo::mono
