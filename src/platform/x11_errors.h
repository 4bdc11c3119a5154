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
// window pass. Does nothing off X11.
void x11_watch_window(SDL_Window* window);
// True for the SDL_SYSWMEVENT that tells the watched window was destroyed.
bool x11_window_destroyed(const SDL_Event& event);

// When the connection to the display breaks Xlib calls an I/O error handler
// and ends the process if it returns: this one calls lost, which must not
// return, when armed (x11_arm_lost_display), and otherwise leaves the end to
// Xlib. Set before SDL starts its video.
void x11_on_lost_display(void (*lost)(void));
void x11_arm_lost_display(bool armed);
