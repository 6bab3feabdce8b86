#include "viewer_pane.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

namespace orvo {

ViewerPane::ViewerPane(QWidget* parent) : QStackedWidget(parent) {
    setObjectName("ViewerPages");
    m_empty = new QWidget(this);
    m_empty->setObjectName("TabSheetEmpty");
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName("WebBrowser1");
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(true);
    addWidget(m_empty);
    addWidget(m_browser);
}

void ViewerPane::showEmpty() {
    m_shownFile.clear();
    setCurrentWidget(m_empty);
}

void ViewerPane::showHtml(const QString& path) {
    m_shownFile = path;
    // Relative pictures and links resolve beside the page.
    m_browser->setSearchPaths({QFileInfo(path).absolutePath()});
    m_browser->setSource(QUrl::fromLocalFile(path));
    m_browser->reload();
    setCurrentWidget(m_browser);
}

} // namespace orvo
