#pragma once

#include <QStackedWidget>

class QTextBrowser;

namespace orvo {

// The explorer's viewer area: one page per kind of document, one of them shown at a time.
class ViewerPane : public QStackedWidget {
    Q_OBJECT
public:
    explicit ViewerPane(QWidget* parent = nullptr);

    // Shows the empty page, as after a change of view.
    void showEmpty();
    // Shows an HTML file (help and alert pages, web documents).
    void showHtml(const QString& path);
    QString shownFile() const { return m_shownFile; }

private:
    QWidget* m_empty;
    QTextBrowser* m_browser;
    QString m_shownFile;
};

} // namespace orvo
