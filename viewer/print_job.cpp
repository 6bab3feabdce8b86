/*
 * Prints a list of files onto a paged paint device. printFiles opens one QPainter on the device
 * and hands each file, once per copy, to PagePrinter. PagePrinter picks PDF, picture or plain text
 * by suffix and readability, and draws each page fitted into an area shrunk by the request's
 * scale. The two share the PrintResult: begin counts pages in it and starts a new printer page
 * before each page after the first. printFiles gathers one problem per failing file and sets the
 * abort flag when the progress callback declines.
 */
#include "print_job.h"

#include "document_type.h"
#include "imaging.h"

#include <QFile>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfDocument>
#include <QStringDecoder>
#include <QTextDocument>

namespace orvo {

namespace {

// Scales size into the area, keeping its proportions, and centres it. For example, a 100 x 50 page
// in a 200 x 200 area at the origin becomes 200 x 100 at (0, 50).
QRectF fitted(const QSizeF& size, const QRectF& area) {
    const QSizeF s = size.scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.center() - QPointF(s.width() / 2, s.height() / 2), s);
}

// One page drawn per call; `begin` starts a new printer page before every page but the job's first.
class PagePrinter {
public:
    // The area is the painter's viewport from the origin, shrunk and centred by scaledArea, so
    // each kind of file draws into the same box.
    PagePrinter(QPagedPaintDevice& device, QPainter& painter, int scale, PrintResult& result)
        : m_device(device), m_painter(painter), m_result(result),
          m_area(scaledArea(QRectF(QPointF(0, 0), QSizeF(painter.viewport().size())), scale)) {}

    void begin() {
        // Post-increment: the first call sees 0 and draws on the page the painter began with, and
        // each later call adds a printer page. result.pages ends equal to the number of begin
        // calls.
        if (m_result.pages++ > 0)
            m_device.newPage();
    }

    // Prints every page of the file; false with the reason when it cannot be read.
    bool print(const QString& path, QString* error) {
        if (!QFileInfo(path).isFile()) {
            // A failing file still calls begin, as on every failure path below, so it takes a
            // printer page of its own and counts in result.pages.
            begin();
            *error = QObject::tr("the file does not exist");
            return false;
        }
        const QString suffix = QFileInfo(path).suffix().toLower();
        // Order matters here. A .pdf file never reaches the picture readers, and a text suffix is
        // tried only when imaging::canRead refuses the file.
        if (suffix == QLatin1String("pdf"))
            return printPdf(path, error);
        if (imaging::canRead(path))
            return printPicture(path, error);
        if (suffix == QLatin1String("txt") || suffix == QLatin1String("log") ||
            suffix == QLatin1String("csv"))
            return printText(path, error);
        begin();
        *error = QObject::tr("this kind of file cannot be printed");
        return false;
    }

private:
    bool printPicture(const QString& path, QString* error) {
        // At least one page is printed even when the info reports none. A multi-page picture gives
        // one printer page per page.
        const int pages = qMax(1, imaging::imageInfo(path).pages);
        for (int page = 0; page < pages; ++page) {
            const QImage image = imaging::loadImage(path, page, error);
            // begin comes before the null check, so a page that fails to decode still takes its
            // printer page and ends the file with loadImage's reason.
            begin();
            if (image.isNull())
                return false;
            m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
            m_painter.drawImage(fitted(image.size(), m_area), image);
        }
        return true;
    }

    bool printPdf(const QString& path, QString* error) {
        QPdfDocument pdf;
        // A PDF that loads but has no page is reported the same way as one that does not load.
        if (pdf.load(path) != QPdfDocument::Error::None || pdf.pageCount() < 1) {
            begin();
            *error = QObject::tr("the PDF document cannot be read");
            return false;
        }
        for (int page = 0; page < pdf.pageCount(); ++page) {
            const QRectF target = fitted(pdf.pagePointSize(page), m_area);
            // The page is rendered at the fitted size in device pixels, so drawImage puts it into
            // target without rescaling.
            const QImage image = pdf.render(page, target.size().toSize());
            begin();
            m_painter.drawImage(target, image);
        }
        return true;
    }

    bool printText(const QString& path, QString* error) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            begin();
            *error = f.errorString();
            return false;
        }
        const QByteArray bytes = f.readAll();
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8.decode(bytes);
        // Bytes that are not valid UTF-8 are read again as Latin-1, which accepts any byte
        // sequence.
        if (utf8.hasError())
            text = QString::fromLatin1(bytes);
        QTextDocument doc;
        doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
        doc.setPlainText(text);
        // The text is laid out for the scaled area in points and drawn page by page into it.
        const double toDevice = m_device.logicalDpiX() / 72.0;
        // For example, at 600 dpi toDevice is 600 / 72 ≈ 8.33, so an area 4800 device pixels wide
        // becomes a text page 576 points wide.
        const QSizeF pageSize(m_area.width() / toDevice, m_area.height() / toDevice);
        doc.setPageSize(pageSize);
        // An empty file still gives one printed page.
        const int pages = qMax(1, doc.pageCount());
        for (int page = 0; page < pages; ++page) {
            begin();
            m_painter.save();
            m_painter.translate(m_area.topLeft());
            m_painter.scale(toDevice, toDevice);
            // Shifting up by whole page heights brings this page's slice of the laid-out text to
            // the area's top. The rectangle given to drawContents clips to that slice, and
            // save/restore stops the transforms piling up across pages.
            m_painter.translate(0, -page * pageSize.height());
            doc.drawContents(&m_painter, QRectF(QPointF(0, page * pageSize.height()), pageSize));
            m_painter.restore();
        }
        return true;
    }

    QPagedPaintDevice& m_device;
    QPainter& m_painter;
    PrintResult& m_result;
    QRectF m_area;
};

} // namespace

QRectF scaledArea(const QRectF& printable, int scale) {
    // scale is a percentage clamped to 1..100, and the area shrinks around its centre. Printable
    // 1000 x 800 at scale 50 gives f = 0.5 and 500 x 400 at (250, 200); scale 0 acts as 1 and 150
    // as 100.
    const double f = qBound(1, scale, 100) / 100.0;
    return QRectF(printable.left() + printable.width() * (1 - f) / 2,
                  printable.top() + printable.height() * (1 - f) / 2, printable.width() * f,
                  printable.height() * f);
}

PrintResult printFiles(QPagedPaintDevice& device, const PrintRequest& request,
                       const std::function<bool(int, int)>& progress,
                       const std::function<void(int)>& printed) {
    PrintResult result;
    QPainter painter;
    // When the painter cannot begin on the device, nothing prints and the result holds this single
    // problem with zero pages.
    if (!painter.begin(&device)) {
        result.problems << QObject::tr("the printer cannot be used");
        return result;
    }
    PagePrinter pages(device, painter, request.scale, result);
    const int copies = qMax(1, request.copies);
    // Copies below 1 count as 1. total is the number of progress steps, e.g. 3 files x 2 copies =
    // 6.
    const int total = int(request.files.size()) * copies;
    int done = 0;
    for (int file = 0; file < request.files.size(); ++file) {
        for (int copy = 0; copy < copies; ++copy) {
            if (!result.aborted) {
                QString error;
                // Each copy prints the whole file again, and printed is called once per successful
                // copy, so a file can be reported more than once.
                if (pages.print(request.files[file], &error)) {
                    if (printed)
                        printed(file);
                } else if (copy == 0) {
                    result.problems << QFileInfo(request.files[file]).fileName() + QStringLiteral(": ") +
                                           error;
                }
            }
            // After a stop the count still runs to the end, as the progress bar does.
            if (progress && !progress(++done, total))
                result.aborted = true;
        }
    }
    // Ending the painter finishes the job on the device.
    painter.end();
    return result;
}

} // namespace orvo
