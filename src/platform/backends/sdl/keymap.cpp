#include "keymap.h"

#include "pckeys.h"

#include <SDL.h>

namespace {

struct FixedKey {
    SDL_Scancode scancode;
    uint16_t code;
};

// Keys whose code does not depend on the layout or the Shift state. The cursor
// block gives the codes of the keypad's cursor keys.
// clang-format off
constexpr FixedKey fixed_keys[] = {
    {SDL_SCANCODE_ESCAPE, pckey::esc},       {SDL_SCANCODE_BACKSPACE, pckey::backspace},
    {SDL_SCANCODE_TAB, pckey::tab},          {SDL_SCANCODE_RETURN, pckey::enter},
    {SDL_SCANCODE_KP_ENTER, pckey::enter},   {SDL_SCANCODE_UP, pckey::up},
    {SDL_SCANCODE_DOWN, pckey::down},        {SDL_SCANCODE_LEFT, pckey::left},
    {SDL_SCANCODE_RIGHT, pckey::right},      {SDL_SCANCODE_HOME, pckey::home},
    {SDL_SCANCODE_END, pckey::end},          {SDL_SCANCODE_PAGEUP, pckey::pgup},
    {SDL_SCANCODE_PAGEDOWN, pckey::pgdn},    {SDL_SCANCODE_INSERT, pckey::ins},
    {SDL_SCANCODE_DELETE, pckey::del},       {SDL_SCANCODE_KP_MULTIPLY, pckey::kp_star},
    {SDL_SCANCODE_KP_MINUS, pckey::kp_minus}, {SDL_SCANCODE_KP_PLUS, pckey::kp_plus},
    {SDL_SCANCODE_F1, pckey::f1},            {SDL_SCANCODE_F2, pckey::f2},
    {SDL_SCANCODE_F3, pckey::f3},            {SDL_SCANCODE_F4, pckey::f4},
    {SDL_SCANCODE_F5, pckey::f5},            {SDL_SCANCODE_F6, pckey::f6},
    {SDL_SCANCODE_F7, pckey::f7},            {SDL_SCANCODE_F8, pckey::f8},
    {SDL_SCANCODE_F9, pckey::f9},            {SDL_SCANCODE_F10, pckey::f10},
};
// clang-format on

struct KeypadKey {
    SDL_Scancode scancode;
    uint16_t cursor;
    char digit;
};

// With Num Lock on (and no Shift) these type their digit with the keypad's
// scan code; otherwise they are cursor keys. Keypad 5 has no cursor meaning.
// clang-format off
constexpr KeypadKey keypad_keys[] = {
    {SDL_SCANCODE_KP_7, pckey::home, '7'}, {SDL_SCANCODE_KP_8, pckey::up, '8'},
    {SDL_SCANCODE_KP_9, pckey::pgup, '9'}, {SDL_SCANCODE_KP_4, pckey::left, '4'},
    {SDL_SCANCODE_KP_5, pckey::kp_5, '5'}, {SDL_SCANCODE_KP_6, pckey::right, '6'},
    {SDL_SCANCODE_KP_1, pckey::end, '1'},  {SDL_SCANCODE_KP_2, pckey::down, '2'},
    {SDL_SCANCODE_KP_3, pckey::pgdn, '3'}, {SDL_SCANCODE_KP_0, pckey::ins, '0'},
    {SDL_SCANCODE_KP_PERIOD, pckey::del, '.'},
};
// clang-format on

uint16_t keypad_code(const KeypadKey& key, uint16_t mod) {
    bool digits = ((mod & KMOD_NUM) != 0) != ((mod & KMOD_SHIFT) != 0);
    if (digits) return static_cast<uint16_t>(key.cursor | static_cast<uint8_t>(key.digit));
    return key.cursor == pckey::kp_5 ? 0 : key.cursor;
}

// Right Alt, and Ctrl with Alt, are taken as AltGr: they type the layout's
// third-level characters, so their text counts.
bool is_altgr(uint16_t mod) {
    return (mod & (KMOD_RALT | KMOD_MODE)) || ((mod & KMOD_CTRL) && (mod & KMOD_LALT));
}

// With Ctrl or Alt a key types no character of its own; only letters and the
// space bar have codes then. 0: none.
uint16_t command_code(const SDL_Keysym& key, bool ctrl) {
    if (key.sym == SDLK_SPACE) return pckey::space;
    if (key.sym < 'a' || key.sym > 'z') return 0;
    unsigned char letter = static_cast<unsigned char>(key.sym);
    return ctrl ? pckey_ctrl(letter) : pckey_alt(letter);
}

// Handles a key press; false when the code is to come from the text it types.
bool key_down(const SDL_Keysym& key, KeyTyped type, bool* typed) {
    for (const FixedKey& fixed : fixed_keys)
        if (fixed.scancode == key.scancode) {
            type(fixed.code);
            *typed = true;
            return true;
        }
    for (const KeypadKey& keypad : keypad_keys)
        if (keypad.scancode == key.scancode) {
            if (uint16_t code = keypad_code(keypad, key.mod)) {
                type(code);
                *typed = true;
            }
            return true;
        }
    bool ctrl = key.mod & KMOD_CTRL, alt = key.mod & KMOD_ALT;
    if (is_altgr(key.mod) || (!ctrl && !alt)) return false;
    if (key.scancode == SDL_SCANCODE_PAUSE) {
        if (ctrl) type(pckey::ctrl_break);
        *typed = ctrl;
    } else if (uint16_t code = command_code(key, ctrl)) {
        type(code);
        *typed = true;
    }
    return true;
}

bool typed_text(const char* text, KeyTyped type) {
    bool typed = false;
    for (const char* c = text; *c; ++c) {
        unsigned char character = static_cast<unsigned char>(*c);
        if (character >= 0x80) continue; // no US key types it
        if (uint16_t code = pckey_for_char(character)) {
            type(code);
            typed = true;
        }
    }
    return typed;
}

} // namespace

bool keymap_feed(KeyTranslator& translator, const SDL_Event& event, KeyTyped type) {
    bool typed = false;
    // clang-format off
    switch (event.type) {
    case SDL_KEYDOWN:
        translator.text_claimed = key_down(event.key.keysym, type, &typed);
        break;
    case SDL_KEYUP:
        translator.text_claimed = false;
        break;
    case SDL_TEXTINPUT:
        if (!translator.text_claimed) typed = typed_text(event.text.text, type);
        translator.text_claimed = false;
        break;
    }
    // clang-format on
    return typed;
}
