#include <cmath>

#include "fixture.h"

namespace {

// A small plot area: columns 0..100, rows 0..80, the origin at (50, 40),
// 20 pixels per unit, and a status line below it.
IMAGE smallimage(int16_t xfact = 1) {
    IMAGE im{};
    im.maxx = im.x2 = 100;
    im.maxy = im.y2 = 80;
    im.maxytxt = 92;
    im.midx = 50;
    im.midy = 40;
    im.diff = 20;
    im.xfact = xfact;
    return im;
}

// The 640 x 480 screen of the standard build.
IMAGE vgaimage() {
    IMAGE im{};
    im.maxx = im.x2 = 639;
    im.maxy = im.y2 = 467;
    im.maxytxt = 479;
    im.midx = 319;
    im.midy = 233;
    im.diff = 155;
    im.xfact = 1;
    return im;
}

class OneStep : public ::testing::Test {
protected:
    void SetUp() override {
        openscreen();
        orbcount = 5;
        ring.head->x2 = 50;
        ring.head->y2 = 40;
    }
    void TearDown() override { closegraph(); }
    Ring ring;
    IMAGE im = smallimage();
};

struct StepCase {
    double creal, cimag;
    int16_t x2, y2;
    int16_t result;
};

// From z = 0 the new point is c itself, so c places it on the screen.
TEST_F(OneStep, MapsTruncatesAndClampsTheNewPoint) {
    // clang-format off
    const StepCase cases[] = {
        {0.0, 0.0, 50, 40, 0},          // the origin stays put
        {2.485, 0.0, 99, 40, 0},        // column x2 - 0.3 truncates to x2 - 1: inside
        {-2.465, 0.0, 0, 40, -1},       // column 0.7 truncates to 0, the left border
        {-2.535, 0.0, 0, 40, -1},       // column -0.7 truncates toward zero, to 0 too
        {2.5, 0.0, 100, 40, -1},        // exactly on x2
        {0.0, 2.0, 50, 0, -1},          // exactly on y1
        {0.0, -1.96875, 50, 79, 0},     // row 79.375: inside
        {0.0, -2.0, 50, 80, -1},        // exactly on y2
        {100.0, 100.0, 100, 0, -1},     // beyond two borders: the corner
        {-1e12, -1e12, 0, 80, -1},      // far beyond 16 bits still beyond the border
        {1e300, 1e300, 100, 0, -1},
    };
    // clang-format on
    for (const StepCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "c = " << c.creal << " + " << c.cimag << "i");
        nocqueue(ring.head);
        ring.head->x2 = 50;
        ring.head->y2 = 40;
        CMPLX z = {0.0, 0.0}, ce = {c.creal, c.cimag};
        testing::internal::CaptureStdout();
        int16_t result = onestep(&z, &ce, &im, ring.head);
        std::string bells = testing::internal::GetCapturedStdout();
        ORBPNT seg = ring.head->next;
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(seg->x1, 50);
        EXPECT_EQ(seg->y1, 40);
        EXPECT_EQ(seg->x2, c.x2);
        EXPECT_EQ(seg->y2, c.y2);
        EXPECT_EQ(seg->ok, -1);
        EXPECT_EQ(z.real, c.creal);
        EXPECT_EQ(z.imag, c.cimag);
        EXPECT_EQ(bells, result ? "\a\a" : "");
    }
}

TEST_F(OneStep, UsesDiffTimesXfactForColumnsOnly) {
    IMAGE wide = smallimage(2);
    CMPLX z = {0.0, 0.0}, ce = {1.0, 1.0};
    EXPECT_EQ(onestep(&z, &ce, &wide, ring.head), 0);
    EXPECT_EQ(ring.head->next->x2, 90);
    EXPECT_EQ(ring.head->next->y2, 20);
}

TEST_F(OneStep, ComputesZSquaredPlusC) {
    CMPLX z = {0.5, -0.25}, ce = {-0.125, 0.375};
    onestep(&z, &ce, &im, ring.head);
    EXPECT_DOUBLE_EQ(z.real, 0.25 - 0.0625 - 0.125);
    EXPECT_DOUBLE_EQ(z.imag, -0.25 + 0.375);
}

TEST_F(OneStep, APointOnTheBorderTakesNoStep) {
    const int16_t starts[][2] = {{0, 40}, {100, 40}, {50, 0}, {50, 80}, {-5, 40}, {50, 200}};
    for (const auto& s : starts) {
        SCOPED_TRACE(testing::Message() << "start (" << s[0] << ", " << s[1] << ")");
        ring.head->x2 = s[0];
        ring.head->y2 = s[1];
        ring.head->next->x1 = 33;
        ring.head->next->y1 = 44;
        ring.head->next->ok = -1;
        CMPLX z = {0.25, 0.5}, ce = {0.1, 0.2};
        TraceCapture trace;
        testing::internal::CaptureStdout();
        EXPECT_EQ(onestep(&z, &ce, &im, ring.head), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ORBPNT seg = ring.head->next;
        EXPECT_EQ(seg->x2, 0);
        EXPECT_EQ(seg->y2, 0);
        EXPECT_EQ(seg->ok, 0);
        EXPECT_EQ(seg->x1, 33); // the start point is left alone
        EXPECT_EQ(seg->y1, 44);
        EXPECT_EQ(z.real, 0.25);
        EXPECT_EQ(z.imag, 0.5);
        EXPECT_TRUE(trace.lines().empty());
        EXPECT_EQ(orbcount, 5u);
    }
}

TEST_F(OneStep, ReportsAnEscapeRightAlignedWithTheNextCount) {
    IMAGE vga = vgaimage();
    ring.head->x2 = 319;
    ring.head->y2 = 233;
    CMPLX z = {0.0, 0.0}, ce = {3.0, 0.0};
    TraceCapture trace;
    testing::internal::CaptureStdout();
    EXPECT_EQ(onestep(&z, &ce, &vga, ring.head), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\a\a");
    std::vector<std::string> lines = trace.lines();
    ASSERT_EQ(lines.size(), 4u);
    const std::string text = "\"Orbit out at:         6  \"";
    int w = traceresult(lines[0]);
    EXPECT_EQ(lines[0], "textwidth(" + text + ") -> " + std::to_string(w));
    EXPECT_EQ(lines[1], "bar(" + std::to_string(639 - w) + ", 467, 639, 479)");
    EXPECT_EQ(lines[2], lines[0]);
    EXPECT_EQ(lines[3], "outtextxy(" + std::to_string(639 - w) + ", 468, " + text + ")");
    EXPECT_EQ(orbcount, 5u);
}

TEST_F(OneStep, TheEscapeCountGoesPastThirtyTwoBits) {
    const struct {
        uint64_t count;
        const char* text;
    } cases[] = {
        {2147483647u, "Orbit out at: 2147483648  "},
        {4294967294u, "Orbit out at: 4294967295  "},
        {4294967295u, "Orbit out at: 4294967296  "},
        {9999999999u, "Orbit out at: 10000000000  "},
        {18446744073709551614u, "Orbit out at: 18446744073709551615  "},
    };
    for (const auto& c : cases) {
        orbcount = c.count;
        ring.head->x2 = 50;
        ring.head->y2 = 40;
        CMPLX z = {0.0, 0.0}, ce = {9.0, 0.0};
        testing::internal::CaptureStdout();
        onestep(&z, &ce, &im, ring.head);
        testing::internal::GetCapturedStdout();
        EXPECT_STREQ(string, c.text);
    }
}

TEST_F(OneStep, AfterAnEscapeTheOrbitStaysStopped) {
    CMPLX z = {0.0, 0.0}, ce = {9.0, 0.0};
    testing::internal::CaptureStdout();
    ASSERT_EQ(onestep(&z, &ce, &im, ring.head), -1);
    ORBPNT cqhead = ring.head->next;
    for (int n = 0; n < 20; n++) {
        EXPECT_EQ(onestep(&z, &ce, &im, cqhead), 0);
        cqhead = cqhead->next;
        EXPECT_EQ(cqhead->ok, 0);
        EXPECT_EQ(cqhead->x2, 0);
        EXPECT_EQ(cqhead->y2, 0);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\a\a");
    EXPECT_EQ(z.real, 9.0);
}

// The same orbit with every expression rounded to double as it goes.
uint32_t escapestepindouble(CMPLX c, const IMAGE& im, uint32_t limit) {
    double zr = c.real, zi = c.imag;
    for (uint32_t n = 1; n <= limit; n++) {
        volatile double a = zr * 2.0;
        volatile double b = zi * a;
        double ni = b + c.imag;
        volatile double rr = zr * zr;
        volatile double ii = zi * zi;
        volatile double d = rr - ii;
        double nr = d + c.real;
        zr = nr;
        zi = ni;
        volatile double col = static_cast<double>(im.diff * im.xfact) * zr;
        volatile double row = static_cast<double>(im.diff) * zi;
        double x = std::trunc(col + im.midx), y = std::trunc(im.midy - row);
        if (x >= im.x2 || x <= im.x1 || y >= im.y2 || y <= im.y1) return n;
    }
    return 0;
}

uint32_t escapestep(CMPLX c, const IMAGE& im, uint32_t limit) {
    Ring r;
    nocqueue(r.head);
    r.head->x2 = planecolumn(&im, c.real);
    r.head->y2 = planerow(&im, c.imag);
    CMPLX z = c;
    ORBPNT cqhead = r.head;
    testing::internal::CaptureStdout();
    uint32_t step = 0;
    for (uint32_t n = 1; n <= limit && step == 0; n++) {
        if (onestep(&z, &c, &im, cqhead)) step = n;
        cqhead = cqhead->next;
    }
    testing::internal::GetCapturedStdout();
    return step;
}

// Near the border of the set, rounding every partial result to double changes
// the orbit enough to move its escape: the steps must keep the wide significand.
TEST_F(OneStep, EvaluatesInExtendedPrecision) {
    IMAGE vga = vgaimage();
    const struct {
        CMPLX c;
        uint32_t step;
    } cases[] = {
        // Home*21 Left*28 Up*9 from the start: c = -1.3671875 + 0.017578125i
        {{-1.3671875, 0.017578125}, 742},
        // Home*20 Up*2: c = -1.25 + 0.00390625i
        {{-1.25, 0.00390625}, 2905},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escapestep(c.c, vga, 20000), c.step);
        EXPECT_NE(escapestepindouble(c.c, vga, 20000), c.step);
    }
}

// Start points on the 2^-7 grid (real -2 to 0.5, imaginary 0 to 1.2) whose
// orbits leave within 20000 steps at one step in extended precision and at
// another in double: every build must give the first, whatever evaluates it.
TEST_F(OneStep, LeavesAtTheExtendedStepNearTheBorder) {
    IMAGE vga = vgaimage();
    const struct {
        CMPLX c;
        uint32_t step, doublestep;
    } cases[] = {
        {{-0.6328125, 0.4453125}, 632, 708},   {{-0.390625, 0.59375}, 895, 1006},
        {{-0.578125, 0.453125}, 1192, 1023},   {{-0.6484375, 0.3671875}, 1326, 623},
        {{-0.5234375, 0.5}, 1519, 1355},       {{-0.0859375, 0.65625}, 1552, 1483},
        {{0.0703125, 0.6171875}, 1680, 1871},  {{-0.21875, 0.765625}, 2007, 1967},
        {{-0.6015625, 0.421875}, 2402, 1553},  {{-0.59375, 0.4296875}, 2538, 3249},
        {{-0.203125, 0.8125}, 3291, 3263},     {{0.25, 0.5625}, 3638, 5260},
        {{-0.7109375, 0.2265625}, 4610, 7100}, {{-1.2421875, 0.0625}, 6942, 15125},
        {{-0.9375, 0.2421875}, 8350, 4802},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "c = " << c.c.real << " + " << c.c.imag << "i");
        EXPECT_EQ(escapestep(c.c, vga, 20000), c.step);
        EXPECT_EQ(escapestepindouble(c.c, vga, 20000), c.doublestep);
    }
}

} // namespace
