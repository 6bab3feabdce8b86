/*
 * Holds the main window's fixed command tables and the rules that turn an explorer mode and page
 * into enabled states. The three arrays are reached only through the span accessors, which give
 * every menu, menu item and toolbar button with its objectName, caption, tag and command.
 * EnableToolbarButtons builds a fresh state map for a mode. PageControl1Change then only switches
 * names off in the map it is given, so it acts on what the mode produced. viewLayout picks the
 * page and the bars that a view shows.
 */
#include "command_table.h"

namespace orvo {

namespace {

// Each submenu comes after the menu it sits in, and parents are matched by objectName, so renaming
// a menu means renaming every field that names it. Tags are distinct across the three tables.
// Buttons take 1200 to 1215, and their mirrored twins at 1300 to 1315 meet no tag here.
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

// The trailing flags are hidden and then startsDisabled: Copy1 and ShowToolbar1 are hidden, and
// Forward1, Archive2 and English1 start disabled. The rules in CommandStates find items by these
// names, so a renamed item drops out of its enabled rule.
const MenuItemDef kItems[] = {
    {"Drawer1", "&Drawer", 1091, "New1", Cmd::NewDrawer, nullptr},
    {"Folder1", "&Folder", 1092, "New1", Cmd::NewFolder, nullptr},
    {"RenameFolder1", "Rena&me Folder", 30005, "File1", Cmd::RenameFolder, nullptr},
    {"Open1", "&Open", 1004, "File1", Cmd::Open, "Ctrl+O"},
    {"Delete1", "&Delete", 1005, "File1", Cmd::DeletePages, "Ctrl+D"},
    {"Trash1", "Tras&h ...", 31010, "File1", Cmd::Trash, nullptr},
    {"Export1", "&Export ...", 1006, "File1", Cmd::Export, "Ctrl+E"},
    {"Archive1", "A&rchive ...", 1007, "File1", Cmd::Archive, "Ctrl+R"},
    {"Process1", "&Process ...", 1180, "File1", Cmd::Process, nullptr},
    {"Print1", "&Print ...", 1008, "File1", Cmd::Print, "Ctrl+P"},
    {"Properties1", "&Properties ...", 1009, "File1", Cmd::Properties, nullptr},
    {"MIExit", "E&xit", 1010, "File1", Cmd::Exit, "Ctrl+X"},
    {"Copy1", "&Copy ", 1012, "Edit1", Cmd::Copy, "Ctrl+C", true},
    // Ctrl+C copies the picture on screen and Ctrl+X ends the program: the page commands take Shift.
    {"CopyPages1", "Copy Pa&ges", 30006, "Edit1", Cmd::CopyPages, "Ctrl+Shift+C"},
    {"CutPages1", "Cu&t Pages", 30007, "Edit1", Cmd::CutPages, "Ctrl+Shift+X"},
    {"PastePages1", "&Paste Pages", 30008, "Edit1", Cmd::PastePages, "Ctrl+V"},
    {"SelectAll1", "Select &All", 1013, "Edit1", Cmd::SelectAll, "Ctrl+A"},
    {"DeselectAll1", "Dese&lect All", 1014, "Edit1", Cmd::DeselectAll, "Ctrl+L"},
    {"InvertSelection1", "&Invert Selection", 1015, "Edit1", Cmd::InvertSelection, "Ctrl+I"},
    {"Database2", "&Database Folders", 1071, "View1", Cmd::ViewDatabase, nullptr},
    {"DesktopFolders1", "Desk&top Folders", 1072, "View1", Cmd::ViewDesktop, nullptr},
    {"Routing1", "Routing", 1073, "View1", Cmd::ViewRouting, nullptr},
    {"Thumbnails1", "T&humbnails", 30000, "View1", Cmd::ListThumbnails, nullptr},
    {"Details2", "D&etails", 30001, "View1", Cmd::ListDetails, nullptr},
    {"ShowToolbar1", "Show &Toolbar", 1079, "View1", Cmd::None, nullptr, true},
    {"FitPage1", "Fit to &Page", 30102, "View1", Cmd::FitPage, "Ctrl+Shift+F"},
    {"FitWidth1", "Fit to &Width", 30103, "View1", Cmd::FitWidth, "Ctrl+Shift+W"},
    {"Search1", "&Search!", 1023, nullptr, Cmd::Search, nullptr},
    {"CheckOut2", "&Check Out", 1025, "Revisions1", Cmd::CheckOut, nullptr},
    {"UndoCheckout1", "&Undo Check Out", 1026, "Revisions1", Cmd::UndoCheckOut, nullptr},
    {"CheckIn1", "Check In", 1027, "Revisions1", Cmd::CheckIn, nullptr},
    {"CheckedoutList1", "Checked &Documents", 1093, "Revisions1", Cmd::CheckedDocuments, nullptr},
    {"GetLatestversion1", "&Get Latest Version", 1028, "Revisions1", Cmd::GetLatest, nullptr},
    {"History1", "&History ...", 1029, "Revisions1", Cmd::History, nullptr},
    {"NewMessage1", "&New ...", 1075, "Routing2", Cmd::RoutingNew, nullptr},
    {"Forward1", "&Forward ...", 1076, "Routing2", Cmd::RoutingForward, nullptr, false, true},
    {"Archive2", "&Archive ...", 1077, "Routing2", Cmd::RoutingArchive, nullptr, false, true},
    {"Refresh1", "&Refresh", 1100, "Routing2", Cmd::RoutingRefresh, nullptr},
    {"Delete2", "&Delete", 1078, "Routing2", Cmd::RoutingDelete, nullptr},
    {"Arabic1", "&Arabic", 1032, "GUILanguage1", Cmd::Arabic, nullptr},
    {"English1", "&English", 1033, "GUILanguage1", Cmd::English, nullptr, false, true},
    {"Application1", "&Application ...", 1094, "Setup1", Cmd::SetupApplication, nullptr},
    {"ChangePassword1", "Change &Password", 1095, "Setup1", Cmd::ChangePassword, nullptr},
    {"MIHelpContents", "&Contents", 1037, "Help1", Cmd::HelpContents, "F1"},
    {"MIAbout", "&About Orvo ...", 1038, "Help1", Cmd::About, nullptr},
};

// Several buttons run the command of a menu item (btnEdit and Open1 both run Cmd::Open), yet each
// has its own name in CommandStates. That is why the rules set them in pairs such as btnEdit with
// Open1. Only the three view buttons are checkable, and only btnUnzip is hidden.
const ButtonDef kButtons[] = {
    {"btnExplorerDB", "Database Explorer", 1200, Cmd::ViewDatabase, "system-file-manager", false, true},
    {"btnExplorer", "Desktop Explorer", 1201, Cmd::ViewDesktop, "user-desktop", false, true},
    {"btnRouting", "Routing", 1202, Cmd::ViewRouting, "mail-folder-inbox", false, true},
    {"sbt1", "New Drawer", 1203, Cmd::AddDrawer, "list-add"},
    {"sbt2", "New Folder", 1204, Cmd::NewFolder, "folder-new"},
    {"sbt3", "Delete Folder", 1205, Cmd::DeleteFolder, "user-trash"},
    {"btnArchive", "Archive Files", 1206, Cmd::Archive, "document-import"},
    {"btnScan", "Scan Documents", 1207, Cmd::Scan, "scanner"},
    {"btnEdit", "Edit Files", 1208, Cmd::Open, "document-edit"},
    {"btnDelete", "Delete Pages", 1209, Cmd::DeletePages, "edit-delete"},
    {"btnPrint", "Print Files", 1210, Cmd::Print, "document-print"},
    {"btnExport", "Export Graphics", 1211, Cmd::Export, "document-export"},
    {"btnProcess", "Process Files", 1212, Cmd::Process, "system-run"},
    {"btnUnzip", "Unzip Archive", 1213, Cmd::Unzip, "archive-extract", true},
    {"sbt4", "Search Database", 1214, Cmd::Search, "system-search"},
    {"btnHelp", "Help", 1215, Cmd::HelpContents, "help-browser"},
};

} // namespace

// The spans view static arrays, so they stay valid for the whole run.
std::span<const MenuDef> menuDefs() {
    return kMenus;
}
std::span<const MenuItemDef> menuItemDefs() {
    return kItems;
}
std::span<const ButtonDef> buttonDefs() {
    return kButtons;
}

// Starts from an empty map, so in any mode but None the result holds only the names set here and
// nothing of `current`. Example: Desktop turns btnArchive and Archive1 on, and btnExport, Export1
// and Print1 off.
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
    s["Trash1"] = db;
    // In None, db, desk and routing are all false, so every name set above is off. Every other
    // name in `current`, such as Open1 or History1, passes through unchanged.
    if (mode == ExplorerMode::None) {
        // The File menu's items keep what they had; nothing of a view is on before one is chosen.
        for (auto it = current.begin(); it != current.end(); ++it)
            if (!s.contains(it.key()))
                s[it.key()] = it.value();
        return s;
    }
    // Archive1 stays on in Database here; PageControl1Change takes it off on the Database page.
    for (const char* m : {"Delete1", "Open1", "Print1", "Process1"})
        s[m] = db;
    s["Export1"] = db || routing;
    s["Archive1"] = db || desk;
    return s;
}

// Only switches names off, never on, and leaves any other tab, TabSheetDesktop included, as the
// mode set it.
void PageControl1Change(const QString& tab, CommandStates& states) {
    if (tab == QLatin1String("TabSheetDB")) {
        states["btnArchive"] = false;
        states["Archive1"] = false;
    } else if (tab == QLatin1String("TabSheetWorkflow")) {
        for (const char* b : {"btnPrint", "btnEdit", "btnArchive", "btnDelete", "btnExport", "btnProcess"})
            states[b] = false;
    }
}

// None falls to the default with Database, so it gets TabSheetDB. Only Routing shows the mailbox
// refresh, and only Desktop shows the file-mask bar.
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
