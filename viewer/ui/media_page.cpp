/*
 * Plays sound and video files: the constructor builds a display area and a bar with Play, Stop,
 * "Auto Play" and two time labels, while the player, its audio output and the video widget are
 * made by ensurePlayer on the first play or open. open sets the source and, for the full viewer,
 * starts the one-second timer that writes the position and starts playing when "Auto Play" is
 * checked. MediaPlayerdbClick places the video widget inside the display area after play and stop,
 * when the player learns whether there is video, and on each resize.
 */
#include "media_page.h"

#include "form_helpers.h"

#include "media_time.h"

#include <QAudioOutput>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace orvo {

MediaPage::MediaPage(QWidget* parent) : DocumentView(parent) {
    setObjectName("TabMM");
    m_display = new QWidget(this);
    m_display->setObjectName("pnldbMMArea");
    auto* bar = new QWidget(this);
    bar->setObjectName("MediaPlayerdb");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    // Each button goes into the bar's row in the order it is made, so Play comes before Stop.
    auto addButton = [&](const char* name, const char* icon, const QString& hint, int tag) {
        QToolButton* b = iconButton(bar, QString::fromLatin1(name), icon, hint, tag);
        b->setAutoRaise(false);
        row->addWidget(b);
        return b;
    };
    QToolButton* play = addButton("btnPlay", "media-playback-start", tr("Play"), 2410);
    QToolButton* stop = addButton("btnStop", "media-playback-stop", tr("Stop"), 2411);
    m_autoPlay = new QCheckBox(tr("&Auto Play"), bar);
    m_autoPlay->setObjectName("cbAutoPlaydb");
    setTag(m_autoPlay, 2412);
    row->addWidget(m_autoPlay);
    row->addStretch(1);
    m_length = new QLabel(bar);
    m_length->setObjectName("lblMMLendb");
    m_position = new QLabel(bar);
    m_position->setObjectName("lblPosdb");
    // Both time labels get the same lime-on-black look and sit at the right end of the bar, after
    // the stretch.
    for (QLabel* l : {m_length, m_position}) {
        l->setAutoFillBackground(true);
        l->setStyleSheet(QStringLiteral("QLabel { color: lime; background: black; padding: 2px 6px; }"));
        row->addWidget(l);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_display, 1);
    layout->addWidget(bar);

    m_timer = new QTimer(this);
    m_timer->setObjectName("mmTimer");
    // The position label is rewritten once a second, but only while the timer runs, which open
    // starts in full mode alone.
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &MediaPage::mmTimerTimer);
    connect(play, &QToolButton::clicked, this, [this] {
        // Play works even before any file was opened: ensurePlayer makes the player first.
        ensurePlayer();
        m_player->play();
        MediaPlayerdbClick();
    });
    connect(stop, &QToolButton::clicked, this, [this] {
        // Before any file there is no player to stop, and MediaPlayerdbClick then returns at once
        // because no video widget exists yet.
        if (m_player)
            m_player->stop();
        MediaPlayerdbClick();
    });
}

void MediaPage::ensurePlayer() {
    if (m_player)
        return;
    // The media engine starts with the first media file, not with the window.
    m_player = new QMediaPlayer(this);
    m_player->setObjectName("MediaPlayerdbEngine");
    m_audio = new QAudioOutput(this);
    m_player->setAudioOutput(m_audio);
    // The video widget is a child of the display area, so its geometry is relative to that area;
    // it stays hidden until the player reports video.
    m_video = new QVideoWidget(m_display);
    m_video->setObjectName("pnldbMM2");
    m_video->hide();
    m_player->setVideoOutput(m_video);
    // The length is written when the player reports the duration rather than in open, and only in
    // full mode.
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        if (m_full)
            m_length->setText(ms2String(ms, 1));
    });
    connect(m_player, &QMediaPlayer::hasVideoChanged, this, [this] { MediaPlayerdbClick(); });
}

void MediaPage::open(const QString& path, bool full) {
    ensurePlayer();
    m_full = full;
    // The previous file is stopped and both labels cleared before the new source is set, so no old
    // time stays on the bar.
    m_player->stop();
    m_length->clear();
    m_position->clear();
    m_player->setSource(QUrl::fromLocalFile(path));
    // The zip viewer stops here: no timer, no automatic start.
    if (!full)
        return;
    m_timer->start();
    if (m_autoPlay->isChecked()) {
        m_player->play();
        MediaPlayerdbClick();
    }
}

void MediaPage::stopTimer() {
    m_timer->stop();
}

void MediaPage::release() {
    stopTimer();
    stopPlayback();
}

void MediaPage::stopPlayback() {

    if (m_player)
        m_player->stop();
}

QUrl MediaPage::source() const {
    return m_player ? m_player->source() : QUrl();
}

void MediaPage::mmTimerTimer() {
    if (m_player)
        m_position->setText(ms2String(m_player->position(), 0));
}

void MediaPage::MediaPlayerdbClick() {
    // ensurePlayer makes the video widget together with the player, so past this check m_player is
    // never null.
    if (!m_video)
        return;
    if (!m_player->hasVideo()) {
        m_video->hide();
        return;
    }
    // The video's own size, made smaller (keeping its shape) when the page is smaller.
    QSize size = m_player->metaData().value(QMediaMetaData::Resolution).toSize();
    // Without a usable resolution the video takes the whole display area.
    if (!size.isValid() || size.isEmpty())
        size = m_display->size();
    if (size.width() > m_display->width() || size.height() > m_display->height())
        size.scale(m_display->size(), Qt::KeepAspectRatio);
    m_video->setGeometry(QRect(centredOrigin(m_display->size(), size), size));
    m_video->show();
}

void MediaPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    MediaPlayerdbClick();
}

} // namespace orvo
