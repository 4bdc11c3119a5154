/*
 * Compares gif_lzw_encode with giflib's own coder. For each picture, one_image builds a complete
 * GIF in memory twice, once with giflib compressing the rows and once with the codes from
 * gif_lzw_encode passed through as ready-made blocks. Everything around the image data is made by
 * the same calls, so a difference between the two files comes from the coding.
 */
#include "gif_lzw.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Write callback for giflib: UserData is the string given to EGifOpen, and returning the full
// length reports that nothing was left unwritten.
int append(GifFileType* gif, const GifByteType* bytes, int length) {
    static_cast<std::string*>(gif->UserData)
        ->append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    return length;
}

// A one-image GIF of pixels (width across) in colours colours, its image
// coded by giflib itself or by gif_lzw_encode.
std::string one_image(const std::vector<uint8_t>& pixels, int width, int colours, bool ours) {
    std::string bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, append, &error);
    GifColorType palette[16] = {};
    ColorMapObject* map = GifMakeMapObject(colours, palette);
    // The pixel count must be a multiple of width, or the last partial row is lost.
    const int height = static_cast<int>(pixels.size()) / width;
    EXPECT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, map), GIF_OK);
    EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr), GIF_OK);
    if (ours) {
        // Two colours also use code size 2, the smallest that GIF allows.
        const int code_size = colours == 16 ? 4 : 2;
        GifLzw lzw;
        gif_lzw_encode(&lzw, pixels.data(), pixels.size(), code_size);
        GifByteType block[256];
        // A GIF data block is a length byte and up to 255 bytes, so 600 packed bytes go out as
        // 255, 255 and 90. The first block goes through EGifPutCode, which takes the code size.
        for (size_t at = 0; at < lzw.packed.size(); at += 255) {
            size_t length = std::min<size_t>(255, lzw.packed.size() - at);
            block[0] = static_cast<GifByteType>(length);
            std::memcpy(block + 1, &lzw.packed[at], length);
            EXPECT_EQ(at ? EGifPutCodeNext(gif, block) : EGifPutCode(gif, code_size, block),
                      GIF_OK);
        }
        // A null block writes the terminator that ends the image data.
        EXPECT_EQ(EGifPutCodeNext(gif, nullptr), GIF_OK);
    } else {
        // EGifPutLine takes a non-const row, so it gets a copy and pixels stays untouched.
        std::vector<GifPixelType> row(static_cast<size_t>(width));
        for (int y = 0; y < height; y++) {
            std::memcpy(row.data(), &pixels[static_cast<size_t>(y) * width], row.size());
            EXPECT_EQ(EGifPutLine(gif, row.data(), width), GIF_OK);
        }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return bytes;
}

// The code is giflib's byte for byte, so every decoder that reads giflib's
// GIFs reads these: long runs that outgrow the dictionary's strings, a
// dictionary that fills and starts again, each code size.
TEST(GifLzw, CodesAsGiflibDoes) {
    // The fixed seed gives the same pictures on each run.
    std::mt19937 random(7);
    auto noise = [&](size_t count, int colours) {
        std::vector<uint8_t> pixels(count);
        for (uint8_t& p : pixels) p = static_cast<uint8_t>(random() % colours);
        return pixels;
    };
    // a chaotic frame's rectangle: runs of the transparent colour between short changed spans
    std::vector<uint8_t> sparse(640 * 240, 3);
    for (int i = 0; i < 700; i++) sparse[random() % sparse.size()] = static_cast<uint8_t>(i % 16);
    std::vector<uint8_t> run_then_noise(100000, 5);
    std::vector<uint8_t> tail = noise(30000, 16);
    run_then_noise.insert(run_then_noise.end(), tail.begin(), tail.end());
    std::vector<uint8_t> stripes(320 * 200);
    // Bands of 37 pixels do not divide the width of 320, so they shift from row to row.
    for (size_t i = 0; i < stripes.size(); i++) stripes[i] = static_cast<uint8_t>((i / 37) % 4);
    const struct {
        const char* what;
        std::vector<uint8_t> pixels;
        int width, colours;
    } cases[] = {
        {"one pixel", {9}, 1, 16},
        {"one run of a whole screen", std::vector<uint8_t>(640 * 480, 0), 640, 16},
        {"noise that fills the dictionary again and again", noise(200000, 16), 500, 16},
        {"a sparse rectangle", sparse, 640, 16},
        {"a long run, then noise", run_then_noise, 1000, 16},
        {"four colours in stripes", stripes, 320, 4},
        {"two colours", noise(9999, 2), 99, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string theirs = one_image(c.pixels, c.width, c.colours, false);
        std::string ours = one_image(c.pixels, c.width, c.colours, true);
        EXPECT_EQ(ours.size(), theirs.size());
        // Compared as a bool so that a mismatch does not print the binary contents.
        EXPECT_TRUE(ours == theirs);
    }
}

} // namespace
