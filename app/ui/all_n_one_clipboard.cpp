#include "all_n_one_dlg.h"

#include "annotation_store.h"
#include "app_context.h"
#include "image_page.h"
#include "status_layout.h"
#include "viewer_dispatch.h"
#include "viewer_pane.h"

#include <QClipboard>
#include <QGuiApplication>

namespace orvo {

std::optional<int> TAllNOneDlg::pictureOnScreen() const {
    if (m_viewer->currentPage() != ViewerPage::Image || m_viewer->shownFile().isEmpty())
        return std::nullopt;
    const QString tab = activeTab();
    if (tab == QLatin1String("TabSheetDB"))
        return m_shownDocumentId >= 0 && m_viewer->shownFile() == m_shownFile
                   ? std::optional(m_shownDocumentId)
                   : std::nullopt;
    if (tab == QLatin1String("TabSheetWorkflow") && m_routedOnScreen)
        return m_routedOnScreen();
    return std::nullopt;
}

bool TAllNOneDlg::Copy1Click() {
    const std::optional<int> depotId = pictureOnScreen();
    if (!depotId)
        return false;
    // Decoded afresh from the file (the page on screen may be reduced for its zoom), with the saved
    // marks burnt in as in every copy that leaves: not the marks of an older set or unsaved ones.
    QString error;
    const std::optional<QImage> picture =
        AnnotationStore(m_ctx.db, m_ctx.audit, m_ctx.user, m_ctx.workspace)
            .handOutPicture(*depotId, m_viewer->shownFile(), m_viewer->imagePage()->pageIndex(), &error);
    if (!picture) {
        Q_EMIT statusMessage(tr("The picture cannot be copied: %1").arg(error), Indicator::Red);
        return false;
    }
    QGuiApplication::clipboard()->setImage(*picture);
    return true;
}

} // namespace orvo
