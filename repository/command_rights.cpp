/*
 * Disables the create and delete commands the global rights forbid, in database mode only. A
 * command missing from states counts as enabled, so its state follows the right alone; a command
 * already disabled stays disabled.
 */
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

} // namespace orvo
