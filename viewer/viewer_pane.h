#pragma once

#include <QStackedWidget>

class QLabel;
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
    // Shows a fetched document on the page that fits it: web pages in the browser, pictures on
    // the image page; other kinds leave the empty page.
    void showDocument(const QString& path);
    QString shownFile() const { return m_shownFile; }

private:
    QWidget* m_empty;
    QTextBrowser* m_browser;
    QLabel* m_image;
    QString m_shownFile;
};

} // namespace orvo
