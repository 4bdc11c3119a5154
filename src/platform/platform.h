// What the program needs of the machine it runs on: its options, its keys,
// the bell, and an end. Showing the screen happens inside the key calls, on
// the platform's own schedule; drawing never presents.
#pragma once

#include <cstdint>

// Thrown from a key call when input has ended: the window was closed or the
// key script ran out. main() catches it and ends the run with status 0.
struct RunEnded {};

struct ProgramInfo {
    const char* name;  // "velmiran" or "velmiran-svga": starts every message
    bool svga_build;   // the high-resolution build takes no --adapter
};

// Reads the options, opens the output files and the window (unless
// --headless), and tells the graphics layer which adapter is present and
// where driver files are. Returns -1 when the program should run, otherwise
// the exit status to end with at once (0 after --help, 1 or 2 on failure,
// the message already written).
int platform_start(int argc, char** argv, const ProgramInfo& info);

// Saves --png from the final screen, closes the trace and the window, and
// returns the status to exit with (1 if an output could not be written).
int platform_finish(int status);

bool platform_key_waiting(void);    // never waits
uint16_t platform_read_key(void);   // waits for and removes the next key
// Waits until a key or a pointer action (pointer_queue.h) waits; true for a
// key, which stays waiting. Throws RunEnded as platform_read_key does.
bool platform_await_input(void);
void platform_bell(int count);      // sounds count short tones (window only)
