/*
 * Keeps one process-wide hook in an atomic, so setKillHook and killPoint may run on different
 * threads.
 */
#include "kill_point.h"

#include <atomic>

namespace orvo {

namespace {
std::atomic<KillHook> g_hook{nullptr};
} // namespace

void setKillHook(KillHook hook) {
    g_hook.store(hook);
}

void killPoint(const char* point) {
    if (const KillHook hook = g_hook.load())
        hook(point);
}

} // namespace orvo
