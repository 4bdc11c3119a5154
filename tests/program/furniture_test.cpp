/*
 * Checks the fixed parts of the picture: the outline with its axes, the status text and the
 * inverting cross-hair. Outline and text are compared as traced graphics calls, while lines and
 * cross-hairs are judged by the pixels they change. Each test runs on a freshly opened 640 x 480
 * screen, with maxcol set from it because the inverting code depends on that value.
 */
#include "fixture.h"
#include "furniture.h"

namespace {

// The borders stay those of the 640 x 480 screen whatever the scale and origin, and x1 and y1 stay
// 0. A case can thus use the scale of another screen without opening it.
IMAGE outlineimage(int16_t diff, int16_t xfact, int16_t midx, int16_t midy) {
    IMAGE im{};
    im.maxx = im.x2 = 639;
    im.maxy = im.y2 = 467;
    im.maxytxt = 479;
    im.diff = diff;
    im.xfact = xfact;
    im.midx = midx;
    im.midy = midy;
    return im;
}

std::vector<std::string> ellipsecalls(const IMAGE& im) {
    TraceCapture trace;
    drawsetout(&im);
    return callsnamed(trace.lines(), "ellipse(");
}

class Furniture : public ::testing::Test {
protected:
    void SetUp() override {
        openscreen();
        maxcol = getmaxcolor();
    }
    void TearDown() override { closegraph(); }
};

TEST_F(Furniture, DrawsetoutBlanksThenDrawsAxesAndThirteenArcs) {
    IMAGE im = outlineimage(155, 1, 319, 233);
    TraceCapture trace;
    drawsetout(&im);
    std::vector<std::string> lines = trace.lines();
    // Two calls blank the area, two set the line style and colour, two draw the axes, and thirteen
    // draw arcs.
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[0], "setfillstyle(1, 0)");
    EXPECT_EQ(lines[1], "bar(0, 0, 639, 467)");
    EXPECT_EQ(lines[2], "setlinestyle(0, 0, 1)");
    EXPECT_EQ(lines[3], "setcolor(1)");
    EXPECT_EQ(lines[4], "line(0, 233, 639, 233)");
    EXPECT_EQ(lines[5], "line(319, 0, 319, 467)");
    const std::vector<std::string> arcs(lines.begin() + 6, lines.end());
    EXPECT_EQ(arcs, (std::vector<std::string>{
                        "ellipse(106, 233, 45, 315, 4, 4)",
                        "ellipse(120, 233, 45, 165, 13, 13)",
                        "ellipse(120, 233, 195, 315, 13, 13)",
                        "ellipse(166, 233, 10, 165, 37, 37)",
                        "ellipse(166, 233, 195, 350, 37, 37)",
                        "ellipse(301, 237, 90, 172, 102, 102)",
                        "ellipse(301, 229, 188, 270, 102, 102)",
                        "ellipse(296, 210, 0, 83, 74, 74)",
                        "ellipse(296, 256, 277, 360, 74, 74)",
                        "ellipse(346, 210, 270, 360, 23, 23)",
                        "ellipse(346, 256, 0, 90, 23, 23)",
                        "ellipse(306, 122, 270, 245, 13, 13)",
                        "ellipse(306, 344, 120, 90, 13, 13)",
                    }));
}

TEST_F(Furniture, ScalesTheOutlineHorizontallyByXfactBeforeDividing) {
    // The first arc's offset is 3 * 62 * 2 * 46 / 100 = 171 after truncation, so its column is 319
    // - 171 = 148. Doubling after the division would give 2 * 85 = 170 and column 149.
    std::vector<std::string> arcs = ellipsecalls(outlineimage(62, 2, 319, 93));
    ASSERT_EQ(arcs.size(), 13u);
    EXPECT_EQ(arcs[0], "ellipse(148, 93, 45, 315, 3, 1)");
    EXPECT_EQ(arcs[5], "ellipse(305, 94, 90, 172, 81, 40)");
}

TEST_F(Furniture, FormsOutlineProductsIn32Bits) {
    // 744 * 46 does not fit 16 bits; the offset must still be -342.
    std::vector<std::string> arcs = ellipsecalls(outlineimage(248, 1, 511, 372));
    ASSERT_EQ(arcs.size(), 13u);
    // The column is 511 - 342 = 169. Wrapped to 16 bits, -34224 would become 31312 and push the
    // arc right, to column 824.
    EXPECT_EQ(arcs[0], "ellipse(169, 372, 45, 315, 7, 7)");
}

TEST_F(Furniture, StatusTextShowsCentreAndStep) {
    const struct {
        // Both parts of c carry a sign and the step does not. Eight decimals are kept: 0.001953125
        // is an exact tie and goes to the even digit, 0.00195312, while the finest step here still
        // shows as 0.00000003.
        CMPLX c;
        double step;
        const char* text;
    } cases[] = {
        {{0.0, 0.0}, 0.001953125, "R:+0.00000000 I:+0.00000000 st:0.00195312"},
        {{-0.75, 0.125}, 0.03125, "R:-0.75000000 I:+0.12500000 st:0.03125000"},
        {{1.5, -0.25}, 2.98023223876953125e-8, "R:+1.50000000 I:-0.25000000 st:0.00000003"},
        {{-123.0, 4567.5}, 0.5, "R:-123.00000000 I:+4567.50000000 st:0.50000000"},
    };
    IMAGE im = outlineimage(155, 1, 319, 233);
    for (const auto& c : cases) {
        TraceCapture trace;
        screendata(&im, c.c, c.step);
        // The bar wipes the whole status line first, so a shorter text leaves nothing of a longer
        // one behind.
        EXPECT_EQ(trace.lines(), (std::vector<std::string>{
                                     "setfillstyle(1, 0)",
                                     "setcolor(15)",
                                     "bar(0, 467, 639, 479)",
                                     std::string("outtextxy(0, 468, \"") + c.text + "\")",
                                 }));
    }
}

TEST_F(Furniture, LinexorInvertsOneRunAndReportsEmptyRuns) {
    // clang-format off
    const struct {
        // With direc 0, fixed is a column and the run goes down rows; with 1 it is a row and the
        // run goes across columns. Both ends count, so 2..5 is four pixels. The result is 0 only
        // for a run whose start lies past its finish; a run off the screen still gives -1.
        int16_t fixed, start, finish, direc, result;
        int changed;
        int16_t probe_x, probe_y;
    } cases[] = {
        {7, 3, 3, 0, -1, 1, 7, 3},
        {7, 4, 3, 1, 0, 0, 7, 4},
        {10, 2, 5, 0, -1, 4, 10, 5},  // column 10, rows 2..5
        {10, 2, 5, 1, -1, 4, 5, 10},  // row 10, columns 2..5
        {20, -3, 2, 1, -1, 3, 0, 20}, // cut at the left edge
        {-1, 0, 10, 0, -1, 0, 0, 0},  // a column off the screen changes nothing
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.fixed << ", " << c.start << ", " << c.finish << ", " << c.direc);
        // On a black screen each inverted pixel becomes 0 xor 15 = 15, so counting colour 15
        // counts the pixels changed by this case alone.
        setfillstyle(1, 0);
        bar(0, 0, 639, 479);
        EXPECT_EQ(linexor(c.fixed, c.start, c.finish, c.direc), c.result);
        EXPECT_EQ(pixelcount(15), c.changed);
        if (c.changed) {
            EXPECT_EQ(getpixel(c.probe_x, c.probe_y), 15);
        }
    }
}

TEST_F(Furniture, LinexorXorsWithMaxcol) {
    setfillstyle(1, 1);
    bar(0, 0, 20, 20);
    linexor(5, 0, 3, 1);
    // 1 xor 15 is 14, and a second pass turns 14 back into 1.
    EXPECT_EQ(getpixel(2, 5), 14);
    linexor(5, 0, 3, 1);
    EXPECT_EQ(getpixel(2, 5), 1);
}

TEST_F(Furniture, CrossHairArmsAndClipping) {
    IMAGE im = outlineimage(155, 1, 319, 233);
    IMAGE wide = outlineimage(62, 2, 319, 93);
    const struct {
        const IMAGE* im;
        int16_t x, y, length;
        // An arm of length 5 covers 11 pixels, and the two arms invert their shared centre twice:
        // 11 + 11 - 2 = 20. With xfact 2 the horizontal arm covers 21, giving 21 + 11 - 2 = 30. At
        // row 470 the vertical arm keeps only rows 465..467 and misses the centre: 11 + 3 = 14.
        int changed;
    } cases[] = {
        {&im, 100, 100, 5, 20},   // centre kept: inverted twice
        {&wide, 100, 100, 5, 30}, // horizontal arm twice as long
        {&im, 0, 100, 5, 15},     // on x1: the right half of the horizontal arm only
        {&im, -3, 100, 5, 3},     // left of the screen: only the clipped horizontal run
        {&im, -20, 100, 5, 0},    // too far left: nothing
        {&im, 100, 470, 5, 14},   // below y2: the vertical arm cut at 467, row 470 drawn
        {&im, 100, 100, 0, 0},    // zero length: the centre twice
        {&im, 100, 100, -4, 0},   // negative length: two empty runs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ") length " << c.length);
        setfillstyle(1, 0);
        bar(0, 0, 639, 479);
        drawcross(c.x, c.y, c.length, c.im);
        EXPECT_EQ(pixelcount(15), c.changed);
    }
    setfillstyle(1, 0);
    bar(0, 0, 639, 479);
    drawcross(100, 100, 5, &wide);
    // The horizontal arm spans columns 90..110 and the vertical one starts at row 95; the probes
    // just past the ends must stay black.
    EXPECT_EQ(getpixel(90, 100), 15);
    EXPECT_EQ(getpixel(110, 100), 15);
    EXPECT_EQ(getpixel(111, 100), 0);
    EXPECT_EQ(getpixel(100, 95), 15);
    EXPECT_EQ(getpixel(100, 94), 0);
    EXPECT_EQ(getpixel(100, 100), 0);
}

TEST_F(Furniture, ASecondCrossHairRestoresTheScreen) {
    IMAGE im = outlineimage(155, 1, 319, 233);
    drawsetout(&im);
    std::vector<uint8_t> before = graph_screen()->pixels;
    // The centre lies on the horizontal axis, so the cross-hair crosses pixels of colour 1 as well
    // as black ones.
    drawcross(300, 233, 5, &im);
    // Without this check, a cross-hair that drew nothing would pass the comparison below.
    EXPECT_NE(graph_screen()->pixels, before);
    drawcross(300, 233, 5, &im);
    EXPECT_EQ(graph_screen()->pixels, before);
}

} // namespace
