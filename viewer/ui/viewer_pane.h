#pragma once

#include "document_type.h"
#include "document_view.h"
#include "status_layout.h"
#include "viewer_dispatch.h"
#include "viewer_settings.h"

#include <QHash>
#include <QImage>
#include <QStackedWidget>

class QLabel;
#include <QTemporaryDir>

namespace orvo {

class BrowserPage;
class ImagePage;
class MediaPage;
class OfficePage;
class ReportPage;
class TextPage;
struct Workspace;

// The explorer's viewer area: one page per kind of document, one of them shown at a time, chosen
// by the document type of the file's extension. The pages' engines (web, media, LibreOffice) start
// only when a document first needs them. Its translatable controls carry the explorer's tags 2400
// to 2449.
class ViewerPane : public QStackedWidget {
    Q_OBJECT
public:
    explicit ViewerPane(QWidget* parent = nullptr);
    ~ViewerPane() override;

    // Shows the empty page, as after a change of view: the picture is cleared, the magnifier
    // switched off, playback stopped and the office document let go.
    void showEmpty();
    // Shows an HTML file (help and alert pages, web documents) on the browser page.
    void showHtml(const QString& path);
    // Shows a fetched document on the page of its type (the full viewer). A file that is missing,
    // of unknown type or that cannot be decoded clears the pane and the empty page says why, so
    // the document shown before never stands in for it.
    // A picture's stored thumbnail, given as `preview`, is shown at once while the picture is
    // decoded (see ImagePage::showFile); other documents take no preview.
    void showDocument(const QString& path, const QImage& preview = QImage());
    // Clears the pane and shows the reason on the empty page (a document that could not be fetched).
    void showProblem(const QString& reason);
    // Clears the pane and shows the text on the empty page, below a picture's stored thumbnail
    // scaled to the pane when one is given: a large document on its way.
    void showWaiting(const QString& text, const QImage& thumbnail = QImage());
    // The light viewer for files taken out of a zip archive: no status line, no conversion copies;
    // unknown types and report files show the empty page.
    void viewFile(const QString& path);
    // The file on the page that is showing; empty on the empty page.
    QString shownFile() const { return m_shownFile; }
    // Before the document on screen gives way: unsaved marks are saved or discarded as the user
    // answers. False when the user keeps them or their save failed: the caller changes nothing.
    bool settleUnsavedMarks(QWidget* parent);

    // The extension lists of CONTROL; until set, the lists a new database starts with.
    void setTypeLists(const DocumentTypeLists& lists) { m_lists = lists; }
    // Temp receives GIF conversions, ".DOC" copies and office PDFs; Cache holds LibreOffice's profile.
    void setWorkspace(const Workspace& workspace);
    // Background, zoom range and default zoom, and the case of names in the status line.
    void applySettings(const ViewerSettings& settings);
    // The URL box of the main window: shows the browser page and goes to the address typed.
    void navigate(const QString& address);

    ViewerPage currentPage() const;
    ImagePage* imagePage() const { return m_image; }
    OfficePage* officePage() const { return m_office; }
    MediaPage* mediaPage() const { return m_media; }
    BrowserPage* browserPage() const { return m_browser; }
    TextPage* textPage() const { return m_text; }

Q_SIGNALS:
    // Status line texts about a shown picture: panels 0 to 3, and panel 5 with the indicator colour.
    void panelText(int panel, const QString& text);
    void statusMessage(const QString& text, Indicator indicator);
    // "Edit Files" was pressed on the report page; the main window runs its "Edit Files" command.
    void editFilesRequested();
    // The browser's home button went to this address, for the main window's URL box.
    void homeNavigated(const QString& url);
    // The browser shows a new address.
    void urlChanged(const QString& url);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void display(const QString& path, ViewerPage page, ShowMode mode, const QImage& preview = QImage());
    void activate(DocumentView* view);
    // The empty page without its text or thumbnail.
    void clearEmptyPage();
    void fitWaitingPicture();

    QWidget* m_empty;
    QLabel* m_problem;
    QLabel* m_waitingPicture; // the thumbnail while a document is on its way
    QImage m_waitingThumbnail; // what it shows, at its stored size
    ImagePage* m_image;
    OfficePage* m_office;
    MediaPage* m_media;
    BrowserPage* m_browser;
    TextPage* m_text;
    ReportPage* m_report;
    QHash<ViewerPage, DocumentView*> m_views; // the page of each kind of document
    DocumentTypeLists m_lists;
    QTemporaryDir m_ownTemp; // Temp until the explorer names the workspace's
    QString m_shownFile;
    bool m_lowercaseNames = false;
};

} // namespace orvo
