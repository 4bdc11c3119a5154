// Pointer actions waiting for the program, beside the keys: the pointer at a
// screen pixel with the left button down, pressed there or moved there held.
// The window and the key script fill the queue; the program empties it.
#pragma once

#include <cstddef>

struct PointerAction {
    int x, y; // screen pixels; may lie off the screen
};

constexpr size_t pointer_queue_size = 16;

// True while an action waits: the one test the main loop makes on every pass.
extern bool pointer_waiting;

// A press waits its turn; a full queue drops it, as a full keyboard buffer does.
void pointer_queue_press(int x, int y);
// A move replaces a move still waiting behind the others, so a drag faster
// than the program leaves one action, the pointer's latest place.
void pointer_queue_move(int x, int y);
// The oldest action; false when none waits.
bool pointer_take(PointerAction* action);
void pointer_queue_clear(void);
