/*
 * Builds the explorer's two-pane layout: a splitter with a tab widget of three empty, named pages
 * on the left and the viewer pane on the right. It also holds the open folder and shown document
 * ids, which forgetCurrent resets to -1. Pages are found by objectName, so showTab and activeTab
 * depend on the names given here.
 */
#include "all_n_one_dlg.h"

#include "viewer_pane.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>

namespace orvo {

TAllNOneDlg::TAllNOneDlg(QWidget* parent) : QWidget(parent) {
    setObjectName("TAllNOneDlg");
    setProperty("tag", 2000);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName("Splitter1");
    m_pages = new QTabWidget(m_splitter);
    m_pages->setObjectName("PageControl1");
    // The view commands choose the page; the tabs themselves are not for clicking.
    m_pages->tabBar()->hide();
    const struct {
        const char* name;
        const char* caption;
    } pages[] = {
        {"TabSheetDB", "Database"}, {"TabSheetDesktop", "Desktop Folders"}, {"TabSheetWorkflow", "Workflow"}};
    for (const auto& p : pages) {
        auto* page = new QWidget(m_pages);
        page->setObjectName(p.name);
        m_pages->addTab(page, tr(p.caption));
    }
    m_viewer = new ViewerPane(m_splitter);
    m_splitter->addWidget(m_pages);
    m_splitter->addWidget(m_viewer);
    // Only the viewer (index 1) grows when the window widens; the page control starts at 320 of
    // the initial 1020 pixels and keeps that width.
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({320, 700});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
}

void TAllNOneDlg::showTab(const QString& name) {
    // Matches on objectName, so an unknown name leaves the current page as it was.
    for (int i = 0; i < m_pages->count(); ++i)
        if (m_pages->widget(i)->objectName() == name)
            m_pages->setCurrentIndex(i);
}

QString TAllNOneDlg::activeTab() const {
    return m_pages->currentWidget()->objectName();
}

void TAllNOneDlg::forgetCurrent() {
    m_currentFolderId = -1;
    m_shownDocumentId = -1;
}

QAbstractItemModel* TAllNOneDlg::checkModel() const {
    // The page lists of the Database and Desktop pages provide their models when they exist.
    return nullptr;
}

} // namespace orvo
