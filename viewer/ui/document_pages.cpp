/*
 * Two plain viewer pages. TextPage reads a file into a read-only, unwrapped editor in a monospace
 * font. ReportPage shows a report file's name and size with a note, and passes "Edit Files" on as
 * a signal. Releasing either page empties its widgets.
 */
#include "document_pages.h"

#include "form_helpers.h"
#include "text_file.h"

#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

TextPage::TextPage(QWidget* parent) : DocumentView(parent) {
    setObjectName("TabText");
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName("Memodb");
    m_memo->setReadOnly(true);
    // With no wrapping and both scroll bars always shown, every line stays as it is in the file.
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setFont(QFont(QStringLiteral("DejaVu Sans Mono")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_memo);
}

void TextPage::release() {
    m_memo->clear();
}

void TextPage::showFile(const QString& path, ShowMode) {
    QString text, error;
    // On a read failure the message replaces the text, so the previous file's text never stays on
    // screen.
    m_memo->setPlainText(
        readDocumentText(path, &text, &error) ? text : tr("The file cannot be read: %1").arg(error));
}

ReportPage::ReportPage(QWidget* parent) : DocumentView(parent) {
    setObjectName("TabCrystal");
    m_name = new QLabel(this);
    m_name->setObjectName("lblReportName");
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    m_size = new QLabel(this);
    m_size->setObjectName("lblReportSize");
    auto* note = new QLabel(tr("No report engine is installed on this system, so the report cannot be run "
                               "here. \"Edit Files\" opens the report file in the application the desktop "
                               "has for it."),
                            this);
    note->setObjectName("lblReportNote");
    setTag(note, 2430);
    note->setWordWrap(true);
    auto* edit = new QPushButton(tr("Edit Files"), this);
    edit->setObjectName("btnEditReport");
    setTag(edit, 2431);
    // The page opens nothing itself; the receiver of the signal does.
    connect(edit, &QPushButton::clicked, this, &ReportPage::editFilesRequested);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_name);
    layout->addWidget(m_size);
    layout->addWidget(note);
    layout->addWidget(edit, 0, Qt::AlignLeft);
    layout->addStretch(1);
}

void ReportPage::release() {
    m_name->clear();
    m_size->clear();
}

void ReportPage::showFile(const QString& path, ShowMode) {

    const QFileInfo fi(path);
    m_name->setText(fi.fileName());
    // The size is formatted for the locale, for example 1536 bytes as "1.50 KiB".
    m_size->setText(fi.exists() ? QLocale().formattedDataSize(fi.size()) : tr("The file does not exist."));
}

} // namespace orvo
