#include "image_page.h"

#include "form_helpers.h"

#include "annotation_tools.h"
#include "image_canvas.h"
#include "image_loader.h"
#include "image_status.h"
#include "imaging.h"
#include "magnifier_dlg.h"
#include "message_catalog.h"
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
        const int span = groove.height() - handle.height();
        const auto at = [&](int value) {
            return groove.top() + handle.height() / 2 +
                   QStyle::sliderPositionFromValue(minimum(), maximum(), qBound(minimum(), value, maximum()),
                                                   span, opt.upsideDown);
        };
        QPainter p(this);
        const int a = at(from), b = at(to);
        p.fillRect(QRect(groove.right() + 2, qMin(a, b), 3, qAbs(a - b) + 1), palette().highlight());
    }
};

// A picture page of a file, as the turns are kept.
QString pageKey(const QString& path, int page) {
    return path + u'#' + QString::number(page);
}

} // namespace

ImagePage::ImagePage(QWidget* parent) : DocumentView(parent) {
    setObjectName("TabViewer");
    auto* tools = new QWidget(this);
    tools->setObjectName("pnldbTools");
    auto* column = new QVBoxLayout(tools);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);

    m_btnRotate = toolButton("btnRotate", "object-rotate-right", tr("Rotate"), false, 2400);
    m_btnZoom = toolButton("btnZoom", "zoom-in", tr("Magnifying Window"), true, 2401);
    m_btnPanning = toolButton("btnPanning", "transform-move", tr("Hand Panning"), true, 2402);
    m_btnAutoScale = toolButton("btnAutoScale", "zoom-original", tr("Zoom 100%"), false, 2403);
    m_btnFitPage = toolButton("btnFitPage", "zoom-fit-best", tr("Fit to Page"), false, 30100);
    m_btnFitWidth = toolButton("btnFitWidth", "zoom-fit-width", tr("Fit to Width"), false, 30101);
    m_btnPrevPage = toolButton("btnPrevPage", "go-up", tr("Previous Page"), false, 2440);
    m_btnNextPage = toolButton("btnNextPage", "go-down", tr("Next Page"), false, 2441);
    for (QToolButton* b : {m_btnRotate, m_btnZoom, m_btnPanning, m_btnAutoScale, m_btnFitPage, m_btnFitWidth,
                           m_btnPrevPage, m_btnNextPage})
        column->addWidget(b, 0, Qt::AlignHCenter);
    // The annotation button joins the column once the image control exists (below).
    auto* annotationSlot = new QVBoxLayout;
    annotationSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(annotationSlot);

    auto* bar = new ZoomTrackBar(tools);
    bar->setObjectName("tbdbZoom");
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
        QAction* a =
            m_rotateMenu->addAction(text, this, [this, code = code] { setDisplayOrientation(code); });
        a->setObjectName(name);
        setTag(a, tag);
    }

    m_annotations = new AnnotationTools(m_canvas, this);
    annotationSlot->addWidget(m_annotations->button(), 0, Qt::AlignHCenter);
    // Marks are drawn and moved with the mouse, so zoom and panning wait while they are edited.
    connect(m_annotations, &AnnotationTools::viewToolsEnabled, this, [this](bool enabled) {
        if (!enabled) {
            stopMagnifier();
            m_btnPanning->setChecked(false);
            btnPanningClick(false);
        }
        m_btnZoom->setEnabled(enabled);
        m_btnPanning->setEnabled(enabled);
    });

    m_magnifier = new TMagDlg(m_canvas, this);
    connect(m_magnifier, &TMagDlg::closedByUser, this, [this] { m_btnZoom->setChecked(false); });
    connect(m_canvas, &ImageCanvas::pointerMoved, m_magnifier, &TMagDlg::setCentre);

    m_loader = new ImageLoader(this);
    connect(m_loader, &ImageLoader::decoded, this, &ImagePage::pictureDecoded);
    connect(m_btnPrevPage, &QToolButton::clicked, this, [this] { goToPage(m_shown.page - 1); });
    connect(m_btnNextPage, &QToolButton::clicked, this, [this] { goToPage(m_shown.page + 1); });
    // Page Down at the foot of a page goes on to the next page, Page Up at its head back.
    connect(m_canvas, &ImageCanvas::pastEnd, this, [this] { goToPage(m_shown.page + 1); });
    connect(m_canvas, &ImageCanvas::pastStart, this, [this] { goToPage(m_shown.page - 1); });
    updatePageButtons();

    connect(m_zoomBar, &QSlider::valueChanged, this, &ImagePage::tbdbZoomChange);
    connect(m_btnAutoScale, &QToolButton::clicked, this, &ImagePage::btnAutoScaleClick);
    connect(m_btnFitPage, &QToolButton::clicked, this, [this] { fitPicture(FitMode::Page); });
    connect(m_btnFitWidth, &QToolButton::clicked, this, [this] { fitPicture(FitMode::Width); });
    connect(m_canvas, &ImageCanvas::resized, this, &ImagePage::refit);
    connect(m_btnRotate, &QToolButton::clicked, this, &ImagePage::btnRotateClick);
    connect(m_btnZoom, &QToolButton::clicked, this, &ImagePage::btnZoomClick);
    connect(m_btnPanning, &QToolButton::clicked, this, &ImagePage::btnPanningClick);
}

QToolButton* ImagePage::toolButton(const char* name, const char* icon, const QString& hint, bool checkable,
                                   int tag) {
    auto* b = iconButton(this, QString::fromLatin1(name), icon, hint, tag);
    b->setCheckable(checkable);
    b->setFixedSize(28, 28);
    return b;
}

void ImagePage::applySettings(const ViewerSettings& settings) {
    m_canvas->setBackground(settings.background);
    m_lowercaseNames = settings.lowercaseNames;
    // A zoom of 0 % would leave nothing to see.
    const int low = qMax(1, settings.minZoom);
    m_zoomBar->setRange(low, qMax(low, settings.maxZoom));
    static_cast<ZoomTrackBar*>(m_zoomBar)->setSelection(100, m_zoomBar->maximum());
    // The label shows the zoom actually set, also when the default lies outside the range.
    setZoomPosition(settings.defZoom);
    m_zoomChoice = ZoomRule::Choice::Default;
    m_defaultZoom = m_zoomBar->value();
}

void ImagePage::setZoomPosition(int percent) {
    m_zoomByProgram = true;
    m_zoomBar->setValue(percent);
    m_zoomByProgram = false;
    m_zoomLabel->setText(QString::number(m_zoomBar->value()) + u'%');
    m_canvas->setZoom(m_zoomBar->value());
}

ZoomRule ImagePage::zoomRule() const {
    ZoomRule rule;
    rule.choice = m_zoomChoice;
    rule.zoom = m_zoomChoice == ZoomRule::Choice::Default ? m_defaultZoom : m_zoomBar->value();
    rule.area = m_canvas->maximumViewportSize();
    rule.scrollBarWidth = m_canvas->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_canvas);
    return rule;
}

void ImagePage::fitPicture(FitMode mode) {
    m_zoomChoice = mode == FitMode::Page ? ZoomRule::Choice::FitPage : ZoomRule::Choice::FitWidth;
    refit();
}

void ImagePage::refit() {
    // A zoom the user chose stays whatever the size of the view.
    const ImageDisplay& display = m_canvas->display();
    if (m_zoomChoice == ZoomRule::Choice::Fixed || display.isNull())
        return;
    setZoomPosition(zoomFor(turnedSize(display.imageSize(), display.orientation())));
    m_magnifier->update();
    sharpenIfNeeded();
}

void ImagePage::reportFailure(const QString& name, const QString& error, bool clearPicture) {
    qCWarning(lcImagePage).noquote() << name << error;
    if (clearPicture)
        m_canvas->clearImage();
    for (int panel = 0; panel <= 3; ++panel)
        Q_EMIT panelText(panel, QString());
    Q_EMIT statusMessage(error.isEmpty() ? name : name + QStringLiteral(": ") + error, Indicator::Red);
}

void ImagePage::ShowImageRotated(const QString& path, const QImage& preview) {
    if (!QFileInfo(path).isFile()) {
        // The picture shown before stays.
        reportFailure(statusFileName(path, m_lowercaseNames), QString(), false);
        return;
    }
    requestPage(firstPageRequest(path, true), preview);
}

void ImagePage::LoadImage(const QString& path) {
    requestPage(firstPageRequest(path, false));
}

ImageRequest ImagePage::firstPageRequest(const QString& path, bool full) const {
    ImageRequest request;
    request.path = path;
    request.targaDir = full ? m_tempDir : QString();
    request.full = full;
    request.zoom = zoomRule();
    request.orientation = m_orientations.value(pageKey(path, 0), 1);
    return request;
}

void ImagePage::sharpenIfNeeded() {
    const ImageDisplay& display = m_canvas->display();
    if (display.isNull() || display.fullResolution() || m_loader->busy())
        return;
    const bool magnifying = m_btnZoom->isChecked();
    if (!magnifying &&
        display.imageSize().width() * m_zoomBar->value() / 100 <= display.decodedSize().width())
        return;
    ImageRequest request = m_shown;
    request.zoom = ZoomRule{};
    request.sharpen = true;
    m_loader->request(request);
}

void ImagePage::requestPage(const ImageRequest& request, const QImage& preview) {
    // The picture before never stands in for the one asked for; the new one comes when decoded,
    // its stored thumbnail meanwhile.
    m_canvas->clearImage();
    m_previewShown = false;
    m_shown = request;
    m_loader->request(request);
    showPreview(preview);
    updatePageButtons();
}

void ImagePage::turnAndZoomFor(const QSize& size) {
    const int orientation = m_orientations.value(orientationKey(), 1);
    m_canvas->setOrientation(orientation);
    setZoomPosition(zoomFor(turnedSize(size, orientation)));
}

void ImagePage::showPreview(const QImage& preview) {
    // The thumbnail is shown in the picture's own pixels, so that zoom, turn and marks are those of
    // the picture from the start; a picture whose size the header does not give waits for its decode.
    const QSize size = preview.isNull() ? QSize() : imaging::pictureSize(m_shown.path);
    if (!size.isValid())
        return;
    turnAndZoomFor(size);
    m_canvas->setImage(preview, size);
    m_previewShown = true;
}

void ImagePage::pictureDecoded(const DecodedImage& result) {
    const ImageRequest& request = result.request;
    if (request.sharpen) {
        if (!result.image.isNull())
            m_canvas->sharpen(result.image);
        return;
    }
    if (result.image.isNull()) {
        // A preview never stands in for a picture that cannot be shown.
        m_previewShown = false;
        if (request.full) {
            reportFailure(statusFileName(request.path, m_lowercaseNames), result.error, true);
        } else {
            qCWarning(lcImagePage).noquote() << request.path << result.error;
            m_canvas->clearImage();
        }
        Q_EMIT problem(request.path, result.error);
        return;
    }
    m_pageCount = qMax(1, result.info.pages);
    // A picture of several pages takes no marks.
    const auto& rights = m_annotationRights;
    m_annotations->offer(rights.offered && m_pageCount < 2, rights.mayModify, rights.mayViewHistory);
    const QSize size = result.info.ok ? result.info.size : result.image.size();
    turnAndZoomFor(size);
    // The picture takes the preview's place where the user may have scrolled it to.
    if (m_previewShown && m_canvas->display().imageSize() == size)
        m_canvas->sharpen(result.image);
    else
        m_canvas->setImage(result.image, result.info.ok ? result.info.size : QSize());
    m_previewShown = false;
    updatePageButtons();
    // A first view decoded small gets its full pixels when a zoom or the magnifier needs them.
    sharpenIfNeeded();
    if (request.full) {
        Q_EMIT panelText(0, sizeText(m_canvas->display().imageSize()));
        if (const auto message = depthMessage(result.info.depth))
            Q_EMIT panelText(1, GetResString(*message));
        Q_EMIT panelText(2, resolutionText(result.info.dpiX));
        showPageNumber(request.page, m_pageCount);
        Q_EMIT statusMessage(statusFileName(request.path, m_lowercaseNames), Indicator::Green);
    }
    Q_EMIT pictureShown(request.path);
}

void ImagePage::goToPage(int page) {
    if (m_shown.path.isEmpty() || page < 0 || page >= m_pageCount || page == m_shown.page)
        return;
    ImageRequest request = m_shown;
    request.page = page;
    requestPage(request);
}

void ImagePage::setAnnotationRights(bool offered, bool mayModify, bool mayViewHistory) {
    m_annotationRights = {offered, mayModify, mayViewHistory};
    m_annotations->offer(offered && m_pageCount < 2, mayModify, mayViewHistory);
}

bool ImagePage::decoding() const {
    return m_loader->busy();
}

void ImagePage::updatePageButtons() {
    const bool several = m_pageCount > 1 && !m_shown.path.isEmpty();
    m_btnPrevPage->setVisible(several);
    m_btnNextPage->setVisible(several);
    m_btnPrevPage->setEnabled(m_shown.page > 0);
    m_btnNextPage->setEnabled(m_shown.page + 1 < m_pageCount);
}

void ImagePage::showFile(const QString& path, ShowMode mode) {
    showFile(path, mode, QImage());
}

void ImagePage::showFile(const QString& path, ShowMode mode, const QImage& preview) {
    m_pageCount = 1;
    // Marks belong to pictures of the repository: the explorer offers them for its pages.
    setAnnotationRights(false, false, false);
    m_annotations->layer()->set()->load({});
    if (mode == ShowMode::Light)
        LoadImage(path);
    else
        ShowImageRotated(path, preview);
}

void ImagePage::release() {
    stopMagnifier();
    clear();
}

void ImagePage::clear() {
    // The marks belong to the picture and go with it, and so do edit mode and the toolbox: they
    // come back only when the explorer offers the marks of the next picture.
    setAnnotationRights(false, false, false);
    m_annotations->layer()->set()->load({});
    m_loader->cancel();
    m_shown = {};
    m_previewShown = false;
    m_pageCount = 1;
    showPageNumber(0, 0);
    updatePageButtons();
    m_canvas->clearImage();
}

void ImagePage::stopMagnifier() {
    if (m_btnZoom->isChecked()) {
        m_btnZoom->setChecked(false);
        btnZoomClick(false);
    }
}

void ImagePage::tbdbZoomChange(int position) {
    // The user chose this zoom: it holds for the pictures that follow.
    if (!m_zoomByProgram)
        m_zoomChoice = ZoomRule::Choice::Fixed;
    m_canvas->setZoom(position);
    m_zoomLabel->setText(QString::number(position) + u'%');
    m_magnifier->update();
    sharpenIfNeeded();
}

void ImagePage::btnAutoScaleClick() {
    // The track bar keeps the position within its range: with a minimum above 100 the picture is
    // shown at that minimum while the label still says 100 %.
    m_zoomBar->setValue(100);
    m_zoomChoice = ZoomRule::Choice::Fixed;
    m_canvas->setZoom(m_zoomBar->value());
    m_zoomLabel->setText(QStringLiteral("100%"));
}

void ImagePage::btnRotateClick() {
    const QRect r = m_canvas->rect();
    m_rotateMenu->popup(m_canvas->mapToGlobal(isRightToLeft() ? r.topRight() : r.topLeft()));
}

QString ImagePage::orientationKey() const {
    return pageKey(m_shown.path, m_shown.page);
}

void ImagePage::setDisplayOrientation(int code) {
    m_canvas->setOrientation(code);
    // Kept for this picture page only: the next one shows as it was made, or as it was turned.
    if (!m_shown.path.isEmpty()) {
        if (m_canvas->orientation() == 1)
            m_orientations.remove(orientationKey());
        else
            m_orientations.insert(orientationKey(), m_canvas->orientation());
    }
    refit();
    m_magnifier->update();
}

void ImagePage::btnZoomClick(bool down) {
    if (down) {
        // The two buttons form a group in which at most one is down.
        m_btnPanning->setChecked(false);
        m_canvas->setHandPanning(false);
        m_magnifier->show();
        sharpenIfNeeded();
    } else {
        m_magnifier->hide();
    }
}

void ImagePage::btnPanningClick(bool down) {
    if (down)
        m_btnZoom->setChecked(false);
    m_canvas->setHandPanning(down);
    if (!m_btnZoom->isChecked())
        m_magnifier->hide();
}

} // namespace orvo
