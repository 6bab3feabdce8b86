#pragma once

#include "document_view.h"
#include "image_display.h"
#include "image_loader.h"
#include "viewer_settings.h"

#include <QHash>

class QLabel;
class QMenu;
class QSlider;
class QToolButton;

namespace orvo {

class AnnotationTools;
class ImageCanvas;
class TMagDlg;

// The viewer page for pictures: the tool column (rotation, magnifier, hand panning, "Zoom 100%",
// fit to page and to width, the zoom track bar with its label) beside the image control
// "gcDatabase". The zoom, panning and magnifier belong to the viewer, not to a picture: they stay as
// they are from one picture to the next. Until the user chooses a zoom, a picture larger than the
// view is fitted into it and a smaller one is shown at the default zoom. A rotation belongs to the
// picture page it was made on.
class ImagePage : public DocumentView {
    Q_OBJECT
public:
    explicit ImagePage(QWidget* parent = nullptr);

    // The full viewer shows the picture with its status texts; the light one without.
    void showFile(const QString& path, ShowMode mode) override;
    // The same with the stored thumbnail of the picture as `preview`: it is shown at once, scaled up
    // to the zoom the picture gets, while the picture is decoded, and gives way to it. Marks are
    // drawn over it where they lie on the picture.
    void showFile(const QString& path, ShowMode mode, const QImage& preview);
    // Clears the picture with its marks and switches the magnifier off.
    void release() override;

    // Where GIF pages are converted before they are shown.
    void setTempDir(const QString& dir) { m_tempDir = dir; }
    void applySettings(const ViewerSettings& settings);

    // Shows a picture file with its size, depth, resolution, page and name in the status line once
    // a worker has decoded it; meanwhile the page shows the `preview` (see showFile), or nothing.
    // A missing file is named in red at once and leaves the shown picture as it was; one that
    // cannot be decoded is named in red, takes the preview away and is reported as a problem.
    void ShowImageRotated(const QString& path, const QImage& preview = QImage());
    // Shows a picture file without any status line text (the zip viewer).
    void LoadImage(const QString& path);
    // Shows another page of a multi-page picture (0 is the first); out of range does nothing.
    void goToPage(int page);
    int pageIndex() const { return m_shown.page; }
    int pageCount() const { return m_pageCount; }
    // Whether a picture is still being decoded.
    bool decoding() const;
    // Whether the page shows a preview in place of the picture being decoded.
    bool previewShown() const { return m_previewShown; }

    // The annotation commands and the marks over the picture.
    AnnotationTools* annotations() const { return m_annotations; }
    // What the user may do with the marks of the picture shown (rights 20 and 21); marks are
    // offered on pictures of the repository with a single page only.
    void setAnnotationRights(bool offered, bool mayModify, bool mayViewHistory);
    // Clears the picture and its marks (a change of view).
    void clear();

    ImageCanvas* canvas() const { return m_canvas; }
    // Switches the magnifier off as if its button were released (leaving the Database tab).
    void stopMagnifier();

    // The handlers of the tool column.
    void tbdbZoomChange(int position);
    void btnAutoScaleClick();
    void btnRotateClick();
    void setDisplayOrientation(int code); // the four entries of the rotation menu
    void btnZoomClick(bool down);
    void btnPanningClick(bool down);
    // Fits the picture into the view, whole or across its width; the pictures after it are fitted
    // the same way until the user chooses another zoom.
    void fitPicture(FitMode mode);

Q_SIGNALS:
    // The decoded picture is on the page.
    void pictureShown(const QString& path);

private:
    QToolButton* toolButton(const char* name, const char* icon, const QString& hint, bool checkable, int tag);
    void requestPage(const ImageRequest& request, const QImage& preview = QImage());
    void showPreview(const QImage& preview);
    void pictureDecoded(const DecodedImage& result);
    void updatePageButtons();
    void sharpenIfNeeded();
    void reportFailure(const QString& name, const QString& error, bool clearPicture);
    // Puts the track bar, its label and the picture at a zoom the program chose.
    void setZoomPosition(int percent);
    // How the zoom of a newly shown picture is chosen now.
    ZoomRule zoomRule() const;
    // The zoom for a picture of `size` pixels (as turned) by the zoom choice.
    int zoomFor(const QSize& size) const { return zoomRule().zoomFor(size); }
    // Turns the page as the user last turned it and sets the zoom the choice gives a picture of
    // `size` pixels, before that picture (or its thumbnail) goes on the canvas.
    void turnAndZoomFor(const QSize& size);
    // A request for the first page of `path`, decoded for the zoom it will be shown at.
    ImageRequest firstPageRequest(const QString& path, bool full) const;
    // Sets the zoom of the picture on the page again by the zoom choice (the view or the turn changed).
    void refit();
    QString orientationKey() const;

    ImageCanvas* m_canvas;
    TMagDlg* m_magnifier;
    QToolButton* m_btnRotate;
    QToolButton* m_btnZoom;
    QToolButton* m_btnPanning;
    QToolButton* m_btnAutoScale;
    QToolButton* m_btnFitPage;
    QToolButton* m_btnFitWidth;
    QToolButton* m_btnPrevPage;
    QToolButton* m_btnNextPage;
    QSlider* m_zoomBar;
    QLabel* m_zoomLabel;
    QMenu* m_rotateMenu;
    QString m_tempDir;
    ImageLoader* m_loader;
    AnnotationTools* m_annotations;
    struct {
        bool offered = false, mayModify = false, mayViewHistory = false;
    } m_annotationRights;
    ImageRequest m_shown; // the picture and page on the page, or being decoded for it
    int m_pageCount = 1;
    bool m_previewShown = false; // the stored thumbnail stands in for the picture being decoded
    bool m_lowercaseNames = false;
    ZoomRule::Choice m_zoomChoice = ZoomRule::Choice::Default;
    int m_defaultZoom = 100;
    bool m_zoomByProgram = false;       // the track bar moves for the program, not for the user
    QHash<QString, int> m_orientations; // the turned picture pages: file and page to TIFF code
};

} // namespace orvo
