/*
 * Writes pictures with the two PNG writers and reads them back to see that size, colours and
 * pixels survive. Indexed pictures come from lopsided and return through read_png; RGB ones return
 * through libpng's simplified reader. Each round trip uses one temporary stream, which must be
 * rewound between writing and reading.
 */
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>

#include <gtest/gtest.h>

#include "png_file.h"
#include "readpng.h"

namespace {

// 11 x 5 with no symmetry, every colour number used; a row width that is
// no whole number of bytes at 4, 2 or 1 bits a pixel.
Framebuffer lopsided(int colours) {
    Framebuffer fb;
    fb.width = 11;
    fb.height = 5;
    fb.colours = colours;
    // Entry 0 is 0x123456 and entry 1 is 0x2468AC + 0x0A0B0C = 0x2E73B8. The mask keeps 24 bits,
    // 0xRRGGBB.
    for (int n = 0; n < colours; ++n)
        fb.palette[n] = (0x123456u * static_cast<uint32_t>(n + 1) + 0x0A0B0Cu * n * n) & 0xFFFFFF;
    // Pixel (x, y) lands at y * 11 + x. At (2, 1) the sum is 4 + 3 + 2 = 9, which is colour 9 of
    // 16, or 1 of 4 or 2.
    for (int y = 0; y < fb.height; ++y)
        for (int x = 0; x < fb.width; ++x)
            fb.pixels.push_back(static_cast<uint8_t>((x * x + 3 * y + x * y) % colours));
    return fb;
}

TEST(PngWrite, RoundTripsIndicesAndPaletteForEveryColourCount) {
    for (int colours : {16, 4, 2}) {
        Framebuffer fb = lopsided(colours);
        FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        std::string error;
        ASSERT_TRUE(png_write(file, fb, &error)) << error;
        std::rewind(file);
        ReadBack back;
        ASSERT_TRUE(read_png(file, &back)) << colours;
        std::fclose(file);
        EXPECT_EQ(back.width, 11);
        EXPECT_EQ(back.height, 5);
        EXPECT_EQ(back.colour_type, PNG_COLOR_TYPE_PALETTE);
        EXPECT_LE(back.bit_depth, 8);
        // Vectors compare by length too, so the file may not pad the palette.
        EXPECT_EQ(back.palette, std::vector<uint32_t>(fb.palette, fb.palette + colours));
        EXPECT_EQ(back.pixels, fb.pixels) << colours;
    }
}

TEST(PngWrite, ReportsAFileThatCannotBeWritten) {
    Framebuffer fb = lopsided(16);
    // Opens, but takes no bytes.
    FILE* file = std::fopen("/dev/full", "wb");
    ASSERT_NE(file, nullptr);
    std::string error;
    EXPECT_FALSE(png_write(file, fb, &error));
    EXPECT_NE(error, "");
    std::fclose(file);
}

TEST(RgbPng, RoundTripsEveryPixel) {
    RgbImage image;
    rgb_resize(image, 13, 7);
    // Pixel 1 is 0x0305A7 + 0x010101 = 0x0406A8.
    for (size_t n = 0; n < image.pixels.size(); ++n)
        image.pixels[n] = static_cast<uint32_t>(n * 0x0305A7 + n * n * 0x010101) & 0xFFFFFF;
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::string error;
    ASSERT_TRUE(rgb_png_write(file, image, &error)) << error;
    std::rewind(file);
    png_image back;
    // The simplified reader needs a zeroed structure with its version set.
    std::memset(&back, 0, sizeof back);
    back.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_stdio(&back, file));
    EXPECT_EQ(back.width, 13u);
    EXPECT_EQ(back.height, 7u);
    EXPECT_EQ(back.format & PNG_FORMAT_FLAG_COLOR, PNG_FORMAT_FLAG_COLOR);
    // Set before PNG_IMAGE_SIZE, which depends on it: 13 * 7 * 3 = 273 bytes.
    back.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(back));
    ASSERT_TRUE(png_image_finish_read(&back, nullptr, rgb.data(), 0, nullptr));
    std::fclose(file);
    for (size_t n = 0; n < image.pixels.size(); ++n)
        ASSERT_EQ((rgb[3 * n] << 16 | rgb[3 * n + 1] << 8 | rgb[3 * n + 2]), image.pixels[n]) << n;
}

} // namespace
