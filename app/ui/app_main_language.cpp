// The main window's language switch, the application settings and the dump of the GUI texts.
#include "all_n_one_dlg.h"
#include "app_context.h"
#include "app_main.h"
#include "archive_dlg.h"
#include "checkout_errors_dlg.h"
#include "content_worker.h"
#include "cpw_dlg.h"
#include "export_graphics_dlg.h"
#include "gui_dump.h"
#include "history_dlg.h"
#include "logon_dlg.h"
#include "mark_properties_dlg.h"
#include "message_box.h"
#include "message_catalog.h"
#include "ocr_engine.h"
#include "print_dialogs.h"
#include "process_dlg.h"
#include "scan_dlg.h"
#include "search_dlg.h"
#include "setup_app_dlg.h"
#include "splash_screen.h"
#include "status_line.h"
#include "trash_dlg.h"
#include "window_translator.h"
#include "workspace.h"

#include <QMenuBar>
#include <QPrinter>
#include <QToolBar>
#include <functional>
#include <memory>

namespace orvo {

namespace {

AnnotationMark markOfType(AnnotationMark::Type type) {
    AnnotationMark mark;
    mark.type = type;
    return mark;
}

} // namespace

void TAppMain::Arabic1Click() {
    switchLanguage(true);
}

void TAppMain::English1Click() {
    switchLanguage(false);
}

void TAppMain::switchLanguage(bool second) {
    // The menu bar is out of reach while the windows change.
    menuBar()->setEnabled(false);
    setUpdatesEnabled(false);
    // The mirrored bars keep their own order whatever the application's direction: their buttons
    // are laid out reversed and pushed to the right edge by the separator at their start.
    m_toolBar3->setLayoutDirection(Qt::LeftToRight);
    m_toolBar4->setLayoutDirection(Qt::LeftToRight);
    for (const char* view : {"btnExplorerDB", "btnExplorer", "btnRouting"})
        m_actions.value(QLatin1String(view) + 'A')->setChecked(m_actions.value(view)->isChecked());
    const bool maskBar = !m_toolBar2->isHidden() || !m_toolBar4->isHidden();
    setSecondLanguageActive(second, m_ctx.flip);
    m_toolBar1->setVisible(!second);
    m_toolBar3->setVisible(second);
    m_toolBar2->setVisible(maskBar && !second);
    m_toolBar4->setVisible(maskBar && second);
    translateAllWindows(second);
    for (TSearchDlg* search : findChildren<TSearchDlg*>(QString(), Qt::FindDirectChildrenOnly))
        search->retranslateOperators();
    m_status->retranslate(second);
    m_actions.value("Arabic1")->setEnabled(!second);
    m_actions.value("English1")->setEnabled(second);
    setUpdatesEnabled(true);
    menuBar()->setEnabled(true);
    m_status->setPanelText(6, GetResString(55) + m_ctx.dbase.alias + QString(8, ' '));
}

void TAppMain::UpdateAppConfig() {
    if (!m_explorer)
        return;
    m_explorer->UpdateAppConfig();
    // Rename Folder follows whether names may be edited.
    updateCommands();
}

void TAppMain::Application1Click() {
    TSetupAppDlg dlg(
        m_ctx, [this] { DumpAllGUI(); }, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    UpdateAppConfig();
    if (m_content)
        m_content->setOcrLanguages(ocr::configuredLanguages());
}

QList<TAppMain::ProgramWindow> TAppMain::programWindows() {
    // The printer set-up dialog works on a printer that lives as long as the list; the Process Files
    // dialog empties the directory it is given, so it gets one of its own, not the user's copies.
    const auto printer = std::make_shared<QPrinter>();
    const auto processDir = std::make_shared<ProcessWorkDir>(m_ctx.workspace.temp, QStringLiteral("windows"));
    return {
        {"TAbortOp", [] { return new TAbortOp; }},
        {"TArchiveDlg", [this] { return new TArchiveDlg(m_ctx, m_explorer->rights(), {}); }},
        {"TCheckoutErrorsDlg", [] { return new TCheckoutErrorsDlg({}); }},
        {"TExportDlg", [this] { return new TExportDlg({}, m_ctx.settings.JQuality, {}); }},
        {"THistoryDlg", [] { return new THistoryDlg({}); }},
        {"TLogonDlg", [this] { return new TLogonDlg(m_ctx); }},
        // A note has every property but the picture, which the picture mark's dialog adds.
        {"TMarkPropDlg", [] { return new TMarkPropDlg(markOfType(AnnotationMark::Type::Note)); }},
        {"TMarkPropDlg (picture)",
         [] { return new TMarkPropDlg(markOfType(AnnotationMark::Type::Picture)); }},
        {"TPrinterSetupDlg", [printer] { return new TPrinterSetupDlg(printer.get()); }},
        {"TProcessDlg", [processDir] { return new TProcessDlg({}, processDir->path()); }},
        {"TScanDlg", [this] { return new TScanDlg(m_ctx); }},
        {"TSearchDlg", [this] { return new TSearchDlg(m_ctx.db, m_ctx.audit, m_explorer->rights()); }},
        {"TSetupAppDlg", [this] { return new TSetupAppDlg(m_ctx, {}); }},
        {"TSplashScreen", [] { return new TSplashScreen; }},
        {"TTrashDlg", [this] { return new TTrashDlg(m_ctx, m_explorer->rights()); }},
        {"TcpwDlg", [this] { return new TcpwDlg(m_ctx); }},
    };
}

void TAppMain::DumpAllGUI() {
    const LanguageSections columns = LanguageSections::of(secondLanguageActive());
    const auto failed = [this](int tag) { textMessageBox(this, QString::number(tag)); };
    DumpGUI(m_ctx.db, collectGuiRows(this), columns, failed);
    // Every window of the program once, shown so that it takes the language in force.
    for (const ProgramWindow& w : programWindows()) {
        std::unique_ptr<QWidget> window(w.make());
        window->show();
        DumpGUI(m_ctx.db, collectGuiRows(window.get()), columns, failed);
        window->close();
    }
}

} // namespace orvo
