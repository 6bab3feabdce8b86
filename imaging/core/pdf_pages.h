#pragma once

#include "pages_writer.h"

#include <QPageSize>
#include <memory>

class QPdfDocument;
class QPdfWriter;
class QPainter;

namespace orvo::imaging {

// Whether the file is a PDF by its first bytes (the header may follow up to 1 KB of anything).
bool isPdfFile(const QString& path);

// The pages of a PDF file rendered one at a time as pictures on white paper, within the bounds of
// page_render. Safe on any thread (the PDF library serialises its own calls).
class PdfPageSource {
public:
    PdfPageSource();
    ~PdfPageSource();

    // False with *error when the file is not a readable PDF (or asks for a password).
    bool open(const QString& path, QString* error);
    int count() const;
    // Page `page` at `dpi`, its resolution set; null with *error when it cannot be rendered.
    QImage render(int page, double dpi, QString* error) const;

private:
    std::unique_ptr<QPdfDocument> m_doc;
};

// The pages of a PDF file, each picture filling a page of its own size at its resolution (300 dpi
// when it names none).
class PdfPagesWriter : public PagesWriter {
public:
    PdfPagesWriter();
    ~PdfPagesWriter() override;

    bool open(const QString& path) override;
    bool append(const QImage& page) override;
    bool close() override;
    void discard() override;
    bool isOpen() const override { return m_writer != nullptr; }
    int pages() const override { return m_pages; }
    QString errorString() const override { return m_error; }

private:
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    QString m_path;
    int m_pages = 0;
    QString m_error;
};

} // namespace orvo::imaging
