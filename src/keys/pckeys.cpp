/*
 * Turns characters, Ctrl and Alt combinations and key names into key codes. Characters and letters
 * are looked up in one table of US keys for their scan code, which is then joined with a low byte;
 * names have a list of ready codes. 0 means not found throughout, which is also the value of
 * pckey::ctrl_break, so that key cannot be told from a failed lookup.
 */
#include "pckeys.h"

#include <strings.h>

namespace {

// The main block of a US keyboard, one row per scan code: what the key types
// alone and with Shift.
struct KeyCaps {
    uint8_t scan;
    char plain;
    char shifted;
};

// Letters must stand in lower case under plain, since letter_scan compares with that column alone;
// no scan code may be 0, its answer for none.
constexpr KeyCaps us_keys[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'},  {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'},  {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'},  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'},  {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'},  {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'},
};

struct NamedKey {
    const char* name;
    uint16_t code;
};

// clang-format off
constexpr NamedKey named_keys[] = {
    {"Esc", pckey::esc},     {"Space", pckey::space},         {"Enter", pckey::enter},
    {"Tab", pckey::tab},     {"Backspace", pckey::backspace}, {"Left", pckey::left},
    {"Right", pckey::right}, {"Up", pckey::up},               {"Down", pckey::down},
    {"Home", pckey::home},   {"End", pckey::end},             {"PgUp", pckey::pgup},
    {"PgDn", pckey::pgdn},   {"Ins", pckey::ins},             {"Del", pckey::del},
    {"KP*", pckey::kp_star}, {"KP-", pckey::kp_minus},        {"KP+", pckey::kp_plus},
    {"F1", pckey::f1},       {"F2", pckey::f2},               {"F3", pckey::f3},
    {"F4", pckey::f4},       {"F5", pckey::f5},               {"F6", pckey::f6},
    {"F7", pckey::f7},       {"F8", pckey::f8},               {"F9", pckey::f9},
    {"F10", pckey::f10},
};
// clang-format on

uint16_t code(uint8_t scan, unsigned char character) {
    return static_cast<uint16_t>(scan << 8 | character);
}

uint8_t letter_scan(unsigned char letter) {
    if (letter >= 'A' && letter <= 'Z') letter = static_cast<unsigned char>(letter - 'A' + 'a');
    if (letter < 'a' || letter > 'z') return 0;
    for (const KeyCaps& key : us_keys)
        if (key.plain == letter) return key.scan;
    return 0;
}

} // namespace

uint16_t pckey_for_char(unsigned char c) {
    // These characters have no row in us_keys. Enter answers to '\r'; '\n' gives 0.
    switch (c) {
    case ' ': return pckey::space;
    case 0x1B: return pckey::esc;
    case '\b': return pckey::backspace;
    case '\t': return pckey::tab;
    case '\r': return pckey::enter;
    }
    // Main block keys only: '+' gives 0x0D2B, not the keypad's 0x4E2B.
    for (const KeyCaps& key : us_keys)
        if (key.plain == c || key.shifted == c) return code(key.scan, c);
    return 0;
}

uint16_t pckey_ctrl(unsigned char letter) {
    uint8_t scan = letter_scan(letter);
    // The mask drops the case bit too: 'R' 0x52 and 'r' 0x72 both become 0x12, so either gives
    // 0x1312.
    return scan ? code(scan, static_cast<unsigned char>(letter & 0x1F)) : 0;
}

uint16_t pckey_alt(unsigned char letter) {
    uint8_t scan = letter_scan(letter);
    // An Alt combination types no character, so the low byte is 0.
    return scan ? code(scan, 0) : 0;
}

uint16_t pckey_for_name(const char* name) {
    // Whole names are compared, so "F1" does not match "F10".
    for (const NamedKey& key : named_keys)
        if (strcasecmp(key.name, name) == 0) return key.code;
    return 0;
}
