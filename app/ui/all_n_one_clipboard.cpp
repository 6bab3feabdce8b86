#include "all_n_one_dlg.h"

#include "image_page.h"
#include "imaging.h"
#include "viewer_dispatch.h"
#include "viewer_pane.h"

#include <QClipboard>
#include <QGuiApplication>

namespace orvo {

QImage TAllNOneDlg::shownPicture() const {
    if (m_viewer->currentPage() != ViewerPage::Image || m_viewer->shownFile().isEmpty())
        return {};
    // Decoded afresh from the file: the page on screen may be reduced for its zoom.
    return imaging::loadImage(m_viewer->shownFile(), m_viewer->imagePage()->pageIndex());
}

bool TAllNOneDlg::Copy1Click() {
    const QString tab = activeTab();
    if (tab != QLatin1String("TabSheetDB") && tab != QLatin1String("TabSheetWorkflow"))
        return false;
    const QImage picture = shownPicture();
    if (picture.isNull())
        return false;
    QGuiApplication::clipboard()->setImage(picture);
    return true;
}

} // namespace orvo
