#pragma once

#include "document_view.h"

#include <QUrl>

class QAudioOutput;
class QCheckBox;
class QLabel;
class QMediaPlayer;
class QTimer;
class QVideoWidget;

namespace orvo {

// The viewer page for sound and video: play and stop, "Auto Play", the length and the running
// position, and the picture of a video centred on the page.
class MediaPage : public DocumentView {
    Q_OBJECT
public:
    explicit MediaPage(QWidget* parent = nullptr);

    void showFile(const QString& path, ShowMode mode) override { open(path, mode == ShowMode::Full); }
    // Stops the position timer and playback.
    void release() override;

    // Opens a media file. The full viewer also shows the length, runs the position timer and
    // starts playing when "Auto Play" is checked; the zip viewer only opens the file.
    void open(const QString& path, bool full);
    // Stops the position timer (each dispatch does), and playback when another document is shown.
    void stopTimer();
    void stopPlayback();

    // A button of the player was pressed: the video panel takes the video's size, centred.
    void MediaPlayerdbClick();
    void mmTimerTimer();

    QMediaPlayer* player() const { return m_player; }
    QUrl source() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ensurePlayer();

    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    QWidget* m_display;
    QVideoWidget* m_video = nullptr;
    QCheckBox* m_autoPlay;
    QLabel* m_length;
    QLabel* m_position;
    QTimer* m_timer;
    bool m_full = false;
};

} // namespace orvo
