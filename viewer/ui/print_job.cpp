#include "print_job.h"

#include "document_type.h"
#include "imaging.h"
#include "text_file.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfDocument>
#include <QTextDocument>

namespace orvo {

namespace {

QRectF fitted(const QSizeF& size, const QRectF& area) {
    const QSizeF s = size.scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.center() - QPointF(s.width() / 2, s.height() / 2), s);
}

enum class PrintForm { Pdf, Picture, WebPage, Text, None };

// How a file prints, by what it holds: the viewer's text types and anything whose content is
// text print as text, whatever their extension.
PrintForm printForm(const QString& path, const DocumentTypeLists& types) {
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(path);
    if (mime.inherits(QStringLiteral("application/pdf")))
        return PrintForm::Pdf;
    if (imaging::canRead(path))
        return PrintForm::Picture;
    if (mime.inherits(QStringLiteral("text/html")) || mime.inherits(QStringLiteral("application/xhtml+xml")))
        return PrintForm::WebPage;
    const DocumentType type = GetDocumentType(path, types);
    if (type == DocumentType::Text || type == DocumentType::Internet ||
        mime.inherits(QStringLiteral("text/plain")))
        return PrintForm::Text;
    return PrintForm::None;
}

// Deeper nesting than this makes the layout's time grow with its square (a crafted page of a few
// hundred kilobytes would hold a print job for hours); real pages stay far below it.
constexpr int kMaxMarkupDepth = 512;

// Whether the elements of the markup nest deeper than kMaxMarkupDepth. Void elements and those
// the next of their kind closes (paragraphs, list items, cells) do not nest; comments are skipped.
bool nestsTooDeep(QStringView html) {
    static const QStringList flat = {
        QStringLiteral("area"),   QStringLiteral("base"),   QStringLiteral("br"),    QStringLiteral("col"),
        QStringLiteral("dd"),     QStringLiteral("dt"),     QStringLiteral("embed"), QStringLiteral("hr"),
        QStringLiteral("img"),    QStringLiteral("input"),  QStringLiteral("li"),    QStringLiteral("link"),
        QStringLiteral("meta"),   QStringLiteral("option"), QStringLiteral("p"),     QStringLiteral("param"),
        QStringLiteral("source"), QStringLiteral("td"),     QStringLiteral("th"),    QStringLiteral("tr"),
        QStringLiteral("track"),  QStringLiteral("wbr")};
    int depth = 0;
    for (qsizetype i = html.indexOf(u'<'); i >= 0; i = html.indexOf(u'<', i + 1)) {
        if (html.mid(i, 4) == u"<!--") {
            i = html.indexOf(u"-->", i);
            if (i < 0)
                break;
            continue;
        }
        const bool closing = html.mid(i + 1, 1) == u"/";
        qsizetype end = i + (closing ? 2 : 1);
        while (end < html.size() && html[end].isLetterOrNumber())
            ++end;
        const QStringView name = html.mid(i + (closing ? 2 : 1), end - i - (closing ? 2 : 1));
        if (name.isEmpty() || !name[0].isLetter() || flat.contains(name.toString().toLower()))
            continue;
        if (closing) {
            depth = qMax(0, depth - 1);
            continue;
        }
        const qsizetype close = html.indexOf(u'>', end);
        if (close > 0 && html[close - 1] == u'/')
            continue; // written as empty
        if (++depth > kMaxMarkupDepth)
            return true;
    }
    return false;
}

// A web page laid out without anything it refers to: a document from the repository reads no
// other file of the workstation, nor waits on one that never ends. A picture keeps its place as
// an empty space, so that the layout asks the file system for nothing.
class PageWithoutResources : public QTextDocument {
protected:
    QVariant loadResource(int type, const QUrl&) override {
        if (type != QTextDocument::ImageResource)
            return {};
        QImage blank(1, 1, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return blank;
    }
};

// One page drawn per call; `begin` starts a new printer page before every page but the job's first.
class PagePrinter {
public:
    PagePrinter(QPagedPaintDevice& device, QPainter& painter, const PrintRequest& request,
                PrintResult& result)
        : m_device(device), m_painter(painter), m_result(result), m_types(request.types),
          m_area(scaledArea(QRectF(QPointF(0, 0), QSizeF(painter.viewport().size())), request.scale)) {}

    void begin() {
        if (m_result.pages++ > 0)
            m_device.newPage();
    }

    // Prints every page of the file; false with the reason when it cannot be read.
    bool print(const QString& path, QString* error) {
        if (!QFileInfo(path).isFile()) {
            begin();
            *error = QObject::tr("the file does not exist");
            return false;
        }
        switch (printForm(path, m_types)) {
        case PrintForm::Pdf:
            return printPdf(path, error);
        case PrintForm::Picture:
            return printPicture(path, error);
        case PrintForm::WebPage:
            return printWebPage(path, error);
        case PrintForm::Text:
            return printText(path, error);
        case PrintForm::None:
            break;
        }
        begin();
        *error = QObject::tr("this kind of file cannot be printed");
        return false;
    }

private:
    bool printPicture(const QString& path, QString* error) {
        const int pages = qMax(1, imaging::imageInfo(path).pages);
        for (int page = 0; page < pages; ++page) {
            const QImage image = imaging::loadImage(path, page, error);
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
        if (pdf.load(path) != QPdfDocument::Error::None || pdf.pageCount() < 1) {
            begin();
            *error = QObject::tr("the PDF document cannot be read");
            return false;
        }
        for (int page = 0; page < pdf.pageCount(); ++page) {
            const QRectF target = fitted(pdf.pagePointSize(page), m_area);
            const QImage image = pdf.render(page, target.size().toSize());
            begin();
            m_painter.drawImage(target, image);
        }
        return true;
    }

    bool printText(const QString& path, QString* error) {
        QString text;
        if (!readDocumentText(path, &text, error)) {
            begin();
            return false;
        }
        QTextDocument doc;
        doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
        doc.setPlainText(text);
        printDocument(doc);
        return true;
    }

    bool printWebPage(const QString& path, QString* error) {
        QString html;
        if (!readWebPage(path, &html, error)) {
            begin();
            return false;
        }
        if (nestsTooDeep(html)) {
            begin();
            *error = QObject::tr("the web page nests its elements too deeply to be laid out");
            return false;
        }
        PageWithoutResources doc;
        doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        doc.setHtml(html);
        printDocument(doc);
        return true;
    }

    // The document is laid out for the scaled area in points and drawn page by page into it.
    void printDocument(QTextDocument& doc) {
        const double toDevice = m_device.logicalDpiX() / 72.0;
        const QSizeF pageSize(m_area.width() / toDevice, m_area.height() / toDevice);
        doc.setPageSize(pageSize);
        const int pages = qMax(1, doc.pageCount());
        for (int page = 0; page < pages; ++page) {
            begin();
            m_painter.save();
            m_painter.translate(m_area.topLeft());
            m_painter.scale(toDevice, toDevice);
            m_painter.translate(0, -page * pageSize.height());
            doc.drawContents(&m_painter, QRectF(QPointF(0, page * pageSize.height()), pageSize));
            m_painter.restore();
        }
    }

    QPagedPaintDevice& m_device;
    QPainter& m_painter;
    PrintResult& m_result;
    const DocumentTypeLists& m_types;
    QRectF m_area;
};

} // namespace

QRectF scaledArea(const QRectF& printable, int scale) {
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
    if (!painter.begin(&device)) {
        result.problems << QObject::tr("the printer cannot be used");
        return result;
    }
    PagePrinter pages(device, painter, request, result);
    const int copies = qMax(1, request.copies);
    const int total = int(request.files.size()) * copies;
    int done = 0;
    for (int file = 0; file < request.files.size(); ++file) {
        for (int copy = 0; copy < copies; ++copy) {
            if (!result.aborted) {
                QString error;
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
    painter.end();
    return result;
}

} // namespace orvo
