#pragma once

#include <QByteArray>
#include <QString>

struct tiff;

namespace orvo {

// One frame of a scanned page as the scanner describes it before sending it.
struct ScanFrame {
    enum Kind { Gray, Rgb, Red, Green, Blue };
    Kind kind = Gray;
    bool lastFrame = true;
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = -1; // -1 when the scanner does not know the height before the end
    int depth = 8;  // bits per sample: 1, 8 or 16
};

// Writes one scanned page into a TIFF file while the data arrives, in pieces of any size, so a
// large page never has to be held in memory. Bilevel pages are stored with CCITT Group 4, the
// rest with LZW. Three-pass colour (one frame per colour) goes into separate planes. Colour with
// one bit per sample, which few readers take, is widened to eight bits.
class ScanTiffWriter {
public:
    ScanTiffWriter() = default;
    ~ScanTiffWriter();
    ScanTiffWriter(const ScanTiffWriter&) = delete;
    ScanTiffWriter& operator=(const ScanTiffWriter&) = delete;

    // Creates the file for a page whose first frame is described; dpi 0 writes no resolution.
    bool open(const QString& path, const ScanFrame& first, double xDpi, double yDpi);
    // Starts a frame (the first one included); later frames must match the first one's size.
    bool beginFrame(const ScanFrame& frame);
    bool write(const char* data, qsizetype size);
    // Checks that the frame arrived whole.
    bool endFrame();
    // Finishes the file; false when the page is incomplete or the file could not be written.
    bool close();

    QString errorString() const { return m_error; }

private:
    bool fail(const QString& message);
    bool writeRow();
    void discard();

    tiff* m_tif = nullptr;
    ScanFrame m_first;
    ScanFrame m_frame;
    bool m_planar = false;
    bool m_widen = false; // one-bit colour written as eight-bit
    QByteArray m_wide;
    int m_planesDone = 0; // bit per colour plane received
    int m_sample = 0;     // plane written by the current frame
    int m_row = 0;
    QByteArray m_line;
    qsizetype m_fill = 0;
    QString m_error;
};

} // namespace orvo
