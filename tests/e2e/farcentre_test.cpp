// Centres far outside the view, some so far that their pixel does not fit 16
// bits: the status line shows them, the cross-hair stays off the plot area, no
// step is taken and the counter still counts.
#include <gtest/gtest.h>

#include <algorithm>

#include "run.h"

namespace {

bool startswith(const std::string& line, const std::string& prefix) {
    return line.compare(0, prefix.size(), prefix) == 0;
}

// The lines from the last restart's blanking of the plot area on.
std::vector<std::string> lastorbit(const std::vector<std::string>& trace) {
    auto last = std::find(trace.rbegin(), trace.rend(), "bar(0, 0, 639, 467)");
    return std::vector<std::string>(last == trace.rend() ? trace.begin() : last.base() - 1,
                                    trace.end());
}

std::string lastwith(const std::vector<std::string>& trace, const std::string& prefix) {
    for (auto it = trace.rbegin(); it != trace.rend(); ++it)
        if (startswith(*it, prefix)) return *it;
    return "";
}

// Rows 0 to 466 of the 640 x 480 screen: the plot area above the status line.
std::vector<uint8_t> plotarea(const Png& png) {
    return std::vector<uint8_t>(png.pixels.begin(), png.pixels.begin() + 467 * 640);
}

// The first screen without its cross-hair at the origin: its arms inverted back.
std::vector<uint8_t> withoutcrosshair(Png png) {
    for (int d = -5; d <= 5; d++) {
        if (d == 0) continue;
        png.pixels[static_cast<size_t>(233 + d) * 640 + 319] ^= 15;
        png.pixels[233 * 640 + 319 + d] ^= 15;
    }
    return plotarea(png);
}

TEST(FarCentre, ShowsTheCentreWithoutCrossHairAndTakesNoStep) {
    const Outcome first = headless(VELMIRAN_BIN, "");
    ASSERT_EQ(first.png.width, 640);
    const std::vector<uint8_t> empty = withoutcrosshair(first.png);
    const struct {
        const char* keys;
        const char* status;  // the status text after R:
        const char* counter; // the last counter text
    } cases[] = {
        // column -19056
        {"Home*2000 s", "-125.00000000 I:+0.00000000 st:0.00195312", "orbit:         1  "},
        // Beyond 16 bits, 423 units out: a pixel wrapped into 16 bits would land in view.
        // column -65246 (290 if wrapped)
        {"* * * * Home*423 s s", "-423.00000000 I:+0.00000000 st:0.03125000",
         "orbit:         2  "},
        // column 65884 and row -65332 (348 and 204 if wrapped)
        {"* * * * End*423 PgUp*423 s", "+423.00000000 I:+423.00000000 st:0.03125000",
         "orbit:         1  "},
        // row 65798 (262 if wrapped), far below the status line
        {"* * * * PgDn*423 s*3", "+0.00000000 I:-423.00000000 st:0.03125000",
         "orbit:         3  "},
        // column 784, just right of the screen; automatic mode counts 50 steps
        {"* * * * End*3 A wait:50", "+3.00000000 I:+0.00000000 st:0.03125000",
         "orbit:        50  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Outcome run = headless(VELMIRAN_BIN, c.keys);
        EXPECT_EQ(run.result.status, 0) << run.result.err;
        EXPECT_EQ(run.result.out, ""); // no escape, no bell
        std::vector<std::string> orbit = lastorbit(run.trace);
        EXPECT_EQ(lastwith(orbit, "outtextxy(0, 468, "),
                  "outtextxy(0, 468, \"R:" + std::string(c.status) + "\")");
        EXPECT_EQ(lastwith(orbit, "outtextxy(319, 468, "),
                  "outtextxy(319, 468, \"" + std::string(c.counter) + "\")");
        // the axes are the only lines: the steps draw nothing
        EXPECT_EQ(std::count_if(orbit.begin(), orbit.end(),
                                [](const std::string& l) { return startswith(l, "line("); }),
                  2);
        ASSERT_EQ(run.png.width, 640);
        EXPECT_TRUE(plotarea(run.png) == empty);
    }
}

TEST(FarCentre, BackInViewTheCrossHairAndTheStepsReturn) {
    const Outcome first = headless(VELMIRAN_BIN, "");
    Outcome run = headless(VELMIRAN_BIN, "* * * * Home*423 End*423 s");
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(lastwith(run.trace, "outtextxy(0, 468, "),
              "outtextxy(0, 468, \"R:+0.00000000 I:+0.00000000 st:0.03125000\")");
    EXPECT_EQ(lastwith(run.trace, "line("), "line(319, 233, 319, 233)");
    // the first screen with the one step's point, z = 0, white at the origin
    Png expected = first.png;
    ASSERT_EQ(expected.width, 640);
    expected.pixels[233 * 640 + 319] = 15;
    ASSERT_EQ(run.png.width, 640);
    EXPECT_TRUE(plotarea(run.png) == plotarea(expected));
}

} // namespace
