#pragma once

#include "document_view.h"

class QLabel;

namespace orvo {

class OfficeConverter;
class PdfPane;

// The viewer page for office documents: LibreOffice turns the document into a PDF in the
// background, the page says so meanwhile, and shows the PDF's pages when it is ready.
class OfficePage : public DocumentView {
    Q_OBJECT
public:
    explicit OfficePage(QWidget* parent = nullptr);

    void setDirectories(const QString& tempDir, const QString& cacheDir);
    // The full viewer opens old Write files through a ".DOC" copy in Temp; the light one as they are.
    void showFile(const QString& path, ShowMode mode) override;
    void showDocument(const QString& path);
    // Shows a message in place of a document (a copy that could not be made).
    void showProblem(const QString& text);
    // Lets go of the document shown; a conversion still running finishes into the cache.
    void release() override;

    QString document() const { return m_document; }
    QString statusText() const;

Q_SIGNALS:
    // The document's pages are on the page, or it could not be shown.
    void documentReady(const QString& path);
    void documentFailed(const QString& path, const QString& reason);

private:
    void setStatus(const QString& text);

    OfficeConverter* m_converter;
    QLabel* m_status;
    PdfPane* m_pdf;
    QString m_document;
    QString m_tempDir;
};

} // namespace orvo
