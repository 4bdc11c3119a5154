/*
 * Puts two process-wide Xlib handlers in front of those already installed. One drops errors about
 * windows that are gone, the other gives the program a last call when the display connection
 * breaks. The watched window's id ties the error filter to the test for its DestroyNotify event.
 */
#include "x11_errors.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {

XErrorHandler previous_handler = nullptr;
XIOErrorHandler previous_io_handler = nullptr;
::Window watched = 0;
void (*lost_display)(void) = nullptr;
bool lost_armed = false;

int ignore_harmless(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    bool gone_window = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (watched && gone_window && error->resourceid == watched) return 0;
    return previous_handler ? previous_handler(display, error) : 0;
}

int display_broke(Display* display) {
    if (lost_armed && lost_display) lost_display();
    return previous_io_handler ? previous_io_handler(display) : 0;
}

} // namespace

void x11_ignore_late_wakeups(void) {
    XErrorHandler previous = XSetErrorHandler(ignore_harmless);
    // A second call gets this handler itself back; storing it would make it call itself without
    // end.
    if (previous != ignore_harmless) previous_handler = previous;
}

void x11_watch_window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Cleared first, so a null window or another subsystem leaves nothing watched.
    watched = 0;
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    watched = info.info.x11.window;
    // SDL leaves these events off by default, and x11_window_destroyed depends on them.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool x11_window_destroyed(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    return watched && x.type == DestroyNotify && x.xdestroywindow.window == watched;
}

void x11_on_lost_display(void (*lost)(void)) {
    lost_display = lost;
    XIOErrorHandler previous = XSetIOErrorHandler(display_broke);
    if (previous != display_broke) previous_io_handler = previous;
}

void x11_arm_lost_display(bool armed) { lost_armed = armed; }
