#include "command_table.h"

namespace orvo {

namespace {

const MenuDef kMenus[] = {
    {"File1", "&File", 1003, nullptr},
    {"New1", "&New", 1090, "File1"},
    {"Edit1", "&Edit", 1011, nullptr},
    {"View1", "&View", 1070, nullptr},
    {"ViewStyle1", "View Style", 1080, "View1", true},
    {"Revisions1", "&Revisions", 1024, nullptr},
    {"Routing2", "&Routing", 1074, nullptr},
    {"Annotations1", "&Annotations", 1081, nullptr, true},
    {"Plugins1", "&Plugins", 1030, nullptr},
    {"GUILanguage1", "&GUI Language", 1031, nullptr},
    {"Setup1", "&Setup", 1034, nullptr},
    {"Help1", "&Help", 1036, nullptr},
};

const MenuItemDef kItems[] = {
    {"Drawer1", "&Drawer", 1091, "New1", Cmd::NewDrawer, nullptr, "Drawer1Click"},
    {"Folder1", "&Folder", 1092, "New1", Cmd::NewFolder, nullptr, "Folder1Click"},
    {"Open1", "&Open", 1004, "File1", Cmd::Open, "Ctrl+O", "btnEditClick"},
    {"Delete1", "&Delete", 1005, "File1", Cmd::Delete, "Ctrl+D", "btnDeleteClick"},
    {"Export1", "&Export ...", 1006, "File1", Cmd::Export, "Ctrl+E", "btnExportClick"},
    {"Archive1", "A&rchive ...", 1007, "File1", Cmd::Archive, "Ctrl+R", "btnArchiveClick"},
    {"Process1", "&Process ...", 1180, "File1", Cmd::Process, nullptr, "Process1Click"},
    {"Print1", "&Print ...", 1008, "File1", Cmd::Print, "Ctrl+P", "btnPrintClick"},
    {"Properties1", "&Properties ...", 1009, "File1", Cmd::Properties, nullptr, "Properties1Click"},
    {"MIExit", "E&xit", 1010, "File1", Cmd::Exit, "Ctrl+X", "MIExitClick"},
    {"Copy1", "&Copy ", 1012, "Edit1", Cmd::Copy, "Ctrl+C", "Copy1Click", true},
    {"SelectAll1", "Select &All", 1013, "Edit1", Cmd::SelectAll, "Ctrl+A", "SelectAll1Click"},
    {"DeselectAll1", "Dese&lect All", 1014, "Edit1", Cmd::DeselectAll, "Ctrl+L", "DeselectAll1Click"},
    {"InvertSelection1", "&Invert Selection", 1015, "Edit1", Cmd::InvertSelection, "Ctrl+I",
     "InvertSelection1Click"},
    {"Database2", "&Database Folders", 1071, "View1", Cmd::ViewDatabase, nullptr, "Database2Click"},
    {"DesktopFolders1", "Desk&top Folders", 1072, "View1", Cmd::ViewDesktop, nullptr, "DesktopFolders1Click"},
    {"Routing1", "Routing", 1073, "View1", Cmd::ViewRouting, nullptr, "Routing1Click"},
    {"ShowToolbar1", "Show &Toolbar", 1079, "View1", Cmd::None, nullptr, nullptr, true},
    {"Search1", "&Search!", 1023, nullptr, Cmd::Search, nullptr, "Search1Click"},
    {"CheckOut2", "&Check Out", 1025, "Revisions1", Cmd::CheckOut, nullptr, "CheckOut2Click"},
    {"UndoCheckout1", "&Undo Check Out", 1026, "Revisions1", Cmd::UndoCheckOut, nullptr,
     "UndoCheckout1Click"},
    {"CheckIn1", "Check In", 1027, "Revisions1", Cmd::CheckIn, nullptr, "CheckIn1Click"},
    {"CheckedoutList1", "Checked &Documents", 1093, "Revisions1", Cmd::CheckedDocuments, nullptr,
     "CheckedoutList1Click"},
    {"GetLatestversion1", "&Get Latest Version", 1028, "Revisions1", Cmd::GetLatest, nullptr,
     "GetLatestversion1Click"},
    {"History1", "&History ...", 1029, "Revisions1", Cmd::History, nullptr, "History1Click"},
    {"NewMessage1", "&New ...", 1075, "Routing2", Cmd::RoutingNew, nullptr, "New1Click"},
    {"Forward1", "&Forward ...", 1076, "Routing2", Cmd::RoutingForward, nullptr, "Forward1Click", false,
     true},
    {"Archive2", "&Archive ...", 1077, "Routing2", Cmd::RoutingArchive, nullptr, "Archive2Click", false,
     true},
    {"Refresh1", "&Refresh", 1100, "Routing2", Cmd::RoutingRefresh, nullptr, "Refresh1Click"},
    {"Delete2", "&Delete", 1078, "Routing2", Cmd::RoutingDelete, nullptr, "Delete2Click"},
    {"Arabic1", "&Arabic", 1032, "GUILanguage1", Cmd::Arabic, nullptr, "Arabic1Click"},
    {"English1", "&English", 1033, "GUILanguage1", Cmd::English, nullptr, "English1Click", false, true},
    {"Application1", "&Application ...", 1094, "Setup1", Cmd::SetupApplication, nullptr, "Application1Click"},
    {"ChangePassword1", "Change &Password", 1095, "Setup1", Cmd::ChangePassword, nullptr,
     "ChangePassword1Click"},
    {"MIHelpContents", "&Contents", 1037, "Help1", Cmd::HelpContents, "F1", "MIHelpContentsClick"},
    {"MIAbout", "&About Orvo ...", 1038, "Help1", Cmd::About, nullptr, "MIAboutClick"},
};

const ButtonDef kButtons[] = {
    {"btnExplorerDB", "Database Explorer", 1200, Cmd::ViewDatabase, "system-file-manager",
     "btnExplorerDBClick", false, true},
    {"btnExplorer", "Desktop Explorer", 1201, Cmd::ViewDesktop, "emblem-desktop", "btnExplorerClick", false,
     true},
    {"btnRouting", "Routing", 1202, Cmd::ViewRouting, "mail-send-receive", "btnRoutingClick", false, true},
    {"sbt1", "New Drawer", 1203, Cmd::NewDrawer, "list-add", "AddDrawerClick"},
    {"sbt2", "New Folder", 1204, Cmd::NewFolder, "folder-new", "AddFolderClick"},
    {"sbt3", "Delete Folder", 1205, Cmd::Delete, "user-trash", "mnuDeleteClick"},
    {"btnArchive", "Archive Files", 1206, Cmd::Archive, "emblem-package", "btnArchiveClick"},
    {"btnScan", "Scan Documents", 1207, Cmd::Scan, "insert-image", "btnScanClick"},
    {"btnEdit", "Edit Files", 1208, Cmd::Open, "accessories-text-editor", "btnEditClick"},
    {"btnDelete", "Delete Pages", 1209, Cmd::Delete, "edit-delete", "btnDeleteClick"},
    {"btnPrint", "Print Files", 1210, Cmd::Print, "document-print", "btnPrintClick"},
    {"btnExport", "Export Graphics", 1211, Cmd::Export, "document-save-as", "btnExportClick"},
    {"btnProcess", "Process Files", 1212, Cmd::Process, "system-run", "btnProcessClick"},
    {"btnUnzip", "Unzip Archive", 1213, Cmd::Unzip, "document-open", "btnUnzipClick", true},
    {"sbt4", "Search Database", 1214, Cmd::Search, "system-search", "Search1Click"},
    {"btnHelp", "Help", 1215, Cmd::HelpContents, "help-browser", "btnHelpClick"},
};

} // namespace

std::span<const MenuDef> menuDefs() {
    return kMenus;
}
std::span<const MenuItemDef> menuItemDefs() {
    return kItems;
}
std::span<const ButtonDef> buttonDefs() {
    return kButtons;
}

CommandStates EnableToolbarButtons(ExplorerMode mode, const CommandStates& current) {
    const bool db = mode == ExplorerMode::Database;
    const bool desk = mode == ExplorerMode::Desktop;
    const bool routing = mode == ExplorerMode::Routing;
    CommandStates s;
    for (const char* b : {"sbt1", "sbt2", "sbt3", "sbt4", "btnDelete", "btnEdit", "btnPrint", "btnProcess"})
        s[b] = db;
    s["btnExport"] = db || routing;
    s["btnUnzip"] = false;
    s["btnArchive"] = desk;
    s["Annotations1"] = false;
    s["Routing2"] = routing;
    s["Search1"] = db;
    s["Revisions1"] = db || routing;
    if (mode == ExplorerMode::None) {
        // The File menu's items keep what they had; nothing of a view is on before one is chosen.
        for (auto it = current.begin(); it != current.end(); ++it)
            if (!s.contains(it.key()))
                s[it.key()] = it.value();
        return s;
    }
    for (const char* m : {"Delete1", "Open1", "Print1", "Process1"})
        s[m] = db;
    s["Export1"] = db || routing;
    s["Archive1"] = db || desk;
    return s;
}

void PageControl1Change(const QString& tab, CommandStates& states) {
    if (tab == QLatin1String("TabSheetDB")) {
        states["btnArchive"] = false;
        states["Archive1"] = false;
    } else if (tab == QLatin1String("TabSheetWorkflow")) {
        for (const char* b : {"btnPrint", "btnEdit", "btnArchive", "btnDelete", "btnExport", "btnProcess"})
            states[b] = false;
    }
}

ViewLayout viewLayout(ExplorerMode mode) {
    switch (mode) {
    case ExplorerMode::Desktop:
        return {"TabSheetDesktop", true, false, false};
    case ExplorerMode::Routing:
        return {"TabSheetWorkflow", false, true, true};
    default:
        return {"TabSheetDB", false, true, false};
    }
}

} // namespace orvo
