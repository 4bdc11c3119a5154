// The double orbit beside the exact one, on the start points where the
// program's own tests pin an escape in extended precision and another in
// plain double.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "inspector.h"
#include "orbitmath.h"
#include "plotmapping.h"
#include "test_clock.h"
#include "words.h"

namespace {

IMAGE vga_image() {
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

// Feeds the inspector the program's orbit of c, with its arithmetic and its
// pixels, until it escapes or limit steps; the escape step or 0.
uint64_t feed_program_orbit(Inspector& in, CMPLX c, uint64_t limit) {
    const IMAGE im = vga_image();
    const PlaneMap<extended> map = planemapof<extended>(&im);
    const PlotMapping plot = plotmappingof(&im);
    CMPLX z = c;
    inspector_feed(in, OrbitSample{1, 0, c.real, c.imag, z.real, z.imag, 0, 0, false, &plot});
    for (uint64_t n = 1; n <= limit; ++n) {
        z = orbitsquare<extended>(z, c);
        const int16_t x = columnof(map, z.real), y = rowof(map, z.imag);
        const bool out = !(im.x1 < x && x < im.x2 && im.y1 < y && y < im.y2);
        inspector_feed(in, OrbitSample{1, n, c.real, c.imag, z.real, z.imag, x, y, out});
        if (out) return n;
    }
    return 0;
}

// The first step at which the orbit of c with every operation rounded to
// double differs from the program's, written out as the program's tests
// write the double orbit.
uint64_t first_difference(CMPLX c, uint64_t limit) {
    CMPLX z = c;
    double zr = c.real, zi = c.imag;
    for (uint64_t n = 1; n <= limit; ++n) {
        z = orbitsquare<extended>(z, c);
        volatile double a = zr * 2.0, b = zi * a, rr = zr * zr, ii = zi * zi, d = rr - ii;
        zi = b + c.imag;
        zr = d + c.real;
        if (zr != z.real || zi != z.imag) return n;
    }
    return 0;
}

class DoubleOrbitTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(inspector_open(in, &error)) << error;
    }
    Inspector in;
};

TEST_F(DoubleOrbitTest, EscapesWhereThePlainDoubleOrbitDoes) {
    const struct {
        CMPLX c;
        uint64_t step, double_step;
    } cases[] = {
        {{-1.3671875, 0.017578125}, 742, 879}, {{-0.6328125, 0.4453125}, 632, 708},
        {{-0.390625, 0.59375}, 895, 1006},     {{-0.578125, 0.453125}, 1192, 1023},
        {{-0.6484375, 0.3671875}, 1326, 623},  {{-0.5234375, 0.5}, 1519, 1355},
        {{-0.0859375, 0.65625}, 1552, 1483},   {{0.0703125, 0.6171875}, 1680, 1871},
        {{-0.21875, 0.765625}, 2007, 1967},    {{-0.6015625, 0.421875}, 2402, 1553},
        {{-0.59375, 0.4296875}, 2538, 3249},   {{-0.203125, 0.8125}, 3291, 3263},
        {{0.25, 0.5625}, 3638, 5260},          {{-0.7109375, 0.2265625}, 4610, 7100},
        {{-1.2421875, 0.0625}, 6942, 15125},   {{-0.9375, 0.2421875}, 8350, 4802},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "c = " << c.c.real << " + " << c.c.imag << "i");
        ASSERT_EQ(feed_program_orbit(in, c.c, 20000), c.step);
        inspector_settle(in);
        const InspectorReading r = inspector_read(in);
        ASSERT_TRUE(r.double_known);
        EXPECT_TRUE(r.escaped);
        EXPECT_EQ(r.escape_step, c.step);
        EXPECT_TRUE(r.parted);
        EXPECT_EQ(r.part_step, first_difference(c.c, 20000));
        EXPECT_LT(r.part_step, std::min(c.step, c.double_step));
        EXPECT_TRUE(r.double_escaped);
        EXPECT_EQ(r.double_escape_step, c.double_step);
        char text[160];
        inspector_double_text(r, text, sizeof text);
        EXPECT_EQ(std::string(text), "double: parted at step " + std::to_string(r.part_step) +
                                         " (by " + words_brief(r.part_by) + "), escapes at step " +
                                         std::to_string(c.double_step) +
                                         " (exact: " + std::to_string(c.step) + ")");
        // the first step they differ at, by a few last bits of the point
        EXPECT_GT(r.part_by, 0);
        EXPECT_LT(r.part_by, 1e-14);
    }
}

TEST_F(DoubleOrbitTest, FollowsTheExactOrbitUntilItPartsThenRunsItsOwn) {
    // c = 0 and -1 are exact in either arithmetic: they never part.
    for (CMPLX c : {CMPLX{0, 0}, CMPLX{-1, 0}}) {
        EXPECT_EQ(feed_program_orbit(in, c, 5000), 0u);
        inspector_settle(in);
        const InspectorReading r = inspector_read(in);
        EXPECT_FALSE(r.parted) << c.real;
        EXPECT_FALSE(r.double_escaped) << c.real;
        EXPECT_EQ(r.double_step, 5000u);
        char text[160];
        inspector_double_text(r, text, sizeof text);
        EXPECT_STREQ(text, "double: never parted");
    }
    // A spiral into a fixed point parts early and comes back to within a
    // few last bits; between frames the double orbit catches up on its own.
    const CMPLX spiral{-0.1875, 0.09375 * 4};
    feed_program_orbit(in, spiral, 3000);
    InspectorReading r = inspector_read(in);
    ASSERT_TRUE(r.parted);
    EXPECT_LT(r.double_step, 3000u);
    EXPECT_FALSE(r.apart_known);
    inspector_update(in, steady_now_ns);
    r = inspector_read(in);
    EXPECT_EQ(r.double_step, 3000u);
    ASSERT_TRUE(r.apart_known);
    EXPECT_LT(r.apart, 1e-12);
    // c outside the plot area: both orbits are out at step 0.
    feed_program_orbit(in, CMPLX{3, 0}, 10);
    r = inspector_read(in);
    EXPECT_TRUE(r.escaped);
    EXPECT_TRUE(r.double_escaped);
    EXPECT_EQ(r.double_escape_step, 0u);
}

TEST_F(DoubleOrbitTest, ShowsTheDoubleOrbitsTrailFadedOnceItHasParted) {
    // c = -1.3671875 + 0.017578125i at step 738: the two orbits a unit apart
    const CMPLX c{-1.3671875, 0.017578125};
    const IMAGE im = vga_image();
    const PlotMapping plot = plotmappingof(&im);
    const PlaneMap<extended> map = planemapof<extended>(&im);
    CMPLX z = c;
    inspector_feed(in, OrbitSample{1, 0, c.real, c.imag, z.real, z.imag, 0, 0, false, &plot});
    for (uint64_t n = 1; n <= 738; ++n) {
        z = orbitsquare<extended>(z, c);
        inspector_feed(in, OrbitSample{1, n, c.real, c.imag, z.real, z.imag, columnof(map, z.real),
                                       rowof(map, z.imag), false});
    }
    inspector_settle(in);
    ASSERT_GT(inspector_read(in).apart, 0.5);
    const std::vector<uint32_t> with = in.picture.pixels;
    // the same picture without the double orbit
    in.double_orbit.parted = false;
    in.changed = true;
    inspector_settle(in);
    int differ = 0, outside = 0;
    for (int y = 0; y < in.picture.height; ++y)
        for (int x = 0; x < in.picture.width; ++x) {
            const size_t at = static_cast<size_t>(y) * in.picture.width + x;
            if (with[at] == in.picture.pixels[at]) continue;
            const bool in_panel = x >= 8 && x < 8 + 512 && y >= 548 && y < 548 + 312;
            differ += in_panel;
            // the numbers' double line and the panel's caption say it too
            outside += !in_panel && y < 548 + 312;
        }
    EXPECT_GT(differ, 200);
    EXPECT_EQ(outside, 0);
}

TEST(DoubleOrbitWithoutPlot, IsNotFollowedWithoutTheProgramsMappingOrFromAStepMissed) {
    Inspector in;
    std::string error;
    ASSERT_TRUE(inspector_open(in, &error)) << error;
    inspector_feed(in, OrbitSample{1, 0, -1, 0, -1, 0, 0, 0, false});
    inspector_feed(in, OrbitSample{1, 1, -1, 0, 0, 0, 0, 0, false});
    EXPECT_FALSE(inspector_read(in).double_known);
    // the inspector came in late: no z_0 = c to start from
    const IMAGE im = vga_image();
    const PlotMapping plot = plotmappingof(&im);
    inspector_feed(in, OrbitSample{2, 7, -1, 0, -1, 0, 0, 0, false, &plot});
    EXPECT_FALSE(inspector_read(in).double_known);
}

} // namespace
