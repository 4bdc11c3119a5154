// What the program needs of the machine it runs on: its options, its keys,
// the bell, and an end. Showing the screen happens inside the key calls, on
// the platform's own schedule; drawing never presents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "title.h"

struct Backend;
struct Framebuffer;
enum class Adapter;

// Thrown from a key call when input has ended: the window was closed or the
// key script ran out (status 0), or the display went away (status 1, the
// note already written). The program's entry catches it and ends the run.
struct RunEnded {
    int status = 0;
};

// Writes "name: what" to stderr, the form of every message of the platform.
void platform_report(const std::string& what);

struct ProgramInfo {
    const char* name; // "velmiran" or "velmiran-svga": starts every message
    bool svga_build;  // the high-resolution build takes no --adapter
    // The backend that shows the program (the SDL window, a canvas); null
    // where none is built in: then every run is headless.
    const Backend* display = nullptr;
    // The user driver the program installs ("SVGA16"), whose NAME.BGI file
    // the run reads; null when it reads none.
    const char* user_driver = nullptr;
    // The trail's 16 colour numbers by age, oldest first, for the inspector
    // to draw the orbit as the screen does; null: no inspector.
    const int16_t* trail_colours = nullptr;
    // The width of the screen the program will open on the adapter --adapter
    // names (the display opens before graphics does); null: 640.
    int (*screen_width)(Adapter adapter) = nullptr;
    // The files the display backend reads when it opens (its module), which
    // no output may replace; null when none.
    std::vector<std::string> (*display_files)(void) = nullptr;
};

// Reads the options, opens the output files and the display (unless
// --headless), and tells the graphics layer which adapter is present and
// where driver files are. Returns -1 when the program should run, otherwise
// the exit status to end with at once (0 after --help, 1 or 2 on failure,
// the message already written).
int platform_start(int argc, char** argv, const ProgramInfo& info);

// Saves --png from the final screen, closes the trace and the display, and
// returns the status to exit with (1 if an output could not be written).
int platform_finish(int status);

bool platform_key_waiting(void);  // never waits
uint16_t platform_read_key(void); // waits for and removes the next key
// The pointer actions of the display and the key script wait in the input
// queue (input_queue.h) beside the display's keys. True while one waits: the
// main loop asks on every pass.
bool platform_pointer_waiting(void);
// A pointer action as the program reads it: the pointer at a screen pixel, or
// c typed exactly (c:RE,IM in a key script, --c, the page's c field).
struct PointerAction {
    bool typed = false;
    int x = 0, y = 0;      // the pixel, when not typed
    double re = 0, im = 0; // c, when typed
};
// The oldest pointer action; false when none waits.
bool platform_take_pointer(PointerAction* action);
// Automatic mode's steps a second at most, 0 at full speed: --rate as the
// wheel and the pace control have changed it.
uint32_t platform_pace(void);
// True while the key script has steps left to play.
bool platform_script_playing(void);
// A pause, the wait after an escape, or neither, as the title shows it.
Waiting platform_waiting(void);
// Waits until a key or a pointer action waits; true for a key, which stays
// waiting. Throws RunEnded as platform_read_key does.
bool platform_await_input(void);
// What the explorer is doing: the pace holds automatic mode's polls, and the
// window's title shows it, changing only when the text does.
void platform_set_state(bool automatic, bool lines, Waiting waiting);
// c, as the orbit restarts there (after a move, a click, a typed c): the
// title shows it.
void platform_set_c(double re, double im);
void platform_bell(int count); // sounds count short tones (where there is sound)

// The frame seam. Every frame of every backend is shown from one function in
// platform.cpp, which then calls the listener (one at a time; null removes
// it) with the screen as shown and the seconds since the frame before. With
// a live backend frames come on the wall clock, about 60 a second, fewer when
// showing is slow. Headless, every key call is a frame, counted as 1/60 s.
// Before graphics opens the screen is 0 x 0. The listener runs inside a key
// call: it may read the screen, and may throw RunEnded to end the run; the
// time it takes is not counted as showing. The listener stays across runs.
using FrameListener = void (*)(const Framebuffer& screen, double seconds_since_last_frame);
void platform_on_frame(FrameListener listener);
