/*
 * Builds the picture page: a column of tool buttons and a zoom track bar beside an ImageCanvas,
 * with a rotation menu and a magnifier window over the canvas. showFile takes the full path
 * (ShowImageRotated, which decodes with a GIF conversion and fills the status panels) or the light
 * one (LoadImage, which does neither). On failure it emits problem with m_lastProblem. Zoom goes
 * from the track bar's valueChanged through tbdbZoomChange to the canvas and label. The magnifier
 * follows the canvas pointer, and the magnifier and panning buttons are never both down.
 */
#include "image_page.h"

#include "image_canvas.h"
#include "image_status.h"
#include "imaging.h"
#include "magnifier_dlg.h"
#include "message_catalog.h"
#include "theme_icons.h"
#include "viewer_dispatch.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcImagePage, "orvo.viewer.image")

namespace orvo {

namespace {

// The zoom track bar; it marks the range from 100 % up to the largest zoom beside its groove.
class ZoomTrackBar : public QSlider {
public:
    explicit ZoomTrackBar(QWidget* parent) : QSlider(Qt::Vertical, parent) {}

    // The range is kept in dynamic properties that paintEvent reads back; a start at or past the
    // end draws no mark.
    void setSelection(int from, int to) {
        setProperty("selStart", from);
        setProperty("selEnd", to);
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QSlider::paintEvent(event);
        const int from = property("selStart").toInt(), to = property("selEnd").toInt();
        if (from >= to)
            return;
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
        // The handle's top travels over the groove less its own height; adding half the handle's
        // height puts each mark at the handle's middle.
        const int span = groove.height() - handle.height();
        const auto at = [&](int value) {
            return groove.top() + handle.height() / 2 +
                   QStyle::sliderPositionFromValue(minimum(), maximum(), qBound(minimum(), value, maximum()),
                                                   span, opt.upsideDown);
        };
        QPainter p(this);
        const int a = at(from), b = at(to);
        // qMin and qAbs give the same strip whichever end lies higher, and +1 includes both end
        // pixels.
        p.fillRect(QRect(groove.right() + 2, qMin(a, b), 3, qAbs(a - b) + 1), palette().highlight());
    }
};

// The hourglass for the time a picture is being decoded.
struct WaitCursor {
    // The cursor is restored in the destructor, so every return from the holder's scope puts it
    // back.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

ImagePage::ImagePage(QWidget* parent) : DocumentView(parent) {
    // The same object name pageObjectName gives the Image page.
    setObjectName("TabViewer");
    auto* tools = new QWidget(this);
    tools->setObjectName("pnldbTools");
    auto* column = new QVBoxLayout(tools);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);

    // The last argument is stored as the button's "tag" property. Only the magnifier and panning
    // buttons are checkable, so only they stay down.
    m_btnRotate = toolButton("btnRotate", "object-rotate-right", tr("Rotate"), false, 2400);
    m_btnZoom = toolButton("btnZoom", "zoom-in", tr("Magnifying Window"), true, 2401);
    m_btnPanning = toolButton("btnPanning", "transform-move", tr("Hand Panning"), true, 2402);
    m_btnAutoScale = toolButton("btnAutoScale", "zoom-original", tr("Zoom 100%"), false, 2403);
    for (QToolButton* b : {m_btnRotate, m_btnZoom, m_btnPanning, m_btnAutoScale})
        column->addWidget(b, 0, Qt::AlignHCenter);

    auto* bar = new ZoomTrackBar(tools);
    bar->setObjectName("tbdbZoom");
    // These match the ViewerSettings defaults until applySettings sets the configured range.
    bar->setRange(10, 500);
    bar->setValue(100);
    bar->setTickInterval(50);
    bar->setTickPosition(QSlider::TicksLeft);
    bar->setPageStep(1);
    bar->setSelection(100, 500);
    m_zoomBar = bar;
    column->addWidget(m_zoomBar, 1, Qt::AlignHCenter);
    m_zoomLabel = new QLabel(QStringLiteral("100%"), tools);
    m_zoomLabel->setObjectName("lblZoom");
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(m_zoomLabel);

    m_canvas = new ImageCanvas(this);
    m_canvas->setZoom(m_zoomBar->value());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addWidget(m_canvas, 1);

    m_rotateMenu = new QMenu(this);
    m_rotateMenu->setObjectName("mnuRotate");
    for (const auto& [name, text, code, tag] : {std::tuple{"Original1", tr("&Original"), 1, 2404},
                                                std::tuple{"Rotate901", tr("Rotate &90"), 6, 2405},
                                                std::tuple{"Rotate1801", tr("Rotate &180"), 3, 2406},
                                                std::tuple{"Rotate2701", tr("Rotate &270"), 8, 2407}}) {
        // The init-capture copies the structured binding, which a C++17 lambda cannot capture
        // directly.
        QAction* a =
            m_rotateMenu->addAction(text, this, [this, code = code] { setDisplayOrientation(code); });
        a->setObjectName(name);
        a->setProperty("tag", tag);
    }

    m_magnifier = new TMagDlg(m_canvas, this);
    // Closing the window itself pops the button up without going through btnZoomClick.
    connect(m_magnifier, &TMagDlg::closedByUser, this, [this] { m_btnZoom->setChecked(false); });
    connect(m_canvas, &ImageCanvas::pointerMoved, m_magnifier, &TMagDlg::setCentre);

    // clicked carries the checked state into btnZoomClick and btnPanningClick; btnAutoScaleClick
    // ignores it.
    connect(m_zoomBar, &QSlider::valueChanged, this, &ImagePage::tbdbZoomChange);
    connect(m_btnAutoScale, &QToolButton::clicked, this, &ImagePage::btnAutoScaleClick);
    connect(m_btnRotate, &QToolButton::clicked, this, &ImagePage::btnRotateClick);
    connect(m_btnZoom, &QToolButton::clicked, this, &ImagePage::btnZoomClick);
    connect(m_btnPanning, &QToolButton::clicked, this, &ImagePage::btnPanningClick);
}

QToolButton* ImagePage::toolButton(const char* name, const char* icon, const QString& hint, bool checkable,
                                   int tag) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setProperty("tag", tag);
    b->setToolTip(hint);
    b->setIcon(themeIcon(icon, hint));
    b->setAutoRaise(true);
    b->setCheckable(checkable);
    b->setFixedSize(28, 28);
    return b;
}

void ImagePage::applySettings(const ViewerSettings& settings) {
    m_canvas->setBackground(settings.background);
    m_lowercaseNames = settings.lowercaseNames;
    // A zoom of 0 % would leave nothing to see.
    const int low = qMax(1, settings.minZoom);
    // The range is set before the value, so the default is clamped into it. Example: defZoom 1000
    // with a maximum of 500 gives 500.
    m_zoomBar->setRange(low, qMax(low, settings.maxZoom));
    // valueChanged fires only when the value changes, so the label and canvas are set below in
    // either case.
    m_zoomBar->setValue(settings.defZoom);
    // m_zoomBar is the ZoomTrackBar made in the constructor. With a maximum under 100 the mark is
    // not drawn.
    static_cast<ZoomTrackBar*>(m_zoomBar)->setSelection(100, m_zoomBar->maximum());
    // The label shows the zoom actually set, also when the default lies outside the range.
    m_zoomLabel->setText(QString::number(m_zoomBar->value()) + u'%');
    m_canvas->setZoom(m_zoomBar->value());
}

QImage ImagePage::decode(const QString& path, QString* error, int* depth, double* dpi) {
    QString source = path;
    // The suffix test ignores case, so ".GIF" is converted too.
    if (QFileInfo(path).suffix().toLower() == QLatin1String("gif")) {
        // GIF pages are shown through a Targa copy in Temp, replaced at each GIF; never in a shared
        // directory, where another user could have put a link under that fixed name.
        if (m_tempDir.isEmpty()) {
            *error = tr("there is no Temp directory for the GIF conversion");
            return {};
        }
        source = gifTargaPath(m_tempDir);
        if (!imaging::gifToTarga(path, source, error))
            return {};
    }
    // Depth and resolution are read from the file actually decoded, the Targa copy for a GIF.
    const imaging::ImageInfo info = imaging::imageInfo(source);
    *depth = info.depth;
    *dpi = info.dpiX;
    return imaging::loadImage(source, 0, error);
}

void ImagePage::reportFailure(const QString& name, const QString& error, bool clearPicture) {
    qCWarning(lcImagePage).noquote() << name << error;
    m_lastProblem = error;
    if (clearPicture)
        m_canvas->clearImage();
    // Panels 0 to 3 are blanked so no size, depth or resolution of an earlier picture stays beside
    // the failure.
    for (int panel = 0; panel <= 3; ++panel)
        Q_EMIT panelText(panel, QString());
    // An empty reason, as for a missing file, shows the name alone.
    Q_EMIT statusMessage(error.isEmpty() ? name : name + QStringLiteral(": ") + error, Indicator::Red);
}

bool ImagePage::ShowImageRotated(const QString& path) {
    WaitCursor wait;
    const QString name = statusFileName(path, m_lowercaseNames);
    // isFile is also false for a directory.
    if (!QFileInfo(path).isFile()) {
        // The picture shown before stays.
        reportFailure(name, QString(), false);
        return false;
    }
    QString error;
    int depth = 0;
    double dpi = 0;
    const QImage image = decode(path, &error, &depth, &dpi);
    if (image.isNull()) {
        // Showing the previous picture under this name would pass a failure off as success.
        reportFailure(name, error, true);
        return false;
    }
    m_lastProblem.clear();
    // The zoom is set before the image, so the new picture is laid out at the track bar's current
    // zoom.
    m_canvas->setZoom(m_zoomBar->value());
    m_canvas->setImage(image);
    Q_EMIT panelText(0, sizeText(image.size()));
    if (const auto message = depthMessage(depth))
        Q_EMIT panelText(1, GetResString(*message));
    // An unknown resolution gives an empty text, which blanks panel 2.
    Q_EMIT panelText(2, resolutionText(dpi));
    Q_EMIT statusMessage(name, Indicator::Green);
    return true;
}

bool ImagePage::LoadImage(const QString& path) {
    QString error;
    // Unlike ShowImageRotated, no GIF conversion, wait cursor or status text.
    const QImage image = imaging::loadImage(path, 0, &error);
    if (image.isNull()) {
        qCWarning(lcImagePage).noquote() << path << error;
        m_lastProblem = error;
        m_canvas->clearImage();
        return false;
    }
    m_lastProblem.clear();
    m_canvas->setImage(image);
    return true;
}

void ImagePage::showFile(const QString& path, ShowMode mode) {
    // A false return from either path reports m_lastProblem, which is empty for a missing file.
    if (mode == ShowMode::Light ? LoadImage(path) : ShowImageRotated(path))
        return;
    Q_EMIT problem(path, m_lastProblem);
}

void ImagePage::release() {
    stopMagnifier();
    clear();
}

void ImagePage::clear() {
    m_canvas->clearImage();
}

void ImagePage::stopMagnifier() {
    if (m_btnZoom->isChecked()) {
        m_btnZoom->setChecked(false);
        // setChecked does not emit clicked, so the handler is called directly to hide the
        // magnifier.
        btnZoomClick(false);
    }
}

void ImagePage::tbdbZoomChange(int position) {
    m_canvas->setZoom(position);
    m_zoomLabel->setText(QString::number(position) + u'%');
    // The magnifier is repainted so that it follows the new zoom.
    m_magnifier->update();
}

void ImagePage::btnAutoScaleClick() {
    // The track bar keeps the position within its range: with a minimum above 100 the picture is
    // shown at that minimum while the label still says 100 %.
    m_zoomBar->setValue(100);
    m_canvas->setZoom(m_zoomBar->value());
    m_zoomLabel->setText(QStringLiteral("100%"));
}

void ImagePage::btnRotateClick() {
    const QRect r = m_canvas->rect();
    // The menu opens at the canvas's top corner on the reading side, top right in right-to-left
    // layouts.
    m_rotateMenu->popup(m_canvas->mapToGlobal(isRightToLeft() ? r.topRight() : r.topLeft()));
}

void ImagePage::setDisplayOrientation(int code) {
    m_canvas->setOrientation(code);
    m_magnifier->update();
}

void ImagePage::btnZoomClick(bool down) {
    if (down) {
        // The two buttons form a group in which at most one is down.
        m_btnPanning->setChecked(false);
        m_canvas->setHandPanning(false);
        m_magnifier->show();
    } else {
        m_magnifier->hide();
    }
}

void ImagePage::btnPanningClick(bool down) {
    // setChecked does not run btnZoomClick, so the magnifier window is hidden by the check below.
    if (down)
        m_btnZoom->setChecked(false);
    m_canvas->setHandPanning(down);
    if (!m_btnZoom->isChecked())
        m_magnifier->hide();
}

} // namespace orvo
