#include "app_main.h"

#include "all_n_one_dlg.h"
#include "app_context.h"
#include "consistency.h"
#include "content_worker.h"
#include "depot.h"
#include "form_helpers.h"
#include "help_pages.h"
#include "help_window.h"
#include "logon_dlg.h"
#include "message_box.h"
#include "message_catalog.h"
#include "plugin_host.h"
#include "scan_state.h"
#include "splash_screen.h"
#include "startup.h"
#include "startup_messages.h"
#include "status_line.h"
#include "table_prefix.h"
#include "trash_purge.h"
#include "viewer_pane.h"
#include "window_translator.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPrinter>
#include <QScreen>

Q_LOGGING_CATEGORY(lcMain, "orvo.main")

namespace orvo {

TAppMain::TAppMain(AppContext& ctx, TSplashScreen* splash) : m_ctx(ctx), m_splash(splash) {
    setObjectName("TAppMain");
    setTag(this, 1000);
    setWindowTitle(QStringLiteral("Orvo"));
    FormCreate();
}

TAppMain::~TAppMain() {
    saveWindowPlacement();
    // The text reader ends its document before the temporary files go.
    delete m_content;
    // The explorer goes first, so that nothing on screen still uses the files cleaned next.
    delete m_explorer;
    m_explorer = nullptr;
    // Only this program's own working files go: another one may still be using its own.
    m_ownTemp.reset();
    m_ctx.db.close();
}

void TAppMain::FormCreate() {
    IniFile ini = configIni();
    m_configUnreadable = !prepareConfiguration(m_ctx, ini);
    m_ctx.prefix = provisionalPrefix(m_ctx.dbase.mssqlServer);
    setSecondLanguageActive(false);
    // Every window shown from now on takes the language in force.
    QApplication::instance()->installEventFilter(new WindowTranslator(this));
    // F1 opens the help on the page of the window it is pressed in; the main window's own F1
    // is Help > Contents.
    QApplication::instance()->installEventFilter(new HelpKey(this));
    createMenus();
    createToolbars();
    m_status = new StatusLine(this);
    setStatusBar(m_status);
    connect(&m_ctx.audit, &AuditTrail::recordFailed, m_status, &StatusLine::showAuditFailure);
    if (const QScreen* s = QApplication::primaryScreen()) {
        if (s->depth() <= 8)
            OrvoMessageBox(nullptr, 8, QMessageBox::Critical);
        setGeometry(s->availableGeometry());
    }
    setMinimumSize(800, 600);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TAppMain::purgeExpiredTrashAtLogon() {
    // About a second at most, so the window is not held up: what is left waits for the next logon
    // or the consistency check.
    QElapsedTimer clock;
    clock.start();
    const PurgeReport report = purgeExpiredTrash(m_ctx.db, m_ctx.audit, QDateTime::currentDateTime(),
                                                 [&clock] { return clock.elapsed() < 1000; });
    if (report.entries > 0 || report.left > 0 || !report.completed)
        qCInfo(lcMain).nospace() << "trash at logon: " << report.entries
                                 << " expired entries deleted for good, " << report.left << " left for later"
                                 << (report.completed ? "" : " (a statement failed)");
}

TAppMain::StartResult TAppMain::FormShow() {
    IniFile ini = configIni();
    // Without its configuration the program knows neither its database nor its data root: it
    // names the file and stops rather than start on defaults that may be another database.
    if (QString why; m_configUnreadable && !ini.readable(&why)) {
        QApplication::restoreOverrideCursor();
        closeSplash();
        showStartupFailure(nullptr, ini.path(), why);
        close();
        return StartResult::DatabaseFailure;
    }
    m_ctx.startInSecondLanguage = ini.readBool("LOCAL", "START", false);
    m_ctx.flip = ini.readBool("LOCAL", "FLIP", true);

    QApplication::restoreOverrideCursor();
    TLogonDlg logon(m_ctx);
    const bool loggedOn = logon.exec() == QDialog::Accepted;
    if (!loggedOn) {
        closeSplash();
        close();
        return StartResult::Cancelled;
    }
    m_ctx.user = logon.user();
    m_ctx.user.name = m_ctx.user.name.trimmed();
    m_ctx.user.groups = m_ctx.user.groups.trimmed();
    if (m_splash)
        m_splash->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);

    QString error;
    QString failedFile;
    m_ctx.databaseFailure = !openDatabase(
        m_ctx, ini,
        [this](int p) {
            if (m_splash)
                m_splash->setProgress(p);
        },
        &error,
        [](const QString& file, const QString& cause) { return askSetAsideSettings(nullptr, file, cause); },
        &failedFile);
    if (m_ctx.databaseFailure) {
        qCCritical(lcMain).noquote() << "the database could not be opened:" << error;
        QApplication::restoreOverrideCursor();
        closeSplash();
        showStartupFailure(nullptr, failedFile, error);
        close();
        return StartResult::DatabaseFailure;
    }
    m_ownTemp = std::make_unique<ProcessWorkDir>(m_ctx.workspace.temp, QStringLiteral("orvo"));
    if (!m_ownTemp->isValid()) {
        qCCritical(lcMain).noquote() << "no working directory in" << m_ctx.workspace.temp << ':'
                                     << m_ownTemp->errorString();
        QApplication::restoreOverrideCursor();
        closeSplash();
        showStartupFailure(nullptr, m_ctx.workspace.temp, m_ownTemp->errorString());
        close();
        return StartResult::DatabaseFailure;
    }
    m_ctx.workspace.temp = m_ownTemp->path();
    // What a store of this workstation left when it was killed goes at once; documents left
    // half-stored by another workstation only long after, never one being stored now. The log
    // names each.
    Depot::removeInterruptedStores(m_ctx.db, m_ctx.workspace.root);
    removeOrphanDocuments(m_ctx.db);

    if (auto s = GetSetupParameters(m_ctx.workspace.configTablePath()))
        m_ctx.settings = *s;
    if (m_ctx.settings.WindowSize == 2) {
        const QRect g = geometry();
        setGeometry(ini.readInteger("MainWindow", "Left", g.x()), ini.readInteger("MainWindow", "Top", g.y()),
                    ini.readInteger("MainWindow", "Width", g.width()),
                    ini.readInteger("MainWindow", "Height", g.height()));
    }

    createExplorer();
    m_ctx.audit.setUser(m_ctx.user.id, m_ctx.user.name);
    m_ctx.audit.AppendAuditRecord(audit::Logon);
    purgeExpiredTrashAtLogon();
    QApplication::restoreOverrideCursor();
    loadPlugins(pluginDirectories(m_ctx.programDir, ini));

    // The settings once more, as the explorer's creation may have taken a while, then applied.
    if (auto s = GetSetupParameters(m_ctx.workspace.configTablePath()))
        m_ctx.settings = *s;
    setScanState(ScanState::Closed);
    UpdateAppConfig();
    if (m_ctx.startInSecondLanguage)
        Arabic1Click();
    m_status->setPanelText(6, GetResString(55) + m_ctx.dbase.alias + QString(8, ' '));
    startContentWorker();
    return StartResult::Running;
}

void TAppMain::createExplorer() {
    m_explorer = new TAllNOneDlg(m_ctx, this);
    setCentralWidget(m_explorer);
    connect(m_explorer, &TAllNOneDlg::commandsChanged, this, &TAppMain::updateCommands);
    connect(m_explorer, &TAllNOneDlg::captionChanged, this, [this](const QString& path) {
        setWindowTitle(path.isEmpty() ? QStringLiteral("Orvo") : QStringLiteral("Orvo - ") + path);
    });
    connect(m_explorer, &TAllNOneDlg::statusMessage, m_status, &StatusLine::showMessage);
    connect(m_explorer, &TAllNOneDlg::panelText, m_status, &StatusLine::setPanelText);
    connect(m_explorer, &TAllNOneDlg::annotationHistoryRequested, this, &TAppMain::History1Click);
    connect(m_explorer, &TAllNOneDlg::helpRequested, this, &TAppMain::OrvoShowHelp);
    connect(m_explorer, &TAllNOneDlg::listStyleChanged, this, &TAppMain::showListStyle);
    connect(m_explorer, &TAllNOneDlg::propertiesShown, this,
            [this](bool shown) { m_actions.value("Properties1")->setEnabled(!shown); });
    ViewerPane* viewer = m_explorer->viewer();
    connect(viewer, &ViewerPane::editFilesRequested, this, &TAppMain::btnEditClick);
    for (const char* box : {"edtURL", "edtURLA"}) {
        auto* url = findChild<QLineEdit*>(box);
        connect(viewer, &ViewerPane::urlChanged, url, &QLineEdit::setText);
        connect(viewer, &ViewerPane::homeNavigated, url, &QLineEdit::setText);
        connect(url, &QLineEdit::returnPressed, viewer, [viewer, url] { viewer->navigate(url->text()); });
    }
    connect(m_explorer, &TAllNOneDlg::archiveEnabled, this, [this](bool enabled) {
        applyCommandStates({{QStringLiteral("btnArchive"), enabled}});
    });
    createMailbox();
    closeSplash();
    installPagePictures(m_ctx.workspace.root);
    // The window starts in the Database view; the explorer has shown nothing yet.
    m_status->clearMessage();
    m_actions.value("Database2")->setChecked(true);
    m_actions.value("btnExplorerDB")->setChecked(true);
    m_actions.value("btnExplorerDBA")->setChecked(true);
    m_explorer->showExplorer();
    m_explorer->FillUserGroupsACLMap();
    m_explorer->FilterTree(right::ViewFolder);
    updateCommands();
}

bool TAppMain::event(QEvent* event) {
    // Hints show as tool tips; the status line keeps its panels instead of a passing hint.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(event);
}

void TAppMain::closeEvent(QCloseEvent* event) {
    // Unsaved marks go only as the user answers; kept, the program stays open.
    if (m_explorer && !m_explorer->viewer()->settleUnsavedMarks(this)) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TAppMain::closeSplash() {
    if (m_splash)
        m_splash->close();
}

void TAppMain::saveWindowPlacement() {
    if (m_ctx.databaseFailure || !m_ctx.db.isOpen() || m_ctx.settings.WindowSize != 2)
        return;
    IniFile ini = configIni();
    const QRect g = geometry();
    ini.writeInteger("MainWindow", "Left", g.x());
    ini.writeInteger("MainWindow", "Top", g.y());
    ini.writeInteger("MainWindow", "Width", g.width());
    ini.writeInteger("MainWindow", "Height", g.height());
}

} // namespace orvo
