/*
 * PdfPane is a QPdfView that owns its QPdfDocument, stacks all pages fitted to the width and emits
 * pageChanged with the page and page count when the navigator moves, after a good load and with 0,
 * 0 after clear. PdfPageButtons listens to that signal to show itself only for documents of more
 * than one page and to enable Previous and Next, and it moves the pane through goToPage, which
 * ignores pages out of range.
 */
#include "pdf_pane.h"

#include "form_helpers.h"

#include <QHBoxLayout>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QToolButton>

namespace orvo {

PdfPane::PdfPane(QWidget* parent) : QPdfView(parent) {
    m_document = new QPdfDocument(this);
    setDocument(m_document);
    setPageMode(QPdfView::PageMode::MultiPage);
    setZoomMode(QPdfView::ZoomMode::FitToWidth);
    connect(pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
            [this](int page) { Q_EMIT pageChanged(page, pageCount()); });
}

PdfPane::~PdfPane() {
    // Closing a document notifies its view; the view must not be half gone by then.
    setDocument(nullptr);
    // The document is deleted here, after the view has let go of it, rather than later with the
    // view's other children.
    delete m_document;
}

bool PdfPane::load(const QString& path, QString* error) {
    // The file name is cleared first, so it stays empty after any failed load.
    m_file.clear();
    const QPdfDocument::Error result = m_document->load(path);
    if (result != QPdfDocument::Error::None) {
        if (error) {
            // Only a missing file and a password get their own message; every other error shares
            // one.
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
        // A failed document is closed so the view shows no partial result.
        m_document->close();
        return false;
    }
    // A PDF without a page would leave a blank view that says nothing.
    if (m_document->pageCount() < 1) {
        if (error)
            *error = tr("The PDF document has no pages.");
        m_document->close();
        return false;
    }
    m_file = path;
    // Announcing the new document updates the page buttons; a five-page PDF shows them with
    // Previous disabled.
    Q_EMIT pageChanged(currentPage(), pageCount());
    return true;
}

void PdfPane::clear() {
    m_document->close();
    m_file.clear();
    // A count of 0 hides the page buttons.
    Q_EMIT pageChanged(0, 0);
}

int PdfPane::currentPage() const {
    return pageNavigator()->currentPage();
}

void PdfPane::goToPage(int page) {
    // On the first page Previous asks for page -1, and on the last of three pages Next asks for
    // page 3; both are ignored here.
    if (page < 0 || page >= pageCount())
        return;
    // The jump keeps the current zoom and goes to the top of the page.
    pageNavigator()->jump(page, QPointF(), pageNavigator()->currentZoom());
}

PdfPageButtons::PdfPageButtons(PdfPane* pdf, const char* prefix, int tag, QWidget* parent)
    : QWidget(parent), m_pdf(pdf) {
    m_previous = iconButton(this, QLatin1String(prefix) + "PrevPage", "go-up", tr("Previous Page"), tag);
    m_next = iconButton(this, QLatin1String(prefix) + "NextPage", "go-down", tr("Next Page"), tag + 1);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    connect(m_previous, &QToolButton::clicked, this, [this] { m_pdf->goToPage(m_pdf->currentPage() - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { m_pdf->goToPage(m_pdf->currentPage() + 1); });
    connect(m_pdf, &PdfPane::pageChanged, this, &PdfPageButtons::update);
    // The buttons start hidden, as for a pane with no document.
    update(0, 0);
}

void PdfPageButtons::update(int page, int count) {
    // For page 0 of 3 the buttons show with Previous disabled and Next enabled (1 < 3); on page 2
    // Next is disabled as 3 < 3 fails.
    setVisible(count > 1);
    m_previous->setEnabled(page > 0);
    m_next->setEnabled(page + 1 < count);
}

int PdfPane::pageCount() const {
    return m_document->pageCount();
}

} // namespace orvo
