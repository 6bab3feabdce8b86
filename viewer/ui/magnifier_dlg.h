#pragma once

#include <QPointF>
#include <QWidget>

namespace orvo {

class ImageCanvas;

// The magnifying window: a sizeable tool window that stays on top and shows the picture around the
// mouse pointer at twice the zoom of the view. Its place and size are kept in [MagDialog] of the
// configuration file from one run to the next.
class TMagDlg : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMagnification = 2.0;

    TMagDlg(const ImageCanvas* canvas, QWidget* parent);

    // The picture point shown in the middle.
    void setCentre(const QPointF& imagePoint);
    QPointF centre() const { return m_centre; }

Q_SIGNALS:
    // The user closed the window itself (not through the viewer's button).
    void closedByUser();

protected:
    void showEvent(QShowEvent* event) override;   // FormShow
    void hideEvent(QHideEvent* event) override;   // FormHide
    void closeEvent(QCloseEvent* event) override; // FormClose
    void paintEvent(QPaintEvent* event) override;

private:
    const ImageCanvas* m_canvas;
    QPointF m_centre;
};

} // namespace orvo
