#include "text_extractor.h"

#include "annotation_painter.h"
#include "html_text.h"
#include "imaging.h"
#include "import_preparation.h"
#include "ocr_engine.h"
#include "ocr_pages.h"
#include "office_converter.h"
#include "page_render.h"
#include "thumbnail.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QStringDecoder>

namespace orvo {

namespace {

// Pages without a text layer are rendered at the resolution OCR reads best.
constexpr int kRenderDpi = 300;
// Text and web files beyond this size are read only this far.
constexpr qint64 kMaxTextBytes = 64 * 1024 * 1024;

ExtractedText failed(const QString& reason) {
    ExtractedText out;
    out.error = reason;
    return out;
}

// The document's text once every page is read.
ExtractedText withOcr(OcrPages& ocr, ExtractedText out) {
    ocr.finish();
    out.pages = ocr.texts();
    out.ocrPages = ocr.ocrPages();
    out.error = ocr.error();
    return out;
}

} // namespace

QStringList splitLongText(const QString& text, int maxChars) {
    QStringList pieces;
    qsizetype from = 0;
    while (text.size() - from > maxChars) {
        const qsizetype lineEnd = text.lastIndexOf('\n', from + maxChars - 1);
        const qsizetype end = lineEnd > from ? lineEnd + 1 : from + maxChars;
        pieces << text.mid(from, end - from);
        from = end;
    }
    pieces << text.mid(from);
    return pieces;
}

QString plainText(const QByteArray& data) {
    if (const auto bom = QStringConverter::encodingForData(data))
        return QStringDecoder(*bom).decode(data);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(data);
    return utf8.hasError() ? QString::fromLocal8Bit(data) : text;
}

TextExtractor::TextExtractor(QString workDir) : m_workDir(std::move(workDir)) {
    QDir().mkpath(m_workDir);
    setOcrLanguages(QString::fromLatin1(ocr::kDefaultLanguages));
}

void TextExtractor::setOcrLanguages(const QString& wanted) {
    m_languages = ocr::usableLanguages(wanted, ocr::installedLanguages());
}

ExtractedText TextExtractor::extract(const QString& file, DocumentType type,
                                     const QList<AnnotationMark>& marks) {
    QList<AnnotationMark> redactions;
    for (const AnnotationMark& m : marks)
        if (m.type == AnnotationMark::Type::Redaction)
            redactions << m;
    const bool pdf = QFileInfo(file).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
    // Only a picture's words are told apart by where they lie; of any other document with
    // redactions (a PDF listed among the pictures) no text is kept rather than the words beneath.
    if (!redactions.isEmpty() && (pdf || type != DocumentType::Graphics))
        return failed(QStringLiteral("%1 has redactions and is not read as a picture: its text is not kept")
                          .arg(QFileInfo(file).fileName()));
    if (pdf)
        return fromPdf(file);
    switch (type) {
    case DocumentType::Graphics:
        return fromPicture(file, redactions);
    case DocumentType::Ole:
    case DocumentType::Word:
    case DocumentType::Excel:
        return fromOffice(file);
    case DocumentType::Text:
    case DocumentType::Internet: {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return failed(
                QStringLiteral("%1 cannot be read: %2").arg(QFileInfo(file).fileName(), f.errorString()));
        const QByteArray data = f.read(kMaxTextBytes);
        ExtractedText out;
        out.pages = splitLongText(type == DocumentType::Text ? plainText(data) : webPageText(data));
        return out;
    }
    default:
        return {};
    }
}

ExtractedText TextExtractor::fromPdf(const QString& file) {
    QPdfDocument doc;
    if (doc.load(file) != QPdfDocument::Error::None)
        return failed(QStringLiteral("%1 is not a readable PDF").arg(QFileInfo(file).fileName()));
    ExtractedText out;
    if (m_thumbnailBox > 0)
        out.firstPage = firstPageThumbnail(doc, m_thumbnailBox);
    OcrPages ocr(m_languages, m_workDir, m_goOn);
    for (int i = 0; i < doc.pageCount(); ++i) {
        const QString text = doc.getAllText(i).text();
        if (!text.trimmed().isEmpty()) {
            ocr.addText(text);
            continue;
        }
        // No text layer: a scanned page, read from its picture; a page too large for the bounds is
        // read at a lower resolution.
        double dpi = kRenderDpi;
        const QSize size = page_render::sizeFor(doc.pagePointSize(i), kRenderDpi, &dpi);
        if (size.isEmpty()) { // a page of no area shows nothing
            ocr.addText(QString());
            continue;
        }
        QImage sheet = page_render::render(doc, i, size);
        if (sheet.isNull()) {
            out.error = QStringLiteral("page %1 of %2 could not be rendered for OCR")
                            .arg(i + 1)
                            .arg(QFileInfo(file).fileName());
            return out;
        }
        if (!ocr.addPicture(std::move(sheet), std::max(1, qRound(dpi))))
            break;
    }
    return withOcr(ocr, std::move(out));
}

ExtractedText TextExtractor::fromPicture(const QString& file, const QList<AnnotationMark>& redactions) {
    const imaging::ImageInfo info = imaging::imageInfo(file);
    if (!info.ok)
        return failed(info.error.isEmpty()
                          ? QStringLiteral("%1 is not a readable picture").arg(QFileInfo(file).fileName())
                          : info.error);
    ExtractedText out;
    OcrPages ocr(m_languages, m_workDir, m_goOn);
    for (int page = 0; page < std::max(1, info.pages); ++page) {
        QString error;
        QImage image = imaging::loadImage(file, page, &error);
        // The marks lie on the first page, in its own pixels: burnt in before any scaling.
        if (page == 0 && !image.isNull() && !redactions.isEmpty()) {
            image = annotations::burnIn(image, redactions);
            if (image.isNull())
                return failed(QStringLiteral("%1: the redactions could not be drawn into the page")
                                  .arg(QFileInfo(file).fileName()));
        }
        // The page list's picture of it, made again after every save of its marks, shows no more
        // than the text does.
        if (page == 0 && m_thumbnailBox > 0)
            out.firstPage = thumbnailImage(image, m_thumbnailBox);
        image = page_render::withinBounds(image);
        if (image.isNull())
            return failed(error);
        if (!ocr.addPicture(std::move(image), 0))
            break;
    }
    return withOcr(ocr, std::move(out));
}

ExtractedText TextExtractor::fromOffice(const QString& file) {
    OfficeConverter converter;
    const QString pdfDir = QDir(m_workDir).filePath(QStringLiteral("office-pdf"));
    converter.setDirectories(pdfDir, QDir(m_workDir).filePath(QStringLiteral("office-profile")));
    QEventLoop loop;
    QString pdf, error;
    bool finished = false;
    QObject::connect(&converter, &OfficeConverter::converted, &loop, [&](const QString&, const QString& out) {
        pdf = out;
        finished = true;
        loop.quit();
    });
    QObject::connect(&converter, &OfficeConverter::failed, &loop, [&](const QString&, const QString& reason) {
        error = reason;
        finished = true;
        loop.quit();
    });
    converter.convert(file);
    if (!finished)
        loop.exec();
    if (pdf.isEmpty())
        return failed(error);
    ExtractedText out = fromPdf(pdf);
    QFile::remove(pdf);
    return out;
}

} // namespace orvo
