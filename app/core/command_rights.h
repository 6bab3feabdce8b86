#pragma once

#include "command_table.h"

#include <optional>

namespace orvo {

// The commands that the user's global rights decide, put on top of the states of the explorer
// mode: creating drawers and folders needs the create right, deleting folders the delete right;
// both only in the database mode.
void ApplySecurityOnMenus(ExplorerMode mode, int globalRights, CommandStates& states);

// What of the explorer the rights-dependent commands follow.
struct ExplorerCommandState {
    ExplorerMode mode = ExplorerMode::None;
    int globalRights = 0;
    bool databaseTab = false; // the Database page is on screen
    bool treeEmpty = false;
    std::optional<int> pageRights; // object rights of the first highlighted page, if any
    bool namesEditable = true;     // folder names may be edited in the tree
};
// The above, and: the tree's own menu ("AddDrawer1", "AddFolder1") follows the create right in
// every mode, so no view offers a way around it; an empty tree on the Database page offers the
// first drawer; the highlighted page's rights decide History (history right, off without a
// highlighted page) and Open and Edit Files (open right); the page clipboard commands need the
// Database page and the right to copy files, Rename Folder the Database page and editable names.
void ApplySecurityOnMenus(const ExplorerCommandState& explorer, CommandStates& states);

} // namespace orvo
