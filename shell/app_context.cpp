/*
 * Keeps the most recently constructed AppContext reachable through current() until that same
 * object is destroyed.
 */
#include "app_context.h"

namespace orvo {

namespace {
AppContext* g_current = nullptr;
}

AppContext::AppContext() {
    g_current = this;
}

AppContext::~AppContext() {
    if (g_current == this)
        g_current = nullptr;
}

AppContext* AppContext::current() {
    return g_current;
}

} // namespace orvo
