// c typed exactly, by the token c:RE,IM and the option --c, through both
// programs: the screen it gives, its trace line, and the keys from there.
#include <gtest/gtest.h>

#include <algorithm>

#include "run.h"

namespace {

std::vector<std::string> startingwith(const std::vector<std::string>& trace,
                                      const std::string& prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : trace)
        if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    return lines;
}

// The status text of the last restart.
std::string laststatus(const std::vector<std::string>& trace) {
    std::vector<std::string> texts = startingwith(trace, "outtextxy(0, ");
    for (auto it = texts.rbegin(); it != texts.rend(); ++it)
        if (it->find("\"R:") != std::string::npos) return *it;
    return "";
}

Outcome play(const std::string& program, const std::string& keys,
             std::vector<std::string> extra = {}) {
    Outcome run = headless(program, keys, std::move(extra));
    EXPECT_EQ(run.result.status, 0) << keys << ": " << run.result.err;
    return run;
}

// A typed c on the keys' grid gives the screen the keys give, on every
// screen, and a trace line of its own where the keys have none.
TEST(TypedC, OnTheGridItGivesTheScreenTheKeysGive) {
    const struct {
        const char* program;
        std::vector<std::string> options;
        const char* keys;  // reaching c by the keys
        const char* typed; // the same c typed
        const char* line;  // its trace line
    } cases[] = {
        {VELMIRAN_BIN,
         {"--adapter", "vga"},
         "Home*12 Up*48 A wait:34",
         "c:-0.75,0.09375 A wait:34",
         "set_c(-0.75, 0.09375)"},
        {VELMIRAN_BIN,
         {"--adapter", "ega"},
         "Home*8 PgUp*4 s*20",
         "C:-5e-1,.25 s*20",
         "set_c(-0.5, 0.25)"},
        {VELMIRAN_BIN,
         {"--adapter", "cga"},
         "L End*3 Down*7 s*9",
         "L c:+0.1875,-0.013671875 s*9",
         "set_c(0.1875, -0.013671875)"},
        {VELMIRAN_SVGA_BIN,
         {},
         "* Home*11 PgUp A wait:200",
         "* c:-1.375e0,0.125 A wait:200",
         "set_c(-1.375, 0.125)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Outcome keyed = play(c.program, c.keys, c.options);
        Outcome typed = play(c.program, c.typed, c.options);
        EXPECT_EQ(startingwith(typed.trace, "set_c("), std::vector<std::string>{c.line});
        EXPECT_TRUE(startingwith(keyed.trace, "set_c(").empty());
        EXPECT_EQ(laststatus(typed.trace), laststatus(keyed.trace));
        EXPECT_EQ(typed.png.pixels, keyed.png.pixels);
        EXPECT_EQ(typed.result.out, keyed.result.out); // the bells of the same escape
    }
}

// --c is the token before the script: the same trace, line for line.
TEST(TypedC, TheOptionIsTheTokenFirst) {
    for (const char* keys : {"s*30", "A wait:50", ""}) {
        SCOPED_TRACE(keys);
        Outcome option = play(VELMIRAN_BIN, keys, {"--c", "-0.1,0.651"});
        Outcome token = play(VELMIRAN_BIN, std::string("c:-0.1,0.651 ") + keys);
        EXPECT_EQ(option.trace, token.trace);
        EXPECT_EQ(option.png.pixels, token.png.pixels);
        EXPECT_EQ(startingwith(option.trace, "set_c("),
                  std::vector<std::string>{"set_c(-0.1, 0.651)"});
    }
}

// Off the grid, c is held as written (the nearest double) and the keys move
// it by the step from there; a c typed where c is restarts all the same.
TEST(TypedC, OffTheGridTheKeysMoveItByTheStep) {
    Outcome run = play(VELMIRAN_BIN, "c:0.1,-0.3 Right Up*2 s*3 c:0.1,-0.3 s");
    EXPECT_EQ(startingwith(run.trace, "set_c("),
              std::vector<std::string>({"set_c(0.1, -0.3)", "set_c(0.1, -0.3)"}));
    std::vector<std::string> status;
    for (const std::string& line : startingwith(run.trace, "outtextxy(0, 468, \"R:"))
        status.push_back(line.substr(19, 27));
    EXPECT_EQ(status, std::vector<std::string>(
                          {"R:+0.00000000 I:+0.00000000", "R:+0.10000000 I:-0.30000000",
                           "R:+0.10195313 I:-0.30000000", "R:+0.10195313 I:-0.29804687",
                           "R:+0.10195313 I:-0.29609375", "R:+0.10000000 I:-0.30000000"}));
}

// In automatic mode a typed c ends the wait after an escape, as a click does.
TEST(TypedC, ItEndsTheWaitAfterAnEscape) {
    Outcome run = play(VELMIRAN_BIN, "**4 End*2 A c:-0.5,0.25 wait:3");
    auto escape = std::find_if(run.trace.begin(), run.trace.end(), [](const std::string& l) {
        return l.find("\"Orbit out at:         1  \"") != std::string::npos;
    });
    ASSERT_NE(escape, run.trace.end());
    auto typed = std::find(escape, run.trace.end(), "set_c(-0.5, 0.25)");
    ASSERT_NE(typed, run.trace.end());
    // the restart comes before any key is read
    auto redraw = std::find(typed, run.trace.end(), "bar(0, 0, 639, 467)");
    ASSERT_NE(redraw, run.trace.end());
    EXPECT_EQ(std::count_if(escape, redraw,
                            [](const std::string& l) { return l.rfind("pressedkey(", 0) == 0; }),
              0);
    EXPECT_EQ(run.result.out, "\a\a");
}

} // namespace
