#pragma once

#include "pages_writer.h"

struct tiff;

namespace orvo::imaging {

// The pages of a TIFF file: 1-bit pages with CCITT Group 4, grey and colour pages with LZW, each
// with its resolution. Safe on any thread; each writer has its own error handling.
class TiffPagesWriter : public PagesWriter {
public:
    TiffPagesWriter() = default;
    ~TiffPagesWriter() override;
    TiffPagesWriter(const TiffPagesWriter&) = delete;
    TiffPagesWriter& operator=(const TiffPagesWriter&) = delete;

    bool open(const QString& path) override;
    bool append(const QImage& page) override;
    bool close() override;
    void discard() override;
    bool isOpen() const override { return m_tif != nullptr; }
    int pages() const override { return m_pages; }
    QString errorString() const override { return m_error; }

private:
    bool fail(const QString& message);

    tiff* m_tif = nullptr;
    QString m_path;
    int m_pages = 0;
    QString m_error;
};

} // namespace orvo::imaging
