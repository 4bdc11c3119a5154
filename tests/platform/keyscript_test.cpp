/*
 * Checks both halves of a key script: text parsed into counted steps, and those steps played back
 * one poll or read at a time. The parsing tests go through parsed and parse_error, which return
 * the steps or the message for a table to compare. The playing tests start from script_of, then
 * mix script_poll, which spends waits but leaves keys in place, with take, which uses up a key.
 * The script holds its own progress, so in a playing test every expected result depends on the
 * calls before it.
 */
#include <gtest/gtest.h>

#include "keyscript.h"

// Global, where argument lookup finds them for a ScriptStep.
bool operator==(const ScriptStep& a, const ScriptStep& b) {
    // Only these three fields count, so steps that differ just in pointer, zoom or centre compare
    // equal; the test of the inspector's tokens checks those fields one by one.
    return a.wait == b.wait && a.key == b.key && a.count == b.count;
}

// Lets a failed comparison print a step readably, as 0x4700*21 or wait:3, instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const ScriptStep& step) {
    if (step.wait) return out << "wait:" << step.count;
    // The code is 16 bits wide, so the text is at most six characters and its NUL, which fits in
    // eight.
    char code[8];
    std::snprintf(code, sizeof code, "0x%04X", step.key);
    return out << code << "*" << step.count;
}

namespace {

ScriptStep key(uint16_t code, uint32_t count = 1) { return ScriptStep{false, code, count}; }
ScriptStep wait(uint32_t count) { return ScriptStep{true, 0, count}; }

// Uses EXPECT because the fatal ASSERT macros cannot be used in a function that returns a value;
// after a failed parse the caller still gets whatever steps there are.
std::vector<ScriptStep> parsed(const std::string& text) {
    KeyScript script;
    std::string error;
    EXPECT_TRUE(parse_key_script(text, &script, &error)) << text << ": " << error;
    return script.steps;
}

// The mirror of parsed: the text must be refused, and the message comes back for an exact
// comparison.
std::string parse_error(const std::string& text) {
    KeyScript script;
    std::string error;
    EXPECT_FALSE(parse_key_script(text, &script, &error)) << text;
    return error;
}

// A key code has the scan code in its high byte and the character in its low byte: r is 0x13 and
// 0x72, Ctrl+R keeps 0x13 with control character 0x12, and Alt+R has a low byte of 0. Names ignore
// case, but a single letter does not, so r and R differ. A star starts a repeat only with a key
// before it and digits after it: **3 is the star key three times, while KP* is one keypad key.
TEST(KeyScriptParse, ReadsEveryKindOfToken) {
    const struct {
        const char* text;
        std::vector<ScriptStep> steps;
    } cases[] = {
        {"r", {key(0x1372)}},
        {"R", {key(0x1352)}},
        {"*", {key(0x092A)}},
        {"/", {key(0x352F)}},
        {"1", {key(0x0231)}},
        {"? \" \\ ~", {key(0x353F), key(0x2822), key(0x2B5C), key(0x297E)}},
        {"Esc esc ESC", {key(0x011B), key(0x011B), key(0x011B)}},
        {"Space enter TAB backspace", {key(0x3920), key(0x1C0D), key(0x0F09), key(0x0E08)}},
        {"Left right UP down", {key(0x4B00), key(0x4D00), key(0x4800), key(0x5000)}},
        {"home END PgUp pgdn", {key(0x4700), key(0x4F00), key(0x4900), key(0x5100)}},
        {"Ins del KP* kp- Kp+", {key(0x5200), key(0x5300), key(0x372A), key(0x4A2D), key(0x4E2B)}},
        {"F1 f2 F10", {key(0x3B00), key(0x3C00), key(0x4400)}},
        {"Ctrl+R ctrl+r CTRL+a", {key(0x1312), key(0x1312), key(0x1E01)}},
        {"Alt+R alt+z", {key(0x1300), key(0x2C00)}},
        {"0x1F73 0xabcd 0X0000 0xFfFf", {key(0x1F73), key(0xABCD), key(0x0000), key(0xFFFF)}},
        {"Home*21", {key(0x4700, 21)}},
        {"**3", {key(0x092A, 3)}},
        {"KP**2 KP*", {key(0x372A, 2), key(0x372A)}},
        {"0x1234*5 Ctrl+A*007 r*1", {key(0x1234, 5), key(0x1E01, 7), key(0x1372)}},
        {"A*1000000000", {key(0x1E41, 1000000000)}},
        {"wait:1 WAIT:25 Wait:1000000000", {wait(1), wait(25), wait(1000000000)}},
        {"  A\twait:3\n\n Esc\r\n", {key(0x1E41), wait(3), key(0x011B)}},
        {"", {}},
        {" \t\n ", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parsed(c.text), c.steps) << c.text;
}

// The message gives the token's position counting from 1, and parsing stops there: A B Foo Bar
// reports Foo as token 3 and says nothing of Bar. A count too long for any integer type must be
// refused as out of range, not wrap into a valid one. Quotes and unprintable bytes are escaped in
// the message, the latter as three octal digits.
TEST(KeyScriptParse, NamesTheFirstBadTokenAndWhyItIsBad) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"0x12", "token 1 \"0x12\": a key code is 0x and four hexadecimal digits"},
        {"A 0x12345", "token 2 \"0x12345\": a key code is 0x and four hexadecimal digits"},
        {"0x12G4", "token 1 \"0x12G4\": a key code is 0x and four hexadecimal digits"},
        {"0x", "token 1 \"0x\": a key code is 0x and four hexadecimal digits"},
        {"Ctrl+1", "token 1 \"Ctrl+1\": Ctrl+ and Alt+ go with a letter"},
        {"Alt+ab", "token 1 \"Alt+ab\": Ctrl+ and Alt+ go with a letter"},
        {"Ctrl+", "token 1 \"Ctrl+\": Ctrl+ and Alt+ go with a letter"},
        {"Home*0", "token 1 \"Home*0\": a repeat count is from 1 to 1000000000"},
        {"Home*1000000001", "token 1 \"Home*1000000001\": a repeat count is from 1 to 1000000000"},
        {"s*99999999999999999999999",
         "token 1 \"s*99999999999999999999999\": a repeat count is from 1 to 1000000000"},
        {"wait:0", "token 1 \"wait:0\": a wait is wait: and a count from 1 to 1000000000"},
        {"wait:x", "token 1 \"wait:x\": a wait is wait: and a count from 1 to 1000000000"},
        {"wait:", "token 1 \"wait:\": a wait is wait: and a count from 1 to 1000000000"},
        {"wait:-1", "token 1 \"wait:-1\": a wait is wait: and a count from 1 to 1000000000"},
        {"wait:1000000001",
         "token 1 \"wait:1000000001\": a wait is wait: and a count from 1 to 1000000000"},
        {"wait:5*2", "token 1 \"wait:5*2\": a wait takes no repeat count"},
        {"A B Foo Bar", "token 3 \"Foo\": unknown key name"},
        {"*x", "token 1 \"*x\": unknown key name"},
        {"*3", "token 1 \"*3\": unknown key name"},
        {"Home*x", "token 1 \"Home*x\": unknown key name"},
        {"F11", "token 1 \"F11\": unknown key name"},
        {"\"x", "token 1 \"\\\"x\": unknown key name"},
        {"r \x01", "token 2 \"\\001\": no key types this character"},
        {"\xC3\xA9", "token 1 \"\\303\\251\": unknown key name"},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_error(c.text), c.error) << c.text;
}

TEST(KeyScriptParse, ReadsTheInspectorsTokens) {
    // each a step that takes a poll and hands the inspector its input
    const struct {
        const char* text;
        bool zoom;
        int zoom_to;
    } cases[] = {
        {"zoom:6", true, 6},  {"ZOOM:-3", true, -3},   {"zoom:+2", true, 2},
        {"zoom:0", true, 0},  {"zoom:200", true, 200}, {"zoom:-200", true, -200},
        {"centre", false, 0}, {"Centre", false, 0},
    };
    // The size is asserted first because the lines after it index steps[0], which an empty result
    // does not have.
    for (const auto& c : cases) {
        const std::vector<ScriptStep> steps = parsed(c.text);
        ASSERT_EQ(steps.size(), 1u) << c.text;
        EXPECT_TRUE(steps[0].pointer) << c.text;
        EXPECT_EQ(steps[0].zoom, c.zoom) << c.text;
        // The two kinds exclude each other, so a zoom step must leave centre unset and a centre
        // step must leave zoom unset.
        EXPECT_EQ(steps[0].centre, !c.zoom) << c.text;
        EXPECT_EQ(steps[0].zoom_to, c.zoom_to) << c.text;
    }
    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"zoom:201", "token 1 \"zoom:201\": a zoom is zoom: and a count of steps from -200 to 200"},
        {"zoom:x", "token 1 \"zoom:x\": a zoom is zoom: and a count of steps from -200 to 200"},
        {"zoom:", "token 1 \"zoom:\": a zoom is zoom: and a count of steps from -200 to 200"},
        {"zoom:--1", "token 1 \"zoom:--1\": a zoom is zoom: and a count of steps from -200 to 200"},
        {"zoom:3*2", "token 1 \"zoom:3*2\": zoom: takes no repeat count"},
        {"centre*2", "token 1 \"centre*2\": centre takes no repeat count"},
        {"centres", "token 1 \"centres\": unknown key name"},
    };
    for (const auto& c : bad) EXPECT_EQ(parse_error(c.text), c.error) << c.text;
}

// Two billion key presses and a billion polls must stay three steps. The bound on capacity also
// catches a parser that expands the repeats and shrinks the list afterwards.
TEST(KeyScriptParse, KeepsRepeatsAndWaitsAsCounts) {
    KeyScript script;
    std::string error;
    ASSERT_TRUE(parse_key_script("A*1000000000 wait:1000000000 A*1000000000", &script, &error));
    EXPECT_EQ(script.steps.size(), 3u);
    EXPECT_LT(script.steps.capacity(), 16u);
}

// The explicit length of 5 keeps the bytes from the NUL onward; built from the literal alone, the
// string would end at the first NUL.
TEST(KeyScriptParse, NulInAKeyFileIsNoKeyName) {
    EXPECT_EQ(parse_error(std::string("Esc\0x", 5)), "token 1 \"Esc\\000x\": unknown key name");
    EXPECT_EQ(parse_error(std::string("a \0\"\0", 5)),
              "token 2 \"\\000\\\"\\000\": unknown key name");
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    while (times-- > 0) out += text;
    return out;
}

// The limit counts bytes of the token before escaping, so forty 0xFF bytes are quoted as 160
// characters. Exactly forty bytes get no ellipsis, and forty-one do. In the case with 39 letters
// and two NULs, the first NUL is the fortieth byte and is still shown.
TEST(KeyScriptParse, QuotesALongTokenByItsFirstFortyBytes) {
    const std::string forty(40, 'x');
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {forty, "token 1 \"" + forty + "\": unknown key name"},
        {forty + "y", "token 1 \"" + forty + "\u2026\": unknown key name"},
        {"A " + std::string(4 << 20, '\xFF'),
         "token 2 \"" + repeated("\\377", 40) + "\u2026\": unknown key name"},
        {std::string(39, 'n') + std::string("\0\0", 2),
         "token 1 \"" + std::string(39, 'n') + "\\000\u2026\": unknown key name"},
        {"Home*" + std::string(100, '9'), "token 1 \"Home*" + std::string(35, '9') +
                                              "\u2026\": a repeat count is from 1 to 1000000000"},
    };
    // Prints the size, not the text, because one case is over four million bytes long.
    for (const auto& c : cases) EXPECT_EQ(parse_error(c.text), c.error) << c.text.size();
}

// Returns the whole script rather than its steps, since polling and reading change it as they go.
KeyScript script_of(const std::string& text) {
    KeyScript script;
    std::string error;
    EXPECT_TRUE(parse_key_script(text, &script, &error)) << error;
    return script;
}

// Where a script's pointer steps would go; these scripts have none.
InputQueue queue;

uint16_t take(KeyScript* script) {
    // None of the scripts played here contains this code, so a read that fails to store a key
    // shows up as a mismatch.
    uint16_t code = 0xDEAD;
    EXPECT_TRUE(script_take_key(script, queue, &code));
    return code;
}

TEST(KeyScriptPlay, PollsUseUpWaitsAndLeaveKeysForTheRead) {
    KeyScript script = script_of("a wait:2 b*2 wait:1 c");
    EXPECT_EQ(script_poll(&script, queue), ScriptPoll::key);
    // A second poll gives the same answer because polling does not take the key; only the read
    // moves on to wait:2, which then costs two polls.
    EXPECT_EQ(script_poll(&script, queue), ScriptPoll::key);
    EXPECT_EQ(take(&script), 0x1E61);
    EXPECT_EQ(script_poll(&script, queue), ScriptPoll::no_key);
    EXPECT_EQ(script_poll(&script, queue), ScriptPoll::no_key);
    EXPECT_EQ(script_poll(&script, queue), ScriptPoll::key);
    EXPECT_EQ(take(&script), 0x3062);
    EXPECT_EQ(script_poll(&script, queue), ScriptPoll::key);
    EXPECT_EQ(take(&script), 0x3062);
    EXPECT_EQ(script_poll(&script, queue), ScriptPoll::no_key);
    EXPECT_EQ(script_poll(&script, queue), ScriptPoll::key);
    EXPECT_EQ(take(&script), 0x2E63);
    EXPECT_EQ(script_poll(&script, queue), ScriptPoll::ended);
    uint16_t code = 0;
    // Once the script has run out, a read fails and further polls keep answering ended.
    EXPECT_FALSE(script_take_key(&script, queue, &code));
    EXPECT_EQ(script_poll(&script, queue), ScriptPoll::ended);
}

// A read does not sit through waits. One poll uses one of the first five, the read drops the other
// four and returns x, and the next read passes both later waits at once to reach Esc.
TEST(KeyScriptPlay, ReadSkipsWaitsWholeOrPartlyUsed) {
    KeyScript script = script_of("wait:5 x wait:1000000000 wait:3 Esc y");
    EXPECT_EQ(script_poll(&script, queue), ScriptPoll::no_key);
    EXPECT_EQ(take(&script), 0x2D78);
    EXPECT_EQ(take(&script), 0x011B);
    EXPECT_EQ(script_poll(&script, queue), ScriptPoll::key);
    EXPECT_EQ(take(&script), 0x1579);
    uint16_t code = 0;
    EXPECT_FALSE(script_take_key(&script, queue, &code));
}

TEST(KeyScriptPlay, ScriptOfWaitsEndsAfterItsPolls) {
    KeyScript script = script_of("wait:2 wait:1");
    // Adjacent waits add up: 2 and 1 make three polls without a key, and the fourth finds the end.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(script_poll(&script, queue), ScriptPoll::no_key) << i;
    EXPECT_EQ(script_poll(&script, queue), ScriptPoll::ended);
    KeyScript empty = script_of("");
    EXPECT_EQ(script_poll(&empty, queue), ScriptPoll::ended);
}

// The loop would also stop at ended, so the read after it proves that the key was what stopped it.
TEST(KeyScriptPlay, WaitsEndOnTheirCount) {
    KeyScript script = script_of("wait:100000 Esc");
    int polls = 0;
    while (script_poll(&script, queue) == ScriptPoll::no_key) ++polls;
    EXPECT_EQ(polls, 100000);
    EXPECT_EQ(take(&script), 0x011B);
}

} // namespace
