#include "keymap.h"

#include "input_queue.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One key press as SDL reports it: the key down, the text it types (if SDL
// sends any), the key up.
struct Press {
    SDL_Scancode scancode;
    SDL_Keycode sym;
    int mod;
    char text[8]; // empty: SDL sends no text event
};

SDL_Event key_event(uint32_t type, const Press& press, bool repeat = false) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = press.scancode;
    event.key.keysym.sym = press.sym;
    event.key.keysym.mod = static_cast<uint16_t>(press.mod);
    event.key.repeat = repeat;
    return event;
}

SDL_Event text_event(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    return event;
}

// The codes typed, in the program's input queue as the backend delivers them.
InputQueue typed;

void type_code(uint16_t code) {
    Input key;
    key.kind = InputKind::key;
    key.code = code;
    input_queue_push(typed, key);
}

std::vector<uint16_t> drain(InputQueue& queue) {
    std::vector<uint16_t> codes;
    uint16_t code;
    while (input_queue_take_key(queue, &code)) codes.push_back(code);
    return codes;
}

struct Typist {
    KeyTranslator translator;
    InputQueue& ring = typed;

    Typist() { typed = InputQueue{}; }
    void feed(const SDL_Event& event) { keymap_feed(translator, event, type_code); }
    void type(const Press& press) {
        feed(key_event(SDL_KEYDOWN, press));
        if (press.text[0]) feed(text_event(press.text));
        feed(key_event(SDL_KEYUP, press));
    }
    std::vector<uint16_t> codes() { return drain(ring); }
};

std::vector<uint16_t> codes_typed_by(const Press& press) {
    Typist typist;
    typist.type(press);
    return typist.codes();
}

std::string hex(uint16_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", code);
    return text;
}

// The main loop's table of key codes, as written down for the program.
// clang-format off
const uint16_t command_codes[] = {
    0x0000, 0x1352, 0x1372, 0x092A, 0x372A, 0x352F, 0x4B00, 0x4D00, 0x4800, 0x5000,
    0x4700, 0x4F00, 0x4900, 0x5100, 0x1E41, 0x1E61, 0x324D, 0x326D, 0x1950, 0x1970,
    0x264C, 0x266C, 0x1F53, 0x1F73, 0x1051, 0x1071, 0x1157, 0x1177, 0x1245, 0x1265,
    0x1454, 0x1474, 0x1559, 0x1579, 0x1655, 0x1675, 0x1749, 0x1769, 0x184F, 0x186F,
    0x2044, 0x2064, 0x2146, 0x2166, 0x2247, 0x2267, 0x2348, 0x2368, 0x244A, 0x246A,
    0x254B, 0x256B, 0x2C5A, 0x2C7A, 0x2D58, 0x2D78, 0x2E43, 0x2E63, 0x2F56, 0x2F76,
    0x3042, 0x3062, 0x314E, 0x316E, 0x3920, 0x4A2D, 0x4E2B, 0x5200, 0x5300,
};
// clang-format on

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

SDL_Scancode letter_scancode(char letter) {
    return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (letter - 'a'));
}

struct TypedCode {
    Press press;
    uint16_t code;
};

// How each command code is typed on a US keyboard, with Num Lock off unless
// the keypad is to type digits.
std::vector<TypedCode> command_keys(void) {
    std::vector<TypedCode> keys = {
        {{SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL, ""}, 0x0000},
        {{SDL_SCANCODE_8, '8', KMOD_LSHIFT, "*"}, 0x092A},
        {{SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, KMOD_NONE, "*"}, 0x372A},
        {{SDL_SCANCODE_SLASH, '/', KMOD_NONE, "/"}, 0x352F},
        {{SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, ""}, 0x4B00},
        {{SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, ""}, 0x4D00},
        {{SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, ""}, 0x4800},
        {{SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, ""}, 0x5000},
        {{SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, ""}, 0x4700},
        {{SDL_SCANCODE_END, SDLK_END, KMOD_NONE, ""}, 0x4F00},
        {{SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, ""}, 0x4900},
        {{SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, ""}, 0x5100},
        {{SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, " "}, 0x3920},
        {{SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, KMOD_NONE, "-"}, 0x4A2D},
        {{SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NONE, "+"}, 0x4E2B},
        {{SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, ""}, 0x5200},
        {{SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, ""}, 0x5300},
    };
    for (const auto& key : us_letters) {
        char upper = static_cast<char>(key.letter - 'a' + 'A');
        Press small = {letter_scancode(key.letter), key.letter, KMOD_NONE, {key.letter}};
        Press capital = {letter_scancode(key.letter), key.letter, KMOD_LSHIFT, {upper}};
        keys.push_back({small, static_cast<uint16_t>(key.scan << 8 | key.letter)});
        keys.push_back({capital, static_cast<uint16_t>(key.scan << 8 | upper)});
    }
    return keys;
}

TEST(Keymap, EveryCommandCodeCanBeTyped) {
    std::vector<TypedCode> keys = command_keys();
    for (const TypedCode& key : keys)
        EXPECT_EQ(codes_typed_by(key.press), std::vector<uint16_t>{key.code})
            << "expected " << hex(key.code);
    for (uint16_t code : command_codes)
        EXPECT_TRUE(std::any_of(keys.begin(), keys.end(),
                                [code](const TypedCode& key) { return key.code == code; }))
            << hex(code) << " is typed by no key";
}

TEST(Keymap, KeysThatTypeNoCommand) {
    const TypedCode cases[] = {
        {{SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, ""}, 0x011B},
        {{SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, ""}, 0x1C0D},
        {{SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, ""}, 0x1C0D},
        {{SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, ""}, 0x0E08},
        {{SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, ""}, 0x0F09},
        {{SDL_SCANCODE_1, '1', KMOD_NONE, "1"}, 0x0231},
        {{SDL_SCANCODE_0, '0', KMOD_NONE, "0"}, 0x0B30},
        {{SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, ""}, 0x3B00},
        {{SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, ""}, 0x4400},
        {{SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, KMOD_NUM, "/"}, 0x352F},
        // Caps Lock types the capital as Shift does.
        {{SDL_SCANCODE_R, 'r', KMOD_CAPS, "R"}, 0x1352},
        {{SDL_SCANCODE_R, 'r', KMOD_LCTRL, ""}, 0x1312},
        {{SDL_SCANCODE_R, 'r', KMOD_RCTRL | KMOD_LSHIFT, ""}, 0x1312},
        // X11 sends the letter's text with Alt held: it must not count.
        {{SDL_SCANCODE_R, 'r', KMOD_LALT, "r"}, 0x1300},
        {{SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LCTRL, ""}, 0x3920},
    };
    for (const TypedCode& key : cases)
        EXPECT_EQ(codes_typed_by(key.press), std::vector<uint16_t>{key.code})
            << "expected " << hex(key.code);
}

TEST(Keymap, LettersFollowTheLayoutNotThePosition) {
    // On a French keyboard the key in the US Q position is labelled A.
    Press french_a = {SDL_SCANCODE_Q, 'a', KMOD_NONE, "a"};
    EXPECT_EQ(codes_typed_by(french_a), std::vector<uint16_t>{0x1E61});
    Press french_ctrl_a = {SDL_SCANCODE_Q, 'a', KMOD_LCTRL, ""};
    EXPECT_EQ(codes_typed_by(french_ctrl_a), std::vector<uint16_t>{0x1E01});
    // On a German keyboard '*' is Shift with the key right of the letters.
    Press german_star = {SDL_SCANCODE_RIGHTBRACKET, '+', KMOD_LSHIFT, "*"};
    EXPECT_EQ(codes_typed_by(german_star), std::vector<uint16_t>{0x092A});
    // AltGr types the layout's third character, which counts as typed; some
    // systems report it as Ctrl with Alt.
    for (int altgr : {+KMOD_RALT, KMOD_LCTRL | KMOD_RALT, KMOD_LCTRL | KMOD_LALT}) {
        Press altgr_slash = {SDL_SCANCODE_7, '7', altgr, "/"};
        EXPECT_EQ(codes_typed_by(altgr_slash), std::vector<uint16_t>{0x352F}) << altgr;
    }
}

TEST(Keymap, KeypadTypesDigitsOnlyWithNumLock) {
    // clang-format off
    const struct {
        SDL_Scancode scancode;
        char digit;
        uint16_t with_num_lock;
        uint16_t without; // 0: no key at all
    } cases[] = {
        {SDL_SCANCODE_KP_7, '7', 0x4737, 0x4700}, {SDL_SCANCODE_KP_8, '8', 0x4838, 0x4800},
        {SDL_SCANCODE_KP_9, '9', 0x4939, 0x4900}, {SDL_SCANCODE_KP_4, '4', 0x4B34, 0x4B00},
        {SDL_SCANCODE_KP_5, '5', 0x4C35, 0},      {SDL_SCANCODE_KP_6, '6', 0x4D36, 0x4D00},
        {SDL_SCANCODE_KP_1, '1', 0x4F31, 0x4F00}, {SDL_SCANCODE_KP_2, '2', 0x5032, 0x5000},
        {SDL_SCANCODE_KP_3, '3', 0x5133, 0x5100}, {SDL_SCANCODE_KP_0, '0', 0x5230, 0x5200},
        {SDL_SCANCODE_KP_PERIOD, '.', 0x532E, 0x5300},
    };
    // clang-format on
    for (const auto& key : cases) {
        SCOPED_TRACE(std::string(1, key.digit));
        std::vector<uint16_t> without;
        if (key.without) without.push_back(key.without);
        Press num_lock = {key.scancode, SDLK_KP_0, KMOD_NUM, {key.digit}};
        EXPECT_EQ(codes_typed_by(num_lock), std::vector<uint16_t>{key.with_num_lock});
        Press plain = {key.scancode, SDLK_KP_0, KMOD_NONE, ""};
        EXPECT_EQ(codes_typed_by(plain), without);
        // Shift turns Num Lock round for the key, as it did on the PC.
        Press shifted = {key.scancode, SDLK_KP_0, KMOD_NUM | KMOD_LSHIFT, ""};
        EXPECT_EQ(codes_typed_by(shifted), without);
    }
}

TEST(Keymap, EachPressCountsOnce) {
    Typist typist;
    // A key down with its text, a cursor key (which types nothing), then a
    // keypad digit whose text belongs to the key press.
    typist.type({SDL_SCANCODE_R, 'r', KMOD_NONE, "r"});
    typist.type({SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, ""});
    typist.type({SDL_SCANCODE_S, 's', KMOD_NONE, "s"});
    typist.type({SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, "7"});
    typist.type({SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, "7"});
    typist.type({SDL_SCANCODE_P, 'p', KMOD_NONE, "p"});
    EXPECT_EQ(typist.codes(),
              (std::vector<uint16_t>{0x1372, 0x4800, 0x1F73, 0x4737, 0x4737, 0x1970}));
}

TEST(Keymap, HeldKeysRepeatAndTextMayHoldSeveralCharacters) {
    Typist typist;
    Press s = {SDL_SCANCODE_S, 's', KMOD_NONE, "s"};
    typist.feed(key_event(SDL_KEYDOWN, s));
    typist.feed(text_event("s"));
    typist.feed(key_event(SDL_KEYDOWN, s, true));
    typist.feed(text_event("s"));
    Press up = {SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, ""};
    typist.feed(key_event(SDL_KEYDOWN, up));
    typist.feed(key_event(SDL_KEYDOWN, up, true));
    typist.feed(key_event(SDL_KEYUP, up));
    // Text committed by an input method comes without a key press; characters
    // no US key types are skipped.
    typist.feed(text_event("a\xC3\xA9R"));
    EXPECT_EQ(typist.codes(),
              (std::vector<uint16_t>{0x1F73, 0x1F73, 0x4800, 0x4800, 0x1E61, 0x1352}));
}

TEST(Keymap, FullBufferDropsLaterKeysAndKeepsOrder) {
    Typist typist;
    for (char letter : std::string("qwertyuiopasdfghjklz"))
        typist.type({letter_scancode(letter), letter, KMOD_NONE, {letter}});
    std::vector<uint16_t> kept = {0x1071, 0x1177, 0x1265, 0x1372, 0x1474, 0x1579, 0x1675, 0x1769,
                                  0x186F, 0x1970, 0x1E61, 0x1F73, 0x2064, 0x2166, 0x2267, 0x2368};
    EXPECT_EQ(typist.ring.keys, InputQueue::keys_held);
    EXPECT_EQ(typist.codes(), kept);
    // Once read, the buffer takes keys again, and wraps round in order.
    typist.type({SDL_SCANCODE_X, 'x', KMOD_NONE, "x"});
    typist.type({SDL_SCANCODE_C, 'c', KMOD_NONE, "c"});
    EXPECT_EQ(typist.codes(), (std::vector<uint16_t>{0x2D78, 0x2E63}));
}

} // namespace
