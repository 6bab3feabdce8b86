#pragma once

#include <QPlainTextEdit>
#include <QWidget>

class QLabel;

namespace orvo {

// The viewer page for text files: the file's lines, read-only, with both scroll bars.
class TextPage : public QPlainTextEdit {
    Q_OBJECT
public:
    // Files beyond this are shown up to it, with a note, so a huge log cannot stall the window.
    static constexpr qint64 kMaxBytes = qint64(16) << 20;

    explicit TextPage(QWidget* parent = nullptr);
    // Shows the file's text: UTF-8 when it is valid UTF-8, else Latin-1.
    void load(const QString& path);
};

// The viewer page for report files. There is no report engine on this platform, so the page
// names the file with its size, says so, and offers "Edit Files".
class ReportPage : public QWidget {
    Q_OBJECT
public:
    explicit ReportPage(QWidget* parent = nullptr);
    void showReport(const QString& path);

Q_SIGNALS:
    void editFilesRequested();

private:
    QLabel* m_name;
    QLabel* m_size;
};

} // namespace orvo
