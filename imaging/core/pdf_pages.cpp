/*
 * Reads PDF pages as pictures through Qt PDF and writes pictures as pages of a new PDF through
 * QPdfWriter and QPainter. PdfPageSource keeps the loaded document; render asks page_render for a
 * bounded size and the resolution it comes to, and stamps that resolution on the picture.
 * PdfPagesWriter is used as open, then append for each page, then close or discard; the painter
 * begins only on the first append, because the writer's resolution and first page size must be set
 * before painting starts.
 */
#include "pdf_pages.h"

#include "page_render.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>

namespace orvo::imaging {

bool isPdfFile(const QString& path) {
    QFile file(path);
    // Only the first 1024 bytes are read; a file that cannot be opened is not a PDF.
    return file.open(QIODevice::ReadOnly) && file.read(1024).contains("%PDF-");
}

PdfPageSource::PdfPageSource() = default;
PdfPageSource::~PdfPageSource() = default;

bool PdfPageSource::open(const QString& path, QString* error) {
    m_doc = std::make_unique<QPdfDocument>();
    if (m_doc->load(path) != QPdfDocument::Error::None) {
        // With the document dropped, count gives 0 and render a null picture.
        m_doc.reset();
        if (error)
            *error = QFileInfo(path).fileName() + QStringLiteral(" is not a readable PDF");
        return false;
    }
    return true;
}

int PdfPageSource::count() const {
    return m_doc ? m_doc->pageCount() : 0;
}

QImage PdfPageSource::render(int page, double dpi, QString* error) const {
    double used = dpi;
    // A4 is 595 x 842 points; at 300 dpi that is 2479 x 3508 pixels, within the bounds, so `used`
    // stays 300.
    const QSize size = m_doc ? page_render::sizeFor(m_doc->pagePointSize(page), dpi, &used) : QSize();
    QImage image = size.isEmpty() ? QImage() : page_render::render(*m_doc, page, size);
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("page %1 cannot be rendered").arg(page + 1);
        return image;
    }
    // A scan of black and white or grey stays grey: a third of the size, and what it was.
    if (image.allGray())
        image.convertTo(QImage::Format_Grayscale8);
    // Dots per metre are dpi / 0.0254: 300 dpi gives 11811.
    image.setDotsPerMeterX(qRound(used / 0.0254));
    image.setDotsPerMeterY(qRound(used / 0.0254));
    return image;
}

PdfPagesWriter::PdfPagesWriter() = default;

PdfPagesWriter::~PdfPagesWriter() {
    discard();
}

bool PdfPagesWriter::open(const QString& path) {
    // Always true: a file that cannot be created shows only when the painter begins in the first
    // append.
    discard();
    m_error.clear();
    m_pages = 0;
    m_path = path;
    m_writer = std::make_unique<QPdfWriter>(path);
    m_writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    return true;
}

bool PdfPagesWriter::append(const QImage& page) {
    if (!m_writer) {
        m_error = QStringLiteral("no file is open");
        return false;
    }
    const double dpi = page.dotsPerMeterX() > 0 ? page.dotsPerMeterX() * 0.0254 : 300.0;
    // 11811 dots per metre read back as 300 dpi, so 2480 x 3508 pixels make a page of about 8.27 x
    // 11.69 inches.
    const QSizeF inches(page.width() / dpi, page.height() / dpi);
    // The file's resolution is the first page's; each page fills its own size at it.
    if (!m_painter)
        m_writer->setResolution(std::max(1, qRound(dpi)));
    if (!m_writer->setPageSize(QPageSize(inches, QPageSize::Inch, QString(), QPageSize::ExactMatch))) {
        m_error = QStringLiteral("page %1 has a size a PDF cannot take").arg(m_pages + 1);
        return false;
    }
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_writer.get())) {
            m_painter.reset();
            m_error = m_path + QStringLiteral(": the file cannot be created");
            return false;
        }
    } else if (!m_writer->newPage()) {
        m_error = QStringLiteral("page %1 cannot be written").arg(m_pages + 1);
        return false;
    }
    const double resolution = m_writer->resolution();
    // Drawing at the writer's resolution makes a later page of another dpi still fill its page:
    // 8.27 inches at 300 is 2480 units.
    m_painter->drawImage(QRectF(0, 0, inches.width() * resolution, inches.height() * resolution), page);
    ++m_pages;
    return true;
}

bool PdfPagesWriter::close() {
    if (!m_writer) {
        m_error = QStringLiteral("no file is open");
        return false;
    }
    const bool ended = !m_painter || m_painter->end();
    m_painter.reset();
    m_writer.reset();
    // A file with no pages, or one where any append failed, is removed even if other pages were
    // drawn.
    if (!ended || m_pages == 0 || !m_error.isEmpty()) {
        if (m_error.isEmpty())
            m_error = m_path + QStringLiteral(": the file cannot be written");
        QFile::remove(m_path);
        return false;
    }
    return true;
}

void PdfPagesWriter::discard() {
    if (!m_writer)
        return;
    // m_error and m_pages are left as they were.
    if (m_painter)
        m_painter->end();
    m_painter.reset();
    m_writer.reset();
    QFile::remove(m_path);
}

} // namespace orvo::imaging
