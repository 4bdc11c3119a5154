#include "fixture.h"
#include "furniture.h"

namespace {

struct GeometryRow {
    const char* screen;
    bool svga;
    int16_t driver, mode, linsize;
    int16_t maxx, maxytxt, maxy, midx, midy, xfact, diff;
};

// The screens both builds can open, with the geometry each must give.
const GeometryRow rows[] = {
    {"320 x 200 (CGA mode 1)", false, CGA, 1, 12, 319, 199, 187, 159, 93, 1, 62},
    {"640 x 200", false, VGA, 0, 12, 639, 199, 187, 319, 93, 2, 62},
    {"640 x 350", false, EGA, 1, 12, 639, 349, 337, 319, 168, 1, 112},
    {"640 x 480", false, VGA, 2, 12, 639, 479, 467, 319, 233, 1, 155},
    {"640 x 480, high-resolution text", true, 0, 2, 22, 639, 479, 457, 319, 228, 1, 152},
    {"800 x 600", true, 0, 3, 22, 799, 599, 577, 399, 288, 1, 192},
    {"1024 x 768", true, 0, 5, 22, 1023, 767, 745, 511, 372, 1, 248},
};

TEST(Geometry, FollowsTheOpenScreen) {
    for (const GeometryRow& r : rows) {
        SCOPED_TRACE(r.screen);
        if (r.svga) opensvga(r.mode);
        else openscreen(r.driver, r.mode);
        linsize = r.linsize;
        IMAGE im = NOIMAGE;
        setgeometry(&im);
        closegraph();
        EXPECT_EQ(im.maxx, r.maxx);
        EXPECT_EQ(im.x2, r.maxx);
        EXPECT_EQ(im.maxytxt, r.maxytxt);
        EXPECT_EQ(im.maxy, r.maxy);
        EXPECT_EQ(im.y2, r.maxy);
        EXPECT_EQ(im.x1, 0);
        EXPECT_EQ(im.y1, 0);
        EXPECT_EQ(im.midx, r.midx);
        EXPECT_EQ(im.midy, r.midy);
        EXPECT_EQ(im.xfact, r.xfact);
        EXPECT_EQ(im.diff, r.diff);
    }
    linsize = 12;
}

TEST(Geometry, MapsThePlaneTruncatingTowardZero) {
    IMAGE im{};
    im.midx = 319;
    im.midy = 233;
    im.diff = 155;
    im.xfact = 2;
    EXPECT_EQ(planecolumn(&im, 0.0), 319);
    EXPECT_EQ(planecolumn(&im, -1.0), 9);
    EXPECT_EQ(planecolumn(&im, -1.03), 0);  // 0.3 truncates to 0
    EXPECT_EQ(planecolumn(&im, -1.04), -3); // -3.4 truncates toward zero
    EXPECT_EQ(planerow(&im, 1.0), 78);
    EXPECT_EQ(planerow(&im, -0.001), 233); // 233.155
    // Far off the screen the value is held at the 16-bit ends, beyond every border.
    EXPECT_EQ(planecolumn(&im, 1e9), INT16_MAX);
    EXPECT_EQ(planecolumn(&im, -1e9), INT16_MIN);
    EXPECT_EQ(planerow(&im, -1e9), INT16_MAX);
    EXPECT_EQ(planerow(&im, 1e9), INT16_MIN);
}

// Where rounding to the nearest pixel would go the other way: halves, values
// just short of a whole pixel, and both signs.
TEST(Geometry, TruncatesWhereRoundingWouldDiffer) {
    IMAGE im{};
    im.diff = 2;
    im.xfact = 1;
    // clang-format off
    const struct {
        double real;
        int16_t column;
    } cases[] = {
        {0.25, 0},   {0.75, 1},   {1.25, 2},    {0.999, 1},   {-0.25, 0},
        {-0.75, -1}, {-1.25, -2}, {-0.999, -1}, {1.0 - 0x1p-53, 1}, {-(1.0 - 0x1p-53), -1},
        {16383.75, 32767}, {-16383.75, -32767},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "2 * " << c.real);
        EXPECT_EQ(planecolumn(&im, c.real), c.column);
        EXPECT_EQ(planerow(&im, -c.real), c.column);
    }
}

} // namespace
