#pragma once

#include <QImage>
#include <QString>

struct tiff;

namespace orvo::imaging {

// Writes pictures one after another as the pages of one TIFF file, so that a document of many
// pages is never held whole: 1-bit pages with CCITT Group 4, grey and colour pages with LZW, each
// with its resolution. Safe on any thread; each writer has its own error handling.
class TiffPagesWriter {
public:
    TiffPagesWriter() = default;
    ~TiffPagesWriter();
    TiffPagesWriter(const TiffPagesWriter&) = delete;
    TiffPagesWriter& operator=(const TiffPagesWriter&) = delete;

    // Creates (or replaces) the file.
    bool open(const QString& path);
    bool append(const QImage& page);
    // Finishes the file; false when a page or the file could not be written.
    bool close();
    // Closes and removes an unfinished file.
    void discard();

    bool isOpen() const { return m_tif != nullptr; }
    int pages() const { return m_pages; }
    QString errorString() const { return m_error; }

private:
    bool fail(const QString& message);

    tiff* m_tif = nullptr;
    QString m_path;
    int m_pages = 0;
    QString m_error;
};

} // namespace orvo::imaging
