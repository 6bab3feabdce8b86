#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace orvo {

// The splash window shown during start-up; the About command shows it as a dialog.
class TSplashScreen : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Splash, About };
    explicit TSplashScreen(Mode mode = Mode::Splash, QWidget* parent = nullptr);

    void setProgress(int percent);
    static QString versionText();

private:
    QLabel* m_picture;
    QLabel* m_title;
    QLabel* m_version;
    QLabel* m_text;
    QProgressBar* m_progress; // ProgressDB
};

} // namespace orvo
