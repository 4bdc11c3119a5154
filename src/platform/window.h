// The SDL2 window backend, used only by platform.cpp.
#pragma once

#include <cstdint>
#include <string>

struct WindowOptions {
    const char* title = "velmiran";
    int scale = 0;           // 0: the largest whole scale of 640 x 480 that fits
    bool fullscreen = false;
};

// False with *error set when there is no display (or SDL cannot start).
bool window_open(const WindowOptions& options, std::string* error);
void window_close(void);
// Cheap unless a frame is due: then pumps events and presents graph_screen().
// Throws RunEnded when the window has been closed.
void window_tick(void);
bool window_key_waiting(void);    // window_tick, then: is a key buffered?
uint16_t window_read_key(void);   // presents, then sleeps in the event wait until a key
void window_bell(int count);
