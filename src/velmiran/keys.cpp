/*
 * Forwards keyboard and pointer requests to the platform layer, tracing only the two key calls.
 */
#include "keys.h"

#include "platform.h"
#include "trace.h"

int16_t keystruck(void) {
    int16_t waiting = platform_key_waiting() ? -1 : 0;
    if (trace_file) trace_line("keystruck() -> %d", waiting);
    return waiting;
}

int16_t pressedkey(void) {
    uint16_t code = platform_read_key();
    if (trace_file) trace_line("pressedkey() -> 0x%04X", code);
    // Codes from 0x8000 up come out negative; dispatch casts back to uint16_t before matching.
    return static_cast<int16_t>(code);
}

bool takepointer(PointerAction* action) { return platform_take_pointer(action); }

bool awaitinput(void) { return platform_await_input(); }
