/*
 * Tests the pixel, line, bar and ellipse functions directly on framebuffers, without opening a
 * graphics mode. Small shapes are compared with drawn pictures. Larger sets are checked by their
 * geometry, such as connected pixels no more than half a pixel from the true curve, or against a
 * reference: the same shape cropped from a bigger buffer, or a slow but simple drawing loop. The
 * helpers turn a buffer into a set of lit pixels and then into positions relative to a centre. The
 * random generators have fixed seeds, so a failing case can be repeated.
 */
#include "raster.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "picture.h"

namespace {

constexpr double pi = 3.14159265358979323846;

using Pixels = std::set<std::pair<int, int>>;

// Counts pixels of any colour but 0, so shapes meant for it must be drawn in a nonzero colour on a
// blank buffer.
Pixels lit(const Framebuffer& fb) {
    Pixels out;
    for (int y = 0; y < fb.height; y++)
        for (int x = 0; x < fb.width; x++)
            if (fb.pixels[static_cast<size_t>(y) * fb.width + x]) out.insert({x, y});
    return out;
}

bool connected8(const Pixels& pixels) {
    // An empty set counts as connected, so a caller that needs pixels must check for them
    // separately.
    if (pixels.empty()) return true;
    Pixels seen = {*pixels.begin()};
    std::vector<std::pair<int, int>> todo = {*pixels.begin()};
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++) {
                std::pair<int, int> n = {x + dx, y + dy};
                // insert reports true just the first time, so a pixel is queued once and the loop
                // ends. The centre itself, with dx and dy both 0, has been seen already.
                if (pixels.count(n) && seen.insert(n).second) todo.push_back(n);
            }
    }
    return seen.size() == pixels.size();
}

// ---- pixels ----

TEST(RasterPixel, DrawsOnTheScreenOnly) {
    Framebuffer fb = blank_screen(5, 4);
    // clang-format off
    const int off[][2] = {{-1, 0}, {0, -1}, {5, 0}, {0, 4}, {5, 4}, {-32768, -32768},
                          {32767, 32767}, {-32768, 2}, {2, 32767}};
    // Colour 9 is not in the art below, so a stray pixel shows. Unchecked, (5, 0) would land at
    // index 5, the start of row 1.
    for (auto& p : off) raster_pixel(fb, p[0], p[1], 9);
    raster_pixel(fb, 0, 0, 1);
    raster_pixel(fb, 4, 0, 2);
    raster_pixel(fb, 0, 3, 3);
    raster_pixel(fb, 4, 3, 4);
    raster_pixel(fb, 1, 2, 15);
    EXPECT_TRUE(same_pixels({"1...2",
                             ".....",
                             ".F...",
                             "3...4"},
                            fb));
}

// ---- lines ----

struct LineCase {
    int x1, y1, x2, y2;
    std::vector<std::string> art;
};

TEST(RasterLine, DrawsTheNearestPixelsWithBothEnds) {
    // The second case is steep, so it takes one pixel per row: x is 2 + 2y/5, which gives 2.4 in
    // row 1 and stays at column 2, then 2.8 in row 2 and moves to column 3.
    const LineCase cases[] = {
        {0, 0, 8, 3, {"11.......",
                      "..11.....",
                      "....111..", // 1.5 at column 4 goes to the row of the far end
                      ".......11",
                      ".........",
                      "........."}},
        {2, 0, 4, 5, {"..1......",
                      "..1......",
                      "...1.....",
                      "...1.....",
                      "....1....",
                      "....1...."}},
        {7, 0, 5, 5, {".......1.",
                      ".......1.",
                      "......1..",
                      "......1..",
                      ".....1...",
                      ".....1..."}},
        {0, 5, 5, 0, {".....1...",
                      "....1....",
                      "...1.....",
                      "..1......",
                      ".1.......",
                      "1........"}},
        {1, 4, 7, 4, {".........",
                      ".........",
                      ".........",
                      ".........",
                      ".1111111.",
                      "........."}},
        {8, 1, 8, 3, {".........",
                      "........1",
                      "........1",
                      "........1",
                      ".........",
                      "........."}},
        {3, 2, 3, 2, {".........",
                      ".........",
                      "...1.....",
                      ".........",
                      ".........",
                      "........."}},
    };
    // clang-format on
    for (const LineCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "line " << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        // Both directions must give the same art, so a tie may not depend on which end comes
        // first.
        for (bool reversed : {false, true}) {
            Framebuffer fb = blank_screen(9, 6);
            if (reversed) raster_line(fb, c.x2, c.y2, c.x1, c.y1, 1);
            else raster_line(fb, c.x1, c.y1, c.x2, c.y2, 1);
            EXPECT_TRUE(same_pixels(c.art, fb)) << (reversed ? "drawn from the far end" : "");
        }
    }
}

// Every octant: one pixel per step of the major axis, each within half a pixel
// of the true line, both ends, and the same pixels from either end.
TEST(RasterLine, AllOctantsFollowTheTrueLine) {
    const int size = 41, c = 20;
    std::vector<std::pair<int, int>> ends;
    // Together these ends cover the whole border of the square, so the lines from the centre run
    // in all directions. The corners come up twice, which does no harm.
    for (int i = -20; i <= 20; i++) {
        ends.push_back({c + i, 0});
        ends.push_back({c + i, size - 1});
        ends.push_back({0, c + i});
        ends.push_back({size - 1, c + i});
    }
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coord(0, size - 1);
    std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> lines;
    for (auto e : ends) lines.push_back({{c, c}, e});
    for (int i = 0; i < 300; i++)
        lines.push_back({{coord(random), coord(random)}, {coord(random), coord(random)}});

    for (auto& [a, b] : lines) {
        auto [x1, y1] = a;
        auto [x2, y2] = b;
        SCOPED_TRACE(testing::Message() << x1 << "," << y1 << " to " << x2 << "," << y2);
        Framebuffer forward = blank_screen(size, size), backward = blank_screen(size, size);
        raster_line(forward, x1, y1, x2, y2, 1);
        raster_line(backward, x2, y2, x1, y1, 1);
        ASSERT_TRUE(same_pixels(forward, backward));

        Pixels pixels = lit(forward);
        int dx = x2 - x1, dy = y2 - y1;
        bool xmajor = std::abs(dx) >= std::abs(dy);
        int steps = std::max(std::abs(dx), std::abs(dy));
        // The longer axis takes one pixel per step plus the starting one: from (20, 20) to (40, 3)
        // that is 20 steps and 21 pixels.
        ASSERT_EQ(pixels.size(), static_cast<size_t>(steps + 1));
        EXPECT_TRUE(pixels.count({x1, y1}) && pixels.count({x2, y2}));
        for (auto [x, y] : pixels) {
            // With both ends equal, dx and dy are 0 and the division below would have no meaning.
            if (steps == 0) continue;
            // t is the fraction of the way along the longer axis, and ideal is the exact position
            // on the other one. On the line from (0, 0) to (8, 3), pixel (4, 2) has t = 0.5 and
            // ideal 1.5, so it sits right at the limit of 0.5.
            double t = xmajor ? double(x - x1) / dx : double(y - y1) / dy;
            double ideal = xmajor ? y1 + t * dy : x1 + t * dx;
            EXPECT_LE(std::fabs((xmajor ? y : x) - ideal), 0.5) << "pixel " << x << "," << y;
        }
    }
}

// The pixels a line leaves on the screen are those it leaves on a screen so
// large that nothing is clipped.
Framebuffer unclipped_view(int width, int height, int x1, int y1, int x2, int y2) {
    const int margin = 40;
    Framebuffer big = blank_screen(width + 2 * margin, height + 2 * margin);
    // Adding the same whole number to both ends moves the line without changing its steps, so the
    // crop can be compared pixel by pixel.
    raster_line(big, x1 + margin, y1 + margin, x2 + margin, y2 + margin, 1);
    return crop(big, margin, margin, width, height);
}

// Cutting a line at the screen edge and rounding the new end would change its slope a little and
// shift later pixels. The comparison catches that, where a check of the ends would not.
TEST(RasterLine, ClippingKeepsTheUnclippedPixels) {
    const int w = 23, h = 17;
    // clang-format off
    std::vector<std::array<int, 4>> lines = {
        {-1, 0, w, h - 1},      {0, -1, w - 1, h},   {-1, -1, w, h},     {w, -1, -1, h},
        {-1, 5, w, 5},          {0, 5, w - 1, 5},    {w - 1, -1, w - 1, h}, {w, 0, w, h - 1},
        {-1, 0, -1, h - 1},     {0, h, w - 1, h},    {-10, -30, 30, 40}, {-35, 8, 60, 9},
        {5, -39, 6, 39},        {-39, 39, 39, -39},  {w - 1, h - 1, w + 30, h + 30},
    };
    // clang-format on
    std::mt19937 random(11);
    // -39 plus the margin of 40 is 1, so no end falls off the top or left of the bigger buffer.
    std::uniform_int_distribution<int> coord(-39, 60);
    for (int i = 0; i < 2000; i++)
        lines.push_back({coord(random), coord(random), coord(random), coord(random)});
    for (auto& l : lines) {
        SCOPED_TRACE(testing::Message() << l[0] << "," << l[1] << " to " << l[2] << "," << l[3]);
        Framebuffer fb = blank_screen(w, h);
        raster_line(fb, l[0], l[1], l[2], l[3], 1);
        ASSERT_TRUE(same_pixels(unclipped_view(w, h, l[0], l[1], l[2], l[3]), fb));
    }
}

// For lines too long to draw unclipped: step by step, each step rounded to the
// nearest minor coordinate (halves towards the end with the larger major one).
Framebuffer stepwise_line(int width, int height, int x1, int y1, int x2, int y2) {
    Framebuffer fb = blank_screen(width, height);
    bool xmajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
    // The major axis now runs upwards, which makes a line and its reverse the same and settles
    // where halves go.
    if (xmajor ? x2 < x1 : y2 < y1) std::swap(x1, x2), std::swap(y1, y2);
    // 64 bits are needed: with ends 65535 apart, the product 2 * i * minor reaches about 8.6
    // thousand million.
    int64_t major = xmajor ? x2 - x1 : y2 - y1;
    int64_t minor = xmajor ? y2 - y1 : x2 - x1;
    for (int64_t i = 0; i <= major; i++) {
        // Adding major before dividing by 2 * major rounds to the nearest. For (0, 0) to (8, 3) at
        // step 4 this is (24 + 8) / 16 = 2, the same row as in the art above. A single point has
        // major 0 and must skip the division.
        int64_t offset = major == 0 ? 0 : (2 * i * std::abs(minor) + major) / (2 * major);
        // The offset is worked out without its sign and the sign put back here, so halves move
        // towards the far end on falling lines as well.
        int64_t m = (xmajor ? y1 : x1) + (minor < 0 ? -offset : offset);
        int64_t x = xmajor ? x1 + i : m, y = xmajor ? m : y1 + i;
        // The loop walks the full length, up to 65536 steps, and drops what lies outside, so no
        // clipping arithmetic can go wrong in the reference.
        if (x >= 0 && x < width && y >= 0 && y < height)
            fb.pixels[static_cast<size_t>(y * width + x)] = 1;
    }
    return fb;
}

TEST(RasterLine, ExtremeSixteenBitEnds) {
    const int w = 19, h = 13;
    // clang-format off
    const std::array<int, 4> lines[] = {
        {-32768, -32768, 32767, 32767}, {32767, 32767, -32768, -32768},
        {-32768, 32767, 32767, -32768},
        {-32768, 6, 32767, 6},          {9, -32768, 9, 32767},          {-32768, 0, 32767, 12},
        {0, -32768, 18, 32767},         {-32768, -32768, -32768, 32767}, {32767, 0, 32767, 32767},
        {-32768, -100, 100, 50},        {5, 5, -32768, -32700},         {18, 12, 32767, 32767},
        {-32768, 32767, -32768, 32767}, {-32000, -32000, 32000, 32100},
    };
    // clang-format on
    for (auto& l : lines) {
        SCOPED_TRACE(testing::Message() << l[0] << "," << l[1] << " to " << l[2] << "," << l[3]);
        Framebuffer fb = blank_screen(w, h);
        raster_line(fb, l[0], l[1], l[2], l[3], 1);
        EXPECT_TRUE(same_pixels(stepwise_line(w, h, l[0], l[1], l[2], l[3]), fb));
    }
    Framebuffer fb = blank_screen(w, h);
    raster_line(fb, -32768, -32768, 32767, 32767, 1);
    // A direct count, so the test does not rest on the reference alone. Where x equals y, the line
    // crosses the 13 rows once each.
    EXPECT_EQ(lit(fb).size(), 13u); // the main diagonal through the screen
}

// ---- bars ----

struct BarCase {
    int left, top, right, bottom;
    std::vector<std::string> art;
};

TEST(RasterBar, FillsEdgesIncludedAndClips) {
    // clang-format off
    const BarCase cases[] = {
        {1, 1, 4, 3, {".......", ".2222..", ".2222..", ".2222..", "......."}},
        {4, 3, 1, 1, {".......", ".2222..", ".2222..", ".2222..", "......."}},
        {4, 1, 1, 3, {".......", ".2222..", ".2222..", ".2222..", "......."}},
        {3, 2, 3, 2, {".......", ".......", "...2...", ".......", "......."}},
        {-2, -2, 1, 0, {"22.....", ".......", ".......", ".......", "......."}},
        {5, 3, 9, 9, {".......", ".......", ".......", ".....22", ".....22"}},
        {-32768, -32768, 32767, 32767,
         {"2222222", "2222222", "2222222", "2222222", "2222222"}},
        {32767, 32767, -32768, 4, {".......", ".......", ".......", ".......", "2222222"}},
        {7, 0, 9, 4, {".......", ".......", ".......", ".......", "......."}},
        {0, 5, 6, 32767, {".......", ".......", ".......", ".......", "......."}},
        {-32768, -5, -1, 4, {".......", ".......", ".......", ".......", "......."}},
        {0, -32768, 6, -1, {".......", ".......", ".......", ".......", "......."}},
        {6, 4, 6, 4, {".......", ".......", ".......", ".......", "......2"}},
    };
    // clang-format on
    for (const BarCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "bar " << c.left << "," << c.top << " " << c.right << "," << c.bottom);
        // The last column is 6 and the last row 4. The cases sit on both sides of that limit: a
        // bar at (6, 4) leaves one pixel, while one starting at column 7 or row 5 leaves none.
        Framebuffer fb = blank_screen(7, 5);
        raster_bar(fb, c.left, c.top, c.right, c.bottom, 2);
        EXPECT_TRUE(same_pixels(c.art, fb));
    }
}

// ---- ellipses ----

struct Rel {
    int x, y; // from the centre, y up
};

std::vector<Rel> relative(const Framebuffer& fb, int cx, int cy) {
    std::vector<Rel> out;
    // y is turned over here, so that angles grow counter-clockwise as in ordinary geometry.
    for (auto [x, y] : lit(fb)) out.push_back({x - cx, cy - y});
    return out;
}

// The smaller of the vertical and horizontal distances to the true ellipse,
// which bounds the true distance from above.
double axis_distance(Rel p, int a, int b) {
    // Stays infinite for a point beyond both radii, so such a pixel fails the half-pixel limit.
    double d = INFINITY;
    auto along = [](int u, int radius) {
        // The callers below keep u within the radius, so the root is of a number that is not
        // negative. The radius must not be 0.
        return std::sqrt(1.0 - double(u) * u / (double(radius) * radius));
    };
    // For radii 3 and 3, pixel (2, 2) compares 2 with 3 * sqrt(1 - 4/9) = 2.236 and is 0.236 away.
    if (std::abs(p.x) <= a) d = std::fabs(std::abs(p.y) - b * along(p.x, a));
    if (std::abs(p.y) <= b) d = std::min(d, std::fabs(std::abs(p.x) - a * along(p.y, b)));
    return d;
}

// The angle t of the point (a cos t, b sin t) in the direction of p, in degrees.
double angle_of(Rel p, int a, int b) {
    // Scaling by the opposite radius turns the ellipse into a circle first. With radii 20 and 10,
    // the point (10, 5) gives 100 and 100, so 45 degrees, though its plain direction is about 27.
    double t = std::atan2(double(p.y) * a, double(p.x) * b) * 180 / pi;
    return t < 0 ? t + 360 : t;
}

// How far past start, counter-clockwise, the angle t lies, in [0, 360).
double past(double t, double start) {
    // fmod keeps the sign of the difference, hence the correction below: from 350 to 10 it gives
    // -340, which becomes 20.
    double d = std::fmod(t - start, 360.0);
    return d < 0 ? d + 360 : d;
}

Framebuffer draw_ellipse(int size, int start, int end, int a, int b) {
    Framebuffer fb = blank_screen(size, size);
    // size should be odd so that the centre is the middle pixel. Most callers pass twice the
    // larger radius plus 5, which leaves two blank pixels on each side and clips nothing.
    raster_ellipse(fb, size / 2, size / 2, start, end, a, b, 1);
    return fb;
}

TEST(RasterEllipse, SmallShapesExactly) {
    Framebuffer circle = blank_screen(9, 9);
    raster_ellipse(circle, 4, 4, 0, 360, 3, 3, 5);
    // clang-format off
    EXPECT_TRUE(same_pixels({".........",
                             "...555...",
                             "..5...5..",
                             ".5.....5.",
                             ".5.....5.",
                             ".5.....5.",
                             "..5...5..",
                             "...555...",
                             "........."},
                            circle));
    // clang-format on
    Framebuffer flat = blank_screen(13, 7);
    raster_ellipse(flat, 6, 3, 0, 360, 5, 2, 5);
    // clang-format off
    EXPECT_TRUE(same_pixels({".............",
                             "...5555555...",
                             "..5.......5..",
                             ".5.........5.",
                             "..5.......5..",
                             "...5555555...",
                             "............."},
                            flat));
    // clang-format on
    Framebuffer quarter = blank_screen(13, 7);
    // Runs from the rightmost point up to the top one, both included, because counter-clockwise
    // means upwards from 0 degrees although screen rows count down.
    raster_ellipse(quarter, 6, 3, 0, 90, 5, 2, 5);
    // clang-format off
    EXPECT_TRUE(same_pixels({".............",
                             "......5555...",
                             "..........5..",
                             "...........5.",
                             ".............",
                             ".............",
                             "............."},
                            quarter));
    // clang-format on
}

TEST(RasterEllipse, FullOutlinesAreConnectedAndWithinHalfAPixel) {
    std::vector<std::pair<int, int>> radii;
    for (int a = 1; a <= 40; a++)
        for (int b = 1; b <= 40; b++) radii.push_back({a, b});
    // Very thin and very large shapes, where the outline turns sharply at its tips and gaps are
    // most likely.
    for (auto r : {std::pair{1, 120}, {120, 1}, {2, 119}, {119, 3}, {120, 97}, {7, 110}})
        radii.push_back(r);
    for (auto [a, b] : radii) {
        SCOPED_TRACE(testing::Message() << "radii " << a << ", " << b);
        const int size = 2 * std::max(a, b) + 5;
        Framebuffer fb = draw_ellipse(size, 0, 360, a, b);
        Pixels pixels = lit(fb);
        ASSERT_TRUE(connected8(pixels));
        const int c = size / 2;
        for (auto p : {Rel{a, 0}, Rel{-a, 0}, Rel{0, b}, Rel{0, -b}})
            ASSERT_TRUE(pixels.count({c + p.x, c - p.y})) << "extreme " << p.x << "," << p.y;
        for (Rel p : relative(fb, c, c)) {
            // The small extra allows for rounding in the floating-point check.
            ASSERT_LE(axis_distance(p, a, b), 0.5 + 1e-9) << "pixel " << p.x << "," << p.y;
            // Checks the mirror images left to right and top to bottom. As p has y upwards, c -
            // p.y is its own row and c + p.y the mirrored one.
            ASSERT_TRUE(pixels.count({c - p.x, c - p.y}) && pixels.count({c + p.x, c + p.y}))
                << "not symmetric at " << p.x << "," << p.y;
        }
    }
}

// Angles are in degrees and may be negative or above 360, in either order.
struct Arc {
    int start, end, a, b;
};

// An arc is the part of the full outline whose angles lie from start to end,
// counter-clockwise; it is connected and never empty.
void expect_arc(const Arc& arc, int size, double span) {
    SCOPED_TRACE(testing::Message() << "arc " << arc.start << " to " << arc.end << ", radii "
                                    << arc.a << ", " << arc.b);
    // span is the length of the arc in degrees, worked out by the caller. The full outline with
    // the same radii serves as the reference.
    const int c = size / 2;
    Framebuffer full = draw_ellipse(size, 0, 360, arc.a, arc.b);
    Framebuffer part = draw_ellipse(size, arc.start, arc.end, arc.a, arc.b);
    Pixels drawn = lit(part), outline = lit(full);
    ASSERT_FALSE(drawn.empty());
    EXPECT_TRUE(connected8(drawn));
    double start = past(arc.start, 0);
    for (Rel p : relative(full, c, c)) {
        // Angles are counted from the start of the arc, so passing through 0 needs no special
        // case: for 350 to 10, the point at 5 degrees has t = 15 and the span is 20.
        double t = past(angle_of(p, arc.a, arc.b), start);
        // A t just below 360 is the starting point itself, moved by rounding.
        bool inside = t <= span + 1e-9 || t >= 360 - 1e-9;
        // Points within a hair of either end are not demanded, since rounding decides on which
        // side they fall.
        bool clearly_inside = t > 1e-6 && t < span - 1e-6;
        bool is_drawn = drawn.count({c + p.x, c - p.y}) > 0;
        if (clearly_inside) {
            EXPECT_TRUE(is_drawn) << "missing " << p.x << "," << p.y << " at " << t;
        }
        // An arc that falls between two pixels still draws the nearest one, which may lie outside
        // it, so a single pixel is exempt.
        if (!inside && drawn.size() > 1) {
            EXPECT_FALSE(is_drawn) << "outside the arc: " << p.x << "," << p.y << " at " << t;
        }
    }
    for (auto px : drawn) EXPECT_TRUE(outline.count(px)) << "not on the outline";
}

TEST(RasterEllipse, ArcsRunCounterClockwiseFromStartToEnd) {
    // clang-format off
    const Arc arcs[] = {
        {45, 165, 13, 13},   {195, 315, 13, 13}, {10, 165, 37, 37},   {0, 83, 30, 22},
        {277, 360, 16, 40},  {30, 300, 20, 8},   {200, 100, 8, 20},   {350, 10, 40, 3},
        {0, 90, 1, 1},       {91, 179, 2, 30},   {-90, 0, 6, 6},      {400, 410, 25, 17},
        {-32768, 32767, 30, 12}, {32767, -32768, 30, 12}, {89, 91, 40, 2}, {1, 2, 35, 35},
        {10, 11, 3, 3}, // between two pixels, still one drawn
    };
    // clang-format on
    for (const Arc& arc : arcs) {
        // The remainder keeps its sign in C++, so 360 is added and the remainder taken again: 200
        // to 100 gives -100 and then 260, and -32768 to 32767 gives 15. A full turn would come out
        // as 0, so none belongs in this list.
        int span = ((arc.end - arc.start) % 360 + 360) % 360;
        expect_arc(arc, 2 * std::max(arc.a, arc.b) + 5, span);
    }
}

TEST(RasterEllipse, AStartAboveTheEndRunsThroughZero) {
    for (const Arc& arc : {Arc{270, 245, 13, 13}, Arc{120, 90, 13, 13}, Arc{270, 245, 40, 16}}) {
        // 270 to 245 runs 335 degrees and 120 to 90 runs 330, so both pass through 0 and 180.
        expect_arc(arc, 2 * std::max(arc.a, arc.b) + 5, arc.start == 270 ? 335 : 330);
        const int size = 2 * std::max(arc.a, arc.b) + 5, c = size / 2;
        Pixels drawn = lit(draw_ellipse(size, arc.start, arc.end, arc.a, arc.b));
        EXPECT_TRUE(drawn.count({c + arc.a, c})) << "the point at 0 degrees";
        EXPECT_TRUE(drawn.count({c - arc.a, c})) << "the point at 180 degrees";
    }
    const int c = 20;
    Pixels top = lit(draw_ellipse(41, 270, 245, 13, 13));
    // The pixel 3 left of and 13 below the centre lies between the end at 245 and the start at
    // 270, so it must stay dark.
    EXPECT_FALSE(top.count({c - 3, c + 13})) << "the gap at about 257 degrees";
    EXPECT_FALSE(top.count({c - 1, c + 13})) << "the gap at about 266 degrees";
    EXPECT_TRUE(top.count({c, c + 13})) << "the start at 270 degrees";
}

TEST(RasterEllipse, FullTurnsDrawTheWholeOutline) {
    Framebuffer full = draw_ellipse(61, 0, 360, 27, 14);
    // The two angles differ by a multiple of 360 other than 0, in either direction. That means the
    // whole outline, whereas equal angles mean a single point.
    for (auto [start, end] : std::vector<std::pair<int, int>>{
             {90, 450}, {-90, 270}, {360, 0}, {10, -350}, {0, 720}, {-32760, -32400}}) {
        SCOPED_TRACE(testing::Message() << start << " to " << end);
        EXPECT_TRUE(same_pixels(full, draw_ellipse(61, start, end, 27, 14)));
    }
    Framebuffer quarters = blank_screen(61, 61);
    // Neighbouring quarters share their end points, so together they may leave no gap and add
    // nothing.
    for (int q = 0; q < 4; q++) raster_ellipse(quarters, 30, 30, 90 * q, 90 * q + 90, 27, 14, 1);
    EXPECT_TRUE(same_pixels(full, quarters));
}

TEST(RasterEllipse, EqualAnglesDrawTheOnePointNearestThem) {
    for (const Arc& arc : {Arc{45, 45, 10, 10}, Arc{0, 0, 12, 5}, Arc{90, 90, 12, 5},
                           Arc{200, 200, 31, 9}, Arc{359, 359, 3, 30}, Arc{-45, -45, 20, 20},
                           Arc{0, 0, 40, 1}, Arc{-32768, -32768, 2, 39}}) {
        SCOPED_TRACE(testing::Message()
                     << "angle " << arc.start << ", radii " << arc.a << ", " << arc.b);
        const int size = 2 * std::max(arc.a, arc.b) + 5, c = size / 2;
        Framebuffer one = draw_ellipse(size, arc.start, arc.end, arc.a, arc.b);
        std::vector<Rel> drawn = relative(one, c, c);
        ASSERT_EQ(drawn.size(), 1u);
        const double t = arc.start * pi / 180;
        // Measures from the exact point on the curve. For 45 degrees and radius 10 that is (7.07,
        // 7.07), and the pixel drawn should be (7, 7).
        auto distance = [&](Rel p) {
            return std::hypot(p.x - arc.a * std::cos(t), p.y - arc.b * std::sin(t));
        };
        // Compares with the pixels of the full outline, and the small allowance lets two equally
        // near ones tie.
        for (Rel p : relative(draw_ellipse(size, 0, 360, arc.a, arc.b), c, c))
            EXPECT_GE(distance(p), distance(drawn[0]) - 1e-9) << p.x << "," << p.y << " is nearer";
    }
}

TEST(RasterEllipse, ZeroAndNegativeRadii) {
    Framebuffer fb = blank_screen(9, 7);
    // With a radius of 0 the shape is a straight line, drawn at full length whatever the angles:
    // 30 to 60 still gives rows 1 to 5.
    raster_ellipse(fb, 2, 3, 30, 60, 0, 2, 1);
    raster_ellipse(fb, 6, 1, 200, 10, 2, 0, 2);
    raster_ellipse(fb, 7, 5, 0, 360, 0, 0, 3);
    // clang-format off
    EXPECT_TRUE(same_pixels({".........",
                             "..1.22222",
                             "..1......",
                             "..1......",
                             "..1......",
                             "..1....3.",
                             "........."},
                            fb));
    // clang-format on
    for (auto [a, b] : std::vector<std::pair<int, int>>{{-7, -4}, {-7, 4}, {7, -4}}) {
        SCOPED_TRACE(testing::Message() << a << ", " << b);
        // A negative radius counts by its size and does not mirror the arc. The arc from 30 to 250
        // is lopsided, so a mirrored one would show.
        EXPECT_TRUE(same_pixels(draw_ellipse(21, 30, 250, 7, 4), draw_ellipse(21, 30, 250, a, b)));
    }
}

TEST(RasterEllipse, ClippingKeepsTheUnclippedPixels) {
    // The margin is wide enough: shapes reach from -15 - 14 = -29 to 35 + 14 = 49, which becomes
    // 16 to 94 in a buffer of 110 x 105.
    const int w = 20, h = 15, margin = 45;
    std::mt19937 random(5);
    std::uniform_int_distribution<int> centre(-15, 35), radius(0, 14), angle(-400, 400);
    for (int i = 0; i < 1500; i++) {
        int x = centre(random), y = centre(random), a = radius(random), b = radius(random);
        // One case in three is a full turn, which random angles would seldom produce.
        int start = angle(random), end = i % 3 == 0 ? start + 360 : angle(random);
        SCOPED_TRACE(testing::Message() << "ellipse(" << x << ", " << y << ", " << start << ", "
                                        << end << ", " << a << ", " << b << ")");
        Framebuffer fb = blank_screen(w, h);
        raster_ellipse(fb, x, y, start, end, a, b, 1);
        Framebuffer big = blank_screen(w + 2 * margin, h + 2 * margin);
        raster_ellipse(big, x + margin, y + margin, start, end, a, b, 1);
        ASSERT_TRUE(same_pixels(crop(big, margin, margin, w, h), fb));
    }
}

TEST(RasterEllipse, ExtremeSixteenBitArguments) {
    Framebuffer fb = blank_screen(50, 40);
    raster_ellipse(fb, -32767, 20, 0, 360, 32767, 32767, 1); // its rightmost point is (0, 20)
    // Over the 20 rows on either side of its centre such a large circle bends by less than a
    // hundredth of a pixel, so it fills column 0 from top to bottom.
    Framebuffer column = blank_screen(50, 40);
    raster_bar(column, 0, 0, 0, 39, 1);
    EXPECT_TRUE(same_pixels(column, fb));

    Framebuffer none = blank_screen(50, 40);
    // One column further left than above, so the rightmost point is at -1 and nothing shows.
    raster_ellipse(none, -32768, 20, 0, 360, 32767, 32767, 1);
    raster_ellipse(none, 32767, 32767, -32768, 32767, -32768, -32768, 1);
    raster_ellipse(none, -32768, -32768, 0, 360, 32767, 32767, 1);
    EXPECT_TRUE(same_pixels(blank_screen(50, 40), none));

    // The bottom tip of a very tall ellipse, and the side of a very wide one.
    const struct { int x, y, a, b; } tips[] = {{25, -32747, 20, 32767}, {-32740, 13, 32767, 9}};
    // The tips do reach the screen: -32747 + 32767 puts the first in row 20, and -32740 + 32767
    // puts the second in column 27.
    for (auto t : tips) {
        Framebuffer tip = blank_screen(50, 40);
        raster_ellipse(tip, t.x, t.y, 0, 360, t.a, t.b, 1);
        std::vector<Rel> drawn = relative(tip, t.x, t.y);
        ASSERT_FALSE(drawn.empty());
        EXPECT_TRUE(connected8(lit(tip)));
        for (Rel p : drawn) EXPECT_LE(axis_distance(p, t.a, t.b), 0.5 + 1e-9) << p.x << "," << p.y;
    }
}

// The set outline of the program on a 640 x 480 screen (diff 155): each arc
// with the properties above, drawn as the program draws it.
TEST(RasterEllipse, TheThirteenOutlineArcs) {
    // clang-format off
    const struct { int x, y, start, end, r; } rows[] = {
        {106, 233, 45, 315, 4},   {120, 233, 45, 165, 13},  {120, 233, 195, 315, 13},
        {166, 233, 10, 165, 37},  {166, 233, 195, 350, 37}, {301, 237, 90, 172, 102},
        {301, 229, 188, 270, 102}, {296, 210, 0, 83, 74},   {296, 256, 277, 360, 74},
        {346, 210, 270, 360, 23}, {346, 256, 0, 90, 23},    {306, 122, 270, 245, 13},
        {306, 344, 120, 90, 13},
    };
    // clang-format on
    for (auto& r : rows) {
        // For 270 to 245 this gives -25 and then 335.
        int span = ((r.end - r.start) % 360 + 360) % 360;
        // The arc is first checked alone on a buffer cut to its size. Below it is drawn at its
        // real place on the screen, where its distance from the true circle is checked again.
        expect_arc({r.start, r.end, r.r, r.r}, 2 * r.r + 5, span);
        Framebuffer screen = blank_screen(640, 480);
        raster_ellipse(screen, r.x, r.y, r.start, r.end, r.r, r.r, 1);
        for (Rel p : relative(screen, r.x, r.y)) EXPECT_LE(axis_distance(p, r.r, r.r), 0.5 + 1e-9);
    }
}

} // namespace
