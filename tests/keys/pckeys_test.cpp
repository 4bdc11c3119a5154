/*
 * Checks the tables that turn characters, key names and Ctrl or Alt letters into 16-bit key codes,
 * whose high byte says which key and whose low byte says what it types. Two tables of expected
 * pairs, one of the explorer's keys and one of symbols, are looked up character by character, and
 * a sweep over printable ASCII then tests the rule behind them. The modifier and name lookups are
 * held to literal codes, with zero as the answer for input that has no key. A last table ties the
 * named constants to the same character lookup, so the two cannot drift apart.
 */
#include <cctype>

#include <gtest/gtest.h>

#include "pckeys.h"

namespace {

// A character and the code expected for it: 'R' is 0x1352, where 0x52 is the ASCII letter, and 'r'
// is 0x1372 with the same high byte. Plain char may be signed, so the loops cast it to unsigned
// char before the lookup.
struct CharKey {
    char c;
    uint16_t code;
};

// The character keys the explorer's key table names, with the codes it expects.
const CharKey explorer_keys[] = {
    {'R', 0x1352}, {'r', 0x1372}, {'*', 0x092A}, {'/', 0x352F}, {'A', 0x1E41}, {'a', 0x1E61},
    {'M', 0x324D}, {'m', 0x326D}, {'P', 0x1950}, {'p', 0x1970}, {'L', 0x264C}, {'l', 0x266C},
    {'S', 0x1F53}, {'s', 0x1F73}, {'Q', 0x1051}, {'w', 0x1177}, {'E', 0x1245}, {'t', 0x1474},
    {'Y', 0x1559}, {'u', 0x1675}, {'I', 0x1749}, {'o', 0x186F}, {'D', 0x2044}, {'f', 0x2166},
    {'G', 0x2247}, {'h', 0x2368}, {'J', 0x244A}, {'k', 0x256B}, {'Z', 0x2C5A}, {'x', 0x2D78},
    {'C', 0x2E43}, {'v', 0x2F76}, {'B', 0x3042}, {'n', 0x316E}, {' ', 0x3920},
};

// Digits and symbols of the main block, shifted ones on their unshifted key.
// clang-format off
const CharKey symbol_keys[] = {
    {'1', 0x0231}, {'!', 0x0221}, {'2', 0x0332}, {'@', 0x0340}, {'#', 0x0423}, {'$', 0x0524},
    {'%', 0x0625}, {'^', 0x075E}, {'&', 0x0826}, {'(', 0x0A28}, {'0', 0x0B30}, {')', 0x0B29},
    {'-', 0x0C2D}, {'_', 0x0C5F}, {'=', 0x0D3D}, {'+', 0x0D2B}, {'[', 0x1A5B}, {'{', 0x1A7B},
    {']', 0x1B5D}, {'}', 0x1B7D}, {';', 0x273B}, {':', 0x273A}, {'\'', 0x2827}, {'"', 0x2822},
    {'`', 0x2960}, {'~', 0x297E}, {'\\', 0x2B5C}, {'|', 0x2B7C}, {',', 0x332C}, {'<', 0x333C},
    {'.', 0x342E}, {'>', 0x343E}, {'?', 0x353F}, {'9', 0x0A39},
};
// clang-format on

TEST(PcKeyForChar, GivesTheCodesOfTheExplorersKeyTable) {
    for (const CharKey& key : explorer_keys)
        EXPECT_EQ(pckey_for_char(static_cast<unsigned char>(key.c)), key.code) << key.c;
}

// A shifted symbol shares the high byte of its unshifted key: '1' is 0x0231 and '!' is 0x0221,
// both on key 0x02. The '?' here pairs with the '/' of the explorer's table, 0x352F.
TEST(PcKeyForChar, PutsSymbolsOnTheirUsKeys) {
    for (const CharKey& key : symbol_keys)
        EXPECT_EQ(pckey_for_char(static_cast<unsigned char>(key.c)), key.code) << key.c;
}

TEST(PcKeyForChar, TypesEveryPrintableCharacterWithTheCharacterInTheLowByte) {
    // The range is 0x20 to 0x7E, space to tilde. Keeping c an int makes a failure print its number
    // and keeps std::isalpha within the values it accepts.
    for (int c = 0x20; c < 0x7F; ++c) {
        uint16_t code = pckey_for_char(static_cast<unsigned char>(c));
        EXPECT_EQ(code & 0xFF, c) << c;
        EXPECT_NE(code >> 8, 0) << c;
        if (std::isalpha(c)) {
            // Flipping bit 0x20 swaps the case of a letter, 0x52 'R' to 0x72 'r', and both must
            // sit on one key. Other characters are left out because the flip takes them to
            // unrelated ones: '1' would become 0x11, a control character.
            EXPECT_EQ(code >> 8, pckey_for_char(static_cast<unsigned char>(c ^ 0x20)) >> 8) << c;
        }
    }
}

TEST(PcKeyForChar, KnowsTheKeysThatTypeControlCharacters) {
    EXPECT_EQ(pckey_for_char(0x1B), pckey::esc);
    EXPECT_EQ(pckey_for_char('\r'), pckey::enter);
    EXPECT_EQ(pckey_for_char('\t'), pckey::tab);
    EXPECT_EQ(pckey_for_char('\b'), pckey::backspace);
    // Zero means that no key types the character. The line feed 0x0A is among these although '\r'
    // is Enter, and the bytes from 0x80 up check that the lookup stays within ASCII.
    const unsigned char untyped[] = {0x00, 0x01, 0x0A, 0x7F, 0x80, 0xE9, 0xFF};
    for (unsigned char c : untyped) EXPECT_EQ(pckey_for_char(c), 0) << int(c);
}

// Ctrl keeps the key's high byte and puts the letter's low five bits below it: 'R' is 0x52, which
// leaves 0x12, so 0x1312. Alt leaves the low byte zero, 0x1300. Case makes no difference to
// either.
TEST(PcKeyModifiers, CtrlKeepsTheControlCharacterAndAltNone) {
    EXPECT_EQ(pckey_ctrl('R'), 0x1312);
    EXPECT_EQ(pckey_ctrl('r'), 0x1312);
    EXPECT_EQ(pckey_alt('R'), 0x1300);
    EXPECT_EQ(pckey_alt('r'), 0x1300);
    EXPECT_EQ(pckey_ctrl('a'), 0x1E01);
    EXPECT_EQ(pckey_ctrl('Z'), 0x2C1A);
    EXPECT_EQ(pckey_alt('m'), 0x3200);
    // '@', '[', '`' and '{' are the neighbours just outside A to Z and a to z, where a bound off
    // by one would show. 0xC1 is 'A' with the top bit set, so masking to seven bits would wrongly
    // accept it.
    const unsigned char non_letters[] = {'1', '@', '[', '`', '{', ' ', 0x00, 0xC1};
    for (unsigned char c : non_letters) {
        EXPECT_EQ(pckey_ctrl(c), 0) << c;
        EXPECT_EQ(pckey_alt(c), 0) << c;
    }
}

TEST(PcKeyForName, KnowsEveryNameInAnyCase) {
    // clang-format off
    const struct {
        const char* name;
        uint16_t code;
    } names[] = {
        {"Esc", 0x011B},   {"ESC", 0x011B},  {"space", 0x3920}, {"Enter", 0x1C0D},
        {"tAB", 0x0F09},   {"Backspace", 0x0E08}, {"left", 0x4B00}, {"Right", 0x4D00},
        {"UP", 0x4800},    {"Down", 0x5000}, {"home", 0x4700},  {"End", 0x4F00},
        {"pgup", 0x4900},  {"PgDn", 0x5100}, {"INS", 0x5200},   {"Del", 0x5300},
        {"kp*", 0x372A},   {"KP-", 0x4A2D},  {"Kp+", 0x4E2B},   {"F1", 0x3B00},
        {"f2", 0x3C00},    {"F5", 0x3F00},   {"F9", 0x4300},    {"f10", 0x4400},
    };
    // clang-format on
    for (const auto& key : names) EXPECT_EQ(pckey_for_name(key.name), key.code) << key.name;
}

// "Es" and "Esc " catch a match on a prefix in either direction, F0 and F11 lie just outside the
// function keys, and "r" belongs to the character lookup, not to this one.
TEST(PcKeyForName, GivesZeroForOtherNames) {
    for (const char* name : {"", "F0", "F11", "Escape", "Es", "Esc ", "KP", "KP/", "Ctrl+R", "r"})
        EXPECT_EQ(pckey_for_name(name), 0) << name;
}

// The names the main loop and the fuzz target use must be the codes the keys type.
TEST(PcKeyNames, AreTheCodesTheirKeysType) {
    // clang-format off
    const CharKey named[] = {
        {'A', pckey::A}, {'a', pckey::a}, {'B', pckey::B}, {'b', pckey::b}, {'C', pckey::C},
        {'c', pckey::c}, {'D', pckey::D}, {'d', pckey::d}, {'E', pckey::E}, {'e', pckey::e},
        {'F', pckey::F}, {'f', pckey::f}, {'G', pckey::G}, {'g', pckey::g}, {'H', pckey::H},
        {'h', pckey::h}, {'I', pckey::I}, {'i', pckey::i}, {'J', pckey::J}, {'j', pckey::j},
        {'K', pckey::K}, {'k', pckey::k}, {'L', pckey::L}, {'l', pckey::l}, {'M', pckey::M},
        {'m', pckey::m}, {'N', pckey::N}, {'n', pckey::n}, {'O', pckey::O}, {'o', pckey::o},
        {'P', pckey::P}, {'p', pckey::p}, {'Q', pckey::Q}, {'q', pckey::q}, {'R', pckey::R},
        {'r', pckey::r}, {'S', pckey::S}, {'s', pckey::s}, {'T', pckey::T}, {'t', pckey::t},
        {'U', pckey::U}, {'u', pckey::u}, {'V', pckey::V}, {'v', pckey::v}, {'W', pckey::W},
        {'w', pckey::w}, {'X', pckey::X}, {'x', pckey::x}, {'Y', pckey::Y}, {'y', pckey::y},
        {'Z', pckey::Z}, {'z', pckey::z}, {'*', pckey::star}, {'/', pckey::slash},
        {' ', pckey::space}, {0x1B, pckey::esc}, {'\r', pckey::enter}, {'\t', pckey::tab},
        {'\b', pckey::backspace},
    };
    // clang-format on
    for (const CharKey& key : named)
        EXPECT_EQ(pckey_for_char(static_cast<unsigned char>(key.c)), key.code) << key.c;
    // The low bytes differ, 0x03 against 0x63, so the comparison is of the key byte alone.
    EXPECT_EQ(pckey_ctrl('c') & 0xFF00, pckey::c & 0xFF00);
}

} // namespace
