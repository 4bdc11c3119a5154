#include "x11_errors.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {

XErrorHandler previous_handler = nullptr;
::Window watched = 0;
bool display_lost = false;

int ignore_harmless(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    bool gone_window = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (watched && gone_window && error->resourceid == watched) return 0;
    return previous_handler ? previous_handler(display, error) : 0;
}

int display_broke(Display*) {
    display_lost = true;
    return 0;
}

void carry_on(Display*, void*) {}

} // namespace

void x11_ignore_late_wakeups(void) {
    XErrorHandler previous = XSetErrorHandler(ignore_harmless);
    if (previous != ignore_harmless) previous_handler = previous;
}

void x11_watch_window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    watched = 0;
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    watched = info.info.x11.window;
    XSetIOErrorExitHandler(info.info.x11.display, carry_on, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool x11_window_destroyed(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    return watched && x.type == DestroyNotify && x.xdestroywindow.window == watched;
}

void x11_catch_lost_display(void) {
    display_lost = false;
    XSetIOErrorHandler(display_broke);
}

bool x11_display_lost(void) { return display_lost; }
