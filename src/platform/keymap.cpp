#include "keymap.h"

#include "pckeys.h"

#include <SDL.h>

#include <cassert>

namespace {

struct FixedKey {
    SDL_Scancode scancode;
    uint16_t code;
};

// Keys whose code does not depend on the layout or the Shift state. The cursor
// block gives the codes of the keypad's cursor keys.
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
};

struct KeypadKey {
    SDL_Scancode scancode;
    uint8_t scan;
    char digit;
};

// With Num Lock on (and no Shift) these type their digit with the keypad's
// scan code; otherwise they are cursor keys. Keypad 5 has no cursor meaning.
constexpr KeypadKey keypad_keys[] = {
    {SDL_SCANCODE_KP_7, 0x47, '7'}, {SDL_SCANCODE_KP_8, 0x48, '8'},
    {SDL_SCANCODE_KP_9, 0x49, '9'}, {SDL_SCANCODE_KP_4, 0x4B, '4'},
    {SDL_SCANCODE_KP_5, 0x4C, '5'}, {SDL_SCANCODE_KP_6, 0x4D, '6'},
    {SDL_SCANCODE_KP_1, 0x4F, '1'}, {SDL_SCANCODE_KP_2, 0x50, '2'},
    {SDL_SCANCODE_KP_3, 0x51, '3'}, {SDL_SCANCODE_KP_0, 0x52, '0'},
    {SDL_SCANCODE_KP_PERIOD, 0x53, '.'},
};

constexpr uint16_t ctrl_break = 0x0000;

uint16_t keypad_code(const KeypadKey& key, uint16_t mod) {
    bool digits = ((mod & KMOD_NUM) != 0) != ((mod & KMOD_SHIFT) != 0);
    if (digits) return static_cast<uint16_t>(key.scan << 8 | key.digit);
    return key.scan == 0x4C ? 0 : static_cast<uint16_t>(key.scan << 8);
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
bool key_down(const SDL_Keysym& key, KeyRing& ring) {
    if (key.scancode >= SDL_SCANCODE_F1 && key.scancode <= SDL_SCANCODE_F10) {
        keyring_push(ring, static_cast<uint16_t>(pckey::f1 + ((key.scancode - SDL_SCANCODE_F1) << 8)));
        return true;
    }
    for (const FixedKey& fixed : fixed_keys)
        if (fixed.scancode == key.scancode) {
            keyring_push(ring, fixed.code);
            return true;
        }
    for (const KeypadKey& keypad : keypad_keys)
        if (keypad.scancode == key.scancode) {
            if (uint16_t code = keypad_code(keypad, key.mod)) keyring_push(ring, code);
            return true;
        }
    bool ctrl = key.mod & KMOD_CTRL, alt = key.mod & KMOD_ALT;
    if (is_altgr(key.mod) || (!ctrl && !alt)) return false;
    if (key.scancode == SDL_SCANCODE_PAUSE) {
        if (ctrl) keyring_push(ring, ctrl_break);
    } else if (uint16_t code = command_code(key, ctrl)) {
        keyring_push(ring, code);
    }
    return true;
}

void typed_text(const char* text, KeyRing& ring) {
    for (const char* c = text; *c; ++c) {
        unsigned char character = static_cast<unsigned char>(*c);
        if (character >= 0x80) continue; // no US key types it
        if (uint16_t code = pckey_for_char(character)) keyring_push(ring, code);
    }
}

} // namespace

void keyring_push(KeyRing& ring, uint16_t code) {
    if (ring.count == KeyRing::capacity) return;
    ring.codes[(ring.first + ring.count) % KeyRing::capacity] = code;
    ++ring.count;
}

uint16_t keyring_pop(KeyRing& ring) {
    assert(ring.count > 0);
    uint16_t code = ring.codes[ring.first];
    ring.first = (ring.first + 1) % KeyRing::capacity;
    --ring.count;
    return code;
}

void keymap_feed(KeyTranslator& translator, const SDL_Event& event, KeyRing& ring) {
    switch (event.type) {
    case SDL_KEYDOWN:
        translator.text_claimed = key_down(event.key.keysym, ring);
        break;
    case SDL_KEYUP:
        translator.text_claimed = false;
        break;
    case SDL_TEXTINPUT:
        if (!translator.text_claimed) typed_text(event.text.text, ring);
        translator.text_claimed = false;
        break;
    }
}
