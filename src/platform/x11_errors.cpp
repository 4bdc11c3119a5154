#include "x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {

XErrorHandler previous_handler = nullptr;
void (*on_lost)(void) = nullptr;

int ignore_late_wakeups(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return previous_handler ? previous_handler(display, error) : 0;
}

int lost_connection(Display*) {
    on_lost();
    return 0; // not reached
}

} // namespace

void x11_ignore_late_wakeups(void) {
    XErrorHandler previous = XSetErrorHandler(ignore_late_wakeups);
    if (previous != ignore_late_wakeups) previous_handler = previous;
}

void x11_on_lost_connection(void (*lost)(void)) {
    on_lost = lost;
    XSetIOErrorHandler(lost_connection);
}
