#pragma once

namespace orvo {

// Named points between the steps of a multi-step change, where a crash must leave the database
// consistent, or where another program may change what the work relies on. Tests install a hook
// that ends the work there (by throwing) to show that it does, or that makes that change there;
// without a hook a kill point does nothing.
using KillHook = void (*)(const char* point);
void setKillHook(KillHook hook);
void killPoint(const char* point);

} // namespace orvo
