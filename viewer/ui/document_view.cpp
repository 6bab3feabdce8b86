/*
 * Writes the page number to status panel 3 for several pages, or clears it.
 */
#include "document_view.h"

#include "image_status.h"

namespace orvo {

void DocumentView::showPageNumber(int page, int count) {
    if (count > 1 || m_pageNumberShown)
        Q_EMIT panelText(3, pageText(page, count));
    m_pageNumberShown = count > 1;
}

} // namespace orvo
