/*
 * Implements the magnifying tool window. The constructor sets its title and a starting size.
 * setCentre stores the picture point and repaints only while the window is visible. Showing and
 * hiding read and write the window's place and size in the configuration section. Closing emits
 * closedByUser after the base handling. Painting draws the canvas's display around the centre at
 * the canvas zoom times kMagnification.
 */
#include "magnifier_dlg.h"

#include "form_helpers.h"

#include "image_canvas.h"
#include "orvo_config.h"

#include <QPainter>

namespace orvo {

namespace {
constexpr const char* kSection = "MagDialog";
} // namespace

TMagDlg::TMagDlg(const ImageCanvas* canvas, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_canvas(canvas) {
    setObjectName("MagDlg");
    setTag(this, 2408);
    setWindowTitle(tr("Magnify"));
    resize(240, 180);
}

void TMagDlg::setCentre(const QPointF& imagePoint) {
    m_centre = imagePoint;
    if (isVisible())
        update();
}

void TMagDlg::showEvent(QShowEvent* event) {
    // Each key falls back to the current place or size, so a missing entry leaves the window where
    // it is.
    const IniFile ini = configIni();
    const int left = ini.readInteger(kSection, "Left", x());
    const int top = ini.readInteger(kSection, "Top", y());
    const int width = ini.readInteger(kSection, "Width", this->width());
    const int height = ini.readInteger(kSection, "Height", this->height());
    move(left, top);
    // Stored sizes below 40 pixels are raised to 40, so a bad entry cannot shrink the window to
    // nothing.
    resize(qMax(40, width), qMax(40, height));
    QWidget::showEvent(event);
}

void TMagDlg::hideEvent(QHideEvent* event) {
    IniFile ini = configIni();
    ini.writeInteger(kSection, "Left", x());
    ini.writeInteger(kSection, "Top", y());
    ini.writeInteger(kSection, "Width", width());
    ini.writeInteger(kSection, "Height", height());
    QWidget::hideEvent(event);
}

void TMagDlg::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    Q_EMIT closedByUser();
}

void TMagDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_canvas->background());
    // With the view at zoom 150, the scale is 1.5 × 2 = 3.0 screen pixels per picture pixel.
    const double scale = m_canvas->zoom() / 100.0 * kMagnification;
    m_canvas->display().paintAround(p, rect(), m_centre, scale);
}

} // namespace orvo
