// SetWndParent on X11: reparent a window and show it, on a connection of our own.
#include "picutil.h"

#include <X11/Xlib.h>

#include <mutex>

namespace {

// Xlib's default error handler ends the process, and a window id from a caller may be stale. Errors on our
// own connection are swallowed while the call runs; errors of other connections go to the handler that was
// installed before. The handler is process-wide, hence the mutex.
std::mutex xMutex;
Display* ourDisplay = nullptr;
XErrorHandler previousHandler = nullptr;

int onXError(Display* display, XErrorEvent* event) {
    if (display == ourDisplay)
        return 0;
    return previousHandler ? previousHandler(display, event) : 0;
}

} // namespace

extern "C" PICUTIL_API int SetWndParent(unsigned long window, unsigned long parent) {
    if (window == 0)
        return 0;
    std::lock_guard lock(xMutex);
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    ourDisplay = display;
    previousHandler = XSetErrorHandler(onXError);
    const Window newParent = parent ? Window(parent) : DefaultRootWindow(display);
    XReparentWindow(display, Window(window), newParent, 0, 0);
    // The window is to be visible whatever its state was; reparenting alone keeps an unmapped window hidden.
    XMapWindow(display, Window(window));
    XSync(display, False);
    XCloseDisplay(display);
    XSetErrorHandler(previousHandler);
    ourDisplay = nullptr;
    return 0;
}
