#pragma once

#include "annotation_mark.h"
#include "document_type.h"

#include <QString>
#include <QStringList>
#include <functional>

#include <QImage>

namespace orvo {

// The text of one document, page by page (a single page for documents without pages).
struct ExtractedText {
    QStringList pages;
    int ocrPages = 0; // pages whose text came from OCR
    QString error;    // why no text could be read; empty when it was
    QImage firstPage; // the first page's thumbnail (of a picture: with its redactions), when asked for

    bool ok() const { return error.isEmpty(); }
};

// Reads the text of documents without widgets, on whatever thread calls it (one document at a
// time per extractor): PDFs from their text layer, with OCR only for the pages that have none;
// plain text and web pages as they are; office documents through the viewer's LibreOffice
// conversion to PDF; pictures through OCR. Multimedia and unknown types have no text.
class TextExtractor {
public:
    // `workDir` receives the temporary files and LibreOffice's profile.
    explicit TextExtractor(QString workDir);

    // The OCR languages as the settings name them ("eng+ara"); only the installed ones are used.
    void setOcrLanguages(const QString& wanted);
    // The languages passed to OCR; empty when none of the wanted ones is installed.
    const QString& ocrLanguages() const { return m_languages; }

    // Called after each page read by OCR, the slow part of reading; false stops the reading (the
    // document is no longer wanted) and the text comes back with an error. The pages of a document
    // are read several at a time, one per core; this is called on the extracting thread.
    void setOcrProgress(std::function<bool()> goOn) { m_goOn = std::move(goOn); }

    // PDFs and office documents come back with the thumbnail of their first page in a box of side
    // `box` as well; 0 makes none.
    void setThumbnailBox(int box) { m_thumbnailBox = box; }

    // `marks` are those drawn over a picture's first page: its redactions are burnt into the page
    // before OCR reads it, so no word beneath them is read (what OCR makes of a word they cut
    // through is what a hand-out shows of it). Other marks are not read.
    ExtractedText extract(const QString& file, DocumentType type, const QList<AnnotationMark>& marks = {});

private:
    ExtractedText fromPdf(const QString& file);
    ExtractedText fromPicture(const QString& file, const QList<AnnotationMark>& redactions);
    ExtractedText fromOffice(const QString& file);

    QString m_workDir;
    QString m_languages;
    int m_thumbnailBox = 0;
    std::function<bool()> m_goOn;
};

// Long texts in pieces of at most `maxChars`, cut after a line where there is one, so that no
// page of the index grows beyond what the database indexes in one row.
QStringList splitLongText(const QString& text, int maxChars = 100000);

// The text of a plain text file: UTF-8 (with or without a byte-order mark), UTF-16 with its mark,
// else the system's 8-bit encoding.
QString plainText(const QByteArray& data);

} // namespace orvo
