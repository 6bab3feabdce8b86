#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QTextBrowser;
class QWidget;

namespace orvo {

// The help page for a window, in the language in force: the window's own page, else the page of
// the window it was opened from, else the contents.
QString helpPageFor(const QWidget* window);

// Shows a help page ("file" or "file#place") in the help window of `from`'s window, made at the
// first request and brought forward at the next ones. It belongs to that window, so that it can
// be read while a modal dialog waits for an answer.
QTextBrowser* showHelpWindow(QWidget* from, const QString& page);

// F1 in any window of the program, where the window has no command of its own on the key, opens
// the help on the page for that window.
class HelpKey : public QObject {
    Q_OBJECT
public:
    using Opener = std::function<void(QWidget* window, const QString& page)>;
    explicit HelpKey(QObject* parent = nullptr, Opener open = showHelpWindow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Opener m_open;
};

} // namespace orvo
