/*
 * Keeps X errors about vanished windows and a broken display connection from ending the process.
 * Xlib calls its handlers with no data of ours, so the watched ids, the displaced handler and the
 * loss flag are shared statics. The watch functions set the ids, and both the error filter and the
 * destroy tests compare against them; an id stays set after its window is gone, so late errors
 * still match.
 */
#include "x11_errors.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {

XErrorHandler previous_handler = nullptr;
::Window watched = 0;
::Window watched_view = 0;
bool display_lost = false;

bool is_watched(XID id) { return id && (id == watched || id == watched_view); }

int ignore_harmless(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    bool gone_window = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (gone_window && is_watched(error->resourceid)) return 0;
    return previous_handler ? previous_handler(display, error) : 0;
}

// The X window of an SDL window, 0 off X11.
::Window x11_id(SDL_Window* window, Display** display) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads this version and fails when it is not filled in.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    *display = info.info.x11.display;
    return info.info.x11.window;
}

bool destroys(const SDL_Event& event, ::Window window) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    return window && x.type == DestroyNotify && x.xdestroywindow.window == window;
}

int display_broke(Display*) {
    display_lost = true;
    return 0;
}

void carry_on(Display*, void*) {}

} // namespace

void x11_ignore_late_wakeups(void) {
    XErrorHandler previous = XSetErrorHandler(ignore_harmless);
    // On a repeated call Xlib returns ignore_harmless itself; storing that would make the handler
    // call itself without end.
    if (previous != ignore_harmless) previous_handler = previous;
}

void x11_watch_window(SDL_Window* window) {
    Display* display = nullptr;
    watched = x11_id(window, &display);
    watched_view = 0;
    if (!watched) return;
    XSetIOErrorExitHandler(display, carry_on, nullptr);
    // SDL leaves these events off by default, and without them destroys would never see a
    // DestroyNotify.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool x11_window_destroyed(const SDL_Event& event) { return destroys(event, watched); }

void x11_watch_view(SDL_Window* view) {
    Display* display = nullptr;
    watched_view = x11_id(view, &display);
}

bool x11_view_destroyed(const SDL_Event& event) { return destroys(event, watched_view); }

void x11_catch_lost_display(void) {
    display_lost = false;
    XSetIOErrorHandler(display_broke);
}

bool x11_display_lost(void) { return display_lost; }
