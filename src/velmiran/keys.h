// The keyboard as the main loop sees it: a non-blocking test and a blocking
// read; and beside it the pointer, whose actions wait in the same input
// queue, each read in its turn.
#pragma once

#include <cstdint>

#include "platform.h"

int16_t keystruck(void);  // -1 when a key is waiting (it stays waiting), else 0
int16_t pressedkey(void); // the code of the next key: scan code high, character low

// A pointer action waits: the pointer at a screen pixel with the left button
// down. The main loop asks once a pass, before its keys.
inline bool pointerwaiting(void) { return platform_pointer_waiting(); }
// The oldest pointer action, a pixel or a typed c; false when none waits.
bool takepointer(PointerAction* action);
// Waits until a key or a pointer action waits: true for a key, which stays
// for pressedkey; false for a pointer action, which stays for takepointer.
bool awaitinput(void);
