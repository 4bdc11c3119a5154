// Under a private X server: a BadWindow from sending an event to a window
// that is gone passes, and every other error still reaches the handler that
// was there before. Usage: late_wakeup (with DISPLAY set)
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdio>

#include "x11_errors.h"

namespace {

int errors_passed_on = 0;
unsigned char last_request = 0;

int record(Display*, XErrorEvent* error) {
    errors_passed_on++;
    last_request = error->request_code;
    return 0;
}

int fail(const char* what) {
    std::fprintf(stderr, "late_wakeup: %s\n", what);
    return 1;
}

} // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return fail("cannot open the display");
    XSetErrorHandler(record);
    x11_ignore_late_wakeups();
    x11_ignore_late_wakeups(); // a second call must not make the handler its own predecessor

    const Window gone =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, gone);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = gone;
    event.xclient.format = 32;
    XSendEvent(display, gone, False, NoEventMask, &event);
    XSync(display, False);
    if (errors_passed_on != 0) return fail("the late event's BadWindow was passed on");

    XMapWindow(display, gone);
    XSync(display, False);
    if (errors_passed_on != 1 || last_request != X_MapWindow)
        return fail("another request's BadWindow did not reach the earlier handler");
    XCloseDisplay(display);
    return 0;
}
