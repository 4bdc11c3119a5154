#include "browser_keymap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int none = -1;

// One key press as a browser reports it, and the PC key code it must give.
struct Press {
    const char* key;
    const char* code;
    unsigned modifiers;
    int expected; // none: no PC key
};

std::string hex(int code) {
    if (code == none) return "no key";
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", code);
    return text;
}

int typed(const Press& press) {
    uint16_t code = 0xFFFF;
    return browser_keymap(press.key, press.code, press.modifiers, &code) ? code : none;
}

void expect_all(const std::vector<Press>& presses) {
    for (const Press& press : presses)
        EXPECT_EQ(hex(typed(press)), hex(press.expected))
            << "key \"" << press.key << "\" code \"" << press.code << "\" modifiers "
            << press.modifiers;
}

// The main loop's table of key codes, as written down for the program.
const uint16_t command_codes[] = {
    0x0000, 0x1352, 0x1372, 0x092A, 0x372A, 0x352F, 0x4B00, 0x4D00, 0x4800, 0x5000, 0x4700, 0x4F00,
    0x4900, 0x5100, 0x1E41, 0x1E61, 0x324D, 0x326D, 0x1950, 0x1970, 0x264C, 0x266C, 0x1F53, 0x1F73,
    0x1051, 0x1071, 0x1157, 0x1177, 0x1245, 0x1265, 0x1454, 0x1474, 0x1559, 0x1579, 0x1655, 0x1675,
    0x1749, 0x1769, 0x184F, 0x186F, 0x2044, 0x2064, 0x2146, 0x2166, 0x2247, 0x2267, 0x2348, 0x2368,
    0x244A, 0x246A, 0x254B, 0x256B, 0x2C5A, 0x2C7A, 0x2D58, 0x2D78, 0x2E43, 0x2E63, 0x2F56, 0x2F76,
    0x3042, 0x3062, 0x314E, 0x316E, 0x3920, 0x4A2D, 0x4E2B, 0x5200, 0x5300,
};

// The scan codes of the letter keys of a US keyboard.
const struct {
    char letter;
    uint8_t scan;
} us_letters[] = {
    {'a', 0x1E}, {'b', 0x30}, {'c', 0x2E}, {'d', 0x20}, {'e', 0x12}, {'f', 0x21}, {'g', 0x22},
    {'h', 0x23}, {'i', 0x17}, {'j', 0x24}, {'k', 0x25}, {'l', 0x26}, {'m', 0x32}, {'n', 0x31},
    {'o', 0x18}, {'p', 0x19}, {'q', 0x10}, {'r', 0x13}, {'s', 0x1F}, {'t', 0x14}, {'u', 0x16},
    {'v', 0x2F}, {'w', 0x11}, {'x', 0x2D}, {'y', 0x15}, {'z', 0x2C},
};

// Holds the strings of the letter presses, which the table points into.
struct LetterNames {
    std::string key, code;
};

TEST(BrowserKeymap, EveryCommandCodeCanBeTyped) {
    std::vector<Press> presses = {
        {"Cancel", "Pause", browser_ctrl, 0x0000},
        {"*", "Digit8", browser_shift, 0x092A},
        {"*", "NumpadMultiply", 0, 0x372A},
        {"/", "Slash", 0, 0x352F},
        {"ArrowLeft", "ArrowLeft", 0, 0x4B00},
        {"ArrowRight", "ArrowRight", 0, 0x4D00},
        {"ArrowUp", "ArrowUp", 0, 0x4800},
        {"ArrowDown", "ArrowDown", 0, 0x5000},
        {"Home", "Home", 0, 0x4700},
        {"End", "End", 0, 0x4F00},
        {"PageUp", "PageUp", 0, 0x4900},
        {"PageDown", "PageDown", 0, 0x5100},
        {" ", "Space", 0, 0x3920},
        {"-", "NumpadSubtract", 0, 0x4A2D},
        {"+", "NumpadAdd", 0, 0x4E2B},
        {"Insert", "Insert", 0, 0x5200},
        {"Delete", "Delete", 0, 0x5300},
    };
    std::vector<LetterNames> names;
    names.reserve(2 * std::size(us_letters));
    for (const auto& letter : us_letters) {
        char upper = static_cast<char>(letter.letter - 'a' + 'A');
        names.push_back({std::string(1, letter.letter), std::string("Key") + upper});
        names.push_back({std::string(1, upper), std::string("Key") + upper});
    }
    for (size_t i = 0; i < std::size(us_letters); i++) {
        const auto& letter = us_letters[i];
        int small = letter.scan << 8 | letter.letter;
        int capital = letter.scan << 8 | (letter.letter - 'a' + 'A');
        presses.push_back({names[2 * i].key.c_str(), names[2 * i].code.c_str(), 0, small});
        presses.push_back(
            {names[2 * i + 1].key.c_str(), names[2 * i + 1].code.c_str(), browser_shift, capital});
    }
    expect_all(presses);
    for (uint16_t code : command_codes)
        EXPECT_TRUE(std::any_of(presses.begin(), presses.end(),
                                [code](const Press& press) { return press.expected == code; }))
            << hex(code) << " is typed by no key";
}

TEST(BrowserKeymap, KeysThatTypeNoCommand) {
    expect_all({
        {"Escape", "Escape", 0, 0x011B},
        {"Escape", "Escape", browser_shift, 0x011B},
        {"Enter", "Enter", 0, 0x1C0D},
        {"Enter", "NumpadEnter", 0, 0x1C0D},
        {"Backspace", "Backspace", 0, 0x0E08},
        {"Tab", "Tab", 0, 0x0F09},
        {"1", "Digit1", 0, 0x0231},
        {"0", "Digit0", 0, 0x0B30},
        {"F1", "F1", 0, 0x3B00},
        {"F10", "F10", 0, 0x4400},
        {"/", "NumpadDivide", 0, 0x352F},
        // Caps Lock types the capital as Shift does.
        {"R", "KeyR", 0, 0x1352},
        {"r", "KeyR", browser_ctrl, 0x1312},
        {"R", "KeyR", browser_ctrl | browser_shift, 0x1312},
        {"r", "KeyR", browser_alt, 0x1300},
        {" ", "Space", browser_ctrl, 0x3920},
        {" ", "Space", browser_alt, 0x3920},
    });
}

TEST(BrowserKeymap, PressesThatTypeNoKey) {
    expect_all({
        {"Shift", "ShiftLeft", browser_shift, none},
        {"Control", "ControlLeft", browser_ctrl, none},
        {"CapsLock", "CapsLock", 0, none},
        {"Dead", "BracketLeft", 0, none},
        {"F11", "F11", 0, none},
        {"F12", "F12", 0, none},
        {"ContextMenu", "ContextMenu", 0, none},
        {"Unidentified", "", 0, none},
        {"", "", 0, none},
        {"\xC3\xA9", "Digit2", 0, none}, // e acute: no US key types it
        {"\xE2\x82\xAC", "KeyE", browser_altgr, none},
        {"Cancel", "Pause", 0, none}, // Pause without Ctrl
        {"8", "Digit8", browser_ctrl, none},
        // Meta belongs to the browser and the desktop (Cmd+R reloads).
        {"r", "KeyR", browser_meta, none},
        {"ArrowUp", "ArrowUp", browser_meta, none},
    });
}

TEST(BrowserKeymap, LettersFollowTheLayoutNotThePosition) {
    expect_all({
        // On a French keyboard the key in the US Q position is labelled A.
        {"a", "KeyQ", 0, 0x1E61},
        {"a", "KeyQ", browser_ctrl, 0x1E01},
        // On a German keyboard '*' is Shift with the key right of the letters.
        {"*", "BracketRight", browser_shift, 0x092A},
        // AltGr types the layout's third character, which counts as typed;
        // some systems report it as Ctrl with Alt.
        {"/", "Digit7", browser_altgr, 0x352F},
        {"/", "Digit7", browser_ctrl | browser_alt, 0x352F},
        {"/", "Digit7", browser_ctrl | browser_alt | browser_altgr, 0x352F},
        // A layout without Latin letters: Ctrl and Alt take the key's US letter.
        {"\xD0\xBA", "KeyR", browser_ctrl, 0x1312},
        {"\xD0\xBA", "KeyR", browser_alt, 0x1300},
        {"\xD0\xBA", "KeyR", 0, none},
    });
}

TEST(BrowserKeymap, KeypadTypesDigitsOnlyWhenTheBrowserSaysSo) {
    const struct {
        const char* code;
        const char* digit;
        const char* cursor; // the key the browser reports with Num Lock off
        int with_num_lock;
        int without;
    } cases[] = {
        {"Numpad7", "7", "Home", 0x4737, 0x4700},
        {"Numpad8", "8", "ArrowUp", 0x4838, 0x4800},
        {"Numpad9", "9", "PageUp", 0x4939, 0x4900},
        {"Numpad4", "4", "ArrowLeft", 0x4B34, 0x4B00},
        {"Numpad5", "5", "Clear", 0x4C35, none},
        {"Numpad6", "6", "ArrowRight", 0x4D36, 0x4D00},
        {"Numpad1", "1", "End", 0x4F31, 0x4F00},
        {"Numpad2", "2", "ArrowDown", 0x5032, 0x5000},
        {"Numpad3", "3", "PageDown", 0x5133, 0x5100},
        {"Numpad0", "0", "Insert", 0x5230, 0x5200},
        {"NumpadDecimal", ".", "Delete", 0x532E, 0x5300},
    };
    for (const auto& key : cases) {
        expect_all({{key.digit, key.code, 0, key.with_num_lock},
                    {key.cursor, key.code, 0, key.without},
                    {key.cursor, key.code, browser_shift, key.without},
                    {key.digit, key.code, browser_alt, key.with_num_lock}});
    }
}

} // namespace
