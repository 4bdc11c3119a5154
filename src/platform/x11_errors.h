// Kept apart from the window code: Xlib's names (Window, None, Bool, ...)
// would collide with everything else.
#pragma once

// SDL wakes its own event wait by sending the window a message over a second
// X connection. When a close request ends the program the window can be gone
// before the server delivers that message; closing that connection then
// reports the error, and Xlib's default handler would end the program with
// status 1. This lets that one harmless error pass and hands every other one
// to the handler before it. Called before SDL starts its video, because SDL
// puts back the handler it found when it shuts down, before it closes its
// connections.
void x11_ignore_late_wakeups(void);

// Xlib ends the process (its I/O error handler may not return) when the
// connection to the X server breaks, after printing a message of its own.
// From now on that calls lost instead, which must not return either.
void x11_on_lost_connection(void (*lost)(void));
