// Key codes as the PC keyboard service delivered them: the US scan code of the
// key in the high byte, the character it types in the low byte. These are the
// program's own vocabulary: the main loop, key scripts and every backend's key
// map speak them, and nothing else.
#pragma once

#include <cstdint>

namespace pckey {
constexpr uint16_t ctrl_break = 0x0000;
constexpr uint16_t esc = 0x011B, backspace = 0x0E08, tab = 0x0F09, enter = 0x1C0D, space = 0x3920;
constexpr uint16_t up = 0x4800, down = 0x5000, left = 0x4B00, right = 0x4D00;
constexpr uint16_t home = 0x4700, end = 0x4F00, pgup = 0x4900, pgdn = 0x5100;
constexpr uint16_t ins = 0x5200, del = 0x5300;
constexpr uint16_t kp_star = 0x372A, kp_minus = 0x4A2D, kp_plus = 0x4E2B;
constexpr uint16_t kp_5 = 0x4C00; // the keypad's 5 without Num Lock: no key code of its own
constexpr uint16_t star = 0x092A, slash = 0x352F; // Shift+8 and the / key of the main block
constexpr uint16_t f1 = 0x3B00, f2 = 0x3C00, f3 = 0x3D00, f4 = 0x3E00, f5 = 0x3F00, f6 = 0x4000,
                   f7 = 0x4100, f8 = 0x4200, f9 = 0x4300, f10 = 0x4400;

// The letters, with Shift and without: the scan code of the key is the same.
constexpr uint16_t A = 0x1E41, a = 0x1E61, B = 0x3042, b = 0x3062, C = 0x2E43, c = 0x2E63;
constexpr uint16_t D = 0x2044, d = 0x2064, E = 0x1245, e = 0x1265, F = 0x2146, f = 0x2166;
constexpr uint16_t G = 0x2247, g = 0x2267, H = 0x2348, h = 0x2368, I = 0x1749, i = 0x1769;
constexpr uint16_t J = 0x244A, j = 0x246A, K = 0x254B, k = 0x256B, L = 0x264C, l = 0x266C;
constexpr uint16_t M = 0x324D, m = 0x326D, N = 0x314E, n = 0x316E, O = 0x184F, o = 0x186F;
constexpr uint16_t P = 0x1950, p = 0x1970, Q = 0x1051, q = 0x1071, R = 0x1352, r = 0x1372;
constexpr uint16_t S = 0x1F53, s = 0x1F73, T = 0x1454, t = 0x1474, U = 0x1655, u = 0x1675;
constexpr uint16_t V = 0x2F56, v = 0x2F76, W = 0x1157, w = 0x1177, X = 0x2D58, x = 0x2D78;
constexpr uint16_t Y = 0x1559, y = 0x1579, Z = 0x2C5A, z = 0x2C7A;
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
