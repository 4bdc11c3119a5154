#include "x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {

XErrorHandler previous_handler = nullptr;

int ignore_late_wakeups(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return previous_handler ? previous_handler(display, error) : 0;
}

} // namespace

void x11_ignore_late_wakeups(void) {
    XErrorHandler previous = XSetErrorHandler(ignore_late_wakeups);
    if (previous != ignore_late_wakeups) previous_handler = previous;
}
