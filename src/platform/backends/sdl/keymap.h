// Turns SDL keyboard events into PC key codes (pckeys.h), the SDL backend's
// key map. Needs no window: the events can come from anywhere.
#pragma once

#include <cstdint>

union SDL_Event;

struct KeyTranslator {
    // The last key press already gave its code (keypad, Ctrl or Alt, Enter,
    // ...): the text it types, if any follows, must not count again.
    bool text_claimed = false;
};

// Hands the codes that event types to type: none for most events, one for a
// key press, one per character of typed text. True when it typed any.
using KeyTyped = void (*)(uint16_t code);
bool keymap_feed(KeyTranslator& translator, const SDL_Event& event, KeyTyped type);
