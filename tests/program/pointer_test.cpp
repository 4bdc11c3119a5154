#include <cmath>

#include "fixture.h"
#include "furniture.h"

namespace {

struct Screen {
    const char* name;
    bool svga;
    int16_t driver, mode, linsize;
};

// The screens of both programs, and the one with xfact 2.
const Screen screens[] = {
    {"VGA 640 x 480", false, VGA, 2, 12},      {"EGA 640 x 350", false, EGA, 1, 12},
    {"CGA 320 x 200", false, CGA, 1, 12},      {"SVGA 1024 x 768", true, 0, 5, 22},
    {"640 x 200, xfact 2", false, VGA, 0, 12},
};

IMAGE geometry(const Screen& screen) {
    if (screen.svga) opensvga(screen.mode);
    else openscreen(screen.driver, screen.mode);
    linsize = screen.linsize;
    IMAGE im = NOIMAGE;
    setgeometry(&im);
    closegraph();
    linsize = 12;
    return im;
}

bool ongrid(double v, double step) { return std::nearbyint(v / step) * step == v; }

// Where a click on the cross-hair of c takes c.
CMPLX clickcross(const IMAGE& im, CMPLX c, double step) {
    CMPLX pointed = c;
    EXPECT_TRUE(pointtoplane(&im, planecolumn(&im, c.real), planerow(&im, c.imag), step, &pointed));
    return pointed;
}

// For every step, c on its grid and off it, all over the plot area: a click
// on the cross-hair's centre leaves c exactly where it is. With the finer
// steps many grid points share the cross-hair's pixel.
TEST(Pointer, AClickOnTheCrossHairLeavesC) {
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        const IMAGE im = geometry(screen);
        const double across = im.diff * im.xfact;
        for (int exponent = -25; exponent <= -5; exponent++) {
            const double step = std::ldexp(1.0, exponent);
            for (int i = 1; i < 16; i++)
                for (int j = 1; j < 16; j++) {
                    // a lattice of points of the plot area, at a few pixels from its border
                    double real = ((im.x2 - 4) * i / 16 + 2 - im.midx) / across;
                    double imag =
                        (im.midy - (im.y2 - 4) * j / 16 - 2) / static_cast<double>(im.diff);
                    const CMPLX grid = {std::nearbyint(real / step) * step,
                                        std::nearbyint(imag / step) * step};
                    const CMPLX off = {grid.real + step / 4, grid.imag - step / 8};
                    for (const CMPLX& c : {grid, off}) {
                        const CMPLX back = clickcross(im, c, step);
                        ASSERT_EQ(back.real, c.real) << "step 2^" << exponent;
                        ASSERT_EQ(back.imag, c.imag) << "step 2^" << exponent;
                    }
                }
        }
    }
}

// While a step is finer than a pixel, every pixel of the plot area, its
// border included, gives a grid point whose cross-hair lands on that pixel.
TEST(Pointer, EveryPixelGivesAGridPointOnIt) {
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        const IMAGE im = geometry(screen);
        const double steps[] = {0x1p-25, 0x1p-12, 1.0 / 512, 1.0 / 256};
        for (double step : steps) {
            if (step * im.diff >= 1.0) continue; // a step wider than a pixel
            for (int y = im.y1; y <= im.y2; y++)
                for (int x = im.x1; x <= im.x2; x++) {
                    CMPLX c = {9.0, 9.0}; // far off: nothing is kept
                    ASSERT_TRUE(pointtoplane(&im, x, y, step, &c));
                    ASSERT_TRUE(ongrid(c.real, step) && ongrid(c.imag, step));
                    ASSERT_EQ(planecolumn(&im, c.real), x) << "step " << step << " y " << y;
                    ASSERT_EQ(planerow(&im, c.imag), y) << "step " << step << " x " << x;
                }
        }
    }
}

TEST(Pointer, RoundsThePixelsCentreToTheStep) {
    IMAGE im = geometry(screens[0]);
    const struct {
        int x, y;
        double step, real, imag;
    } cases[] = {
        // (412.5 - 319) / 155 = 0.6032: 308.85 steps of 2^-9; (233 - 201.5) / 155: 104.05
        {412, 201, 1.0 / 512, 309.0 / 512, 104.0 / 512},
        // the same pixel in steps of 2^-5: 19.30 and 6.50 steps, 6.5 being 6.5032
        {412, 201, 1.0 / 32, 19.0 / 32, 7.0 / 32},
        // the far corner: (0.5 - 319) / 155 = -2.0548 and (233 - 467.5) / 155 = -1.5129
        {0, 467, 1.0 / 512, -1052.0 / 512, -775.0 / 512},
        // the origin's column and row: their centres lie half a pixel right of and below 0
        {319, 233, 1.0 / 1024, 3.0 / 1024, -3.0 / 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ") step " << c.step);
        CMPLX point = {5.0, 5.0};
        ASSERT_TRUE(pointtoplane(&im, c.x, c.y, c.step, &point));
        EXPECT_EQ(point.real, c.real);
        EXPECT_EQ(point.imag, c.imag);
    }
}

// Only the part whose column (or row) the pointer is on stays as it was.
TEST(Pointer, KeepsOnlyThePartUnderThePointer) {
    IMAGE im = geometry(screens[0]);
    const double step = 0x1p-20;
    const CMPLX c = {0.25 + step, -0.5 - 3 * step}; // column 357, row 310
    ASSERT_EQ(planecolumn(&im, c.real), 357);
    ASSERT_EQ(planerow(&im, c.imag), 310);
    CMPLX along = c;
    ASSERT_TRUE(pointtoplane(&im, 400, 310, step, &along));
    EXPECT_NE(along.real, c.real);
    EXPECT_EQ(along.imag, c.imag);
    CMPLX down = c;
    ASSERT_TRUE(pointtoplane(&im, 357, 100, step, &down));
    EXPECT_EQ(down.real, c.real);
    EXPECT_NE(down.imag, c.imag);
}

// The plot area is columns x1..x2 by rows y1..y2, its border included; the
// status line below y2 and anything off the screen is not.
TEST(Pointer, TheBorderIsInsideAndNothingBeyondIt) {
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        const IMAGE im = geometry(screen);
        const double step = 0x1p-12;
        const struct {
            int x, y;
            bool inside;
        } cases[] = {
            {im.x1, im.midy, true},      {im.x2, im.midy, true},       {im.midx, im.y1, true},
            {im.midx, im.y2, true},      {im.x1, im.y1, true},         {im.x2, im.y2, true},
            {im.x1 - 1, im.midy, false}, {im.x2 + 1, im.midy, false},  {im.midx, im.y1 - 1, false},
            {im.midx, im.y2 + 1, false}, {im.midx, im.maxytxt, false}, {-32768, 32767, false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
            CMPLX point = {7.0, 7.0};
            EXPECT_EQ(pointtoplane(&im, c.x, c.y, step, &point), c.inside);
            if (!c.inside) {
                EXPECT_EQ(point.real, 7.0);
                EXPECT_EQ(point.imag, 7.0);
                continue;
            }
            EXPECT_EQ(planecolumn(&im, point.real), c.x);
            EXPECT_EQ(planerow(&im, point.imag), c.y);
        }
    }
}

// A part rounded to 0 from below is 0, not -0, which the status line would
// show as "-0.00000000".
TEST(Pointer, GivesNoNegativeZero) {
    IMAGE im = geometry(screens[0]);
    CMPLX c = {1.0, 1.0};
    // the centre of row 233 lies at -0.0032, of column 318 at -0.0032: -0.1 steps
    ASSERT_TRUE(pointtoplane(&im, 318, 233, 1.0 / 32, &c));
    EXPECT_EQ(c.real, 0.0);
    EXPECT_EQ(c.imag, 0.0);
    EXPECT_FALSE(std::signbit(c.real));
    EXPECT_FALSE(std::signbit(c.imag));
}

} // namespace
