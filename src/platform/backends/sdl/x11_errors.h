// Kept apart from the window code: Xlib's names (Window, None, Bool, ...)
// would collide with everything else.
#pragma once

struct SDL_Window;
union SDL_Event;

// SDL wakes its own event wait by sending the window a message over a second
// X connection. When a close request ends the program the window can be gone
// before the server delivers that message; closing that connection then
// reports the error, and Xlib's default handler would end the program with
// status 1. This lets that one harmless error pass and hands every other one
// to the handler before it. Called before SDL starts its video, because SDL
// puts back the handler it found when it shuts down, before it closes its
// connections.
void x11_ignore_late_wakeups(void);

// A window destroyed by another client (xdotool windowclose, a window
// manager's kill) ends the program as a closed one does. Until then SDL goes
// on drawing into it, and each call raises a BadWindow or BadDrawable that
// Xlib's default handler would make fatal: once watched, errors about the
// window pass; and a broken connection returns (x11_catch_lost_display).
// Does nothing off X11.
void x11_watch_window(SDL_Window* window);
// True for the SDL_SYSWMEVENT that tells the watched window was destroyed.
bool x11_window_destroyed(const SDL_Event& event);
// The same for the second window, the inspector's view, whose destruction
// closes the view as closing it does: errors about it pass too, also after
// it is gone. Watched after x11_watch_window, which forgets it.
void x11_watch_view(SDL_Window* view);
bool x11_view_destroyed(const SDL_Event& event);

// When the connection to the display breaks, Xlib calls the I/O error
// handler, then the connection's exit handler, which by default ends the
// process. This handler notes the loss; the exit handler that
// x11_watch_window sets on the window's connection returns, and Xlib then
// fails every later call on that connection without talking to the server,
// back out through SDL to the backend, which asks x11_display_lost. Set
// before SDL starts its video; a new call forgets an earlier loss.
void x11_catch_lost_display(void);
bool x11_display_lost(void);
