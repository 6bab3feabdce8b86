/*
 * Holds the main window. Construction runs FormCreate, which prepares the configuration and the
 * provisional table prefix and builds the menus and status line, then leaves the wait cursor set.
 * FormShow must follow: it logs on, opens the database while the splash shows progress, loads the
 * settings, builds the explorer and audits the logon. FormShow balances FormCreate's override
 * cursor on every path. The destructor saves the window placement, then closes the database held
 * in the shared AppContext.
 */
#include "app_main.h"

#include "app_context.h"
#include "cpw_dlg.h"
#include "logon_dlg.h"
#include "message_box.h"
#include "message_catalog.h"
#include "splash_screen.h"
#include "startup.h"
#include "table_prefix.h"

#include <QApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

Q_LOGGING_CATEGORY(lcMain, "orvo.main")

namespace orvo {

// QPointer turns null if the splash screen is deleted, so the later calls through m_splash check
// it first.
TAppMain::TAppMain(AppContext& ctx, TSplashScreen* splash) : m_ctx(ctx), m_splash(splash) {
    setObjectName("TAppMain");
    setWindowTitle(QStringLiteral("Orvo"));
    FormCreate();
}

TAppMain::~TAppMain() {
    // Placement is saved before the database is closed, because saveWindowPlacement skips saving
    // when the database is not open.
    saveWindowPlacement();
    m_ctx.db.close();
}

void TAppMain::FormCreate() {
    IniFile ini = configIni();
    prepareConfiguration(m_ctx, ini);
    m_ctx.prefix = provisionalPrefix(m_ctx.dbase.mssqlServer);
    setSecondLanguageActive(false);
    createMenus();
    createStatusLine();
    if (const QScreen* s = QApplication::primaryScreen()) {
        // A primary screen of 8 bits per pixel or fewer gets catalog message 8. The window then
        // fills the available area.
        if (s->depth() <= 8)
            OrvoMessageBox(nullptr, 8, QMessageBox::Critical);
        setGeometry(s->availableGeometry());
    }
    // Stays set until FormShow restores it just before the logon dialog.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TAppMain::createMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->setObjectName("File1");
    QAction* cpw = file->addAction(tr("Change &Password"), this, &TAppMain::ChangePassword1Click);
    cpw->setObjectName("ChangePassword1");
    file->addSeparator();
    QAction* exit = file->addAction(tr("E&xit"), this, &TAppMain::MIExitClick);
    exit->setObjectName("MIExit");
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->setObjectName("Help1");
    QAction* about = help->addAction(tr("&About Orvo ..."), this, &TAppMain::MIAboutClick);
    about->setObjectName("MIAbout");
}

void TAppMain::createStatusLine() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar1");
    const int widths[] = {120, 120, 120, 120, 24, 120, 300};
    // Seven panels; only panel 5 stretches. Panel 6, right-aligned, gets the database alias at the
    // end of FormShow, and panel 4 is filled green.
    for (int i = 0; i < 7; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        bar->addWidget(panel, i == 5 ? 1 : 0);
        m_panels << panel;
    }
    m_panels[6]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_panels[4]->setAutoFillBackground(true);
    m_panels[4]->setStyleSheet("background-color: rgb(0, 255, 0);");
}

QLabel* TAppMain::statusPanel(int index) const {
    // QList::value returns a null pointer for an index outside 0 to 6.
    return m_panels.value(index);
}

TAppMain::StartResult TAppMain::FormShow() {
    IniFile ini = configIni();
    m_ctx.startInSecondLanguage = ini.readBool("LOCAL", "START", false);
    m_ctx.flip = ini.readBool("LOCAL", "FLIP", true);

    QApplication::restoreOverrideCursor();
    TLogonDlg logon(m_ctx);
    // A cancelled logon closes the splash and the window and returns Cancelled, with the wait
    // cursor already restored.
    const bool loggedOn = logon.exec() == QDialog::Accepted;
    if (!loggedOn) {
        closeSplash();
        close();
        return StartResult::Cancelled;
    }
    m_ctx.user = logon.user();
    // The user name and groups are stored trimmed of surrounding blanks.
    m_ctx.user.name = m_ctx.user.name.trimmed();
    m_ctx.user.groups = m_ctx.user.groups.trimmed();
    if (m_splash)
        m_splash->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);

    m_databaseOpening = true;
    QString error;
    // The callback forwards opening progress to the splash screen, if it still exists.
    m_ctx.databaseFailure = !openDatabase(
        m_ctx, ini,
        [this](int p) {
            if (m_splash)
                m_splash->setProgress(p);
        },
        &error);
    if (m_ctx.databaseFailure) {
        qCCritical(lcMain).noquote() << "the database could not be opened:" << error;
        // The cursor is restored before the modal error box, so the box is not shown under a wait
        // cursor.
        QApplication::restoreOverrideCursor();
        closeSplash();
        OrvoMessageBox(nullptr, 1, QMessageBox::Critical);
        close();
        return StartResult::DatabaseFailure;
    }

    // When no setup parameters are read, the settings keep their current values.
    if (auto s = GetSetupParameters(m_ctx.workspace.configTablePath()))
        m_ctx.settings = *s;
    // Only when WindowSize is 2 is the saved geometry applied, with each missing key defaulting to
    // the current geometry.
    if (m_ctx.settings.WindowSize == 2) {
        const QRect g = geometry();
        setGeometry(ini.readInteger("MainWindow", "Left", g.x()), ini.readInteger("MainWindow", "Top", g.y()),
                    ini.readInteger("MainWindow", "Width", g.width()),
                    ini.readInteger("MainWindow", "Height", g.height()));
    }

    // m_explorerBuilding is true while the explorer is built and the logon is audited.
    m_explorerBuilding = true;
    createExplorer();
    m_ctx.audit.setUser(m_ctx.user.id, m_ctx.user.name);
    m_ctx.audit.AppendAuditRecord(audit::Logon);
    m_explorerBuilding = false;
    QApplication::restoreOverrideCursor();

    statusPanel(6)->setText(GetResString(55) + m_ctx.dbase.alias + QString(8, ' '));
    return StartResult::Running;
}

// Closes the splash once the central area exists.
void TAppMain::createExplorer() {
    // The repository explorer takes this place; until it exists the window shows an empty frame.
    auto* host = new QWidget(this);
    host->setObjectName("ExplorerHost");
    setCentralWidget(host);
    closeSplash();
}

void TAppMain::closeSplash() {
    if (m_splash)
        m_splash->close();
}

void TAppMain::saveWindowPlacement() {
    // Nothing is written after a database failure, with a closed database, or unless WindowSize is
    // 2, the same case in which FormShow reads these keys.
    if (m_ctx.databaseFailure || !m_ctx.db.isOpen() || m_ctx.settings.WindowSize != 2)
        return;
    IniFile ini = configIni();
    const QRect g = geometry();
    ini.writeInteger("MainWindow", "Left", g.x());
    ini.writeInteger("MainWindow", "Top", g.y());
    ini.writeInteger("MainWindow", "Width", g.width());
    ini.writeInteger("MainWindow", "Height", g.height());
}

void TAppMain::MIAboutClick() {
    TSplashScreen about(TSplashScreen::Mode::About, this);
    about.exec();
}

void TAppMain::MIExitClick() {
    close();
}

void TAppMain::ChangePassword1Click() {
    TcpwDlg dlg(m_ctx, this);
    dlg.exec();
}

} // namespace orvo
