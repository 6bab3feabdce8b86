#include "command_rights.h"

#include "rights.h"

namespace orvo {

void ApplySecurityOnMenus(ExplorerMode mode, int globalRights, CommandStates& states) {
    if (mode != ExplorerMode::Database)
        return;
    const bool create = IsBitOn(globalRights, right::CreateFolder);
    for (const char* name : {"New1", "Drawer1", "Folder1", "sbt1", "sbt2", "AddDrawer1", "AddFolder1"})
        states[name] = create && states.value(name, true);
    const bool remove = IsBitOn(globalRights, right::DeleteFolder);
    for (const char* name : {"sbt3", "Delete1"})
        states[name] = remove && states.value(name, true);
}

void ApplySecurityOnMenus(const ExplorerCommandState& explorer, CommandStates& states) {
    ApplySecurityOnMenus(explorer.mode, explorer.globalRights, states);
    const bool create = IsBitOn(explorer.globalRights, right::CreateFolder);
    for (const char* name : {"AddDrawer1", "AddFolder1"})
        states[name] = create;
    // An empty tree has no folder to click into the database mode: it offers the first drawer.
    if (create && explorer.treeEmpty && explorer.databaseTab)
        for (const char* name : {"New1", "Drawer1", "sbt1"})
            states[name] = true;
    // Pages are copied and moved on the Database page, with the right to copy files; Rename only
    // there, and only while folder names may be edited at all (the tree's own setting).
    const bool copy = explorer.databaseTab && IsBitOn(explorer.globalRights, right::CopyFiles);
    for (const char* name : {"CopyPages1", "CutPages1", "PastePages1"})
        states[name] = copy;
    states["RenameFolder1"] = explorer.databaseTab && explorer.namesEditable;
    if (!explorer.pageRights) {
        states["History1"] = false;
        return;
    }
    const int rights = *explorer.pageRights;
    states["History1"] = IsBitOn(rights, right::ViewHistory) && states.value("History1", true);
    for (const char* name : {"Open1", "btnEdit"})
        states[name] = IsBitOn(rights, right::OpenPage) && states.value(name, true);
}

} // namespace orvo
