// The input waiting for the program, in one queue: the keys typed on the
// display's keyboard and the pointer actions of the display and the key
// script. Keys and pointer actions are each read in the order they came, the
// one beside the other. As in the PC's keyboard buffer, 16 keys wait their
// turn and a key typed while 16 wait is lost; so are 16 pointer actions.
#pragma once

#include <cstdint>

#include "backend.h"

struct InputQueue {
    static constexpr int keys_held = 16;
    static constexpr int pointer_actions_held = 16;
    static constexpr int capacity = keys_held + pointer_actions_held;
    Input items[capacity];
    int first = 0;
    int count = 0;
    int keys = 0;            // of count, the keys
    int pointer_actions = 0; // of count, the pointer actions
};

// Queues a key, a press of the left button, a move with it held, or a typed c,
// which counts as a pointer action so that it keeps its turn among the clicks;
// any other input is not the program's to read, and is not queued. A move
// replaces a move still waiting behind the other pointer actions, so a drag
// faster than the program leaves one action, the pointer's latest place; so
// does a c a drag typed (set_c with steps 1) one still waiting.
void input_queue_push(InputQueue& queue, const Input& input);

// The oldest key's code; false when none waits.
bool input_queue_take_key(InputQueue& queue, uint16_t* code);
// The oldest pointer action (a pixel, which may lie off the screen, or a typed
// c); false when none waits.
bool input_queue_take_pointer(InputQueue& queue, Input* action);
