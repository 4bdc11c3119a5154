// --rate headless: no one watches, so the run never waits for the pace; the
// trace and the screen are as at full speed. (The window's pace is tested
// under Xvfb, tests/window/pace_test.sh.)
#include <gtest/gtest.h>

#include <chrono>

#include "run.h"

namespace {

struct Timed {
    Outcome run;
    double seconds = 0; // wall clock
};

Timed timed(const std::string& program, const std::string& keys, std::vector<std::string> extra) {
    Timed t;
    const auto start = std::chrono::steady_clock::now();
    t.run = headless(program, keys, extra);
    t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(t.run.result.status, 0) << t.run.result.err;
    return t;
}

// Each case would take well over a minute if the rate held the steps back;
// the bound leaves room for a sanitizer build on a loaded machine or an
// emulator, and still cannot be met by a run that waits.
constexpr double never_waited_seconds = 30;
TEST(Pace, HeadlessRunsNeverWaitForTheRate) {
    const struct {
        const char* program;
        const char* rate;
        const char* keys;
    } cases[] = {
        {VELMIRAN_BIN, "100", "A wait:20000"},
        {VELMIRAN_SVGA_BIN, "100", "A wait:20000"},
        {VELMIRAN_BIN, "5", "Home*8 A wait:500"},
        {VELMIRAN_BIN, "1", "A wait:200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("--rate ") + c.rate + " --keys \"" + c.keys + "\"");
        Timed paced = timed(c.program, c.keys, {"--rate", c.rate});
        Timed full = timed(c.program, c.keys, {});
        EXPECT_LT(paced.seconds, never_waited_seconds);
        EXPECT_EQ(paced.run.trace, full.run.trace);
        EXPECT_EQ(paced.run.png.pixels, full.run.png.pixels);
    }
}

// rate:N in a key script sets the pace from there on (in a window; headless,
// as --rate, it holds nothing back): it takes a poll, as a click does, and the
// calls are those of a run that waits a poll in its place.
TEST(Pace, TheScriptsRateTokenTakesAPollAndHoldsNothingBackHeadless) {
    const struct {
        const char* keys;
        const char* unpaced; // a wait of one poll for each rate token
    } cases[] = {
        {"A wait:2000 rate:1 wait:100", "A wait:2000 wait:1 wait:100"},
        {"rate:1 A wait:100 rate:1000000 wait:200", "wait:1 A wait:100 wait:1 wait:200"},
        {"c:-0.5,0.25 A wait:200 RATE:1 wait:100 s", "c:-0.5,0.25 A wait:200 wait:1 wait:100 s"},
        {"s rate:3 s rate:7 s", "s wait:1 s wait:1 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Timed paced = timed(VELMIRAN_BIN, c.keys, {});
        Timed full = timed(VELMIRAN_BIN, c.unpaced, {});
        EXPECT_LT(paced.seconds, never_waited_seconds);
        EXPECT_EQ(paced.run.trace, full.run.trace);
        EXPECT_EQ(paced.run.png.pixels, full.run.png.pixels);
    }
}

// Keys in manual mode come as fast as ever, also right after automatic mode:
// paced at one a second, these would take 100 s.
TEST(Pace, ManualModeIsNotPaced) {
    Timed manual = timed(VELMIRAN_BIN, "s*50 A M s*50", {"--rate", "1"});
    EXPECT_LT(manual.seconds, never_waited_seconds);
    EXPECT_EQ(manual.run.trace, timed(VELMIRAN_BIN, "s*50 A M s*50", {}).run.trace);
}

} // namespace
