#include "viewer_pane.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QScrollArea>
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
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("ImagePage");
    scroll->setAlignment(Qt::AlignCenter);
    m_image = new QLabel(scroll);
    m_image->setObjectName("ImageView");
    scroll->setWidget(m_image);
    scroll->setWidgetResizable(true);
    m_image->setAlignment(Qt::AlignCenter);
    addWidget(m_empty);
    addWidget(m_browser);
    addWidget(scroll);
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

void ViewerPane::showDocument(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "htm" || suffix == "html") {
        showHtml(path);
        return;
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        showEmpty();
        return;
    }
    m_shownFile = path;
    m_image->setPixmap(QPixmap::fromImage(image));
    setCurrentWidget(m_image->parentWidget()->parentWidget());
}

} // namespace orvo
