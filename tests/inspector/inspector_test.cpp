#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "inspector.h"
#include "test_clock.h"

namespace {

// The program's trail colours by age and the PC palette.
const int16_t trail_colours[16] = {0, 8, 1, 6, 4, 5, 9, 2, 3, 7, 12, 13, 11, 10, 14, 15};
const uint32_t pc_palette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Feeds steps steps of the orbit of c from a restart, computed as the
// program computes it; the orbit escapes once |z| passes escape_radius.
// Returns the orbit's points.
std::vector<OrbitPoint> feed_orbit(Inspector& in, uint64_t restart, double cr, double ci,
                                   uint64_t steps, double escape_radius = 1e9) {
    double zr = cr, zi = ci;
    inspector_feed(in, OrbitSample{restart, 0, cr, ci, zr, zi, 0, 0, false});
    std::vector<OrbitPoint> orbit = {{zr, zi}};
    bool out = false;
    for (uint64_t n = 1; n <= steps; ++n) {
        if (!out) {
            const long double r = zr, i = zi;
            const double imag = static_cast<double>(i * (r * 2.0L) + ci);
            zr = static_cast<double>(r * r - i * i + cr);
            zi = imag;
            out = std::hypot(zr, zi) > escape_radius;
        }
        inspector_feed(in, OrbitSample{restart, n, cr, ci, zr, zi, 0, 0, out});
        orbit.push_back({zr, zi});
    }
    return orbit;
}

// Newton's method on f_c^p(0) = 0 in long double, from c.
std::complex<long double> long_double_centre(std::complex<long double> c, uint64_t p) {
    for (int round = 0; round < 200; ++round) {
        std::complex<long double> z = 0, derivative = 0;
        for (uint64_t k = 0; k < p; ++k) {
            derivative = 2.0L * z * derivative + 1.0L;
            z = z * z + c;
        }
        c -= z / derivative;
    }
    return c;
}

class InspectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(inspector_open(in, &error)) << error;
        inspector_set_colours(in, trail_colours, pc_palette, 16);
    }
    uint32_t pixel(int x, int y) const {
        return in.picture.pixels[static_cast<size_t>(y) * in.picture.width + x];
    }
    // Where the Julia panel shows plane point (re, im).
    static int julia_column(double re) { return 8 + static_cast<int>((re + 2) / 4 * julia_size); }
    static int julia_row(double im) { return 8 + static_cast<int>((2 - im) / 4 * julia_size); }
    Inspector in;
};

TEST_F(InspectorTest, TrailColoursAreThePaletteEntriesByAge) {
    for (int age = 0; age < 16; ++age) EXPECT_EQ(in.trail_rgb[age], pc_palette[trail_colours[age]]);
    // Four colours take the numbers modulo 4, as the screen does.
    const uint32_t cga[16] = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};
    inspector_set_colours(in, trail_colours, cga, 4);
    for (int age = 0; age < 16; ++age) EXPECT_EQ(in.trail_rgb[age], cga[trail_colours[age] % 4]);
}

TEST_F(InspectorTest, DrawsTheOrbitOverTheJuliaSetNewestOnTopAndMarked) {
    // c = -1: the orbit goes -1, 0, -1, 0, ...; after 40 steps z = -1.
    feed_orbit(in, 1, -1, 0, 40);
    inspector_settle(in);
    ASSERT_EQ(in.picture.width, inspector_width);
    ASSERT_EQ(in.picture.height, inspector_height);
    EXPECT_EQ(in.julia.block, 1);
    const int row = julia_row(0);
    // the segment between the two points, in the newest segment's white
    EXPECT_EQ(pixel(julia_column(-0.5), row), 0xFFFFFFu);
    // the ring around the newest point, and its centre left as it was
    EXPECT_EQ(pixel(julia_column(-1) + 3, row - 1), 0xFFFFFFu);
    EXPECT_EQ(pixel(julia_column(-1) - 3, row - 1), 0xFFFFFFu);
    // away from the orbit, the Julia set's own pixels
    const JuliaImage& julia = in.julia.image;
    EXPECT_EQ(pixel(8, 8), julia.rgb[0]);
    EXPECT_EQ(pixel(8 + 300, 8 + 100), julia.rgb[100 * julia_size + 300]);
    EXPECT_EQ(julia.c_re, -1);
    // the interior of the basilica around 0, above the orbit's line
    EXPECT_EQ(pixel(julia_column(0), julia_row(0.2)), julia_interior);
}

TEST_F(InspectorTest, DrawsOrbitsOfOnePointAndOfPointsFarOff) {
    // c = 0: every point is 0, and the magnified panel still needs a scale.
    feed_orbit(in, 1, 0, 0, 30);
    inspector_settle(in);
    EXPECT_EQ(pixel(julia_column(0) + 3, julia_row(0) - 1), 0xFFFFFFu);
    // Points no screen can hold, and ones that are not numbers at all.
    const double far[][2] = {{1e300, -1e300}, {INFINITY, 0}, {NAN, 1}, {0.5, 1e-300}, {-3, 2}};
    uint64_t n = 0;
    for (const auto& z : far)
        inspector_feed(in, OrbitSample{2, n++, 0.1, 0.1, z[0], z[1], 0, 0, false});
    inspector_settle(in);
    EXPECT_EQ(in.kept, 5u);
}

TEST_F(InspectorTest, FollowsRestartsEscapesAndCycles) {
    feed_orbit(in, 1, -1, 0, 100);
    Cycle cycle{};
    ASSERT_TRUE(cycle_found(in.cycle, &cycle));
    EXPECT_EQ(cycle.period, 2u);
    EXPECT_EQ(in.kept, 101u);
    EXPECT_FALSE(in.escaped);

    // A new c: the history, the cycle and the Julia set start again.
    feed_orbit(in, 2, 0.6, 0.1, 30, 2.5);
    EXPECT_EQ(in.julia.image.c_re, 0.6);
    EXPECT_EQ(in.julia.block, 0);
    EXPECT_FALSE(cycle_found(in.cycle, &cycle));
    ASSERT_TRUE(in.escaped);
    // After the escape the program's z stays where it went out: kept once.
    EXPECT_EQ(in.kept, in.escape_step + 1);
    EXPECT_EQ(in.step, 30u);
    EXPECT_EQ(in.newest_n, in.escape_step);
    EXPECT_GT(std::hypot(inspector_point(in, 0).re, inspector_point(in, 0).im), 2.5);

    // More than the history holds: the newest are kept, in order.
    const std::vector<OrbitPoint> orbit = feed_orbit(in, 3, -0.3, 0.6, 2000);
    EXPECT_EQ(in.kept, 2001u);
    EXPECT_EQ(in.newest_n, 2000u);
    for (int k : {0, 1, 17, inspector_history - 1}) {
        EXPECT_EQ(inspector_point(in, k).re, orbit[static_cast<size_t>(2000 - k)].re) << k;
        EXPECT_EQ(inspector_point(in, k).im, orbit[static_cast<size_t>(2000 - k)].im) << k;
    }

    // A step that did not come (the inspector opened late): the history starts there.
    inspector_feed(in, OrbitSample{3, 2005, -0.3, 0.6, 0.25, 0.5, 0, 0, false});
    EXPECT_EQ(in.kept, 1u);
    EXPECT_EQ(in.newest_n, 2005u);
    EXPECT_FALSE(cycle_found(in.cycle, &cycle));
}

TEST_F(InspectorTest, NamesCyclesAsTheTheoryDoesAndGivesTheCentreOfAnAttractingOnesComponent) {
    enum Expect { exact, estimated, escapes };
    const double third = 2 * M_PI / 3;
    const struct {
        const char* name;
        double re, im;
        uint64_t steps;
        Expect expect;
        uint64_t period;
        CycleKind kind;
        std::complex<double> multiplier; // to 1e-6; at a centre, its modulus under 1e-4
        // the line written, '@' where it holds the rounding noise of a centre's multiplier
        const char* text;
        const char* modulus_text;
    } cases[] = {
        // the roots of the bulbs: the orbit creeps towards a parabolic cycle,
        // turning about it in q arms, a cycle of period q p with multiplier 1
        {"root of period 1", 0.25, 0, 200000, estimated, 1, CycleKind::parabolic, 1,
         "cycle: period 1 (estimated), multiplier ≈ 1, parabolic, 0/1",
         "  |multiplier| ≈ 1, at 0 turns"},
        {"root of the bulb of period 2", -0.75, 0, 200000, estimated, 1, CycleKind::parabolic, -1,
         "cycle: period 1 (estimated), multiplier ≈ -1, parabolic, 1/2",
         "  |multiplier| ≈ 1, at 0.5 turns"},
        {"root of the bulb of period 4", -1.25, 0, 200000, estimated, 2, CycleKind::parabolic, -1,
         "cycle: period 2 (estimated), multiplier ≈ -1, parabolic, 1/2",
         "  |multiplier| ≈ 1, at 0.5 turns"},
        {"root of the bulb of period 8", -1.368098939, 0, 200000, estimated, 4,
         CycleKind::parabolic, -1, "cycle: period 4 (estimated), multiplier ≈ -1, parabolic, 1/2",
         "  |multiplier| ≈ 1, at 0.5 turns"},
        {"root of the bulb of period 3", -0.125, 0.649519053, 200000, estimated, 1,
         CycleKind::parabolic, std::polar(1.0, third),
         "cycle: period 1 (estimated), multiplier ≈ -0.5 + 0.86603i, parabolic, 1/3",
         "  |multiplier| ≈ 1, at 0.333333 turns"},
        {"root of period 3 on the real axis", -1.75, 0, 200000, estimated, 3, CycleKind::parabolic,
         1, "cycle: period 3 (estimated), multiplier ≈ 1, parabolic, 0/1",
         "  |multiplier| ≈ 1, at 0 turns"},
        // their centres: superattracting, exact within a few dozen steps
        {"centre of period 1", 0, 0, 1000, exact, 1, CycleKind::attracting, 0,
         "cycle: period 1, multiplier 0, attracting", "  |multiplier| 0, at 0 turns"},
        {"centre of period 2", -1, 0, 1000, exact, 2, CycleKind::attracting, 0,
         "cycle: period 2, multiplier @, attracting", nullptr},
        {"centre of period 4", -1.3107026413368328, 0, 1000, exact, 4, CycleKind::attracting, 0,
         "cycle: period 4, multiplier @, attracting", nullptr},
        {"centre of period 3", -1.7548776662466927, 0, 1000, exact, 3, CycleKind::attracting, 0,
         "cycle: period 3, multiplier @, attracting", nullptr},
        {"the rabbit", -0.12256116687665361, 0.74486176661974424, 1000, exact, 3,
         CycleKind::attracting, 0, "cycle: period 3, multiplier @, attracting", nullptr},
        // strictly preperiodic: from its second step on the orbit is the
        // repelling 2-cycle -1 + i, -i, exactly, with multiplier 4 (1 + c)
        {"Misiurewicz point i",
         0,
         1,
         1000,
         exact,
         2,
         CycleKind::repelling,
         {4, 4},
         "cycle: period 2, multiplier 4 + 4i, repelling",
         "  |multiplier| 5.65685, at 0.125 turns"},
        {"off the set", 0.5, 0, 1000, escapes, 0, CycleKind::attracting, 0,
         "cycle: none, the orbit escaped", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        feed_orbit(in, 1, c.re, c.im, c.steps, 2.5);
        const InspectorReading r = inspector_read(in);
        EXPECT_EQ(r.escaped, c.expect == escapes);
        char text[160];
        inspector_cycle_text(r, text, sizeof text);
        const std::string line = text, wanted = c.text;
        const size_t noise = wanted.find('@');
        if (noise == std::string::npos) {
            EXPECT_EQ(line, wanted);
        } else {
            EXPECT_EQ(line.substr(0, noise), wanted.substr(0, noise));
            EXPECT_EQ(line.substr(line.size() - (wanted.size() - noise - 1)),
                      wanted.substr(noise + 1));
        }
        EXPECT_EQ(inspector_multiplier_text(r, text, sizeof text), c.expect != escapes);
        if (c.modulus_text) {
            EXPECT_STREQ(text, c.modulus_text);
        }
        if (c.expect == escapes) {
            EXPECT_FALSE(r.cycle_known);
            EXPECT_FALSE(r.centre_known);
            continue;
        }
        ASSERT_TRUE(r.cycle_known);
        EXPECT_EQ(r.cycle.period, c.period);
        EXPECT_EQ(r.cycle.estimated, c.expect == estimated);
        EXPECT_EQ(r.cycle.kind, c.kind) << r.cycle.multiplier;
        const std::complex<double> multiplier(r.cycle.multiplier_re, r.cycle.multiplier_im);
        if (c.multiplier == 0.0) {
            EXPECT_LT(r.cycle.multiplier, 1e-4);
        } else {
            EXPECT_LT(std::abs(multiplier - c.multiplier), 1e-6) << multiplier;
        }
        // a centre's component is its own, found exactly
        EXPECT_EQ(r.centre_known, c.kind == CycleKind::attracting);
        if (r.centre_known) {
            EXPECT_NEAR(r.centre_re, c.re, 1e-15);
            EXPECT_NEAR(r.centre_im, c.im, 1e-15);
        }
    }
}

TEST_F(InspectorTest, FindsTheCentreOfTheComponentAnAttractingCycleLiesIn) {
    // c inside a component, against the centre Newton's method finds in long
    // double from the centre's own neighbourhood
    const struct {
        double re, im;
        uint64_t period;
        std::complex<long double> near_centre;
    } cases[] = {
        {-0.3, 0.2, 1, {0, 0}},
        {-1.1, 0.1, 2, {-1, 0}},
        {-0.1, 0.8, 3, {-0.1226L, 0.7449L}},
        {-1.3, 0.01, 4, {-1.3107L, 0}},
        {-1.76, 0, 3, {-1.7549L, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.re << " + " << c.im << "i");
        feed_orbit(in, 1, c.re, c.im, 5000, 2.5);
        const InspectorReading r = inspector_read(in);
        ASSERT_TRUE(r.cycle_known);
        ASSERT_EQ(r.cycle.period, c.period);
        ASSERT_TRUE(r.centre_known);
        const std::complex<long double> centre = long_double_centre(c.near_centre, c.period);
        EXPECT_NEAR(r.centre_re, static_cast<double>(centre.real()), 1e-14);
        EXPECT_NEAR(r.centre_im, static_cast<double>(centre.imag()), 1e-14);
    }
}

TEST_F(InspectorTest, TheParameterPlaneStartsOnTheScreensFrameZoomsAboutCAndFollowsIt) {
    const PlotMapping vga{155, 319, 233, 155, 0, 0, 639, 467};
    auto restart = [&](uint64_t number, double cr, double ci) {
        inspector_feed(in, OrbitSample{number, 0, cr, ci, cr, ci, 0, 0, false, &vga});
    };
    // the panel's pixel of plane point (re, im)
    auto at = [&](double re, double im) {
        const JuliaImage& plane = in.plane.image;
        return std::pair<int, int>{536 + static_cast<int>((re - plane.left) / plane.step),
                                   8 + static_cast<int>((plane.top - im) / plane.step)};
    };
    restart(1, -0.5, 0.25);
    InspectorReading r = inspector_read(in);
    EXPECT_NEAR(r.plane_re, 0.5 / 155, 1e-15);
    EXPECT_NEAR(r.plane_im, -0.5 / 155, 1e-15);
    EXPECT_DOUBLE_EQ(r.plane_width, 639.0 / 155);
    inspector_settle(in);
    EXPECT_TRUE(julia_whole(in.plane));
    auto [x, y] = at(-0.5, 0.25);
    EXPECT_EQ(pixel(x + 3, y - 1), 0xFFFFFFu);
    EXPECT_EQ(pixel(x - 3, y - 1), 0xFFFFFFu);
    // far from the mark, the plane's own pixels: the interior of the cardioid at -0.1
    const auto [ix, iy] = at(-0.1, -0.3);
    EXPECT_EQ(pixel(ix, iy), julia_interior);
    EXPECT_EQ(pixel(ix, iy),
              in.plane.image.rgb[static_cast<size_t>(iy - 8) * julia_size + (ix - 536)]);

    // A new c in the panel leaves the view as it was.
    restart(2, 0.3, 0.2);
    EXPECT_EQ(inspector_read(in).plane_re, r.plane_re);
    EXPECT_EQ(inspector_read(in).plane_im, r.plane_im);
    EXPECT_EQ(in.plane.block, 1); // not rendered again
    // Zooming keeps c where it is in the panel.
    const auto before = at(0.3, 0.2);
    inspector_zoom(in, 4);
    r = inspector_read(in);
    EXPECT_DOUBLE_EQ(r.plane_width, 639.0 / 155 / 4);
    EXPECT_NEAR(at(0.3, 0.2).first, before.first, 1);
    EXPECT_NEAR(at(0.3, 0.2).second, before.second, 1);
    EXPECT_EQ(in.plane.block, 0); // rendered again from its first pass
    // A c beyond the panel's edge recentres it there, at the same width.
    restart(3, -1.5, -0.5);
    r = inspector_read(in);
    EXPECT_EQ(r.plane_re, -1.5);
    EXPECT_EQ(r.plane_im, -0.5);
    EXPECT_DOUBLE_EQ(r.plane_width, 639.0 / 155 / 4);
    // Zooming out and in again gives the same view exactly.
    const JuliaImage& plane = in.plane.image;
    const double left = plane.left, top = plane.top, step = plane.step;
    inspector_zoom(in, -3);
    EXPECT_NE(plane.step, step);
    inspector_zoom(in, 3);
    EXPECT_EQ(plane.left, left);
    EXPECT_EQ(plane.top, top);
    EXPECT_EQ(plane.step, step);
    // Zooms end before the whole set is too small to see and where the
    // doubles about c no longer tell pixels apart.
    inspector_zoom(in, -100);
    EXPECT_LE(inspector_read(in).plane_width, 16);
    EXPECT_GT(inspector_read(in).plane_width, 16 / std::sqrt(2));
    inspector_zoom(in, 1000);
    EXPECT_GE(inspector_read(in).plane_width, 1.5e-13);
    EXPECT_LT(inspector_read(in).plane_width, 1.5e-13 * std::sqrt(2));
}

TEST_F(InspectorTest, ThePlaneMarksTheCentreOfCsComponent) {
    // c in the bulb of period 2, its centre -1 some 20 pixels left; off the
    // set, no centre and no mark
    const PlotMapping vga{155, 319, 233, 155, 0, 0, 639, 467};
    const uint32_t centre_colour = 0xffd24a;
    for (const double im : {0.1, 0.9}) {
        SCOPED_TRACE(im);
        inspector_feed(in, OrbitSample{1, 0, -0.9, im, -0.9, im, 0, 0, false, &vga});
        feed_orbit(in, 1, -0.9, im, 2000, 2.5);
        inspector_settle(in);
        const JuliaImage& plane = in.plane.image;
        const int x = in.layout.plane.x + static_cast<int>((-1 - plane.left) / plane.step),
                  y = in.layout.plane.y + static_cast<int>(plane.top / plane.step);
        int marked = 0;
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx) marked += pixel(x + dx, y + dy) == centre_colour;
        EXPECT_EQ(inspector_read(in).centre_known, im < 0.5);
        EXPECT_EQ(marked, im < 0.5 ? 44 : 0);
    }
}

TEST_F(InspectorTest, ThePlaneWritesThePeriodOfCsComponentBesideIt) {
    const PlotMapping vga{155, 319, 233, 155, 0, 0, 639, 467};
    struct Case {
        double re, im;
        uint64_t steps;
        // attracting, c in a hyperbolic component, or parabolic, c at a root
        bool labelled;
    };
    for (const Case& c :
         {Case{-0.12256116687665361, 0.74486176661974424, 300, true}, Case{-1, 0, 300, true},
          Case{0.25, 0, 20000, true}, Case{0, 1, 300, false}}) {
        inspector_feed(in, OrbitSample{1, 0, c.re, c.im, c.re, c.im, 0, 0, false, &vga});
        feed_orbit(in, 1, c.re, c.im, c.steps);
        inspector_settle(in);
        const JuliaImage& plane = in.plane.image;
        const int x = static_cast<int>((c.re - plane.left) / plane.step),
                  y = static_cast<int>((plane.top - c.im) / plane.step);
        // the label's box right of the mark darkens what lies under it
        int darker = 0;
        for (int dx = 12; dx < 60; ++dx) {
            const uint32_t own = plane.rgb[static_cast<size_t>(y) * julia_size + x + dx];
            darker += pixel(536 + x + dx, 8 + y) != own;
        }
        EXPECT_EQ(darker > 20, c.labelled) << c.re << " " << c.im << ": " << darker;
    }
}

TEST_F(InspectorTest, SaysWhereThePlanesPixelsAreFinerThanTheStep) {
    const PlotMapping vga{155, 319, 233, 155, 0, 0, 639, 467};
    // the note's dark box at the panel's top left, against the plane's own pixels
    auto noted = [&] {
        inspector_settle(in);
        int darker = 0;
        for (int y = 10; y < 20; ++y)
            for (int x = 10; x < 200; ++x)
                darker += pixel(536 + x, 8 + y) !=
                          in.plane.image.rgb[static_cast<size_t>(y) * julia_size + x];
        return darker > 500;
    };
    const struct {
        double c_step;
        int zoom;
        bool noted;
    } cases[] = {
        // 639 / 155 wide over 512 pixels: 0.008 a pixel at zoom 0, 0.0014 at 5
        {1.0 / 512, 0, false},  {1.0 / 512, 4, false},   {1.0 / 512, 5, true},
        {1.0 / 4096, 11, true}, {1.0 / 4096, 10, false},
    };
    uint64_t restart = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.c_step << " at zoom " << c.zoom);
        PlotMapping gridded = vga;
        gridded.c_step = c.c_step;
        inspector_feed(in,
                       OrbitSample{restart++, 0, -0.5, 0.25, -0.5, 0.25, 0, 0, false, &gridded});
        inspector_set_zoom(in, c.zoom);
        EXPECT_EQ(noted(), c.noted);
        double re, im;
        ASSERT_TRUE(inspector_plane_point(in, 536 + 256, 8 + 256, &re, &im));
        if (c.c_step > 0) {
            EXPECT_EQ(std::remainder(re, c.c_step), 0);
            EXPECT_EQ(std::remainder(im, c.c_step), 0);
        }
        EXPECT_NEAR(re, in.plane.image.left + 256.5 * in.plane.image.step,
                    std::max(c.c_step, in.plane.image.step));
    }
}

TEST_F(InspectorTest, RedrawsOnlyWhenSomethingChanged) {
    feed_orbit(in, 1, -1, 0, 3);
    int frames = 0;
    while (inspector_update(in, steady_now_ns)) ++frames;
    // the four passes of the Julia set, as many a frame as fit in its time
    EXPECT_GE(frames, 1);
    EXPECT_TRUE(julia_whole(in.julia));
    EXPECT_FALSE(inspector_update(in, steady_now_ns));
    feed_orbit(in, 1, -1, 0, 4); // the same c: the Julia set stays
    EXPECT_TRUE(inspector_update(in, steady_now_ns));
    EXPECT_FALSE(inspector_update(in, steady_now_ns));
}

TEST_F(InspectorTest, TextIsMonospacedAndStaysInItsLine) {
    const TextFont& font = in.font;
    EXPECT_GT(font.line_height, 10);
    EXPECT_EQ(text_width(font, "-0.12345678901234567"), 20 * text_width(font, "0"));
    RgbImage image;
    rgb_resize(image, 200, 40);
    text_draw(image, font, 10, 12, "|z_n| gy", 0xFFFFFF);
    int lit = 0, outside = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            if (!image.pixels[static_cast<size_t>(y) * image.width + x]) continue;
            ++lit;
            outside += x < 10 || x >= 10 + text_width(font, "|z_n| gy") || y < 12 ||
                       y >= 12 + font.line_height;
        }
    EXPECT_GT(lit, 30);
    EXPECT_EQ(outside, 0);
}

TEST_F(InspectorTest, TextReadsUtf8AndSkipsWhatTheFontDoesNotHold) {
    const TextFont& font = in.font;
    const int cell = text_width(font, "0");
    struct Case {
        const char* text;
        int cells;
    };
    const Case cases[] = {
        {"\u2248", 1},
        {"|m| \u2248 0.9", 9},
        {"a\u00e9b", 2},  // é: not in the font
        {"a\xE2\x89", 1}, // cut short at the end
        {"\xE2\x89"
         "a",
         1},                  // cut short before a character
        {"\xE0\x80\xA0x", 1}, // an overlong space
        {"\xFF\x80"
         "x",
         1}, // no UTF-8 at all
    };
    for (const Case& c : cases) EXPECT_EQ(text_width(font, c.text), c.cells * cell) << c.text;
    // ≈ has a glyph of its own, not a tilde's or an equals sign's
    auto drawn = [&](const char* text) {
        RgbImage image;
        rgb_resize(image, 20, 20);
        text_draw(image, font, 2, 2, text, 0xFFFFFF);
        return image.pixels;
    };
    const auto approx = drawn("\u2248");
    EXPECT_NE(approx, drawn(" "));
    EXPECT_NE(approx, drawn("~"));
    EXPECT_NE(approx, drawn("="));
}

TEST(InspectorOpen, AMissingFontIsAnErrorNamingIt) {
    Inspector in;
    std::string error;
    EXPECT_FALSE(inspector_open(in, &error, "/nonexistent/font.ttf"));
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos) << error;
}

TEST(RgbLine, ClipsToItsRectangleAndReachesBothEnds) {
    RgbImage image;
    rgb_resize(image, 20, 10);
    const RgbClip clip{2, 1, 15, 7};
    rgb_line(image, clip, -100, 4, 100, 4.5, 0xFF); // far beyond both sides
    rgb_line(image, clip, 5, 2, 5, 2, 0xFF00);      // a single point
    int lit = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            if (image.pixels[static_cast<size_t>(y) * 20 + x]) {
                ++lit;
                EXPECT_TRUE(x >= 2 && x < 17 && y >= 1 && y < 8) << x << "," << y;
            }
    EXPECT_EQ(image.pixels[4 * 20 + 2], 0xFFu);
    EXPECT_EQ(image.pixels[4 * 20 + 16], 0xFFu);
    EXPECT_EQ(image.pixels[2 * 20 + 5], 0xFF00u);
    EXPECT_EQ(lit, 16);
}

} // namespace

// A panel's pixels in the picture, away from the rectangle skip.
int differing(const Inspector& in, const RgbClip& panel, const JuliaImage& image,
              const RgbClip& skip) {
    int differ = 0;
    for (int y = 0; y < panel.height; ++y)
        for (int x = 0; x < panel.width; ++x) {
            const int px = panel.x + x, py = panel.y + y;
            if (px >= skip.x && px < skip.x + skip.width && py >= skip.y &&
                py < skip.y + skip.height)
                continue;
            differ += in.picture.pixels[static_cast<size_t>(py) * in.picture.width + px] !=
                      image.rgb[static_cast<size_t>(y) * image.size + x];
        }
    return differ;
}

TEST_F(InspectorTest, ResizedItLaysThePictureOutAgainAndBackExactly) {
    feed_orbit(in, 1, -0.12, 0.75, 30);
    inspector_settle(in);
    const std::vector<uint32_t> before = in.picture.pixels;
    for (const auto& [w, h] : {std::pair{600, 1400}, std::pair{480, 800}, std::pair{1600, 1000}}) {
        inspector_resize(in, w, h);
        inspector_settle(in);
        const std::string at = std::to_string(w) + "x" + std::to_string(h);
        ASSERT_EQ(in.picture.width, w) << at;
        ASSERT_EQ(in.picture.height, h) << at;
        EXPECT_EQ(in.julia.image.size, in.layout.julia.width) << at;
        EXPECT_EQ(in.plane.image.size, in.layout.plane.width) << at;
        EXPECT_EQ(differing(in, in.layout.julia, in.julia.image, in.trail_box), 0) << at;
        // the plane's mark of c and its scale bar lie on it; the rest is the plane's render
        EXPECT_LT(differing(in, in.layout.plane, in.plane.image, RgbClip{0, 0, 0, 0}),
                  in.layout.plane.width * in.layout.plane.width / 20)
            << at;
        EXPECT_TRUE(inspector_on_plane(in, in.layout.plane.x, in.layout.plane.y)) << at;
        EXPECT_FALSE(inspector_on_plane(in, in.layout.julia.x + 1, in.layout.julia.y + 1)) << at;
    }
    inspector_resize(in, inspector_width, inspector_height);
    inspector_settle(in);
    EXPECT_EQ(in.picture.pixels, before);
}

// The step's numbers, drawn while the orbit moves slowly, stay inside the
// magnified panel however narrow it is: left of it is the background alone.
TEST_F(InspectorTest, TheStepsNumbersStayInsideANarrowMagnifiedPanel) {
    for (const auto& [w, h] : {std::pair{480, 900}, std::pair{726, 768}, std::pair{1120, 900}}) {
        inspector_resize(in, w, h);
        feed_orbit(in, 1, -0.1875, 0.09375, 200);
        ASSERT_TRUE(in.slow);
        inspector_settle(in);
        const RgbClip& panel = in.layout.magnified;
        int outside = 0;
        for (int y = panel.y; y < panel.y + panel.height; ++y)
            for (int x = 0; x < panel.x; ++x) outside += pixel(x, y) != pixel(0, panel.y);
        EXPECT_EQ(outside, 0) << w << "x" << h;
    }
}
