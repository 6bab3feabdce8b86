#pragma once

#include <QMainWindow>
#include <QPointer>

class QLabel;

namespace orvo {

struct AppContext;
class TSplashScreen;

// The main window: start-up after the window exists (logon, database, explorer), the menus and
// the status line, and shut-down.
class TAppMain : public QMainWindow {
    Q_OBJECT
public:
    enum class StartResult { Running, Cancelled, DatabaseFailure };

    TAppMain(AppContext& ctx, TSplashScreen* splash);
    ~TAppMain() override;

    // Logon, database, explorer and settings; the window is usable when this returns Running.
    StartResult FormShow();
    QLabel* statusPanel(int index) const;

public Q_SLOTS:
    void MIAboutClick();
    void MIExitClick();
    void ChangePassword1Click();

private:
    void FormCreate();
    void createMenus();
    void createStatusLine();
    void createExplorer();
    void closeSplash();
    void saveWindowPlacement();

    AppContext& m_ctx;
    QPointer<TSplashScreen> m_splash;
    QList<QLabel*> m_panels;
    bool m_databaseOpening = false;
    bool m_explorerBuilding = false;
};

} // namespace orvo
