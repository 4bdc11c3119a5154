/*
 * Compares the window title built from a program name and a state with the exact text expected. A
 * table covers the control mode, the drawing style, the pace, the reason for waiting and the value
 * of c. A second test changes the name and sets only the rate, so it also fixes what a default
 * state shows.
 */
#include <gtest/gtest.h>

#include "title.h"

namespace {

TEST(WindowTitle, ShowsEachState) {
    const struct {
        // Rows that stop after the fourth value leave c at 0 + 0i. That fourth value is the rate:
        // 0 reads "full speed", 1 takes the singular "step/s", and larger values are written out
        // in full.
        TitleState state;
        const char* title;
    } cases[] = {
        {{false, true, Waiting::no, 0}, "velmiran: c = 0 + 0i, manual, lines, full speed"},
        {{true, true, Waiting::no, 0}, "velmiran: c = 0 + 0i, automatic, lines, full speed"},
        {{false, false, Waiting::no, 0}, "velmiran: c = 0 + 0i, manual, points, full speed"},
        {{true, false, Waiting::no, 0}, "velmiran: c = 0 + 0i, automatic, points, full speed"},
        {{false, true, Waiting::no, 100}, "velmiran: c = 0 + 0i, manual, lines, 100 steps/s"},
        {{true, true, Waiting::no, 1}, "velmiran: c = 0 + 0i, automatic, lines, 1 step/s"},
        {{true, false, Waiting::no, 1000000},
         "velmiran: c = 0 + 0i, automatic, points, 1000000 steps/s"},
        {{true, true, Waiting::pause, 0, 0.25, 0.5},
         "velmiran: c = 0.25 + 0.5i, automatic, lines, full speed, paused"},
        {{true, true, Waiting::no, 20, -0.75, 0.09375},
         "velmiran: c = -0.75 + 0.09375i, automatic, lines, 20 steps/s"},
        {{true, false, Waiting::escape, 10000, -1.3671875, -0.017578125},
         "velmiran: c = -1.3671875 - 0.017578125i, automatic, points, 10000 steps/s, waiting "
         "after the escape"},
        // a typed c off the grid, as the trace writes it; zeros without their sign
        {{false, true, Waiting::no, 0, 0.1, -1e-300},
         "velmiran: c = 0.1 - 1e-300i, manual, lines, full speed"},
        {{false, true, Waiting::no, 0, -0.0, -0.0},
         "velmiran: c = 0 + 0i, manual, lines, full speed"},
    };
    for (const auto& c : cases) {
        const std::string title = window_title("velmiran", c.state);
        EXPECT_EQ(title, c.title);
        // SDL's X11 backend passes nothing else into a changed title in the C locale
        for (char ch : title) EXPECT_LT(static_cast<unsigned char>(ch), 0x80) << title;
    }
}

TEST(WindowTitle, BeginsWithTheProgramsName) {
    // Apart from the rate, the defaults must read as manual, lines, c = 0 + 0i and not waiting.
    TitleState paced;
    paced.rate = 60;
    EXPECT_EQ(window_title("velmiran-svga", paced),
              "velmiran-svga: c = 0 + 0i, manual, lines, 60 steps/s");
}

} // namespace
