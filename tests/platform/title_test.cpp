#include <gtest/gtest.h>

#include "title.h"

namespace {

TEST(WindowTitle, ShowsEachState) {
    const struct {
        TitleState state;
        const char* title;
    } cases[] = {
        {{false, true, Waiting::no, 0}, "velmiran"},
        {{true, true, Waiting::no, 0}, "velmiran: automatic, lines, full speed"},
        {{false, false, Waiting::no, 0}, "velmiran: manual, points, full speed"},
        {{true, false, Waiting::no, 0}, "velmiran: automatic, points, full speed"},
        {{false, true, Waiting::no, 100}, "velmiran: manual, lines, 100 steps/s"},
        {{true, true, Waiting::no, 100}, "velmiran: automatic, lines, 100 steps/s"},
        {{true, true, Waiting::no, 1}, "velmiran: automatic, lines, 1 step/s"},
        {{true, false, Waiting::no, 1000000}, "velmiran: automatic, points, 1000000 steps/s"},
        {{true, true, Waiting::pause, 0}, "velmiran: automatic, lines, full speed, paused"},
        {{true, false, Waiting::pause, 2}, "velmiran: automatic, points, 2 steps/s, paused"},
        {{true, true, Waiting::escape, 0},
         "velmiran: automatic, lines, full speed, waiting after the escape"},
        {{true, true, Waiting::escape, 10000},
         "velmiran: automatic, lines, 10000 steps/s, waiting after the escape"},
    };
    for (const auto& c : cases) {
        const std::string title = window_title("velmiran", c.state);
        EXPECT_EQ(title, c.title);
        // SDL's X11 backend passes nothing else into a changed title in the C locale
        for (char ch : title) EXPECT_LT(static_cast<unsigned char>(ch), 0x80) << title;
    }
}

TEST(WindowTitle, BeginsWithTheProgramsName) {
    EXPECT_EQ(window_title("velmiran-svga", TitleState{}), "velmiran-svga");
    TitleState paced;
    paced.rate = 60;
    EXPECT_EQ(window_title("velmiran-svga", paced), "velmiran-svga: manual, lines, 60 steps/s");
}

} // namespace
