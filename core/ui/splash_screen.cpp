/*
 * Builds one window that serves two uses. In Splash mode it is a frameless start-up splash with a
 * progress bar. In About mode it is a framed, modal dialog without the bar. The contents are a
 * painted picture, the title, the version text and a description. Start-up code calls setProgress,
 * which repaints and handles pending non-input events at once, so the bar moves even while
 * start-up keeps the event loop busy.
 */
#include "splash_screen.h"

#include "form_helpers.h"

#include "message_catalog.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace orvo {

namespace {
// Paints a 420×150 diagonal gradient, then three page outlines, each offset 12 px right and 10 px
// down from the one before. The name and subtitle are drawn to the right of the pages.
QPixmap splashPicture() {
    QPixmap pm(420, 150);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 420, 150);
    g.setColorAt(0, QColor(18, 52, 94));
    g.setColorAt(1, QColor(46, 117, 182));
    p.fillRect(pm.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    // A stack of pages: the program's emblem.
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(20, 40, 70), 2));
        p.setBrush(QColor(250, 250, 245));
        p.drawRect(36 + i * 12, 28 + i * 10, 70, 90);
    }
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPointSize(34);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(150, 20, 260, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Orvo"));
    f.setPointSize(11);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(152, 88, 260, 40), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Document Imaging"));
    return pm;
}
} // namespace

QString TSplashScreen::versionText() {
    // Catalog string 11, a space, then the ORVO_VERSION value fixed at build time.
    return GetResString(11) + ' ' + QStringLiteral(ORVO_VERSION);
}

TSplashScreen::TSplashScreen(Mode mode, QWidget* parent)
    : QDialog(parent, mode == Mode::Splash ? Qt::SplashScreen | Qt::FramelessWindowHint : Qt::Dialog) {
    setObjectName("TSplashScreen");
    setTag(this, 26000);
    setWindowTitle(QStringLiteral("Orvo"));
    auto* layout = new QVBoxLayout(this);
    m_picture = new QLabel(this);
    m_picture->setObjectName("Image1");
    m_picture->setPixmap(splashPicture());
    m_title = new QLabel(QStringLiteral("Orvo Document Imaging and Management"), this);
    m_title->setObjectName("Label1");
    setTag(m_title, 26001);
    QFont tf = m_title->font();
    tf.setBold(true);
    m_title->setFont(tf);
    m_version = new QLabel(versionText(), this);
    m_version->setObjectName("lblVersion");
    m_text = new QLabel(QStringLiteral("Scan, file, find and share the documents of your workgroup."), this);
    m_text->setObjectName("Label2");
    setTag(m_text, 26002);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName("ProgressDB");
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    for (QWidget* w :
         {static_cast<QWidget*>(m_picture), static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_version),
          static_cast<QWidget*>(m_text), static_cast<QWidget*>(m_progress)})
        layout->addWidget(w);
    // The About dialog shows no progress and blocks the other windows while it is open.
    if (mode == Mode::About) {
        m_progress->hide();
        setModal(true);
    }
    adjustSize();
    // The window is centred on the primary screen's available area. With no screen, it stays where
    // it is.
    if (const QScreen* s = QApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TSplashScreen::setProgress(int percent) {
    m_progress->setValue(percent);
    // Repaints immediately rather than waiting for the event loop, which start-up is keeping busy.
    repaint();
    // User input is left queued, so clicks and keys are not handled in the middle of start-up.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace orvo
