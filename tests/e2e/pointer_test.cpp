// Clicks and drags from key scripts, through both programs on every screen:
// the c they set, the trace lines they write, and what they leave alone.
#include <gtest/gtest.h>

#include <algorithm>

#include "run.h"

namespace {

struct Screen {
    const char* name;
    const char* program;
    std::vector<std::string> options;
    int maxx, maxy, maxytxt, midx, midy;
};

const Screen vga = {"VGA", VELMIRAN_BIN, {"--adapter", "vga"}, 639, 467, 479, 319, 233};
const Screen ega = {"EGA", VELMIRAN_BIN, {"--adapter", "ega"}, 639, 337, 349, 319, 168};
const Screen cga = {"CGA", VELMIRAN_BIN, {"--adapter", "cga"}, 319, 187, 199, 159, 93};
const Screen svga = {"SVGA", VELMIRAN_SVGA_BIN, {}, 1023, 745, 767, 511, 372};
const Screen* const screens[] = {&vga, &ega, &cga, &svga};

Outcome play(const Screen& screen, const std::string& keys) {
    Outcome run = headless(screen.program, keys, screen.options);
    EXPECT_EQ(run.result.status, 0) << keys << ": " << run.result.err;
    return run;
}

// "412,201" for a token, "412, 201" for the trace
std::string at(int x, int y, const char* comma = ",") {
    return std::to_string(x) + comma + std::to_string(y);
}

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

// The line after the first one equal to line, "" when none is.
std::string after(const std::vector<std::string>& trace, const std::string& line) {
    auto it = std::find(trace.begin(), trace.end(), line);
    return it == trace.end() || it + 1 == trace.end() ? "" : *(it + 1);
}

std::string restartbar(const Screen& screen) {
    return "bar(0, 0, " + std::to_string(screen.maxx) + ", " + std::to_string(screen.maxy) + ")";
}

// Each part the centre of the pixel rounded to a multiple of the step 2^-9:
// at VGA (426.5 - 319) / 155 = 0.69355 is 355.10 steps and (233 - 93.5) / 155
// = 0.9 is 460.8; likewise for the others.
struct Click {
    const Screen* screen;
    int x, y;
    const char* c;      // as the trace writes it
    const char* status; // as the status line shows it
};
const Click clicks[] = {
    {&vga, 426, 93, "0.693359375, 0.900390625", "R:+0.69335938 I:+0.90039062"},
    {&vga, 127, 350, "-1.236328125, -0.7578125", "R:-1.23632812 I:-0.75781250"},
    {&ega, 426, 67, "0.958984375, 0.896484375", "R:+0.95898438 I:+0.89648438"},
    {&ega, 127, 252, "-1.708984375, -0.75390625", "R:-1.70898438 I:-0.75390625"},
    {&cga, 212, 37, "0.86328125, 0.89453125", "R:+0.86328125 I:+0.89453125"},
    {&cga, 63, 140, "-1.541015625, -0.765625", "R:-1.54101562 I:-0.76562500"},
    {&svga, 682, 149, "0.69140625, 0.896484375", "R:+0.69140625 I:+0.89648438"},
    {&svga, 204, 558, "-1.236328125, -0.751953125", "R:-1.23632812 I:-0.75195312"},
};

TEST(Pointer, AClickSetsCOnTheGridAndRestarts) {
    for (const Click& click : clicks) {
        const Screen& screen = *click.screen;
        SCOPED_TRACE(std::string(screen.name) + " click:" + at(click.x, click.y));
        Outcome run = play(screen, "click:" + at(click.x, click.y) + " s");
        const std::string line = "pointer(" + at(click.x, click.y, ", ") + ") -> " + click.c;
        EXPECT_EQ(startingwith(run.trace, "pointer("), std::vector<std::string>{line});
        EXPECT_EQ(after(run.trace, line), "setfillstyle(1, 0)"); // the restart, at once
        EXPECT_EQ(std::count(run.trace.begin(), run.trace.end(), restartbar(screen)), 2);
        EXPECT_NE(laststatus(run.trace).find(std::string("\"") + click.status + " st:0.00195312\""),
                  std::string::npos)
            << laststatus(run.trace);
        // the cross-hair's vertical arm starts five rows above the pixel clicked
        std::vector<std::string> arms = startingwith(run.trace, "getpixel(");
        ASSERT_EQ(arms.size(), 44u); // two cross-hairs of 22 pixels
        EXPECT_EQ(arms[22].rfind("getpixel(" + at(click.x, click.y - 5, ", ") + ")", 0), 0u)
            << arms[22];
    }
}

// The border rows and columns belong to the plot area: a click there sets c,
// whose orbit then takes no step, as from any c on the border.
TEST(Pointer, AClickOnTheBorderSetsACThatNeverSteps) {
    const struct {
        const Screen* screen;
        int x, y;
        const char* c;
    } cases[] = {
        {&vga, 0, 233, "-2.0546875, 0"},
        {&vga, 639, 233, "2.068359375, 0"},
        {&vga, 319, 0, "0, 1.5"},
        {&vga, 319, 467, "0, -1.513671875"},
        {&vga, 0, 0, "-2.0546875, 1.5"},
        {&vga, 639, 467, "2.068359375, -1.513671875"},
        {&ega, 639, 168, "2.861328125, 0"},
        {&ega, 319, 337, "0, -1.513671875"},
        {&cga, 0, 93, "-2.556640625, 0"},
        {&cga, 159, 187, "0, -1.5234375"},
        {&cga, 319, 187, "2.587890625, -1.5234375"},
        {&svga, 1023, 372, "2.06640625, 0"},
        {&svga, 511, 0, "0, 1.498046875"},
        {&svga, 0, 745, "-2.05859375, -1.505859375"},
    };
    for (const auto& c : cases) {
        const Screen& screen = *c.screen;
        SCOPED_TRACE(std::string(screen.name) + " click:" + at(c.x, c.y));
        Outcome run = play(screen, "click:" + at(c.x, c.y) + " s s");
        EXPECT_EQ(startingwith(run.trace, "pointer("),
                  std::vector<std::string>{"pointer(" + at(c.x, c.y, ", ") + ") -> " + c.c});
        EXPECT_TRUE(std::none_of(run.trace.begin(), run.trace.end(), [](const std::string& l) {
            return l.find("Orbit out at") != std::string::npos;
        }));
        auto steps = std::find(run.trace.begin(), run.trace.end(), "pressedkey() -> 0x1F73");
        EXPECT_EQ(std::count_if(steps, run.trace.end(),
                                [](const std::string& l) { return l.rfind("line(", 0) == 0; }),
                  0);                  // no trail
        EXPECT_EQ(run.result.out, ""); // and no bell
    }
}

// Off the plot area, also on the status line below it, a click does nothing:
// the screen is that of the same keys without it, and the trace has no line for it.
TEST(Pointer, AClickOffThePlotAreaDoesNothing) {
    for (const Screen* screen : screens) {
        SCOPED_TRACE(screen->name);
        const Outcome without = play(*screen, "Home*8 s s");
        const int offplot[][2] = {{-1, screen->midy},
                                  {screen->maxx + 1, screen->midy},
                                  {screen->midx, -1},
                                  {screen->midx, screen->maxy + 1},
                                  {screen->midx, screen->maxytxt},
                                  {-32768, 32767}};
        for (const auto& place : offplot) {
            const std::string click = "click:" + at(place[0], place[1]);
            for (const std::string& keys :
                 {"Home*8 s " + click + " s", click + " Home*8 " + click + " s s"}) {
                SCOPED_TRACE(keys);
                Outcome run = play(*screen, keys);
                EXPECT_TRUE(startingwith(run.trace, "pointer(").empty());
                EXPECT_EQ(run.png.pixels, without.png.pixels);
            }
        }
    }
}

// The round trip through the cross-hair for every screen and both programs:
// a click on its centre leaves c as it is, with the default step, where c is
// on the grid, and with the finest, where 2^20 grid points share one pixel.
TEST(Pointer, AClickOnTheCrossHairLeavesC) {
    const struct {
        const Screen* screen;
        int x, y; // where -0.5 + 0.25i lies
    } cases[] = {{&vga, 241, 194}, {&ega, 263, 140}, {&cga, 128, 77}, {&svga, 387, 310}};
    for (const auto& c : cases) {
        const Screen& screen = *c.screen;
        SCOPED_TRACE(screen.name);
        for (const std::string& keys :
             {std::string("Home*8 PgUp*4 "), std::string("/*16 Right*3 Up ")}) {
            const Outcome without = play(screen, keys + "s s");
            const std::string cross =
                keys[0] == 'H' ? at(c.x, c.y) : at(screen.midx, screen.midy - 1);
            Outcome run = play(screen, keys + "s click:" + cross + " s");
            EXPECT_TRUE(startingwith(run.trace, "pointer(").empty()) << keys;
            EXPECT_EQ(laststatus(run.trace), laststatus(without.trace));
            EXPECT_EQ(run.png.pixels, without.png.pixels) << keys;
        }
    }
}

// A drag moves c each time the grid point under the pointer changes, and
// only then: with the step 2^-5 one grid point spans several pixels.
TEST(Pointer, ADragMovesCFromGridPointToGridPoint) {
    const struct {
        const Screen* screen;
        int x, y; // the drag runs from (x, y) thirteen pixels to the right
        std::vector<std::string> moves;
    } cases[] = {
        {&vga,
         383,
         155,
         {"pointer(383, 155) -> 0.40625, 0.5", "pointer(384, 155) -> 0.4375, 0.5",
          "pointer(389, 155) -> 0.46875, 0.5", "pointer(394, 155) -> 0.5, 0.5"}},
        {&ega,
         383,
         112,
         {"pointer(383, 112) -> 0.5625, 0.5", "pointer(384, 112) -> 0.59375, 0.5",
          "pointer(387, 112) -> 0.625, 0.5", "pointer(391, 112) -> 0.65625, 0.5",
          "pointer(394, 112) -> 0.6875, 0.5"}},
        {&cga,
         191,
         62,
         {"pointer(191, 62) -> 0.53125, 0.5", "pointer(193, 62) -> 0.5625, 0.5",
          "pointer(195, 62) -> 0.59375, 0.5", "pointer(197, 62) -> 0.625, 0.5",
          "pointer(199, 62) -> 0.65625, 0.5", "pointer(201, 62) -> 0.6875, 0.5",
          "pointer(203, 62) -> 0.71875, 0.5"}},
        {&svga,
         613,
         248,
         {"pointer(613, 248) -> 0.40625, 0.5", "pointer(616, 248) -> 0.4375, 0.5",
          "pointer(623, 248) -> 0.46875, 0.5"}},
    };
    for (const auto& c : cases) {
        const Screen& screen = *c.screen;
        SCOPED_TRACE(screen.name);
        std::string keys = "**4 click:" + at(c.x, c.y);
        for (int x = c.x + 1; x < c.x + 13; x++) keys += " drag:" + at(x, c.y);
        for (const char* mode : {"manual", "automatic"}) {
            SCOPED_TRACE(mode);
            Outcome run = play(screen, mode[0] == 'a' ? "A " + keys + " wait:3" : keys + " s");
            EXPECT_EQ(startingwith(run.trace, "pointer("), c.moves);
            // each move restarts before the next poll for a key (after an
            // escape in automatic mode, once the escaping step is drawn)
            for (const std::string& move : c.moves) {
                auto from = std::find(run.trace.begin(), run.trace.end(), move);
                auto restart = std::find(from, run.trace.end(), restartbar(screen));
                EXPECT_TRUE(std::none_of(from, restart, [](const std::string& l) {
                    return l.rfind("keystruck(", 0) == 0 || l.rfind("pressedkey(", 0) == 0;
                })) << move;
                EXPECT_NE(restart, run.trace.end()) << move;
            }
            auto first = std::find(run.trace.begin(), run.trace.end(), c.moves[0]);
            EXPECT_EQ(static_cast<size_t>(std::count(first, run.trace.end(), restartbar(screen))),
                      c.moves.size());
        }
    }
}

// The keyboard after a click acts as it always does, from the c the click set.
TEST(Pointer, KeysAfterAClickActAsAlways) {
    Outcome run = play(vga, "click:426,93 Right Up*2 * Left");
    EXPECT_EQ(laststatus(run.trace),
              "outtextxy(0, 468, \"R:+0.69140625 I:+0.90429688 st:0.00390625\")");
    Outcome svgarun = play(svga, "click:204,558 End PgDn");
    EXPECT_EQ(laststatus(svgarun.trace),
              "outtextxy(0, 746, \"R:-1.17382812 I:-0.81445312 st:0.00195312\")");
}

// In automatic mode the orbit restarts at the point clicked and runs on from it.
TEST(Pointer, AutomaticModeRunsOnFromThePointClicked) {
    for (const Screen* screen : {&vga, &svga}) {
        SCOPED_TRACE(screen->name);
        Outcome run = play(*screen, "A wait:5 click:" + at(screen->midx - 20, screen->midy - 20) +
                                        " wait:40");
        std::vector<std::string> pointer = startingwith(run.trace, "pointer(");
        ASSERT_EQ(pointer.size(), 1u);
        EXPECT_EQ(after(run.trace, pointer[0]), "setfillstyle(1, 0)");
        // the poll that found the click stepped from the old c; from the new
        // one, a step for each poll of the wait
        auto from = std::find(run.trace.begin(), run.trace.end(), pointer[0]);
        EXPECT_EQ(std::count_if(from, run.trace.end(),
                                [](const std::string& l) {
                                    return l.rfind("outtextxy(", 0) == 0 &&
                                           l.find("\"orbit: ") != std::string::npos;
                                }),
                  40);
    }
}

// A click that moves c ends a pause, without the key that would end it, and
// the wait after an escape: the orbit restarts at the point clicked.
TEST(Pointer, AClickEndsAPauseAndTheWaitAfterAnEscape) {
    Outcome paused = play(vga, "A wait:2 q click:241,194 wait:3");
    EXPECT_EQ(after(paused.trace, "pressedkey() -> 0x1071"),
              "pointer(241, 194) -> -0.5, 0.248046875");
    EXPECT_EQ(after(paused.trace, "pointer(241, 194) -> -0.5, 0.248046875"), "setfillstyle(1, 0)");
    EXPECT_EQ(paused.result.out, "\a"); // the pause's bell, and no escape

    // c = 2 escapes at its first step; then the program waits, and the click ends the wait
    Outcome escaped = play(vga, "**4 End*2 A click:319,233 wait:2");
    auto escape =
        std::find_if(escaped.trace.begin(), escaped.trace.end(), [](const std::string& l) {
            return l.find("\"Orbit out at:         1  \"") != std::string::npos;
        });
    ASSERT_NE(escape, escaped.trace.end());
    auto pointer = std::find(escape, escaped.trace.end(), "pointer(319, 233) -> 0, 0");
    ASSERT_NE(pointer, escaped.trace.end());
    EXPECT_EQ(std::count_if(escape, pointer,
                            [](const std::string& l) { return l.rfind("pressedkey(", 0) == 0; }),
              0);
    EXPECT_EQ(laststatus(escaped.trace),
              "outtextxy(0, 468, \"R:+0.00000000 I:+0.00000000 st:0.03125000\")");
    EXPECT_EQ(escaped.result.out, "\a\a");
}

} // namespace
