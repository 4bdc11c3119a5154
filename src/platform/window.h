// The SDL2 window backend, used only by platform.cpp. The window shows
// graph_screen() in its palette, stretched to 4:3 as a monitor showed every
// mode, letterboxed when the window has another shape.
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
// Frames come about 60 times a second, fewer where presenting is slow.
// Throws RunEnded when the window has been closed.
void window_tick(void);
bool window_key_waiting(void);    // window_tick, then: is a key buffered?
// The next key typed (16 wait in the order typed). When none is buffered:
// presents, then sleeps until one comes. Throws RunEnded when the window has
// been closed.
uint16_t window_read_key(void);
// count short beeps; silent where there is no audio device.
void window_bell(int count);
