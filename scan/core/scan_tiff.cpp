/*
 * Streams a scanned page into a TIFF line by line. open() checks the first frame and sets the
 * tags; each frame then takes beginFrame(), any number of write() calls and endFrame(); close()
 * finishes the file. write() gathers bytes in m_line until one whole scanner line is held, and
 * writeRow() hands it to libtiff, widening 1-bit colour to 8 bits. Any failure goes through
 * fail(), which keeps the first message in m_error and closes the handle, so later calls return
 * false.
 */
#include "scan_tiff.h"

#include "scan_state.h"

#include <QCoreApplication>
#include <QFile>
#include <tiffio.h>

namespace orvo {

namespace {

// libtiff errors land in the QString given as user data. Only the first is kept, so the message
// names the earliest cause.
int tiffError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    auto* error = static_cast<QString*>(user);
    const QString text = QString::vasprintf(fmt, ap);
    if (error->isEmpty())
        *error = text;
    qCWarning(lcScan) << "TIFF" << module << text;
    return 1;
}

int tiffWarning(TIFF*, void*, const char* module, const char* fmt, va_list ap) {
    qCDebug(lcScan) << "TIFF" << module << QString::vasprintf(fmt, ap);
    return 1;
}

int samplesOf(ScanFrame::Kind kind) {
    return kind == ScanFrame::Gray ? 1 : 3;
}

// Bytes of one line holding pixel data; scanners may pad lines beyond that.
qsizetype rowBytes(const ScanFrame& f) {
    const int samples = f.kind == ScanFrame::Rgb ? 3 : 1;
    // Rounded up to whole bytes. Example: 1-bit grey at 1700 pixels gives (1700 + 7) / 8 = 213
    // bytes.
    return (qsizetype(f.pixelsPerLine) * samples * f.depth + 7) / 8;
}

QString tr(const char* text) {
    return QCoreApplication::translate("ScanTiffWriter", text);
}

} // namespace

ScanTiffWriter::~ScanTiffWriter() {
    discard();
}

void ScanTiffWriter::discard() {
    if (m_tif)
        TIFFClose(m_tif);
    m_tif = nullptr;
}

bool ScanTiffWriter::fail(const QString& message) {
    if (m_error.isEmpty())
        m_error = message;
    discard();
    return false;
}

bool ScanTiffWriter::open(const QString& path, const ScanFrame& first, double xDpi, double yDpi) {
    m_error.clear();
    m_first = first;
    // Frame kinds other than Gray and Rgb are single colour planes, written as separate planes of
    // one RGB image.
    m_planar = first.kind != ScanFrame::Gray && first.kind != ScanFrame::Rgb;
    m_planesDone = 0;
    m_row = 0;
    if (first.depth != 1 && first.depth != 8 && first.depth != 16)
        return fail(tr("The scanner sends %1 bits per sample, which cannot be stored.").arg(first.depth));
    if (first.pixelsPerLine <= 0 || first.bytesPerLine < rowBytes(first) || first.lines == 0)
        return fail(tr("The scanner describes an empty or inconsistent page."));
    if (m_planar && first.lines < 0)
        return fail(tr("The scanner sends colour frames of unknown height, which cannot be stored."));

    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffError, &m_error);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffWarning, nullptr);
    m_tif = TIFFOpenExt(QFile::encodeName(path).constData(), "w", options);
    TIFFOpenOptionsFree(options);
    if (!m_tif)
        return fail(tr("The file %1 cannot be created.").arg(path));

    const int samples = samplesOf(first.kind);
    const bool bilevel = first.depth == 1 && samples == 1;
    // 1-bit colour is stored as 8 bits per sample, while 1-bit grey stays bilevel with fax
    // compression.
    m_widen = first.depth == 1 && samples == 3;
    TIFFSetField(m_tif, TIFFTAG_IMAGEWIDTH, uint32_t(first.pixelsPerLine));
    if (first.lines > 0)
        TIFFSetField(m_tif, TIFFTAG_IMAGELENGTH, uint32_t(first.lines));
    TIFFSetField(m_tif, TIFFTAG_BITSPERSAMPLE, uint16_t(m_widen ? 8 : first.depth));
    TIFFSetField(m_tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(m_tif, TIFFTAG_PLANARCONFIG, m_planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    // Scanners send bilevel data with 1 for black; grey and colour with 0 for black.
    TIFFSetField(m_tif, TIFFTAG_PHOTOMETRIC,
                 samples == 3 ? PHOTOMETRIC_RGB
                 : bilevel    ? PHOTOMETRIC_MINISWHITE
                              : PHOTOMETRIC_MINISBLACK);
    if (bilevel) {
        TIFFSetField(m_tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    } else {
        TIFFSetField(m_tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // The predictor is set only for 8 and 16 bits. Widened colour has depth 1 here, so it gets
        // none.
        if (first.depth >= 8)
            TIFFSetField(m_tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    }
    TIFFSetField(m_tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(m_tif, 0));
    if (xDpi > 0 && yDpi > 0) {
        TIFFSetField(m_tif, TIFFTAG_XRESOLUTION, float(xDpi));
        TIFFSetField(m_tif, TIFFTAG_YRESOLUTION, float(yDpi));
        TIFFSetField(m_tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    TIFFSetField(m_tif, TIFFTAG_SOFTWARE, "Orvo");
    return true;
}

bool ScanTiffWriter::beginFrame(const ScanFrame& frame) {
    if (!m_tif)
        return fail(tr("The scan file is not open."));
    const bool planar = frame.kind != ScanFrame::Gray && frame.kind != ScanFrame::Rgb;
    if (planar != m_planar || frame.depth != m_first.depth || frame.pixelsPerLine != m_first.pixelsPerLine ||
        frame.lines != m_first.lines || frame.bytesPerLine < rowBytes(frame))
        return fail(tr("The scanner changed the page format between frames."));
    // The plane index is the frame kind's offset from Red. m_planesDone holds one bit per plane,
    // so close() expects the value 7.
    m_sample = planar ? int(frame.kind) - int(ScanFrame::Red) : 0;
    if (m_planesDone & (1 << m_sample))
        return fail(tr("The scanner sent the same colour frame twice."));
    m_frame = frame;
    m_row = 0;
    m_line.resize(frame.bytesPerLine);
    m_fill = 0;
    return true;
}

bool ScanTiffWriter::writeRow() {
    // With a known height, extra lines are refused. With lines at or below zero, any number is
    // accepted.
    if (m_frame.lines > 0 && m_row >= m_frame.lines)
        return fail(tr("The scanner sent more lines than it announced."));
    char* row = m_line.data();
    if (m_widen) {
        // Colour bits are intensities: a set bit is full red, green or blue.
        const qsizetype samples = qsizetype(m_frame.pixelsPerLine) * (m_frame.kind == ScanFrame::Rgb ? 3 : 1);
        m_wide.resize(samples);
        // Bits are read from the most significant one first. Example: the byte 0xA0 gives the
        // samples 0xff, 0, 0xff, 0, 0, 0, 0, 0.
        for (qsizetype i = 0; i < samples; ++i)
            m_wide[i] = char((uchar(m_line[i / 8]) >> (7 - i % 8)) & 1 ? 0xff : 0);
        row = m_wide.data();
    }
    if (TIFFWriteScanline(m_tif, row, uint32_t(m_row), uint16_t(m_sample)) < 0)
        return fail(tr("The scan file cannot be written."));
    ++m_row;
    m_fill = 0;
    return true;
}

bool ScanTiffWriter::write(const char* data, qsizetype size) {
    if (!m_tif)
        return false;
    while (size > 0) {
        // A chunk may end mid-line or hold several lines. Each full line is written and the buffer
        // starts again, and padding past rowBytes is buffered with the line.
        const qsizetype n = qMin(size, m_line.size() - m_fill);
        memcpy(m_line.data() + m_fill, data, size_t(n));
        m_fill += n;
        data += n;
        size -= n;
        if (m_fill == m_line.size() && !writeRow())
            return false;
    }
    return true;
}

bool ScanTiffWriter::endFrame() {
    if (!m_tif)
        return false;
    // A frame must end on a whole line, with at least one line, and with exactly the announced
    // count when one is known.
    if (m_fill != 0 || (m_frame.lines > 0 && m_row != m_frame.lines) || m_row == 0)
        return fail(tr("The scanner delivered an incomplete page (%1 lines).").arg(m_row));
    m_planesDone |= 1 << m_sample;
    return true;
}

bool ScanTiffWriter::close() {
    if (!m_tif)
        return false;
    // Planar pages need all three planes before the file is complete.
    if (m_planar && m_planesDone != 7)
        return fail(tr("The scanner did not send all three colour frames."));
    // Closing flushes the last strip and the directory; errors show up through the handler.
    TIFFClose(m_tif);
    m_tif = nullptr;
    return m_error.isEmpty();
}

} // namespace orvo
