// The layout every backend shares: the 4:3 picture on a surface, the screen
// pixel each shown pixel samples, and the way back for the pointer.
#include <gtest/gtest.h>

#include "backend.h"

namespace {

TEST(Letterbox, FitsTheLargest4By3PictureAndCentresIt) {
    const struct {
        int width, height;
        PictureRect picture;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1280, 1024, {0, 32, 1280, 960}},
        {1920, 1080, {240, 0, 1440, 1080}},
        {641, 481, {0, 0, 640, 480}},
        {3, 2, {1, 0, 1, 1}},
        {0, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        PictureRect p = letterbox(c.width, c.height);
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(p.x, c.picture.x);
        EXPECT_EQ(p.y, c.picture.y);
        EXPECT_EQ(p.width, c.picture.width);
        EXPECT_EQ(p.height, c.picture.height);
    }
}

TEST(NearestSource, SamplesTheScreenPixelUnderEachShownPixelsCentre) {
    // 200 rows stretched to 480: each row twice or three times, in order
    std::vector<int> counts(200, 0);
    for (int n = 0; n < 480; ++n) counts[nearest_source(200, 480, n)]++;
    for (int row = 0; row < 200; ++row) EXPECT_TRUE(counts[row] == 2 || counts[row] == 3) << row;
    EXPECT_EQ(nearest_source(200, 480, 0), 0);
    EXPECT_EQ(nearest_source(200, 480, 479), 199);
    // shrunk: 1024 into 640 skips columns but keeps both ends
    EXPECT_EQ(nearest_source(1024, 640, 0), 0);
    EXPECT_EQ(nearest_source(1024, 640, 639), 1023);
    EXPECT_EQ(nearest_source(640, 640, 321), 321);
}

TEST(SurfaceToScreen, InvertsTheLayoutAndRunsOffThePicture) {
    PictureRect picture = letterbox(1280, 1024); // 1280 x 960 from row 32
    const struct {
        int surface_x, surface_y, x, y;
    } cases[] = {
        {0, 32, 0, 0}, {1279, 991, 319, 199}, {4, 36, 1, 0},         {3, 36, 0, 0},
        {0, 0, 0, -7}, {-1, 31, -1, -1},      {1280, 992, 320, 200},
    };
    for (const auto& c : cases) {
        int x = 99, y = 99;
        surface_to_screen(picture, 320, 200, c.surface_x, c.surface_y, &x, &y);
        EXPECT_EQ(x, c.x) << c.surface_x << ", " << c.surface_y;
        EXPECT_EQ(y, c.y) << c.surface_x << ", " << c.surface_y;
    }
    // every shown pixel leads back to the screen pixel it shows
    for (int n = 0; n < 960; ++n) {
        int x, y;
        surface_to_screen(picture, 320, 200, n, 32 + n, &x, &y);
        EXPECT_EQ(x, nearest_source(320, 1280, n));
        EXPECT_EQ(y, nearest_source(200, 960, n));
    }
}

} // namespace
