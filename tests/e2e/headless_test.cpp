/*
 * Runs the built programs without a window on scripted keys and checks what they leave: the exit
 * status, the bells on standard output, the trace of graphics calls and the final picture. Nearly
 * all of it goes through headless(), whose trace the small helpers below search and count. A
 * script that runs out ends the run with status 0, while Esc acted on by the main loop ends it
 * with 255. Each restart blanks the plot area with one bar call, so counting those calls counts
 * the restarts, the first screen included. Every run is a new process, so no test depends on
 * another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "run.h"

namespace {

// The palette a 16-colour picture must carry, in this order. The pixel checks use positions in it,
// such as 14 for the yellow title and 15 for the white status text.
const uint32_t pc_palette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Matches whole lines, arguments and results included; countprefix is for calls whose later
// arguments vary.
size_t countlines(const std::vector<std::string>& trace, const std::string& line) {
    return static_cast<size_t>(std::count(trace.begin(), trace.end(), line));
}

size_t countprefix(const std::vector<std::string>& trace, const std::string& prefix) {
    // A line shorter than the prefix compares unequal, so it needs no length check of its own.
    return static_cast<size_t>(std::count_if(trace.begin(), trace.end(), [&](const std::string& l) {
        return l.compare(0, prefix.size(), prefix) == 0;
    }));
}

// How many pixels of colour in the rectangle, edges included.
int pixelsin(const Png& png, int colour, int left, int top, int right, int bottom) {
    int n = 0;
    // Both bounds are inclusive, so the caller must keep right and bottom below the picture's
    // width and height; the tests assert the size first.
    for (int y = top; y <= bottom; y++)
        for (int x = left; x <= right; x++) n += png.at(x, y) == colour;
    return n;
}

// Searches backwards for the text with its opening quote and small o, so the "Orbit out at:"
// message of an escape is not taken for the counter.
std::string lastcounter(const std::vector<std::string>& trace) {
    for (auto it = trace.rbegin(); it != trace.rend(); ++it)
        if (it->find("\"orbit: ") != std::string::npos) return *it;
    // Empty means that no step was ever counted, which the toggle test uses to tell whether the
    // program stepped at all.
    return "";
}

TEST(Headless, TheFirstScreen) {
    Outcome run = headless(VELMIRAN_BIN, "");
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    // The trace must begin with exactly these calls in this order. The last plot row is 479 - 12 =
    // 467, and the axes cross at half of 639 and 467, rounded down: 319 and 233.
    const std::vector<std::string> start = {
        "registerbgifont(small_font) -> 2",
        "registerbgidriver(CGA_driver) -> 1",
        "registerbgidriver(EGAVGA_driver) -> 9",
        "initgraph(0, 0, \"\") -> 9, 2",
        "settextstyle(2, 0, 0)",
        "getmaxx() -> 639",
        "getmaxy() -> 479",
        "getmaxcolor() -> 15",
        "setfillstyle(1, 0)",
        "bar(0, 0, 639, 467)",
        "setlinestyle(0, 0, 1)",
        "setcolor(1)",
        "line(0, 233, 639, 233)",
        "line(319, 0, 319, 467)",
        "ellipse(106, 233, 45, 315, 4, 4)",
    };
    // The slice below would run past the end of a shorter trace.
    ASSERT_GE(run.trace.size(), start.size());
    EXPECT_EQ(std::vector<std::string>(run.trace.begin(), run.trace.begin() + start.size()), start);
    // A restart writes the status text last, and with an empty script nothing follows it.
    EXPECT_EQ(run.trace.back(), "outtextxy(0, 468, \"R:+0.00000000 I:+0.00000000 st:0.00195312\")");
    // Each arm reads 11 pixels, from 5 before the centre to 5 after it, so the centre is read
    // twice: 2 * 11 = 22.
    EXPECT_EQ(countprefix(run.trace, "getpixel("), 22u); // the cross-hair's two arms
    EXPECT_EQ(countprefix(run.trace, "keystruck("), 0u); // the script ran out at the first poll

    const Png& png = run.png;
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 480);
    EXPECT_EQ(png.palette, std::vector<uint32_t>(pc_palette, pc_palette + 16));
    // Lower bounds only: the text has to be there, but its exact number of pixels is not fixed.
    EXPECT_GT(pixelsin(png, 14, 0, 0, 639, 24), 300);   // title and help in yellow
    EXPECT_GT(pixelsin(png, 15, 0, 468, 320, 479), 150); // the status text in white
    EXPECT_EQ(pixelsin(png, 15, 0, 0, 639, 466), 0);     // nothing white above it
    // Row 228 is the tip of the vertical arm, 233 - 5. Inverting is an exclusive or with 15, so
    // the axis colour 1 becomes 14; at the centre a second inversion gives 1 again.
    EXPECT_EQ(png.at(319, 228), 14);                      // the cross-hair inverts the axes
    EXPECT_EQ(png.at(314, 233), 14);
    EXPECT_EQ(png.at(313, 233), 1);
    EXPECT_EQ(png.at(319, 233), 1);                       // its centre inverted twice
    // The trace shows the axis drawn down to row 467, so this pixel is black only because the
    // status line's background is cleared after the axes.
    EXPECT_EQ(png.at(319, 467), 0);                       // the axis ends above the status line
}

TEST(Headless, ManualSteppingDrawsAFadingTrail) {
    // c = -0.5 + 0.25i, a converging orbit; five steps by hand.
    Outcome run = headless(VELMIRAN_BIN, "Home*8 PgUp*4 s*5");
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    // One blanking for the first screen and one for each of the 8 + 4 moves. Home and PgUp move c
    // by 32 steps of 2^-9, which is 0.0625, so the moves add up to -0.5 and +0.25.
    EXPECT_EQ(countprefix(run.trace, "bar(0, 0, 639, 467)"), 13u); // the first screen, 12 moves
    // The low byte of a key code is the character, here 0x73 for s; the high byte is the key's
    // scan code.
    EXPECT_EQ(countlines(run.trace, "pressedkey() -> 0x1F73"), 5u);
    EXPECT_EQ(lastcounter(run.trace), "outtextxy(319, 468, \"orbit:         5  \")");
    EXPECT_NE(std::find(run.trace.begin(), run.trace.end(),
                        "outtextxy(0, 468, \"R:-0.50000000 I:+0.25000000 st:0.00195312\")"),
              run.trace.end());
    EXPECT_EQ(run.result.out, "");
    // The trail shows white for the newest move and other fade colours behind it.
    const Png& png = run.png;
    ASSERT_EQ(png.width, 640);
    // Starting at row 24 leaves out the title and help, whose yellow would otherwise count as
    // trail colour 14; ending at 466 leaves out the white status text.
    EXPECT_GT(pixelsin(png, 15, 0, 24, 639, 466), 0);
    EXPECT_GT(pixelsin(png, 14, 0, 24, 639, 466), 0);
    EXPECT_GT(pixelsin(png, 10, 0, 24, 639, 466), 0);
}

TEST(Headless, EscMakesOneStepAndEndsWith255) {
    // In manual mode Esc steps like any key without a command, and the main loop ends only after
    // that pass. Hence one step is counted before graphics close.
    Outcome run = headless(VELMIRAN_BIN, "Esc s");
    EXPECT_EQ(run.result.status, 255) << run.result.err;
    EXPECT_EQ(lastcounter(run.trace), "outtextxy(319, 468, \"orbit:         1  \")");
    EXPECT_EQ(run.trace.back(), "closegraph()");
    EXPECT_EQ(countprefix(run.trace, "pressedkey("), 1u); // the s is never read
    EXPECT_EQ(run.png.width, 640); // the screen as it stood before graphics closed
}

TEST(Headless, AutomaticModeStepsUntilAPauseKeyAndAgainAfter) {
    Outcome run = headless(VELMIRAN_BIN, "A wait:50 q s wait:20");
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(run.result.out, "\a"); // one bell for the pause
    // 50 steps before the pause, one in the pass that pauses and 20 after it make 71.
    EXPECT_EQ(lastcounter(run.trace), "outtextxy(319, 468, \"orbit:        71  \")");
    auto q = std::find(run.trace.begin(), run.trace.end(), "pressedkey() -> 0x1071");
    // The iterator is dereferenced one further below, so the key must have been found.
    ASSERT_NE(q, run.trace.end());
    // Adjacent lines in the trace mean that nothing was drawn between the two reads: the pause
    // starts as soon as q is read.
    EXPECT_EQ(*(q + 1), "pressedkey() -> 0x1F73"); // the pause takes the s and ignores it
}

TEST(Headless, EscEndingAPauseDoesNotEndTheProgram) {
    Outcome run = headless(VELMIRAN_BIN, "A wait:5 q Esc wait:5");
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(countlines(run.trace, "closegraph()"), 0u);
    // 5 + 1 + 5 steps. The pause consumes the Esc, so it never reaches the test that ends the main
    // loop.
    EXPECT_EQ(lastcounter(run.trace), "outtextxy(319, 468, \"orbit:        11  \")");
}

TEST(Headless, AnEscapeWaitsForAKeyAndSpaceRestarts) {
    // c = 1: the orbit 1, 2, 5 leaves the screen at its second step.
    Outcome run = headless(VELMIRAN_BIN, "End*16 A wait:2 Space wait:3");
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    // Two escapes with two bells each.
    EXPECT_EQ(run.result.out, "\a\a\a\a");
    EXPECT_EQ(countlines(run.trace, "pressedkey() -> 0x3920"), 1u);
    // the first screen, sixteen moves, A, and the restart that Space asked for
    EXPECT_EQ(countprefix(run.trace, "bar(0, 0, 639, 467)"), 19u);
    // From c = 1 the first step reaches 2, at column 319 + 2 * 155 = 629 and still in view; the
    // second reaches 5, far outside. After Space one pass restarts and two step, so wait:3 just
    // reaches the second escape.
    size_t escapes = 0;
    for (const auto& l : run.trace)
        escapes += l.rfind("outtextxy(", 0) == 0 &&
                   l.find(", 468, \"Orbit out at:         2  \")") != std::string::npos;
    EXPECT_EQ(escapes, 2u);
}

TEST(Headless, TheKeyOfAnEscapeWaitActsInTheNextPass) {
    // c = 1 leaves the screen at the second step; the key of the wait decides.
    const struct {
        // Each script goes on after the escape at step 2. The first wait unit after the key is the
        // pass in which that key acts: Left and * restart there, s steps, and q pauses with a
        // third bell until the next key.
        const char* keys;
        const char* bells;
        size_t restarts;     // after the A
        const char* counter; // the last counter shown
        const char* status;  // a text the last status line holds
    } cases[] = {
        {"End*16 A wait:2 q wait:1 s wait:1", "\a\a\a", 1, "orbit:         4  ", "R:+1.00000000"},
        {"End*16 A wait:2 Left wait:1", "\a\a", 2, "orbit:         2  ", "R:+0.99804688"},
        {"End*16 A wait:2 * wait:1", "\a\a", 2, "orbit:         2  ", "st:0.00390625"},
        {"End*16 A wait:2 s wait:3", "\a\a", 1, "orbit:         5  ", "R:+1.00000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Outcome run = headless(VELMIRAN_BIN, c.keys);
        EXPECT_EQ(run.result.status, 0) << run.result.err;
        EXPECT_EQ(run.result.out, c.bells);
        // 17 is the first screen plus sixteen moves. The A itself restarts, so a case with 1 has
        // no restart from the key of the wait, and a case with 2 has one.
        EXPECT_EQ(countprefix(run.trace, "bar(0, 0, 639, 467)"), 17u + c.restarts);
        // Where the key restarts, the script ends before a new step, so the last counter is still
        // the 2 of the escape.
        EXPECT_EQ(lastcounter(run.trace), "outtextxy(319, 468, \"" + std::string(c.counter) + "\")");
        std::string status;
        // Keeps overwriting, so the last status line in the trace is the one left.
        for (const auto& l : run.trace)
            if (l.rfind("outtextxy(0, 468, \"R:", 0) == 0) status = l;
        EXPECT_NE(status.find(c.status), std::string::npos) << status;
    }
}

TEST(Headless, EscInAnEscapeWaitKeepsRunning) {
    Outcome run = headless(VELMIRAN_BIN, "End*16 A wait:2 Esc wait:2");
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(countlines(run.trace, "closegraph()"), 0u);
    // Two steps up to the escape and two after it: the Esc ends the wait, and its pass steps
    // instead of ending the program.
    EXPECT_EQ(lastcounter(run.trace), "outtextxy(319, 468, \"orbit:         4  \")");
}

TEST(Headless, AnOrbitNearTheBorderEscapesAtItsExtendedPrecisionStep) {
    // c = -1.3671875 + 0.017578125i; in plain double it would leave at step 879.
    Outcome run = headless(VELMIRAN_BIN, "Home*21 Left*28 Up*9 A wait:1000");
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(run.result.out, "\a\a");
    // the run ends in the escape wait, before the counter shows the step
    EXPECT_EQ(lastcounter(run.trace), "outtextxy(319, 468, \"orbit:       741  \")");
    // A single escape measures its text twice, so 2 stands for one escape here.
    EXPECT_EQ(countprefix(run.trace, "textwidth(\"Orbit out at:       742  \")"), 2u);
}

TEST(Headless, KeysActAsTheKeyTableSays) {
    // The counter starts again at each restart, so it shows only the steps since the last one: "s
    // R s s r" ends with 2, because the final restart writes no counter. Only the low byte decides
    // about Esc, so 0x2A1B, with 0x1B = 27, ends the program whatever its high byte. The eight
    // moves and ten commands give 9 and 11 restarts with the first screen, and no step among them.
    const struct {
        const char* keys;
        int status;
        size_t restarts;     // including the first screen
        const char* counter; // the last counter text, "" for none
    } cases[] = {
        {"s s 0x0000 s", 0, 2, "orbit:         1  "},      // code 0 restarts like R
        {"s R s s r", 0, 3, "orbit:         2  "},           // r and R restart
        {"s Ctrl+R Alt+R", 0, 1, "orbit:         3  "},     // not in the table: steps
        {"s 0x2A1B s", 255, 1, "orbit:         2  "},        // any character 27 ends it
        {"Enter 1 F1 Tab", 0, 1, "orbit:         4  "},      // other keys step
        {"q Space Ins KP+", 0, 1, "orbit:         4  "},     // manual mode: no pause
        {"Left Right Up Down Home End PgUp PgDn", 0, 9, ""}, // each move restarts
        {"* / a A m M l L p P", 0, 11, ""},                  // so does every command
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Outcome run = headless(VELMIRAN_BIN, c.keys);
        EXPECT_EQ(run.result.status, c.status) << run.result.err;
        EXPECT_EQ(countprefix(run.trace, "bar(0, 0, 639, 467)"), c.restarts);
        std::string last = lastcounter(run.trace);
        // For an empty counter the whole expected line is empty, which matches what lastcounter
        // returns when it finds none.
        EXPECT_EQ(last, *c.counter ? "outtextxy(319, 468, \"" + std::string(c.counter) + "\")" : "");
        EXPECT_EQ(run.result.out, "");
    }
}

TEST(Headless, TheStepDoublesAndHalvesWithinItsBounds) {
    const struct {
        const char* keys;
        const char* status;
    } cases[] = {
        {"*", "st:0.00390625"},
        {"* * * *", "st:0.03125000"},
        {"* * * * *", "st:0.03125000"}, // held at 2^-5, and still a restart
        {"/*16", "st:0.00000003"},
        {"/*17 *", "st:0.00000006"},   // held at 2^-25
        {"* * * * Home", "R:-1.00000000 I:+0.00000000 st:0.03125000"},
        {"PgDn*2", "R:+0.00000000 I:-0.12500000 st:0.00195312"},
    };
    // Every script here ends with a key that restarts, so the last line of the trace is the new
    // status text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Outcome run = headless(VELMIRAN_BIN, c.keys);
        ASSERT_FALSE(run.trace.empty());
        const std::string& last = run.trace.back();
        EXPECT_EQ(last.rfind("outtextxy(0, 468, \"R:", 0), 0u) << last;
        EXPECT_NE(last.find(c.status), std::string::npos) << last;
    }
}

TEST(Headless, TheTogglesStartFromTheirFirstValues) {
    // A and M switch the same setting, as do L and P, so pressing both of a pair returns to the
    // start: manual stepping and a trail of lines.
    const struct {
        const char* keys;
        bool automatic; // stepping without keys
        bool points;    // the trail as single white pixels
    } cases[] = {
        {"wait:3", false, false}, {"A wait:3", true, false},  {"A A wait:3", false, false},
        {"A M wait:3", false, false}, {"M wait:3", true, false}, {"L s s", false, true},
        {"L L s s", false, false}, {"L P s s", false, false}, {"P A wait:3", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Outcome run = headless(VELMIRAN_BIN, c.keys);
        EXPECT_EQ(run.result.status, 0) << run.result.err;
        bool stepped = !lastcounter(run.trace).empty();
        // Without automatic stepping only an s steps, and the scripts that use s end with it, so
        // the last character tells whether a step is due.
        EXPECT_EQ(stepped, c.automatic || c.keys[std::string(c.keys).size() - 1] == 's');
        if (stepped) {
            // With c at 0 the orbit stays at the origin, pixel (319, 233). A step therefore draws
            // either one white point there or a line of no length, and the other form must be
            // absent.
            EXPECT_EQ(countprefix(run.trace, "putpixel(319, 233, 15)") > 0, c.points);
            EXPECT_EQ(countprefix(run.trace, "line(319, 233, 319, 233)") > 0, !c.points);
        }
    }
}

TEST(Headless, ACgaAdapterIsReopenedInFourColours) {
    Outcome run = headless(VELMIRAN_BIN, "Home*8 PgUp*4 s*10", {"--adapter", "cga"});
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    // The first opening detects the adapter and yields driver 1 in mode 4. The program closes it
    // and asks for mode 1 explicitly, and only then reads the size and colour count, which must be
    // those of the new mode.
    const std::vector<std::string> setup = {
        "initgraph(0, 0, \"\") -> 1, 4",
        "closegraph()",
        "initgraph(1, 1, \"\") -> 1, 1",
        "settextstyle(2, 0, 0)",
        "getmaxx() -> 319",
        "getmaxy() -> 199",
        "getmaxcolor() -> 3",
    };
    ASSERT_GE(run.trace.size(), 10u);
    // Skips the three registration lines, which come first as in the other adapters' runs.
    EXPECT_EQ(std::vector<std::string>(run.trace.begin() + 3, run.trace.begin() + 10), setup);
    // The status line's background is cleared once per restart: the first screen and twelve moves.
    EXPECT_EQ(countlines(run.trace, "bar(0, 187, 319, 199)"), 13u);
    const Png& png = run.png;
    ASSERT_EQ(png.width, 320);
    ASSERT_EQ(png.height, 200);
    // The extra parentheses keep the commas inside the braces from being read as separators of the
    // macro's arguments.
    EXPECT_EQ(png.palette, (std::vector<uint32_t>{0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF}));
    EXPECT_GT(pixelsin(png, 3, 0, 188, 150, 199), 50); // white status text
    EXPECT_GT(pixelsin(png, 1, 0, 0, 319, 186), 300);  // the outline in light cyan
}

TEST(Headless, AnEgaAdapterOpens640By350) {
    Outcome run = headless(VELMIRAN_BIN, "", {"--adapter", "ega"});
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(countlines(run.trace, "initgraph(0, 0, \"\") -> 3, 1"), 1u);
    EXPECT_EQ(run.png.height, 350);
    // The axis follows the height: 349 - 12 = 337, and half of it rounded down is row 168.
    EXPECT_EQ(countlines(run.trace, "line(0, 168, 639, 168)"), 1u);
}

TEST(Headless, TheHighResolutionBuild) {
    Outcome run = headless(VELMIRAN_SVGA_BIN, "Home*8 PgUp*4 s*10");
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    // The driver number 11 that installuserdriver returns is what initgraph must be given,
    // together with mode 5. The character size is set before the text style; doubled text leaves a
    // plot area ending at row 745 instead of twelve rows above the bottom.
    const std::vector<std::string> setup = {
        "registerbgifont(small_font) -> 2",
        "installuserdriver(\"SVGA16\", NULL) -> 11",
        "initgraph(11, 5, \"\") -> 11, 5",
        "setusercharsize(2, 1, 2, 1)",
        "settextstyle(2, 0, 0)",
        "getmaxx() -> 1023",
        "getmaxy() -> 767",
        "getmaxcolor() -> 15",
        "setfillstyle(1, 0)",
        "bar(0, 0, 1023, 745)",
    };
    ASSERT_GE(run.trace.size(), setup.size());
    EXPECT_EQ(std::vector<std::string>(run.trace.begin(), run.trace.begin() + setup.size()), setup);
    // The geometry grows with the screen, and the ellipse is drawn again at each of the 13
    // restarts, like the cleared status line below.
    EXPECT_EQ(countlines(run.trace, "ellipse(169, 372, 45, 315, 7, 7)"), 13u);
    EXPECT_EQ(countlines(run.trace, "bar(0, 745, 1023, 767)"), 13u);
    EXPECT_EQ(lastcounter(run.trace), "outtextxy(511, 746, \"orbit:        10  \")");
    ASSERT_EQ(run.png.width, 1024);
    ASSERT_EQ(run.png.height, 768);
    EXPECT_GT(pixelsin(run.png, 15, 0, 746, 500, 767), 300);
}

TEST(Headless, AMissingOrBrokenDriverFileIsReported) {
    // A copy of the program with no driver file beside it.
    std::string dir = scratchdir();
    // Only the copy is run, so a driver file lying beside the built program cannot make the first
    // check pass by accident.
    std::string copy = copyprogram(VELMIRAN_SVGA_BIN, dir);
    std::string png = dir + "/screen.png";
    RunResult missing = runprogram(copy, {"--headless", "--png", png}, dir);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.rfind("velmiran-svga: ", 0), 0u) << missing.err;
    EXPECT_NE(missing.err.find("SVGA16.BGI"), std::string::npos) << missing.err;

    std::ofstream(dir + "/SVGA16.BGI") << "# modes\n5 1024 768 16\n6 800 six 16\n";
    RunResult broken = runprogram(copy, {"--headless"}, dir);
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.err.find("SVGA16.BGI"), std::string::npos) << broken.err;
    EXPECT_NE(broken.err.find("line 3"), std::string::npos) << broken.err;

    // Opening the stream again empties the file first. The one line left is well formed but
    // describes mode 4, and the program needs mode 5.
    std::ofstream(dir + "/SVGA16.BGI") << "4 1024 768 16\n";
    RunResult nomode = runprogram(copy, {"--headless"}, dir);
    EXPECT_EQ(nomode.status, 1);
    EXPECT_NE(nomode.err.find("SVGA16.BGI"), std::string::npos) << nomode.err;
}

} // namespace
