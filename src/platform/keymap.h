// Turns SDL keyboard events into PC key codes (pckeys.h) and holds the keys
// typed ahead until the program reads them. Needs no window: the events can
// come from anywhere.
#pragma once

#include <cstdint>

union SDL_Event;

// The PC's keyboard buffer: 16 keys in the order typed; a key typed while it
// is full is lost.
struct KeyRing {
    static constexpr int capacity = 16;
    uint16_t codes[capacity] = {};
    int first = 0;
    int count = 0;
};

void keyring_push(KeyRing& ring, uint16_t code);
uint16_t keyring_pop(KeyRing& ring); // the ring must not be empty

struct KeyTranslator {
    // The last key press already gave its code (keypad, Ctrl or Alt, Enter,
    // ...): the text it types, if any follows, must not count again.
    bool text_claimed = false;
};

// Adds the codes that event types to ring: none for most events, one for a key
// press, one per character of typed text.
void keymap_feed(KeyTranslator& translator, const SDL_Event& event, KeyRing& ring);
