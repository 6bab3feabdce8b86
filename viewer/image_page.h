#pragma once

#include "document_view.h"
#include "viewer_settings.h"

class QLabel;
class QMenu;
class QSlider;
class QToolButton;

namespace orvo {

class ImageCanvas;
class TMagDlg;

// The viewer page for pictures: the tool column (rotation, magnifier, hand panning, "Zoom 100%",
// the zoom track bar with its label) beside the image control "gcDatabase". The zoom, panning and
// magnifier belong to the viewer, not to a picture: they stay as they are from one picture to the next.
class ImagePage : public DocumentView {
    Q_OBJECT
public:
    explicit ImagePage(QWidget* parent = nullptr);

    // The full viewer shows the picture with its status texts; the light one without.
    void showFile(const QString& path, ShowMode mode) override;
    // Clears the picture and switches the magnifier off.
    void release() override;

    // Where GIF pages are converted before they are shown.
    void setTempDir(const QString& dir) { m_tempDir = dir; }
    void applySettings(const ViewerSettings& settings);

    // Loads and shows a picture file with its size, depth, resolution and name in the status line.
    // A missing file or one that cannot be read names the file in red; a missing file leaves the
    // shown picture as it was. Returns whether the picture is shown.
    bool ShowImageRotated(const QString& path);
    // Shows a picture file without any status line text (the zip viewer).
    bool LoadImage(const QString& path);
    // Clears the picture (a change of view).
    void clear();
    // Why the last picture could not be shown; empty after a picture was shown or for a missing file.
    QString lastProblem() const { return m_lastProblem; }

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

private:
    QToolButton* toolButton(const char* name, const char* icon, const QString& hint, bool checkable, int tag);
    QImage decode(const QString& path, QString* error, int* depth, double* dpi);
    void reportFailure(const QString& name, const QString& error, bool clearPicture);

    ImageCanvas* m_canvas;
    TMagDlg* m_magnifier;
    QToolButton* m_btnRotate;
    QToolButton* m_btnZoom;
    QToolButton* m_btnPanning;
    QToolButton* m_btnAutoScale;
    QSlider* m_zoomBar;
    QLabel* m_zoomLabel;
    QMenu* m_rotateMenu;
    QString m_tempDir;
    QString m_lastProblem;
    bool m_lowercaseNames = false;
};

} // namespace orvo
