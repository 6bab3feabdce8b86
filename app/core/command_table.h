#pragma once

#include "explorer_mode.h"

#include <QHash>
#include <QString>
#include <span>

namespace orvo {

// Every command of the main window; a menu item and a toolbar button that do the same share one.
// None is an item that does nothing and stays disabled.
enum class Cmd {
    None,
    NewDrawer, // File > New > Drawer: the rights on the commands are set afresh first
    AddDrawer, // the toolbar's New Drawer
    NewFolder,
    Open,
    DeletePages,
    DeleteFolder,
    Export,
    Archive,
    Process,
    Print,
    Properties,
    Exit,
    Copy,
    SelectAll,
    DeselectAll,
    InvertSelection,
    ViewDatabase,
    ViewDesktop,
    ViewRouting,
    Search,
    CheckOut,
    UndoCheckOut,
    CheckIn,
    CheckedDocuments,
    GetLatest,
    History,
    RoutingNew,
    RoutingForward,
    RoutingArchive,
    RoutingRefresh,
    RoutingDelete,
    Arabic,
    English,
    SetupApplication,
    ChangePassword,
    HelpContents,
    About,
    Scan,
    Unzip,
    FitPage,  // the picture shown, whole in the viewer
    FitWidth, // the picture shown, across the viewer's width
    RenameFolder,
    ListThumbnails, // the page list's style
    ListDetails,
    CopyPages, // pages to paste into another folder
    CutPages,
    PastePages,
    Trash, // the deleted pages and folders
};

// A top-level menu or submenu.
struct MenuDef {
    const char* name; // objectName
    const char* caption;
    int tag;
    const char* parent; // objectName of the enclosing menu, or nullptr for the menu bar
    bool hidden = false;
};

// A menu item.
struct MenuItemDef {
    const char* name;
    const char* caption;
    int tag;
    const char* menu; // objectName of its menu
    Cmd cmd;
    const char* shortcut = nullptr;
    bool hidden = false;
    bool startsDisabled = false;
};

// A button of the command toolbar; its mirrored twin is named with the suffix "A".
struct ButtonDef {
    const char* name;
    const char* caption; // also the hint
    int tag;
    Cmd cmd;
    const char* icon; // freedesktop icon name
    bool hidden = false;
    bool checkable = false;
};

std::span<const MenuDef> menuDefs();
std::span<const MenuItemDef> menuItemDefs();
std::span<const ButtonDef> buttonDefs();

// Tag of the mirrored twin of a toolbar button.
inline int mirroredTag(int tag) {
    return tag + 100;
}

// Enabled state by objectName, for the elements the explorer mode decides (buttons without
// their "A" suffix, menu items and menus by name).
using CommandStates = QHash<QString, bool>;

// The toolbar buttons and menus that each explorer mode switches on or off. In the mode None the
// buttons and the menus of the views (Annotations, Routing, Search!, Revisions) are switched off;
// the File menu's items keep the state given in `current`.
CommandStates EnableToolbarButtons(ExplorerMode mode, const CommandStates& current);

// What the explorer's left page switches off on top of the mode: the Database page has nothing to
// archive (that is the Desktop page's), and the Workflow page nothing for the page buttons.
void PageControl1Change(const QString& tab, CommandStates& states);

// What each view shows.
struct ViewLayout {
    const char* tab;       // the explorer's page for the view
    bool fileMaskBar;      // the file-mask and URL bar
    bool annotationButton; // the viewer's annotation button and pop-up menu
    bool refreshMailbox;
};
ViewLayout viewLayout(ExplorerMode mode);

} // namespace orvo
