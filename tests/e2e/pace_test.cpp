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

// Each case would take seconds if the rate held the steps back; generous
// bounds, for a loaded machine or an emulator.
TEST(Pace, HeadlessRunsNeverWaitForTheRate) {
    const struct {
        const char* program;
        const char* rate;
        const char* keys;
    } cases[] = {
        {VELMIRAN_BIN, "100", "A wait:200"},
        {VELMIRAN_SVGA_BIN, "100", "A wait:200"},
        {VELMIRAN_BIN, "5", "Home*8 A wait:5"},
        {VELMIRAN_BIN, "1", "A wait:20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("--rate ") + c.rate + " --keys \"" + c.keys + "\"");
        Timed paced = timed(c.program, c.keys, {"--rate", c.rate});
        Timed full = timed(c.program, c.keys, {});
        EXPECT_LT(paced.seconds, full.seconds + 0.9);
        EXPECT_EQ(paced.run.trace, full.run.trace);
        EXPECT_EQ(paced.run.png.pixels, full.run.png.pixels);
    }
}

// rate:N in a key script sets the pace from there on: the steps before it run
// at full speed, those after it at N a second, with the calls of a run that
// waits a poll in its place (it takes one, as a click does).
TEST(Pace, TheScriptsRateTokenPacesWhatFollows) {
#if VELMIRAN_EMULATED
    GTEST_SKIP() << "under an emulator the program runs too slowly to outpace the rate";
#endif
    const struct {
        const char* keys;
        const char* unpaced; // a wait of one poll for each rate token
        double seconds;
    } cases[] = {
        {"A wait:20000 rate:50 wait:50", "A wait:20000 wait:1 wait:50", 1.0},
        {"rate:20 A wait:10 rate:1000000 wait:20000", "wait:1 A wait:10 wait:1 wait:20000", 0.5},
        {"c:-0.5,0.25 A wait:20000 RATE:10 wait:10", "c:-0.5,0.25 A wait:20000 wait:1 wait:10",
         1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Timed paced = timed(VELMIRAN_BIN, c.keys, {});
        Timed full = timed(VELMIRAN_BIN, c.unpaced, {});
        // the paced steps take their time at least; what they add to the run
        // at full speed stays near it, however loaded the machine
        EXPECT_GT(paced.seconds, c.seconds * 0.95);
        EXPECT_LT(paced.seconds - full.seconds, c.seconds * 3 + 1);
        EXPECT_EQ(paced.run.trace, full.run.trace);
        EXPECT_EQ(paced.run.png.pixels, full.run.png.pixels);
    }
}

// Keys in manual mode come as fast as ever, also right after automatic mode.
TEST(Pace, ManualModeIsNotPaced) {
    Timed manual = timed(VELMIRAN_BIN, "s*50 A M s*50", {"--rate", "1"});
    EXPECT_LT(manual.seconds, 1.0);
    EXPECT_EQ(manual.run.trace, timed(VELMIRAN_BIN, "s*50 A M s*50", {}).run.trace);
}

} // namespace
