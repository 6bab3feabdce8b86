#pragma once

#include <QPdfView>
#include <QWidget>

class QPdfDocument;
class QToolButton;

namespace orvo {

// A PDF shown page after page, fitted to the width: PDF documents on the browser page and the
// PDF made from an office document.
class PdfPane : public QPdfView {
    Q_OBJECT
public:
    explicit PdfPane(QWidget* parent = nullptr);
    ~PdfPane() override;

    // False with the reason when the file is not a PDF that can be shown, or one without pages.
    bool load(const QString& path, QString* error);
    void clear();
    QString fileName() const { return m_file; }
    int pageCount() const;
    // The page at the top of the view (0 is the first), and going to one.
    int currentPage() const;
    void goToPage(int page);

Q_SIGNALS:
    // Another page came to the top, or another document was loaded (count 0 when cleared).
    void pageChanged(int page, int count);

private:
    QPdfDocument* m_document;
    QString m_file;
};

// Previous and next page buttons for a PDF view, shown only while its document has several pages.
class PdfPageButtons : public QWidget {
    Q_OBJECT
public:
    // The buttons are named with `prefix` ("btnPdf" gives btnPdfPrevPage, btnPdfNextPage); their
    // tags are `tag` and `tag` + 1.
    PdfPageButtons(PdfPane* pdf, const char* prefix, int tag, QWidget* parent);

private:
    void update(int page, int count);

    PdfPane* m_pdf;
    QToolButton* m_previous;
    QToolButton* m_next;
};

} // namespace orvo
