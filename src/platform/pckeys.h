// Key codes as the PC keyboard service delivered them: the US scan code of the
// key in the high byte, the character it types in the low byte.
#pragma once

#include <cstdint>

namespace pckey {
constexpr uint16_t esc = 0x011B, backspace = 0x0E08, tab = 0x0F09, enter = 0x1C0D,
                   space = 0x3920;
constexpr uint16_t up = 0x4800, down = 0x5000, left = 0x4B00, right = 0x4D00;
constexpr uint16_t home = 0x4700, end = 0x4F00, pgup = 0x4900, pgdn = 0x5100;
constexpr uint16_t ins = 0x5200, del = 0x5300;
constexpr uint16_t kp_star = 0x372A, kp_minus = 0x4A2D, kp_plus = 0x4E2B;
constexpr uint16_t f1 = 0x3B00; // F1..F10 follow on: 0x3B00 .. 0x4400
} // namespace pckey

// The code of the US key that types c (Shift where needed): 'r' 0x1372,
// 'R' 0x1352, '*' 0x092A, '/' 0x352F, ' ' 0x3920. 0 when no key types c.
uint16_t pckey_for_char(unsigned char c);
// Ctrl or Alt with a letter (either case): Ctrl+R 0x1312, Alt+R 0x1300.
// 0 when letter is not a letter.
uint16_t pckey_ctrl(unsigned char letter);
uint16_t pckey_alt(unsigned char letter);
// A key name as key scripts spell it, case-insensitive: "Esc", "PgUp", "KP*",
// "F10", ... 0 when the name is unknown.
uint16_t pckey_for_name(const char* name);
