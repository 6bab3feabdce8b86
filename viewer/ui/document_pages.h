#pragma once

#include "document_view.h"

class QLabel;
class QPlainTextEdit;

namespace orvo {

// The viewer page for text files: the file's lines in the memo "Memodb", read-only, with both
// scroll bars.
class TextPage : public DocumentView {
    Q_OBJECT
public:
    explicit TextPage(QWidget* parent = nullptr);
    // Shows the file's text (readDocumentText: a huge log is shown up to a bound, with a note).
    void showFile(const QString& path, ShowMode) override;
    void release() override;
    QPlainTextEdit* memo() const { return m_memo; }

private:
    QPlainTextEdit* m_memo;
};

// The viewer page for report files. There is no report engine on this platform, so the page
// names the file with its size, says so, and offers "Edit Files".
class ReportPage : public DocumentView {
    Q_OBJECT
public:
    explicit ReportPage(QWidget* parent = nullptr);
    void showFile(const QString& path, ShowMode) override;
    void release() override;

Q_SIGNALS:
    void editFilesRequested();

private:
    QLabel* m_name;
    QLabel* m_size;
};

} // namespace orvo
