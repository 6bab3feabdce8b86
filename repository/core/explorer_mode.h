#pragma once

namespace orvo {

// What the explorer shows: nothing yet, the repository, the local disks or the mailbox.
enum class ExplorerMode { None = 0, Database = 1, Desktop = 3, Routing = 4 };

} // namespace orvo
