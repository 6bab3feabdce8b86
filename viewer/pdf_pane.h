#pragma once

#include <QPdfView>

class QPdfDocument;

namespace orvo {

// A PDF shown page after page, fitted to the width: PDF documents on the browser page and the
// PDF made from an office document.
class PdfPane : public QPdfView {
    Q_OBJECT
public:
    explicit PdfPane(QWidget* parent = nullptr);
    ~PdfPane() override;

    // False with the reason when the file is not a PDF that can be shown.
    bool load(const QString& path, QString* error);
    void clear();
    QString fileName() const { return m_file; }
    int pageCount() const;

private:
    QPdfDocument* m_document;
    QString m_file;
};

} // namespace orvo
