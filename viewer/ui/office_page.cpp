/*
 * Shows office documents as PDF pages: showDocument records the document, says in a status label
 * that it is being converted and asks the converter for a PDF. The converter's converted and
 * failed signals carry the document's path and are ignored unless it is still m_document, so a
 * result for a document no longer shown is dropped. On success the PDF pane takes the place of the
 * status and documentReady is emitted; when the PDF cannot be loaded or the conversion fails, the
 * status shows the reason and documentFailed is emitted.
 */
#include "office_page.h"

#include "message_catalog.h"
#include "office_converter.h"
#include "pdf_pane.h"
#include "viewer_dispatch.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

namespace orvo {

OfficePage::OfficePage(QWidget* parent) : DocumentView(parent) {
    setObjectName("TabOle");
    m_converter = new OfficeConverter(this);
    m_status = new QLabel(this);
    m_status->setObjectName("lblOleStatus");
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_status->setMargin(12);
    m_status->hide();
    m_pdf = new PdfPane(this);
    m_pdf->setObjectName("Oledb");
    m_pdf->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The page buttons are named btnOlePrevPage and btnOleNextPage, with tags 2444 and 2445.
    layout->addWidget(new PdfPageButtons(m_pdf, "btnOle", 2444, this), 0, Qt::AlignRight);
    layout->addWidget(m_status);
    layout->addWidget(m_pdf, 1);
    connect(m_pdf, &PdfPane::pageChanged, this, &OfficePage::showPageNumber);

    connect(m_converter, &OfficeConverter::converted, this,
            [this](const QString& doc, const QString& pdfPath) {
                // A document released or replaced since the request was made leaves m_document
                // different or empty, so its late result changes nothing.
                if (doc != m_document)
                    return;
                QString error;
                // A PDF that loads but has no pages fails here too, with the reason PdfPane gives.
                if (!m_pdf->load(pdfPath, &error)) {
                    setStatus(error);
                    Q_EMIT documentFailed(doc, error);
                    return;
                }
                m_status->hide();
                m_pdf->show();
                Q_EMIT documentReady(doc);
            });
    connect(m_converter, &OfficeConverter::failed, this, [this](const QString& doc, const QString& reason) {
        if (doc != m_document)
            return;
        setStatus(reason);
        Q_EMIT documentFailed(doc, reason);
    });
}

void OfficePage::setDirectories(const QString& tempDir, const QString& cacheDir) {
    m_tempDir = tempDir;
    // The converter's output goes to a folder OfficePdf under the Temp directory and its cache to
    // LibreOffice under the cache directory; the Temp directory is also kept for Write copies.
    m_converter->setDirectories(QDir(tempDir).filePath(QStringLiteral("OfficePdf")),
                                QDir(cacheDir).filePath(QStringLiteral("LibreOffice")));
}

void OfficePage::showFile(const QString& path, ShowMode mode) {
    // The light viewer and every file that is not a Write file go straight to conversion.
    if (mode == ShowMode::Light || !isWriteFile(path)) {
        showDocument(path);
        return;
    }
    // Old Write files are opened through a ".DOC" copy in Temp.
    QString error;
    const QString copy = copyAsDoc(path, m_tempDir, &error);
    // An empty path means the copy failed; the message names the file and the reason, and nothing
    // is converted.
    if (copy.isEmpty())
        showProblem(tr("The copy of %1 in the Temp directory could not be made: %2")
                        .arg(QFileInfo(path).fileName(), error));
    else
        showDocument(copy);
}

void OfficePage::showDocument(const QString& path) {

    m_document = path;
    // The old pages are cleared and hidden first, so only the waiting message shows until the new
    // result arrives.
    m_pdf->clear();
    m_pdf->hide();
    // Said in the pane until the pages or the reason they cannot come take its place.
    setStatus(GetResString(221) + u' ' + QFileInfo(path).fileName());
    m_converter->convert(path);
}

void OfficePage::showProblem(const QString& text) {
    // With m_document cleared, any conversion still running for the earlier document is ignored
    // when it ends.
    m_document.clear();
    m_pdf->clear();
    m_pdf->hide();
    setStatus(text);
}

void OfficePage::release() {
    m_document.clear();
    m_pdf->clear();
    m_pdf->hide();
    m_status->hide();
}

QString OfficePage::statusText() const {
    // A hidden status reads as empty, although the label keeps its last text.
    return m_status->isHidden() ? QString() : m_status->text();
}

void OfficePage::setStatus(const QString& text) {
    m_status->setText(text);
    m_status->show();
}

} // namespace orvo
