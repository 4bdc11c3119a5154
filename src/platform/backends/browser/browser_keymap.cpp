#include "browser_keymap.h"

#include <cstring>

#include "pckeys.h"

namespace {

struct NamedKey {
    const char* code; // KeyboardEvent.code
    const char* name; // as key scripts spell it
};

// Keys whose code does not depend on the layout or the Shift state. The cursor
// block gives the codes of the keypad's cursor keys.
constexpr NamedKey fixed_keys[] = {
    {"Escape", "Esc"},
    {"Backspace", "Backspace"},
    {"Tab", "Tab"},
    {"Enter", "Enter"},
    {"NumpadEnter", "Enter"},
    {"ArrowUp", "Up"},
    {"ArrowDown", "Down"},
    {"ArrowLeft", "Left"},
    {"ArrowRight", "Right"},
    {"Home", "Home"},
    {"End", "End"},
    {"PageUp", "PgUp"},
    {"PageDown", "PgDn"},
    {"Insert", "Ins"},
    {"Delete", "Del"},
    {"NumpadMultiply", "KP*"},
    {"NumpadSubtract", "KP-"},
    {"NumpadAdd", "KP+"},
    {"F1", "F1"},
    {"F2", "F2"},
    {"F3", "F3"},
    {"F4", "F4"},
    {"F5", "F5"},
    {"F6", "F6"},
    {"F7", "F7"},
    {"F8", "F8"},
    {"F9", "F9"},
    {"F10", "F10"},
};

struct KeypadKey {
    const char* code;
    uint8_t scan;
};

// They type their digit with the keypad's scan code when the browser says
// they type one (Num Lock); otherwise they are cursor keys. Keypad 5 has no
// cursor meaning.
constexpr KeypadKey keypad_keys[] = {
    {"Numpad7", 0x47}, {"Numpad8", 0x48}, {"Numpad9", 0x49},       {"Numpad4", 0x4B},
    {"Numpad5", 0x4C}, {"Numpad6", 0x4D}, {"Numpad1", 0x4F},       {"Numpad2", 0x50},
    {"Numpad3", 0x51}, {"Numpad0", 0x52}, {"NumpadDecimal", 0x53},
};

// The one ASCII character key types, or 0 when it names a key ("Shift") or
// types something else.
unsigned char single_character(const char* key) {
    unsigned char first = static_cast<unsigned char>(key[0]);
    return first && first < 0x80 && !key[1] ? first : 0;
}

bool is_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool keypad_code(const KeypadKey& keypad, unsigned char character, uint16_t* pc_code) {
    if (character) {
        *pc_code = static_cast<uint16_t>(keypad.scan << 8 | character);
        return true;
    }
    *pc_code = static_cast<uint16_t>(keypad.scan << 8);
    return keypad.scan != 0x4C;
}

// With Ctrl or Alt a key types no character of its own; only letters (of the
// layout, else of the key's US position) and the space bar have codes then.
bool command_code(unsigned char character, const char* code, bool ctrl, uint16_t* pc_code) {
    if (std::strcmp(code, "Pause") == 0) {
        *pc_code = pckey::ctrl_break;
        return ctrl;
    }
    if (std::strcmp(code, "Space") == 0) {
        *pc_code = pckey::space;
        return true;
    }
    unsigned char letter = character;
    if (!is_letter(letter) && std::strncmp(code, "Key", 3) == 0 && is_letter(code[3]) && !code[4])
        letter = static_cast<unsigned char>(code[3]);
    if (!is_letter(letter)) return false;
    *pc_code = ctrl ? pckey_ctrl(letter) : pckey_alt(letter);
    return true;
}

} // namespace

bool browser_keymap(const char* key, const char* code, unsigned modifiers, uint16_t* pc_code) {
    if (modifiers & browser_meta) return false;
    for (const NamedKey& fixed : fixed_keys)
        if (std::strcmp(fixed.code, code) == 0) {
            *pc_code = pckey_for_name(fixed.name);
            return true;
        }
    unsigned char character = single_character(key);
    for (const KeypadKey& keypad : keypad_keys)
        if (std::strcmp(keypad.code, code) == 0) return keypad_code(keypad, character, pc_code);
    bool ctrl = modifiers & browser_ctrl, alt = modifiers & browser_alt;
    // Right Alt, and Ctrl with Alt, are AltGr: they type the layout's
    // third-level characters, which count as typed.
    bool altgr = (modifiers & browser_altgr) || (ctrl && alt);
    if ((ctrl || alt) && !altgr) return command_code(character, code, ctrl, pc_code);
    *pc_code = pckey_for_char(character);
    return *pc_code != 0;
}
