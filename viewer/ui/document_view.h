#pragma once

#include "status_layout.h"

#include <QWidget>

namespace orvo {

// How a file is shown: the explorer's full viewer writes status texts and makes its conversion
// copies (GIF pages through Targa, Write files through ".DOC"); the light viewer of zip entries
// does neither.
enum class ShowMode { Full, Light };

// One page of the viewer area. The pane picks the page for a document from one table by its type
// and drives every page through this interface, so a new kind of document is one new class.
class DocumentView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Shows the file on this page. The file exists when this is called.
    virtual void showFile(const QString& path, ShowMode mode) = 0;
    // Lets go of the document shown: playback stops, pictures and office documents are released.
    virtual void release() = 0;

protected:
    // "Page n of m" in status panel 3 for a document of several pages. The panel also counts the
    // checked pages of the page list, so it is written only for such a document, or to take a
    // page number away again.
    void showPageNumber(int page, int count);

Q_SIGNALS:
    // Status line texts: panels 0 to 3, and panel 5 with the indicator colour.
    void panelText(int panel, const QString& text);
    void statusMessage(const QString& text, Indicator indicator);
    // The file could not be shown after all (found while showing it or later, on a worker).
    void problem(const QString& path, const QString& reason);

private:
    bool m_pageNumberShown = false;
};

} // namespace orvo
