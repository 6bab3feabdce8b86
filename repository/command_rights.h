#pragma once

#include "command_table.h"

namespace orvo {

// The commands that the user's global rights decide, put on top of the states of the explorer
// mode: creating drawers and folders needs the create right, deleting folders the delete right;
// both only in the database mode.
void ApplySecurityOnMenus(ExplorerMode mode, int globalRights, CommandStates& states);

} // namespace orvo
