// Turns a browser's key press (a KeyboardEvent's key, code and modifier
// state) into a PC key code (pckeys.h). Pure: the browser backend calls it
// from its keydown handler, and the tests call it natively.
#pragma once

#include <cstdint>

enum BrowserModifier : unsigned {
    browser_shift = 1,
    browser_ctrl = 2,
    browser_alt = 4,
    browser_altgr = 8, // getModifierState("AltGraph")
    browser_meta = 16,
};

// key and code as the event spells them ("ArrowUp" and "ArrowUp", "*" and
// "Digit8"), key in UTF-8; modifiers a sum of BrowserModifier. False when the
// press types no PC key: a modifier alone, a dead key, a character no US key
// types, or anything with Meta, which stays the browser's.
bool browser_keymap(const char* key, const char* code, unsigned modifiers, uint16_t* pc_code);
