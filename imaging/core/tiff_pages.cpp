/*
 * Writes a multi-page TIFF through libtiff, one directory per page. open creates the file; each
 * append turns a page into 1-bit, 8-bit grey or 24-bit RGB rows, sets its tags and writes them;
 * close finishes the file. libtiff's error handler for this file writes into m_error, and fail
 * puts the writer's own message in front, so one string holds both. A file left unclosed,
 * reopened, or closed after any error is removed.
 */
#include "tiff_pages.h"

#include <QFile>
#include <QPainter>
#include <cmath>
#include <cstring>
#include <tiffio.h>

namespace orvo::imaging {

namespace {

// Only the first libtiff message is kept; later ones are dropped. The nonzero return marks the
// error as handled.
int tiffError(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
    auto* error = static_cast<QString*>(user);
    if (error->isEmpty())
        *error = QString::vasprintf(fmt, ap);
    return 1;
}

// Warnings are dropped and never reach m_error, so they cannot make close remove the file.
int tiffWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// How a page goes into the file: 1-bit, 8-bit grey or 24-bit colour rows.
QImage writable(const QImage& page, bool* bilevel) {
    *bilevel = page.depth() == 1;
    if (*bilevel)
        return page.format() == QImage::Format_Mono ? page : page.convertToFormat(QImage::Format_Mono);
    // Only an indexed page whose colours are all grey becomes 8-bit grey; any other indexed page
    // falls through to RGB.
    if (page.format() == QImage::Format_Grayscale8 || (page.format() == QImage::Format_Indexed8 && page.allGray()))
        return page.convertToFormat(QImage::Format_Grayscale8);
    if (page.hasAlphaChannel()) {
        // Transparent parts are white, as on paper.
        QImage flat(page.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        // A new image starts with the default resolution, so the page's own is copied before
        // painting.
        flat.setDotsPerMeterX(page.dotsPerMeterX());
        flat.setDotsPerMeterY(page.dotsPerMeterY());
        QPainter(&flat).drawImage(0, 0, page);
        return flat.convertToFormat(QImage::Format_RGB888);
    }
    return page.convertToFormat(QImage::Format_RGB888);
}

} // namespace

TiffPagesWriter::~TiffPagesWriter() {
    discard();
}

bool TiffPagesWriter::fail(const QString& message) {
    if (m_error.isEmpty())
        m_error = message;
    else
        m_error = message + ": " + m_error;
    return false;
}

bool TiffPagesWriter::open(const QString& path) {
    // Opening again first removes any file this writer still holds unclosed.
    discard();
    m_error.clear();
    m_pages = 0;
    m_path = path;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    // The handler writes through the address of m_error, so that address must stay valid while the
    // file is open.
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffError, &m_error);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffWarning, nullptr);
    m_tif = TIFFOpenExt(QFile::encodeName(path).constData(), "w", options);
    TIFFOpenOptionsFree(options);
    return m_tif || fail(path + QStringLiteral(": the file cannot be created"));
}

bool TiffPagesWriter::append(const QImage& page) {
    if (!m_tif)
        return fail(QStringLiteral("no file is open"));
    if (page.isNull())
        return fail(QStringLiteral("an empty page cannot be written"));
    bool bilevel = false;
    const QImage rows = writable(page, &bilevel);
    const int samples = rows.format() == QImage::Format_RGB888 ? 3 : 1;
    TIFFSetField(m_tif, TIFFTAG_IMAGEWIDTH, uint32_t(rows.width()));
    TIFFSetField(m_tif, TIFFTAG_IMAGELENGTH, uint32_t(rows.height()));
    TIFFSetField(m_tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bilevel ? 1 : 8));
    TIFFSetField(m_tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(m_tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(m_tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(m_tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    if (bilevel) {
        // Qt's 1-bit pages say by their colour table which bit is white.
        const bool zeroIsWhite = rows.colorCount() < 1 || qGray(rows.color(0)) >= 128;
        TIFFSetField(m_tif, TIFFTAG_PHOTOMETRIC, zeroIsWhite ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(m_tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(m_tif, TIFFTAG_ROWSPERSTRIP, uint32_t(rows.height()));
    } else {
        TIFFSetField(m_tif, TIFFTAG_PHOTOMETRIC, samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(m_tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // Horizontal differencing before LZW is what makes the encoder change the row in place.
        TIFFSetField(m_tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        TIFFSetField(m_tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(m_tif, 0));
    }
    // Written only when both axes have a resolution: 11811 dots per metre times 0.0254 is
    // 299.9994, rounded to 300 dpi.
    if (rows.dotsPerMeterX() > 0 && rows.dotsPerMeterY() > 0) {
        TIFFSetField(m_tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(m_tif, TIFFTAG_XRESOLUTION, float(std::round(rows.dotsPerMeterX() * 0.0254)));
        TIFFSetField(m_tif, TIFFTAG_YRESOLUTION, float(std::round(rows.dotsPerMeterY() * 0.0254)));
    }
    // The encoder may change the row it is given (the predictor works in place), and `rows` may
    // share its pixels with the caller's page: each row is handed over as a copy.
    const qsizetype rowBytes = rows.bytesPerLine();
    QByteArray row(rowBytes, Qt::Uninitialized);
    for (int y = 0; y < rows.height(); ++y) {
        std::memcpy(row.data(), rows.constScanLine(y), size_t(rowBytes));
        if (TIFFWriteScanline(m_tif, row.data(), uint32_t(y), 0) < 0)
            return fail(QStringLiteral("page %1 cannot be written").arg(m_pages + 1));
    }
    // TIFFWriteDirectory ends this page so that the next append starts a new one; m_pages counts
    // only whole pages, which is why the message numbers the failed page m_pages + 1.
    if (!TIFFWriteDirectory(m_tif))
        return fail(QStringLiteral("page %1 cannot be written").arg(m_pages + 1));
    ++m_pages;
    return true;
}

bool TiffPagesWriter::close() {
    if (!m_tif)
        return fail(QStringLiteral("no file is open"));
    TIFFClose(m_tif);
    m_tif = nullptr;
    // An error from any earlier append, or one libtiff reports while closing, leaves m_error set;
    // the file is then removed and close fails.
    if (!m_error.isEmpty()) {
        QFile::remove(m_path);
        return false;
    }
    return true;
}

void TiffPagesWriter::discard() {
    // Nothing open means nothing to remove, so the destructor after a close leaves the file alone.
    if (!m_tif)
        return;
    TIFFClose(m_tif);
    m_tif = nullptr;
    QFile::remove(m_path);
}

} // namespace orvo::imaging
