/*
 * A QPdfView that owns its QPdfDocument and shows it continuously page after page, fitted to the
 * width. load fills the document or gives a translated reason, clear empties it, and fileName
 * holds a path only after a successful load.
 */
#include "pdf_pane.h"

#include <QPdfDocument>

namespace orvo {

PdfPane::PdfPane(QWidget* parent) : QPdfView(parent) {
    m_document = new QPdfDocument(this);
    setDocument(m_document);
    setPageMode(QPdfView::PageMode::MultiPage);
    setZoomMode(QPdfView::ZoomMode::FitToWidth);
}

PdfPane::~PdfPane() {
    // Closing a document notifies its view; the view must not be half gone by then.
    setDocument(nullptr);
    delete m_document;
}

bool PdfPane::load(const QString& path, QString* error) {
    // The file name is cleared first, so after a failed load fileName is empty.
    m_file.clear();
    const QPdfDocument::Error result = m_document->load(path);
    if (result != QPdfDocument::Error::None) {
        if (error) {
            switch (result) {
            case QPdfDocument::Error::FileNotFound:
                *error = tr("The file does not exist.");
                break;
            case QPdfDocument::Error::IncorrectPassword:
                *error = tr("The PDF document is protected by a password.");
                break;
            default:
                *error = tr("The file is not a PDF document that can be shown.");
                break;
            }
        }
        // Closing after a failure leaves the view with no half-loaded document.
        m_document->close();
        return false;
    }
    m_file = path;
    return true;
}

void PdfPane::clear() {
    m_document->close();
    m_file.clear();
}

int PdfPane::pageCount() const {
    return m_document->pageCount();
}

} // namespace orvo
