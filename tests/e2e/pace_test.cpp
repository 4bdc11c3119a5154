// --rate: automatic mode's steps spread over the time it says, without
// using the CPU in between; manual mode and the trace as without it.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>

#include "run.h"

namespace {

struct Timed {
    Outcome run;
    double seconds = 0; // wall clock
    double cpu = 0;     // user and system seconds of the program
};

double cputime(void) {
    rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

Timed timed(const std::string& program, const std::string& keys, std::vector<std::string> extra) {
    Timed t;
    const double cpu = cputime();
    const auto start = std::chrono::steady_clock::now();
    t.run = headless(program, keys, extra);
    t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t.cpu = cputime() - cpu;
    EXPECT_EQ(t.run.result.status, 0) << t.run.result.err;
    return t;
}

// Generous bounds: a loaded machine runs late, never early.
TEST(Pace, AutomaticModeTakesTheTimeTheRateSays) {
#if VELMIRAN_EMULATED
    GTEST_SKIP() << "under an emulator the program runs too slowly to outpace the rate";
#endif
    const struct {
        const char* program;
        const char* rate;
        const char* keys;
        double seconds;
    } cases[] = {
        {VELMIRAN_BIN, "100", "A wait:200", 2.0},
        {VELMIRAN_SVGA_BIN, "100", "A wait:200", 2.0},
        {VELMIRAN_BIN, "5", "Home*8 A wait:5", 1.0},
        {VELMIRAN_BIN, "4000", "A wait:6000", 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("--rate ") + c.rate + " --keys \"" + c.keys + "\"");
        Timed paced = timed(c.program, c.keys, {"--rate", c.rate});
        Timed full = timed(c.program, c.keys, {});
        EXPECT_GT(paced.seconds, c.seconds * 0.95);
        EXPECT_LT(paced.seconds, c.seconds * 2 + 0.5);
        EXPECT_LT(full.seconds, c.seconds * 0.5);
        // the steps' own work, and next to nothing for the waits between them
        EXPECT_LT(paced.cpu, full.cpu * 2 + 0.2)
            << "at full speed " << full.cpu << " s, paced over " << paced.seconds << " s";
        // the same calls in the same order as at full speed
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
